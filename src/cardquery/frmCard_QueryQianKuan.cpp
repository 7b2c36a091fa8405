/*
 * Searches card arrears between chosen times and shows the rows with money totals in the grid's
 * footers. The constructor builds the tools, the condition boxes and the grid; the view tool then
 * runs queryArrears(), which reads the boxes through filter(), has CardAcQuery turn them into one
 * condition, and runs a row statement and a totals statement on it. Printing and export work on
 * the grid's view as it stands, so they show the last search and not conditions changed since.
 */
#include "frmCard_QueryQianKuan.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"

#include "CardHistory.h"
#include "core/ui/QueryRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/SelectOnFocus.h"

#include <QCheckBox>
#include "core/ui/ConditionBox.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
const QString ArrearsTitle = u"查询贵宾卡欠款记录"_s;
const QString ArrearsTypes = u"Select CardType,CardName From CardTypes Where COALESCE(CardName,'')<>'' order by CardType"_s;
}

// The boxes are built before the toggle handler and the catalogue read, because both reach them
// through the member pointers. No search runs here, so the grid has columns but no rows until the
// view tool is used.
frmCard_QueryQianKuan::frmCard_QueryQianKuan(QWidget *parent) : FunctionWindow(ArrearsTitle, parent)
{
    setObjectName(u"frmCard_QueryQianKuan"_s);
    addTool(u"view"_s, u"查 询"_s, [this] { queryArrears(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"print"_s, u"打印报表"_s, [this] { previewArrearsGrid(); })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 2);
    const QString labels[4] = {u"充值时间"_s, u"至"_s, QString(), u"至 "_s};
    for (int i = 0; i < 4; ++i) {
        // Even positions open at the start of the work day range and odd ones at its end, so 0 and
        // 1 form the first period and 2 and 3 the payment period. The range arrives as text and is
        // parsed with ServerTime::kFormat.
        auto *p = new DateTimeBox(QDateTime::fromString(i % 2 == 0 ? start : end, ServerTime::kFormat));
        // The check box stands where the other boxes have a label, which is why labels[2] is
        // empty; the accessible name on the picker makes up for the missing label.
        if (i == 2) {
            m_byPayment = new QCheckBox(u"收款时间"_s);
            m_byPayment->setAccessibleName(u"收款时间"_s);
            rows.addWidget(0, m_byPayment);
            p->setAccessibleName(u"收款时间从"_s);
            rows.addWidget(0, p);
        } else {
            if (i == 3)
                p->setAccessibleName(u"收款时间至"_s);
            rows.add(0, labels[i], p);
        }
        m_period[i] = p;
    }
    // The check box starts unticked, and toggled fires only on a change, so the payment pickers
    // have to be disabled by hand to match it.
    m_period[2]->setEnabled(false);
    m_period[3]->setEnabled(false);
    connect(m_byPayment, &QCheckBox::toggled, this, [this](bool on) {
        m_period[2]->setEnabled(on);
        m_period[3]->setEnabled(on);
    });
    m_state = rows.add(1, u"收款情况"_s, new QComboBox);
    m_state->addItems({CardHistory::AllEntry, u"未收款"_s, u"已收款"_s});
    m_type = rows.add(1, u"卡类型"_s, new ConditionBox);
    m_cardNo = rows.add(1, u"卡号"_s, new QLineEdit);
    selectAllOnFocus(m_cardNo);

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"欠款记录"_s);
    m_grid->setColumns({
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"卡类型"_s, u"CardTypeCode"_s).valuesFrom(DBConn().dialect().blanks(ArrearsTypes)),
        GridColumn(u"持卡人"_s, u"ClientName"_s),
        GridColumn(u"操作类型"_s, u"OptType"_s),
        GridColumn(u"充值模板"_s, u"Use_TempLate"_s),
        GridColumn(u"充值金额"_s, u"CZMoney"_s),
        GridColumn(u"充值收款金额"_s, u"Item_Money"_s),
        GridColumn(u"欠款金额"_s, u"QianKuanMoney"_s),
        GridColumn(u"欠款已收款金额"_s, u"QKRecvMoney"_s),
        GridColumn(u"欠款未收款金额"_s, u"QKNotRecvMoney"_s),
        GridColumn(u"欠款收款人"_s, u"QKRecvUser"_s),
        GridColumn(u"欠款收款时间"_s, u"QKRecvTime"_s).dateTime(),
        GridColumn(u"备注"_s, u"Remark"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->view()->setAlternatingRowColors(true);
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    // The type list comes from the database, so it is filled inside attempt(), after the widgets
    // exist.
    attempt(QString(), [this] {
        // and the types the cards hold that the catalogue no longer has
        const Dialect &d = DBConn().dialect();
        CatalogueCodes::Offer types = CatalogueCodes::offer(CatalogueCodes::CardType, true, {CatalogueCodes::heldIn(d, u"Cards"_s, u"CardType"_s)});
        // Types with a blank name are left out, the same rule ArrearsTypes applies to the grid's
        // type texts.
        types.where = d.blank(u"CardName"_s) + u"<>''"_s;
        m_type->fillOffered(types);
    });
    m_state->setCurrentIndex(0);
    setFitToMainWindow(true, 700, 0);
}

// Copies the boxes as they stand, without checking them. The payment times are filled in even
// while their pickers are disabled; byPayment carries the tick that tells whether they are meant.
// The state travels as the text of the entry shown, so rewording an entry in the constructor also
// changes what the filter carries.
CardAcQuery::ArrearsFilter frmCard_QueryQianKuan::filter() const
{
    CardAcQuery::ArrearsFilter f;
    f.start = m_period[0]->dateTime();
    f.end = m_period[1]->dateTime();
    f.byPayment = m_byPayment->isChecked();
    f.paidFrom = m_period[2]->dateTime();
    f.paidTo = m_period[3]->dateTime();
    f.cardNo = m_cardNo->text();
    f.cardType = m_type->code();
    f.state = m_state->currentText();
    return f;
}

// Both statements take the same condition and the same values, so the footers total the rows
// listed. Both are read before the grid is touched: a DbError from either leaves the earlier rows
// and footers in place and is shown in a box.
void frmCard_QueryQianKuan::queryArrears()
{
    const QueryCondition c = CardAcQuery::arrearsCondition(filter());
    try {
        Recordset rs = DBConn().query(CardAcQuery::arrearsSql(c), c.params);
        Recordset sums = DBConn().query(CardAcQuery::arrearsTotalsSql(c), c.params);
        // The four totals start at zero and keep it when the totals statement returns no row. They
        // are read by position, so the order here has to follow the columns of arrearsTotalsSql.
        std::optional<Money> received = Money(), owed = Money(), paid = Money(), open = Money();
        if (!sums.isEmpty()) {
            received = MoneyRange::read(sums.value(0));
            owed = MoneyRange::read(sums.value(1));
            paid = MoneyRange::read(sums.value(2));
            open = MoneyRange::read(sums.value(3));
        }
        m_grid->setRecordset(rs);
        // The caption picks the footer's column, so it must equal a column title given in the
        // constructor; with 合计 added it also names the figure for MoneyRange::text.
        auto set = [this](const QString &caption, std::optional<Money> m) {
            m_grid->setFooter(caption, MoneyRange::text(m, caption + u"合计"_s, [](Money v) { return footerText(v.toVariant()); }));
        };
        set(u"充值金额"_s, MoneyRange::sum(received, owed));
        set(u"充值收款金额"_s, received);
        set(u"欠款金额"_s, owed);
        set(u"欠款已收款金额"_s, paid);
        set(u"欠款未收款金额"_s, open);
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
}

// Catches std::exception, wider than the DbError of the search, and decodes what() from the local
// 8-bit encoding for the message.
void frmCard_QueryQianKuan::previewArrearsGrid()
{
    try {
        GridPrintSettings s;   // no page title: the grid has no caption
        GridPrintPreview(this, m_grid->view(), s);
    } catch (const std::exception &e) {
        errorBox(ReportText::ProcessingError, QString::fromLocal8Bit(e.what()));
    }
}
