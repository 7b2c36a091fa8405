/*
 * Builds a query window for on-account charges and runs its query once on opening. The constructor
 * fills the filter boxes and wires them up; query() then turns their values into ChargeList
 * parameters, runs the statement that ChargeList builds, and shows the rows with a totals text in
 * the status bar. The collection-time box switches between two ways of filtering, which
 * followCollectionBox() keeps apart. A database error during a query leaves the window empty
 * rather than half updated.
 */
#include "frmRptSumContract_ARList.h"

#include "ChargeList.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStatusBar>

using namespace Qt::StringLiterals;

frmRptSumContract_ARList::frmRptSumContract_ARList(QWidget *parent) : FunctionWindow(u"合约单位挂帐明细表"_s, parent)
{
    setObjectName(u"frmRptSumContract_ARList"_s);
    addTool(u"Query"_s, u"查 询"_s, [this] {
        // Taking the focus out of a date editor makes Qt settle the text typed there, so query()
        // reads the finished value.
        m_contract->setFocus();
        query();
    });
    addTool(u"Bill"_s, u"帐单明细"_s, [this] {
        const int row = m_grid->currentRow();
        // BillID is a hidden column of the grid, read here as the key of the bill to open; without
        // a current row nothing happens.
        if (row >= 0)
            showCheckoutDetail(m_grid->valueAt(row, u"BillID"_s));
    });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"PrintList"_s, u"打印报表"_s, [this] {
        GridPrintSettings settings;
        settings.header.clear();   // the grid has no caption
        GridPrintPreview(this, m_grid->view(), settings);
    });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    // Both pairs of pickers, charge time and collection time, start out on the same working-day
    // range.
    const QDateTime s = QDateTime::fromString(start, ServerTime::kFormat), e = QDateTime::fromString(end, ServerTime::kFormat);
    m_charge[0] = addQueryField(u"挂帐时间"_s, new DateTimeBox(s));
    m_charge[1] = addQueryField(u"至"_s, new DateTimeBox(e));
    m_contract = addQueryField(u"合约单位"_s, new ConditionBox(true));
    m_state = addQueryField(u"收款状态"_s, new QComboBox);
    // The order of these entries is a contract with ChargeList::State, since query() casts the
    // index straight to it.
    m_state->addItems({u"(全部)"_s, u"未收款"_s, u"已收款"_s});
    m_byRecv = new QCheckBox(u"收款时间"_s);
    m_byRecv->setAccessibleName(m_byRecv->text());
    queryPanel()->layout()->addWidget(m_byRecv);
    m_recv[0] = new DateTimeBox(s);
    m_recv[0]->setAccessibleName(u"收款时间"_s);
    queryPanel()->layout()->addWidget(m_recv[0]);
    m_recv[1] = addQueryField(u"至"_s, new DateTimeBox(e));
    m_recv[1]->setAccessibleName(u"收款时间至"_s);
    m_payment = addQueryField(u"收款方式"_s, new ConditionBox(false));
    for (QDateTimeEdit *p : {m_charge[0], m_charge[1], m_recv[0], m_recv[1]}) {
        p->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
        p->setCalendarPopup(true);
    }
    connect(m_byRecv, &QCheckBox::toggled, this, [this] { followCollectionBox(); });
    // toggled fires only on a change, so the unchecked starting state has to be applied by hand.
    followCollectionBox();
    if (QLineEdit *edit = m_contract->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, [this] { query(); });

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"挂帐明细"_s);
    m_grid->setColumns({GridColumn(u"合约单位"_s, u"ContractName"_s), GridColumn(u"结帐单号"_s, u"BillCode"_s),
                        GridColumn(u"挂帐金额"_s, u"ARMoney"_s), GridColumn(u"挂帐操作人"_s, u"ARUser"_s),
                        GridColumn(u"挂帐时间"_s, u"ARTime"_s), GridColumn(u"收款方式"_s, u"RecvPayment"_s).valuesFrom(u"SELECT PayMentCode, PayMentName FROM PayMents"_s),
                        GridColumn(u"收款人"_s, u"RecvUser"_s), GridColumn(u"收款时间"_s, u"RecvTime"_s),
                        GridColumn(u"编号"_s, u"ID"_s), GridColumn(u"结帐编号"_s, u"BillID"_s)});
    m_grid->setColumnVisible(u"ID"_s, false);
    // Hidden but still needed: the bill tool reads its value from the current row.
    m_grid->setColumnVisible(u"BillID"_s, false);
    m_grid->setReadOnly();
    setRecordCounter(m_grid, RecordCounter::Plain);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"挂帐总额"_s);
    statusBar()->addWidget(m_totals, 1);

    attempt(u"加载时出错，原因："_s, [this] {
        m_contract->fillRows(u"SELECT ContractName FROM Contracts ORDER BY ContractName"_s);
        // and the methods the collections were paid by that the catalogue no longer has
        m_payment->fillOffered(CatalogueCodes::offer(
            CatalogueCodes::PayMent, true,
            {u"SELECT PayMentCode AS k FROM Other_RecvList WHERE RecvType='合约单位挂帐收款'"_s}));
    });
    // Cleared after the fill and before the first query below, so that the window opens with no
    // contract name entered.
    m_contract->setEditText(QString());
    setFitToMainWindow(false, 700, 0);
    query();
}

