/*
 * Shows and maintains the clock totals in Emp_ShangZhongShu, one grid row per technician code.
 * loadClockTotals() reads the footer sums and the editable rows under the same technician filter,
 * at opening and on the query button. An edit of the initial clocks is checked before it enters
 * the cell, then afterCellUpdate() recomputes the total and writes the row. clearCountedClocks()
 * deletes a technician's entries in Emp_ShangZhongShu_List and brings the total back to the
 * initial clocks.
 */
#include "frmEmp_SZS.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "core/data/Refusal.h"
#include "core/data/TextUtil.h"
#include "core/ui/ConditionBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// Choosing this entry means no filter, just as an empty box does.
const QString SzsAll = u"(全部)"_s;

// the number a cell's text begins with, 0 when it begins with none
Money leadingNumber(const QVariant &v)
{
    // Takes an optional sign, digits and a decimal point: "12.5abc" gives 12.5, ".5" gives 0.5,
    // and "1,200" gives 1 because the match stops at the comma. A number Money cannot hold also
    // counts as 0.
    static const QRegularExpression number(u"^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"_s);
    const QRegularExpressionMatch m = number.match(v.toString());
    return m.hasMatch() ? Money::fromText(m.captured(0).trimmed()).value_or(Money()) : Money();
}
}

frmEmp_SZS::frmEmp_SZS(QWidget *parent) : FunctionWindow(u"技师上钟总数"_s, parent)
{
    setObjectName(u"frmEmp_SZS"_s);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(u"技师号："_s, this);
    m_emp = new ConditionBox(true, this);
    m_emp->setAccessibleName(u"技师号"_s);
    m_emp->setMinimumWidth(100);
    label->setBuddy(m_emp);
    m_query = new QPushButton(u"查 询"_s, this);
    m_query->setAccessibleName(m_query->text());
    connect(m_query, &QPushButton::clicked, this, [this] { loadClockTotals(); });
    row->addWidget(label);
    row->addWidget(m_emp);
    row->addWidget(m_query);
    row->addStretch(1);
    body()->addLayout(row);
    m_grid = addGrid();
    // Only the initial clocks can be typed; the other columns are locked because they are counted
    // or computed. The footer zeros stand until loadClockTotals() replaces them.
    m_grid->setColumns({
        GridColumn(u"工号"_s, u"EmpCode"_s).locked(),
        GridColumn(u"初始钟数"_s, u"BaseNum"_s).footer(u"0"_s),
        GridColumn(u"统计钟数"_s, u"StatNum"_s).locked().footer(u"0"_s),
        GridColumn(u"合计钟数"_s, u"AllNum"_s).locked().footer(u"0"_s),
        GridColumn(u"清除钟数"_s).locked().onButton([this] { clearCountedClocks(); }),
    });
    m_grid->setFootersVisible(true);
    m_grid->setCaption(u"汇总表"_s);
    m_grid->setAllowAdd(false);
    m_grid->setAllowDelete(false);
    // Runs before the value reaches the cell, so cancelling keeps the old one. A null passes, and
    // an emptied cell then counts as 0 in the total.
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (e.caption == u"初始钟数"_s && !e.newValue.isNull() && !TextUtil::isNumeric(e.newValue.toString().trimmed())) {
            e.cancel = true;
            refuse(Refusal{u"初始钟数必须为数字格式！"_s, u"初始钟数"_s});
        }
    });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { afterCellUpdate(); });

    try {
        // and the technicians the totals hold that the catalogue no longer has
        m_emp->fillOffered({u"Employee"_s, u"EmpCode"_s, {}, u"EmpCode IS NOT NULL"_s, {},
                            {CatalogueCodes::heldIn(DBConn().dialect(), u"Emp_ShangZhongShu"_s, u"EmpCode"_s)}});
    } catch (const DbError &e) {
        errorBox(u"读取技师出错"_s, e.text());
    }
    m_emp->setCurrentIndex(0);
    loadClockTotals();
}

void frmEmp_SZS::loadClockTotals()
{
    const QString emp = m_emp->currentText();
    const bool byEmp = !emp.isEmpty() && emp != SzsAll;
    // Only fixed text goes into the SQL; the technician code is bound as a parameter to both
    // queries.
    const QString where = byEmp ? u" where EmpCode=?"_s : QString();
    const QVariantList params = byEmp ? QVariantList{emp} : QVariantList{};
    try {
        Database &db = DBConn();
        // A sum without grouping returns one row even when no technician matches, so row 0 can be
        // read; its sums are then null.
        Recordset sums = db.query(u"select sum(BaseNum), sum(StatNum), sum(AllNum) from Emp_ShangZhongShu"_s + where, params);
        const char *captions[] = {"初始钟数", "统计钟数", "合计钟数"};
        for (int i = 0; i < 3; ++i)
            m_grid->setFooter(QString::fromUtf8(captions[i]),
                              MoneyRange::shown(sums.valueAt(0, i), QString::fromUtf8(captions[i]) + u"合计"_s, &Money::plainText));
        // The table and key column are named so that edits made in the grid can be written back to
        // the right row.
        Recordset rs = db.queryEditable(u"select * from Emp_ShangZhongShu"_s + where + u" order by EmpCode"_s,
                                        u"Emp_ShangZhongShu"_s, u"EmpCode"_s, params);
        m_grid->setRecordset(rs);
    } catch (const DbError &e) {
        errorBox(u"读取技师上钟总数出错"_s, e.text());
    }
}

void frmEmp_SZS::afterCellUpdate()
{
    // The total is kept equal to initial plus counted clocks: 10 and 25 give 35.
    const Money all = leadingNumber(m_grid->value(u"初始钟数"_s)) + leadingNumber(m_grid->value(u"统计钟数"_s));
    m_grid->setValue(u"合计钟数"_s, all.toVariant());
    // a refused write is shown by the grid
    m_grid->writeRow();
}

void frmEmp_SZS::clearCountedClocks()
{
    const QString emp = m_grid->text(u"工号"_s);
    if (emp.isEmpty())
        return;
    if (!ask(u"是否要清除技师（"_s + emp + u"）的上钟数统计记录？"_s))
        return;
    // A pending edit is saved first, and a refused write ends the clearing, so the initial clocks
    // read below match the stored row.
    if (!m_grid->writeRow())
        return;
    const int row = m_grid->currentRow();
    const Money base = leadingNumber(m_grid->value(u"初始钟数"_s));
    const bool done = attempt(u"清除钟数时出错"_s, [&] {
        Database &db = DBConn();
        // The detail entries and the totals must change together: if the update fails, the commit
        // is not reached and the deletion does not stand alone. With 10 initial and 25 counted
        // clocks, the total goes from 35 back to 10.
        Transaction tx;
        db.exec(u"delete from Emp_ShangZhongShu_List where EmpCode=?"_s, {emp});
        db.exec(u"update Emp_ShangZhongShu set StatNum=0, AllNum=? where EmpCode=?"_s, {base.toVariant(), emp});
        tx.commit();
    });
    if (!done)
        return;
    m_grid->requery();
    // The row number was taken before the requery, which resets the position. Rows are ordered by
    // EmpCode, which clearing leaves unchanged, so the same number normally leads back to the same
    // technician.
    m_grid->setCurrentRow(row);
}
