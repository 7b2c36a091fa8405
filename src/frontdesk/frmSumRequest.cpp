/*
 * Lists the service requests of a period, builds a summary of them and prints either one. The
 * detail path queries Request_Service directly and keeps the matching report formula in m_formula;
 * the summary path stages rows under a key derived from the logged-in operator and reads them
 * back. The two grids share the window and showGrid keeps one of them visible. Printing uses what
 * the last query or staging left behind, so a changed panel takes effect only after one of them
 * has run again.
 */
#include "frontdesk/frmSumRequest.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/QueryRows.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {
// This format goes into the query condition, while CaptionTime is for display and drops the year:
// 2024-03-05 08:00:00 is captioned 03月05日 08:00:00.
const QString RequestTime = u"yyyy-MM-dd hh:mm:ss"_s;
const QString CaptionTime = u"MM月dd日 hh:mm:ss"_s;
const QColor MarkedCell(255, 192, 128);
// The order matches the print options, whose index picks the file. Index 3 is the request list
// itself and is treated differently in printChosen.
const char16_t *const PrintFiles[4] = {u"SumRequst_Type.rpt", u"SumRequst_User.rpt", u"SumRequst.rpt", u"Request.rpt"};
}

frmSumRequest::frmSumRequest(QWidget *parent) : FunctionWindow(u"请求服务项目统计表"_s, parent)
{
    setObjectName(u"frmSumRequest"_s);
    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 2);
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_house = rows.add(0, u"房号"_s, new ConditionBox);
    m_requester = rows.add(0, u"请求人"_s, new ConditionBox);
    const char16_t *const states[3] = {u"全部", u"已确认", u"未确认"};
    for (int i = 0; i < 3; ++i) {
        m_state[i] = rows.add(1, QString(), new QRadioButton(QString::fromUtf16(states[i])));
        // Connected to clicked and not to toggled, so the setChecked below does not run a query
        // while the grids do not exist yet. The index is stored first because the query reads it
        // through filter().
        connect(m_state[i], &QRadioButton::clicked, this, [this, i] {
            m_stateIndex = i;
            ShowRequestDetail();
        });
    }
    m_state[0]->setChecked(true);

    auto *frame = new QGroupBox(u"报表选择及打印"_s, this);
    frame->setAccessibleName(frame->title());
    auto *line = new FlowLayout(frame);   // wraps where the window is narrower than the line
    const char16_t *const prints[4] = {u"按项目类别汇总表", u"按请求人汇总表", u"请求人及类别汇总表", u"直接打印请求明细"};
    for (int i = 0; i < 4; ++i) {
        // The frame is the parent, so these four options exclude one another without affecting the
        // state options above.
        m_print[i] = new QRadioButton(QString::fromUtf16(prints[i]), frame);
        m_print[i]->setAccessibleName(m_print[i]->text());
        line->addWidget(m_print[i]);
        connect(m_print[i], &QRadioButton::clicked, this, [this, i] { m_printIndex = i; });
    }
    m_print[0]->setChecked(true);
    // The connections below go by position, so a caption moved in this array needs its connection
    // moved too.
    const char16_t *const buttons[4] = {u"查询", u"汇总统计", u"打印报表", u"退出"};
    for (int i = 0; i < 4; ++i) {
        m_button[i] = new QPushButton(QString::fromUtf16(buttons[i]), frame);
        m_button[i]->setAccessibleName(m_button[i]->text());
        line->addWidget(m_button[i]);
    }
    connect(m_button[0], &QPushButton::clicked, this, [this] { ShowRequestDetail(); });
    connect(m_button[1], &QPushButton::clicked, this, [this] { BuildRequestSummary(); });
    connect(m_button[2], &QPushButton::clicked, this, [this] { printChosen(); });
    connect(m_button[3], &QPushButton::clicked, this, [this] { close(); });
    body()->addWidget(frame);

    m_detail = addGrid();
    m_detail->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"房号"_s, u"HouseCode"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"项目名称"_s, u"PriceID"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"金额"_s, u"ItemMoney"_s).hidden(),
        GridColumn(u"请求事项"_s, u"ReMark"_s),
        GridColumn(u"请求人"_s, u"Request_UserCode"_s),
        GridColumn(u"请求时间"_s, u"Request_ModiTime"_s).dateTime(),
        GridColumn(u"确认人"_s, u"Affirm_UserCode"_s),
        GridColumn(u"确认时间"_s, u"Affirm_ModiTime"_s).dateTime(),
    });
    m_detail->setReadOnly();
    // The first column setup loads the names; on later ones loadNames returns at once.
    m_detail->onColumnSetup([this] { attempt(QString(), [this] { loadNames(); }); });
    m_detail->onCellStyle([this](int row, int column, GridStyle &style) {
        const QString caption = m_detail->column(column).caption;
        // Three columns are marked where they hold a value. A request not yet confirmed has no
        // confirmation time, so that cell stays plain, and it turns orange once the time is there.
        if (caption != u"请求事项"_s && caption != u"请求人"_s && caption != u"确认时间"_s)
            return;
        if (!m_detail->valueAt(row, caption).toString().isEmpty())
            style.background = MarkedCell;
    });

    m_summary = addGrid();
    m_summary->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"项目类别"_s, u"def_item"_s),
        GridColumn(u"项目代码"_s, u"V0"_s),
        GridColumn(u"项目名称"_s, u"DEP_CODE"_s),
        GridColumn(u"数量"_s, u"V1"_s),
        GridColumn(u"金额"_s, u"V2"_s),
        GridColumn(u"操作员"_s, u"VSum"_s),
        GridColumn(u"请求人"_s, u"Prof_Name"_s),
    });
    m_summary->setReadOnly();
    m_summary->hide();
    setRecordCounter(m_detail, RecordCounter::Plain);

    // the load: both boxes stand empty, the list of the business day
    m_requester->clearToAll();
    // With index -1 no entry is chosen, and filter() then leaves the requester out.
    m_requester->setCurrentIndex(-1);
    // Has its own handler instead of attempt because the room box needs a fallback when the read
    // fails.
    try {
        m_house->fillOffered(
            {u"Houses"_s, u"HouseCode"_s, {}, {}, {}, {CatalogueCodes::heldIn(DBConn().dialect(), u"Request_Service"_s, u"HouseCode"_s)}});
    } catch (const DbError &) {
        m_house->clearToAll();   // the room box offers "(全部)" only
    }
    m_house->setCurrentIndex(-1);
    // The same query as in ShowRequestDetail, but a failure here gives an empty list and no
    // message. The formula and the caption are set only after the recordset has arrived.
    try {
        const RequestStats::Condition c = RequestStats::build(filter());
        m_detail->setRecordset(DBConn().query(u"Select * From Request_Service"_s + c.where.where()
                                                  + u" Order By ID Desc"_s,
                                              c.where.params));
        m_formula = c.formula;
        m_detail->setCaption(m_picker[0]->dateTime().toString(CaptionTime) + u" 至 "_s
                             + m_picker[1]->dateTime().toString(CaptionTime) + c.caption + u" 请求服务明细表"_s);
    } catch (const DbError &) {
        m_detail->setRecordset(Recordset::withFields({u"ID"_s}));   // the window opens on an empty list
    }
    setFitToMainWindow();
}

