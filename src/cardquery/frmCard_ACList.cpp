/*
 * Lists the card issues and top-ups of a period with the sum received, and prints the same kind of
 * selection as a report. filter() reads the boxes and CardAcQuery makes the condition from it,
 * once for each query and afresh for each print. Printing does not use the grid's rows: it stages
 * the matching records under a progress bar and lets the report read them from there. A failure or
 * an empty result ends the print before a report is opened.
 */
#include "frmCard_ACList.h"

#include "CardHistory.h"
#include "core/data/CatalogueCodes.h"
#include "core/ui/QueryRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString AcListTitle = u"贵宾卡发行与充值记录查询"_s;
const QString AcListTypes = u"Select CardType,CardName From CardTypes Where COALESCE(CardName,'')<>'' order by CardType"_s;
}

frmCard_ACList::frmCard_ACList(QWidget *parent) : FunctionWindow(AcListTitle, parent)
{
    setObjectName(u"frmCard_ACList"_s);
    addTool(u"view"_s, u"查 询"_s, [this] { queryCardACList(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"print"_s, u"打印报表"_s, [this] { printCardACList(); })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    // This helper only lays out the boxes and ends with the constructor; the boxes live on and are
    // reached through the members. Rows count from 0, so with two of them add() takes 0 or 1.
    QueryRows rows(this, 2);
    for (int i = 0; i < 2; ++i) {
        // The bounds of the work day arrive as text and must be in ServerTime::kFormat, since
        // fromString() gives an invalid QDateTime for text that does not fit.
        m_period[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_cardNo = rows.add(0, u"卡号"_s, new QLineEdit);
    m_type = rows.add(0, u"卡类型"_s, new ConditionBox);
    m_operation = rows.add(1, u"操作类型"_s, new QComboBox);
    m_payment = rows.add(1, u"收款方式"_s, new ConditionBox);
    m_seller = rows.add(1, u"销售人"_s, new QLineEdit);
    m_operator = rows.add(1, u"操作员"_s, new ConditionBox(true));
    selectAllOnFocus(m_cardNo);
    selectAllOnFocus(m_seller);
    // filter() passes on the chosen text itself, so these entries have to be the very constants
    // that CardAcQuery works with.
    m_operation->addItems({CardHistory::AllEntry, CardAcQuery::Issue, CardAcQuery::TopUp, CardAcQuery::Cancelled});

    m_grid = addGrid();
    m_grid->setCaption(u"贵宾卡发行与充值记录"_s);
    m_grid->view()->setAccessibleName(m_grid->caption());
    m_grid->setColumns({
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"卡类型"_s, u"CardTypeCode"_s).valuesFrom(DBConn().dialect().blanks(AcListTypes)),
        GridColumn(u"持卡人"_s, u"ClientName"_s),
        GridColumn(u"操作类型"_s, u"OptType"_s),
        GridColumn(u"收款金额"_s, u"Item_Money"_s),
        GridColumn(u"收款方式"_s, u"PayMentList"_s),
        GridColumn(u"充值模板"_s, u"Use_TempLate"_s),
        GridColumn(u"销售人"_s, u"SaleUser"_s),
        GridColumn(u"备注"_s, u"Remark"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"撤消操作员"_s, u"Cancel_UserCode"_s),
        GridColumn(u"撤消时间"_s, u"Cancel_Time"_s).dateTime(),
        GridColumn(u"撤消确认人"_s, u"Cancel_AffirmUser"_s),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->view()->setAlternatingRowColors(true);
    setRecordCounter(m_grid, RecordCounter::Prefixed);

    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(u"进度"_s);
    m_progress->setTextVisible(false);
    m_progress->hide();
    statusBar()->addWidget(m_progress, 1);

    // A DbError in one step skips the later ones, so the payment text repair at the end runs only
    // when all three lists were filled. It then comes before the first query this window can make.
    attempt(QString(), [this] {
        // and what the cards and their records hold where the catalogue no longer has it
        const Dialect &d = DBConn().dialect();
        m_operator->fillOffered({u"Users"_s, u"UserCode"_s, {}, d.blank(u"UserCode"_s) + u"<>''"_s, {},
                                 {CatalogueCodes::heldIn(d, u"Card_ACList"_s, u"UserCode"_s)}});
        CatalogueCodes::Offer types = CatalogueCodes::offer(CatalogueCodes::CardType, true, {CatalogueCodes::heldIn(d, u"Cards"_s, u"CardType"_s)});
        types.where = d.blank(u"CardName"_s) + u"<>''"_s;
        m_type->fillOffered(types);
        // Codes the catalogue no longer has are taken only from receipts for card top-ups (贵宾卡充值)
        // and card issues (贵宾卡发行). One that was used for other receipts alone is not offered.
        CatalogueCodes::Offer payments = CatalogueCodes::offer(
            CatalogueCodes::PayMent, true,
            {u"SELECT PayMentCode AS k FROM Other_RecvList WHERE RecvType='贵宾卡充值' OR RecvType='贵宾卡发行'"_s});
        payments.where = u"PayMentName IS NOT NULL"_s;
        m_payment->fillOffered(payments);
        CardAcQuery::repairPaymentTexts();
    });
    m_operator->setCurrentIndex(0);
    m_operation->setCurrentIndex(0);
    setFitToMainWindow(true, 700, 0);
}

CardAcQuery::Filter frmCard_ACList::filter() const
{
    CardAcQuery::Filter f;
    f.start = m_period[0]->dateTime();
    f.end = m_period[1]->dateTime();
    f.cardNo = m_cardNo->text();
    f.seller = m_seller->text();
    f.cardType = m_type->code();
    f.cardTypeName = m_type->currentText();
    // The operator list holds user codes without names, so its text is enough. Card type and
    // payment have separate names and go on as code and text.
    f.operatorCode = m_operator->currentText();
    f.payMentCode = m_payment->code();
    f.payMentName = m_payment->currentText();
    f.optType = m_operation->currentText();
    return f;
}

void frmCard_ACList::queryCardACList()
{
    const QueryCondition c = CardAcQuery::condition(filter());
    try {
        // Both results are fetched before the grid is changed, so a failure in either leaves the
        // earlier list with its own total.
        Recordset rs = DBConn().query(CardAcQuery::listSql(c), c.params);
        const QVariant total = DBConn().scalar(CardAcQuery::totalSql(c), c.params);
        m_grid->setRecordset(rs);
        m_grid->setFooter(u"收款金额"_s, footerText(total));
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
}

void frmCard_ACList::printCardACList()
{
    QString title;
    // The condition is made from the boxes as they are now, so after a change the print can cover
    // other records than the grid still shows. The same call fills in the title.
    const QueryCondition c = CardAcQuery::condition(filter(), &title);
    int staged = 0;
    Progress bar(m_progress);
    // staged is 0 after a failure as well as for an empty result. This flag keeps the two apart,
    // so that the error box is not followed by 未找到数据.
    bool failed = false;
    bar.run([this, &c, &staged, &failed](ProgressReport &p) {
        try {
            staged = CardAcQuery::stageRecords(c, &p);
        } catch (const DbError &e) {
            failed = true;
            errorBox(ReportText::ProcessingError, e.text());
        }
    });
    m_progress->hide();
    if (failed)
        return;
    if (staged == 0) {
        info(u"未找到数据"_s);
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"CardAcList_Query.rpt"_s));
    // The selection has to belong to the staging table that stageRecords() fills, or the report
    // would not find the rows.
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    r.setFormula(0, CardAcQuery::sumTitleFormula(title));
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::ProcessingError);
}
