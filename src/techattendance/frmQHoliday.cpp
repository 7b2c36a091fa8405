#include "frmQHoliday.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kAll = u"(全部)"_s;

struct Kind {
    const char *option;
    const char *caption;
    const char *dates;
    const char *second;
    const char *table;
};
const Kind kKinds[5] = {
    {"请假查询", "请假登记表", "StartTime as 开始时间,EndTime as 结束时间,", "Kindtype as 类型,Explain as 备注,", " from PersonHoliday"},
    {"考核查询", "考核登记表", "StartTime as 考核开始日期,EndTime as 考核结束日期,", "KindName as 考核类型,Explain as 备注,", " from PersonCheck "},
    {"培训查询", "培训登记表", "StartTime as 培训开始日期,EndTime as 培训结束日期,", "KindName as 培训类型,Explain as 备注,", " from PersonTrain "},
    {"体检查询", "体检登记表", "StartTime as 体检日期,", "KindName as 体检项目,Explain as 备注,", " from PersonBody "},
    {"借领物品查询", "借领登记表", "StartTime as 借领日期,", "KindName as 借领物品名称,EndTime as 归还日期,Explain as 备注,", " from PersonBorrow  "},
};

bool given(const QString &box) { return !box.isEmpty() && box != kAll; }

ConditionBox *listBox(const QString &name)
{
    auto *c = new ConditionBox(true);
    c->setAccessibleName(name);
    return c;
}

// the values the registers of every kind record in a column (a technician's few rows a kind)
QStringList recorded(const QString &column)
{
    QStringList out;
    for (const Kind &k : kKinds)
        out << u"SELECT DISTINCT %1 AS k"_s.arg(column) + QString::fromUtf8(k.table);
    return out;
}
}

frmQHoliday::frmQHoliday(QWidget *parent) : FunctionWindow(u"技师其他信息查询"_s, parent)
{
    setObjectName(u"frmQHoliday"_s);
    toolBar()->hide();
    auto *row = new QHBoxLayout;
    m_grid = new DataGrid(this);
    m_grid->setReadOnly();
    m_grid->onColumnSetup([this] { setUpColumns(); }, DataGrid::SetupRuns::EveryLoad);
    row->addWidget(m_grid, 1);

    auto *panel = new QWidget(this);
    panel->setFixedWidth(220);
    auto *side = new QVBoxLayout(panel);
    side->addWidget(new QLabel(u"查询项目选择"_s, panel));
    for (int k = 0; k < 5; ++k) {
        m_kinds[k] = new QRadioButton(QString::fromUtf8(kKinds[k].option), panel);
        m_kinds[k]->setAccessibleName(m_kinds[k]->text());
        side->addWidget(m_kinds[k]);
        connect(m_kinds[k], &QRadioButton::clicked, this, [this, k] {
            if (k == m_kind)
                return;
            m_kind = k;
            runQuery();
        });
    }
    m_kinds[0]->setChecked(true);
    auto *frame = new QGroupBox(u"条件栏"_s, panel);
    frame->setAccessibleName(u"条件栏"_s);
    auto *form = new QFormLayout(frame);
    m_from = new DateTimeBox(ServerTime::localNow().date().addMonths(-1), frame);
    m_from->setDisplayFormat(u"yyyy-MM-dd"_s);
    m_from->setCalendarPopup(true);
    m_from->setAccessibleName(u"开始日期"_s);
    form->addRow(u"开始日期"_s, m_from);
    m_codes = listBox(u"员工工号"_s);
    form->addRow(u"员工工号"_s, m_codes);
    m_names = listBox(u"员工姓名"_s);
    form->addRow(u"员工姓名"_s, m_names);
    side->addWidget(frame);
    auto button = [&](const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, panel);
        b->setAccessibleName(caption);
        connect(b, &QPushButton::clicked, this, handler);
        side->addWidget(b);
        return b;
    };
    m_query = button(u"开始查询"_s, [this] { runQuery(); });
    m_print = button(u"打   印"_s, [this] { print(); });
    button(u"关    闭"_s, [this] { close(); });
    side->addStretch(1);
    row->addWidget(panel);
    body()->addLayout(row, 1);
    setFitToMainWindow(false, 700, 20);

    try {
        // the technicians, and the codes and names the registers hold that the catalogue no longer has
        m_codes->fillOffered({u"Employee"_s, u"EmpCode"_s, {}, u"EmpCode IS NOT NULL"_s, {}, recorded(u"EmpCode"_s)});
        m_names->fillOffered({u"Employee"_s, u"EmpName"_s, {}, u"EmpName IS NOT NULL"_s, {}, recorded(u"EmpName"_s)});
    } catch (const DbError &e) {
        // the lists only offer values; typed codes and names still query
        qWarning("frmQHoliday: %s", qPrintable(e.text()));
    }
    m_codes->setCurrentIndex(0);
    m_names->setCurrentIndex(0);
    runQuery();
}