// Fills two stores from each read: m_names for building the summary, and value items for showing
// names in the detail grid. It also fills the requester box. Database errors pass to the caller,
// and both callers handle them.
void frmSumRequest::loadNames()
{
    if (m_namesLoaded)
        return;
    // Set before the queries, so a call that arrives while the names are still being loaded
    // returns at once.
    m_namesLoaded = true;
    QList<GridValueItem> items, users;
    Recordset prices = DBConn().query(u"Select PriceID,PriceName,PriceType From Prices Order By PriceID"_s);
    for (prices.moveFirst(); !prices.eof(); prices.moveNext()) {
        const QString id = prices.text(u"PriceID"_s);
        m_names.items.insert(id, {prices.text(u"PriceName"_s), prices.value(u"PriceType"_s)});
        items.append({id, prices.text(u"PriceName"_s)});
    }
    Recordset rs = DBConn().query(u"select usercode,ChineseName from users order by usercode "_s);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString code = rs.text(u"usercode"_s), name = rs.text(u"ChineseName"_s);
        m_names.users.insert(code, name);
        // The grid shows code and name together, so code 01 with the name Desk reads "01 (Desk)",
        // while m_names.users keeps the bare name.
        users.append({code, code + u" ("_s + name + u')'});
    }
    // and the requesters the requests hold that the catalogue no longer has
    m_requester->addOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                  {CatalogueCodes::heldIn(DBConn().dialect(), u"Request_Service"_s, u"Request_UserCode"_s)}),
                            u" "_s);
    // Empties the box again after the entries were added, so that no requester is chosen until the
    // user picks one.
    m_requester->setCurrentIndex(-1);
    m_detail->setValueItems(u"项目名称"_s, items);
    m_detail->setValueItems(u"请求人"_s, users);
}