// Makes collection time and collection state exclude each other: with the box checked the two
// collection pickers are open and the state box is locked, unchecked the reverse. The payment
// method stays open in both cases.
void frmRptSumContract_ARList::followCollectionBox()
{
    const bool on = m_byRecv->isChecked();
    m_recv[0]->setEnabled(on);
    m_recv[1]->setEnabled(on);
    m_state->setEnabled(!on);
}

// Reads the filters afresh on each call, so the constructor, the tool button and the return key
// can all use it without preparation.
void frmRptSumContract_ARList::query()
{
    ChargeList::Params p;
    p.start = m_charge[0]->dateTime().toString(ServerTime::kFormat);
    p.end = m_charge[1]->dateTime().toString(ServerTime::kFormat);
    p.name = m_contract->code();
    // The collection range and the state are passed along even while their widgets are disabled;
    // this flag is what tells ChargeList which way of filtering was chosen.
    p.byCollectionTime = m_byRecv->isChecked();
    p.recvStart = m_recv[0]->dateTime().toString(ServerTime::kFormat);
    p.recvEnd = m_recv[1]->dateTime().toString(ServerTime::kFormat);
    // With no entry selected the index is -1, which is raised to 0, the entry for all states;
    // index 2 is the collected ones.
    p.state = ChargeList::State(std::max(0, m_state->currentIndex()));
    p.paymentCode = m_payment->code();
    try {
        const ChargeList::Query list = ChargeList::listQuery(p);
        const Recordset rows = DBConn().query(list.sql, list.params);
        m_grid->setRecordset(rows);
        // the rows read are every row the condition takes: summed as they are; a figure past what money
        // holds, the database's sums, told as such
        if (const std::optional<QString> text = ChargeList::totalsOfRows(rows)) {
            m_totals->setText(*text);
        } else {
            // Built from the same parameters as the list, so both statements answer the same
            // choice of filters.
            const ChargeList::Query totals = ChargeList::totalsQuery(p);
            Recordset t = DBConn().query(totals.sql, totals.params);
            t.moveFirst();
            // An answer without a row still gets a text, made from two null values.
            m_totals->setText(t.eof() ? ChargeList::totalsText(QVariant(), QVariant()) : ChargeList::totalsText(t.value(0), t.value(1)));
        }
    } catch (const DbError &e) {
        // an answer of an earlier query never stands as this one's
        m_grid->setRecordset(Recordset());
        m_totals->clear();
        updateRecordCounter();
        Messages::critical(this, e.text(), windowTitle());
    }
}