QString frmQHoliday::gridCaption(int kind) { return QString::fromUtf8(kKinds[kind].caption); }

QString frmQHoliday::statement(int kind, const QString &code, const QString &name, QVariantList *params,
                               const QDate &from)
{
    const Kind &k = kKinds[kind];
    QString where = u" where StartTime>=?"_s;
    *params = {QDateTime(from, QTime(0, 0))};
    if (given(code)) {
        where += u" and empcode=?"_s;
        *params << code;
    } else if (given(name)) {
        where += u" and empname=?"_s;
        *params << name;
    }
    return u"select EmpCode as 工号,EmpName as 姓名,"_s + QString::fromUtf8(k.dates) + QString::fromUtf8(k.second)
           + u"UserCode as 操作员,ModiTime as 修改时间"_s + QString::fromUtf8(k.table) + where
           + u" order by EmpCode,StartTime"_s;
}

void frmQHoliday::runQuery()
{
    ++m_queries;
    QVariantList params;
    g().QueryWhere = statement(m_kind, m_codes->currentText(), m_names->currentText(), &params, m_from->date());
    g().QueryWhereParams = params;
    m_grid->setCaption(gridCaption(m_kind));
    try {
        m_grid->setRecordset(DBConn().query(g().QueryWhere, params));
    } catch (const DbError &e) {
        // the window shows no messages: the grid keeps no rows, with the kind's captions
        qWarning("frmQHoliday: %s", qPrintable(e.text()));
        static const QRegularExpression alias(u"\\bas\\s+([^,\\s]+)"_s, QRegularExpression::CaseInsensitiveOption);
        QStringList names;
        for (auto m = alias.globalMatch(g().QueryWhere); m.hasNext();)
            names << m.next().captured(1);
        m_grid->setRecordset(Recordset::withFields(names));
    }
}

void frmQHoliday::setUpColumns()
{
    const int n = m_grid->columnCount();
    if (n < 4)
        return;
    auto width = [this](int c, int twips) {
        m_grid->column(c).width(twipsToPixels(twips));
        m_grid->view()->setColumnWidth(c, twipsToPixels(twips));
    };
    width(0, 900);
    width(1, 1140);
    for (int c = 2; c <= n - 3; ++c)
        width(c, 1350);
    width(n - 2, 900);
    width(n - 1, 1800);
    switch (m_kind) {
    case 0:
        for (const QString &c : {u"开始时间"_s, u"结束时间"_s}) {
            m_grid->column(c).dateTime();
            width(m_grid->columnIndex(c), 1800);
        }
        m_grid->setValueItems(u"类型"_s, {{u"0"_s, u"病假"_s}, {u"1"_s, u"事假"_s}, {u"2"_s, u"其它假"_s},
                                          {u"3"_s, u"缺勤"_s}, {u"4"_s, u"轮休"_s}});
        break;
    case 1:
    case 2:
        m_grid->column(2).date();
        m_grid->column(3).date();
        break;
    default:
        m_grid->column(2).date();
        break;
    }
    m_grid->column(n - 1).dateTime();
    try {
        m_grid->setValueItems(m_grid->column(n - 2).caption, GridValues::fromQuery(u"select UserCode, ChineseName from Users"_s));
    } catch (const DbError &e) {
        // operators are then shown by code
        qWarning("frmQHoliday: %s", qPrintable(e.text()));
    }
}

void frmQHoliday::print()
{
    GridPrintSettings s;
    s.header = m_grid->caption();
    s.maximized = true;
    s.zoom = 100;
    GridPrintPreview(this, m_grid->view(), s);
}