RequestStats::Filter frmSumRequest::filter() const
{
    RequestStats::Filter f;
    f.start = m_picker[0]->dateTime().toString(RequestTime);
    f.end = m_picker[1]->dateTime().toString(RequestTime);
    f.house = m_house->code();
    // Code and text are set together or not at all; without a chosen entry both keep their
    // defaults.
    if (m_requester->entryChosen()) {
        f.requester = m_requester->code();
        f.requesterText = m_requester->chosenText();
    }
    // 0 stands for all requests, 1 for confirmed and 2 for unconfirmed, following the order of the
    // state options.
    f.state = m_stateIndex;
    return f;
}

// The other grid is hidden before this one is shown, and the record counter moves to the grid now
// visible.
void frmSumRequest::showGrid(DataGrid *grid)
{
    DataGrid *other = grid == m_detail ? m_summary : m_detail;
    other->hide();
    grid->show();
    setRecordCounter(grid, RecordCounter::Plain);
}

bool frmSumRequest::ShowRequestDetail()
{
    // One condition supplies the where text, the report formula and the caption, so the list, its
    // print and its heading describe the same requests.
    const RequestStats::Condition c = RequestStats::build(filter());
    // a failing query keeps the previous list and its print
    const bool ok = attempt(u"查询时出现错误，原因："_s, [&] {
        m_detail->setRecordset(DBConn().query(u"Select * From Request_Service"_s + c.where.where()
                                                  + u" Order By ID Desc"_s,
                                              c.where.params));
    });
    // Formula and caption change only together with the list; after a failure all three still
    // belong to the previous query.
    if (ok) {
        m_formula = c.formula;
        m_detail->setCaption(m_picker[0]->dateTime().toString(CaptionTime) + u" 至 "_s
                             + m_picker[1]->dateTime().toString(CaptionTime) + c.caption + u" 请求服务明细表"_s);
    }
    // Runs after a failure as well, so the previous list comes forward even if the summary was
    // showing.
    showGrid(m_detail);
    return ok;
}

bool frmSumRequest::BuildRequestSummary()
{
    // The key marks the staged rows of this operator. printChosen derives it again from the same
    // login to find them.
    const double key = RequestStats::operatorKey(loginUser());
    // Read once and before loadNames, which may reset the requester box; the staging and the
    // caption then use the same conditions.
    const RequestStats::Filter f = filter();
    WindowRun::Run run(this);
    try {
        loadNames();
        RequestStats::BuildRequestSummary(f, key, m_names);
        m_summary->setRecordset(RequestStats::staging(key).rows(u"ID"_s));
    } catch (const DbError &) {
        Messages::show(this, u"生成打印数据不成功！"_s, u"提示"_s, Messages::Warning);
        return false;
    }
    // Reached only when staging and reading back have both succeeded; the failing path returns
    // earlier and leaves the summary grid's rows and caption as they were.
    run.finished();
    const RequestStats::Condition c = RequestStats::build(f);
    m_summary->setCaption(m_picker[0]->dateTime().toString(CaptionTime) + u" 至 "_s
                          + m_picker[1]->dateTime().toString(CaptionTime) + c.caption + u" 请求服务汇总表"_s);
    showGrid(m_summary);
    return true;
}

void frmSumRequest::printChosen()
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(QString::fromUtf16(PrintFiles[m_printIndex])));
    // The request list prints by the formula of the last successful query, so dates changed since
    // then do not count. The other three select the rows staged under the operator's key, which
    // BuildRequestSummary must have written beforehand.
    r.setSelectionFormula(m_printIndex == 3 ? m_formula
                                            : RequestStats::summaryFormula(RequestStats::operatorKey(loginUser())));
    r.setFormula(0, u"czy="_s + formulaQuoted(loginUser()));
    ::printReport(this, r, ReportText::NotFoundNoPrinting, ReportText::PrintingError, u"提示"_s);
}
