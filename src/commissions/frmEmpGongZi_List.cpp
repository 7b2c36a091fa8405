/*
 * Shows one commission sheet: its sub-tables in a tree and their commission rows in a grid, with
 * condition boxes, locking, and the run that calculates commission. A click on a node sets m_subId
 * (0 for the whole sheet), makes sure the needed rows are held, filters them in memory and
 * refreshes the footer sums. m_loadedScope records which rows the grid holds, so that moving
 * between sub-tables normally costs no new read of the rows. Changing work asks the database for
 * the lock first, because another station may have set it since the tree was filled.
 */
#include "frmEmpGongZi_List.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"

#include "frmEmpGongZi_ListAdd.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/TreeUtil.h"
#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "CommissionRun.h"
#include "SubTableTree.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"

#include <QScopeGuard>
#include <QSplitter>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
const QString kAll = u"(全部)"_s;
const QString kItem = u"项目"_s;
const QString kNum = u"原数量"_s;
const QString kChangeNum = u"改后数量"_s;
const QString kPrice = u"提成单价"_s;
const QString kMoney = u"提成金额"_s;
// Joining each row to its sub-table lets one condition on the sub-table's SourceID pick out the
// whole sheet's rows. The sheet ID must therefore be the first parameter, and since the text ends
// inside the where clause, callers narrow it by appending " and ...".
const QString kRowsFrom = u" from EmpGongZi_Bills inner join EmpGongZi_OrderList on EmpGongZi_Bills.ID = "
                          "EmpGongZi_OrderList.SourceID where EmpGongZi_Bills.SourceID=?"_s;

// whether the sub-table holds commission rows (counted, not read)
bool holdsRows(int subTableId)
{
    return DBConn().scalar(u"select count(*) from EmpGongZi_OrderList where SourceID=?"_s, {subTableId}).toInt() > 0;
}

// The grid's filter is plain text without parameters, so a quote inside a value has to be doubled:
// O'Neil becomes 'O''Neil'.
QString quoted(const QString &text)
{
    return u"'"_s + QString(text).replace(u"'"_s, u"''"_s) + u"'"_s;
}

QIcon picture(const QString &role)
{
    QStyle *st = QApplication::style();
    if (role == u"root"_s)
        return st->standardIcon(QStyle::SP_DirHomeIcon);
    return st->standardIcon(role == u"locked"_s ? QStyle::SP_MessageBoxWarning : QStyle::SP_FileIcon);
}

// a cell's number, 0 when its text is none
Money cellNumber(const QVariant &v)
{
    return Money::fromText(v.toString().trimmed()).value_or(Money());
}
}

frmEmpGongZi_List::frmEmpGongZi_List(QWidget *parent) : FunctionWindow(QString(), parent)
{
    setObjectName(u"frmEmpGongZi_List"_s);
    addTool(u"add"_s, u"新增子表"_s, [this] {
        // The tree is rebuilt whether or not the window added anything, and that sets m_subId back
        // to 0.
        Windows::open(u"frmEmpGongZi_ListAdd"_s, Windows::Modal, this);
        loadSubTableTree();
    });
    addTool(u"edit"_s, u"修改子表名"_s, [this] { renameSubTable(); });
    addTool(u"del"_s, u"删除子表"_s, [this] { deleteSubTable(); });
    addTool(u"lock"_s, u"子表加锁"_s, [this] { toggleLock(); });
    addTool(u"SetTC"_s, u"提成规则"_s, [this] { openModal(u"frmEmpGongZi_PriceTC"_s); });
    addTool(u"SumTC"_s, u"统计提成"_s, [this] { runCommission(); });
    addTool(u"AddRecord"_s, u"新增记录"_s, [this] { addRecords(); });
    addTool(u"SumAll"_s, u"汇总统计"_s, [this] { openModal(u"frmEmpGongZi_Sum"_s); });
    addTool(u"SumShangZhong"_s, u"总钟数统计"_s, [this] { openModal(u"frmEmp_SZS_List"_s); });
    addTool(u"QueryShangZhong"_s, u"总钟数查询"_s, [this] { openModal(u"frmEmp_SZS"_s); });
    addTool(u"SetShangZhong"_s, u"钟数规则"_s, [this] { openModal(u"frmEmp_SZS_Set"_s); });
    addTool(u"Print"_s, u"打  印"_s, [this] { print(); });
    addTool(u"exit"_s, u"退  出"_s, [this] { close(); });
    // Locking applies to a single sub-table, so the button stays off until nodeClick finds one.
    setToolEnabled(u"lock"_s, false);

    m_progress = Progress::barIn(body(), this);
    m_bar = m_progress->bar();

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setAccessibleName(u"子表"_s);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { nodeClick(it); });
    auto *right = new QVBoxLayout;
    auto *filterRow = new QWidget(this);
    auto *filters = new FlowLayout(filterRow);   // wraps where the window is narrow
    filters->setContentsMargins(0, 0, 0, 0);
    const char *labels[] = {"技师号", "项目", "上钟类别", "结帐说明"};
    // The position of a box fixes the column it tests: 0 EmpCode, 1 PriceName, 2 WorkSele, 3
    // RecvPrice_Type. buildRowFilter and showRowSums both depend on this order, and only the first
    // three have an entry in m_offered.
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromUtf8(labels[i]), this);
        // the technician, the item and the clock kind: a list of the sheet's codes too
        if (i < 3)
            m_boxes[i] = m_offered[i] = new ConditionBox(i < 2, this);
        else
            m_boxes[i] = new QComboBox(this);
        m_boxes[i]->setAccessibleName(label->text());
        m_boxes[i]->setMinimumWidth(100);
        label->setBuddy(m_boxes[i]);
        filters->addGroup({label, m_boxes[i]});
    }
    m_filter = new QPushButton(u"筛 选"_s, this);
    m_filter->setAccessibleName(m_filter->text());
    connect(m_filter, &QPushButton::clicked, this, [this] { filterClicked(); });
    filters->addWidget(m_filter);
    m_allowEdit = new QCheckBox(u"允许修改"_s, this);
    m_allowEdit->setAccessibleName(m_allowEdit->text());
    connect(m_allowEdit, &QCheckBox::toggled, this, [this](bool on) { allowEditChanged(on); });
    filters->addWidget(m_allowEdit);
    right->addWidget(filterRow);
    m_grid = new DataGrid(this);
    right->addWidget(m_grid, 1);
    body()->addWidget(TreeBeside(this, m_tree, right, 3225 / 15), 1);

    try {
        // Read before the columns are built because the first caption depends on it. Only the
        // value 1 selects settlement time; null and other values count as 0.
        const QVariant kind = DBConn().scalar(u"select ItemType from EmpGongZi_Bills where ID=?"_s, {sheet()});
        m_sheetKind = !kind.isNull() && kind.toInt() == 1 ? 1 : 0;
    } catch (const DbError &e) {
        errorBox(u"读取提成表出错"_s, e.text());
    }
    // The changed quantity and the unit price are open to editing, while the original quantity and
    // the amount are locked; the amount is worked out by afterCellUpdate. Captions are the keys
    // for reading cells and setting footers, the second names are the database fields.
    m_grid->setColumns({
        GridColumn(m_sheetKind == 1 ? u"结帐流水号"_s : u"开单序号"_s, u"BillCode"_s).locked(),
        GridColumn(u"工号"_s, u"EmpCode"_s).locked(),
        GridColumn(u"姓名"_s, u"EmpName"_s).locked(),
        GridColumn(kItem, u"PriceName"_s).footer(u"合计数："_s),
        GridColumn(u"上钟类别"_s, u"WorkSele"_s)
            .valuesFrom(u"select TimeType, TimeName from TimeKind order by TimeType"_s),
        GridColumn(u"结帐说明"_s, u"RecvPrice_Type"_s),
        GridColumn(kNum, u"ItemNum"_s).locked().footer(u"0"_s),
        GridColumn(u"修改"_s).locked().onButton([this] { editRow(); }),
        GridColumn(kChangeNum, u"ChangeItemNum"_s).footer(u"0"_s),
        GridColumn(kPrice, u"EmpSumPrice"_s),
        GridColumn(kMoney, u"EmpSumMoney"_s).locked().footer(u"0"_s),
        GridColumn(u"上钟时间"_s, u"WorkStartTime"_s).dateTime().locked(),
        GridColumn(u"下钟时间"_s, u"WorkEndTime"_s).dateTime().locked(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
        GridColumn(u"SourceID"_s, u"SourceID"_s).hidden().locked(),
        GridColumn(u"ID"_s, u"ID"_s).hidden().locked(),
    });
    m_grid->setFootersVisible(true);
    m_grid->setCaption(u"提成记录明细"_s);
    // The grid starts read-only; allowEditChanged opens it once a sub-table is chosen and found
    // unlocked.
    m_grid->setAllowChange(false);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { checkNotLocked(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { afterCellUpdate(); });
    setRecordCounter(m_grid);

    QString caption = g().FormParam2.toString() + u" 技师提成表明细"_s;
    try {
        loadSubTableTree();
        // Apart from the first, which stands for no condition, these texts are compared with
        // RecvPrice_Type as they are, so they must match the stored wording exactly.
        for (const char *p : {"(全部)", "会员价", "团体价", "套票价", "贵宾卡项目划卡", "贵宾卡项目赠送"})
            m_boxes[3]->addItem(QString::fromUtf8(p));
        m_boxes[3]->setCurrentIndex(0);
        // the clock kinds, and those the sheet's rows hold that the catalogue no longer has
        m_offered[2]->fillOffered(sheetOffer({u"TimeKind"_s, u"TimeType"_s, u"TimeName"_s, {}, {}, {}, true}, u"WorkSele"_s));
        m_boxes[2]->setCurrentIndex(-1);
    } catch (const DbError &e) {
        errorBox(u"读取提成表出错"_s, e.text());
    }
    caption += m_sheetKind == 1 ? u"     (按结帐时间统计)"_s : u"     (按开单时间统计)"_s;
    setWindowTitle(caption);
    setWindowState(Qt::WindowMaximized);
}

int frmEmpGongZi_List::sheet() const
{
    // Looked up afresh on each call and not kept in a member, so FormParam has to hold this
    // sheet's ID for as long as the window is in use.
    return g().FormParam.toInt();
}

// Rebuilds the tree with the root first and one top-level node for each sub-table. Qt::UserRole
// holds the text "root" or the numeric ID, which is how nodeClick tells them apart. No commission
// rows are read here.
void frmEmpGongZi_List::loadSubTableTree()
{
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {u"全部子表"_s});
    root->setData(0, Qt::UserRole, u"root"_s);
    root->setData(0, PictureRole, u"root"_s);
    root->setIcon(0, picture(u"root"_s));
    try {
        Recordset r = DBConn().query(u"select ID, ItemName, WorkStartTime, WorkEndTime, LockUserCode from EmpGongZi_Bills "
                                     "where SourceID=? order by ItemName"_s,
                                     {sheet()});
        for (; !r.eof(); r.moveNext()) {
            const QString text = nodeText(r.text(u"ItemName"_s), r.value(u"WorkStartTime"_s), r.value(u"WorkEndTime"_s));
            auto *node = new QTreeWidgetItem(m_tree, {text});
            const QString pic = r.isNull(u"LockUserCode"_s) ? u"open"_s : u"locked"_s;
            node->setData(0, Qt::UserRole, r.value(u"ID"_s).toInt());
            node->setData(0, PictureRole, pic);
            node->setData(0, PrintSubject::PartRole,
                          subTablePart(r.text(u"ItemName"_s), r.value(u"WorkStartTime"_s), r.value(u"WorkEndTime"_s)));
            node->setIcon(0, picture(pic));
        }
    } catch (const DbError &e) {
        errorBox(u"读取子表出错"_s, e.text());
    }
    // The old nodes are gone, so no sub-table counts as chosen until the next click. Selecting the
    // root below only highlights it, because the tree is connected through itemClicked, which a
    // selection made in code does not emit.
    m_subId = 0;
    if (m_tree->topLevelItemCount() > 1)
        m_tree->setCurrentItem(root);
}

// Makes the node the current scope. The order matters: m_subId is set first, then holdRowsOf
// brings in the rows, buildRowFilter narrows them, and showRowSums adds up the same scope.
void frmEmpGongZi_List::nodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_subId = 0;
    m_nodeIndex = m_tree->indexOfTopLevelItem(node);
    try {
        if (node->data(0, Qt::UserRole).toString() != u"root"_s) {
            m_subId = node->data(0, Qt::UserRole).toInt();
            Recordset r = DBConn().query(u"select LockUserCode, ItemName from EmpGongZi_Bills where ID=?"_s, {m_subId});
            // The sub-table may have been deleted elsewhere since the tree was filled; there is
            // then nothing to lock and no name for the caption.
            if (r.eof()) {
                setToolEnabled(u"lock"_s, false);
                m_grid->setCaption(u"提成记录明细"_s);
            } else {
                setToolEnabled(u"lock"_s, true);
                toolAction(u"lock"_s)->setText(r.isNull(u"LockUserCode"_s) ? u"子表加锁"_s : u"子表解锁"_s);
                m_grid->setCaption(r.text(u"ItemName"_s) + u" 提成记录明细"_s);
            }
        } else {
            setToolEnabled(u"lock"_s, false);
            m_grid->setCaption(u"全部子表 提成记录明细"_s);
        }
        holdRowsOf(m_subId);
        buildRowFilter(m_subId);
        showRowSums();
    } catch (const DbError &e) {
        errorBox(u"读取提成记录出错"_s, e.text());
    }
    // Each newly clicked node starts read-only. Clearing a ticked box fires
    // allowEditChanged(false), which closes the grid for editing, so the lock is checked again at
    // the next tick.
    m_allowEdit->setChecked(false);
}

// Reads the rows of one sub-table, or of the whole sheet when the ID is 0. Only
// EmpGongZi_OrderList columns are selected, matching the table and key named for writing edits
// back.
Recordset frmEmpGongZi_List::readSubTableRows(int subTableId) const
{
    QString sql = u"select EmpGongZi_OrderList.*"_s + kRowsFrom;
    QVariantList params{sheet()};
    if (subTableId != 0) {
        sql += u" and EmpGongZi_OrderList.SourceID=?"_s;
        params << subTableId;
    }
    return DBConn().queryEditable(sql, u"EmpGongZi_OrderList"_s, u"ID"_s, params);
}

// Puts rows into the grid and refills the technician and item boxes to suit. It queries only when
// handed no rows, and records the new scope in m_loadedScope, on which holdRowsOf bases its
// decision.
void frmEmpGongZi_List::loadSubTableRows(int subTableId, std::optional<Recordset> rows)
{
    Recordset rs = rows ? std::move(*rows) : readSubTableRows(subTableId);
    rs.setSort(u"EmpCode,BillCode,PriceName"_s);
    const char *const columns[] = {"EmpCode", "PriceName"};
    // beside one sub-table's rows, what the sheet's other sub-tables hold: from the sheet's rows held
    // until now (every row, not only those the filter shows)
    if (subTableId == 0) {
        // With the whole sheet read, the rows themselves supply every value, so the values
        // remembered for other sub-tables are dropped.
        m_othersOf = -1;
    } else if (m_othersOf != subTableId && m_loadedScope == 0) {
        // This has to come before setRecordset replaces the held rows. Suppose the whole sheet is
        // held and sub-table 7 is reloaded: the values of rows with another SourceID go into
        // m_others and m_othersOf becomes 7. A second reload of 7 then finds m_othersOf equal to 7
        // and reuses them.
        Recordset before = m_grid->recordset();
        before.setFilter(QString());
        const int source = before.fieldIndex(u"SourceID"_s);
        for (int i = 0; i < 2; ++i)
            m_others[i] = CatalogueCodes::heldValues(before, QString::fromLatin1(columns[i]), [&](int row) {
                return before.valueAt(row, source).toInt() != subTableId;
            });
        m_othersOf = subTableId;
    }
    m_grid->setRecordset(rs);
    m_loadedScope = subTableId;
    // the catalogue's technicians and commission items, and those the sheet's rows hold that the
    // catalogue no longer has (a technician gone, an item no longer paid commission): the values of
    // the rows just read and of the other sub-tables, else the sheet's rows read
    const Dialect &d = DBConn().dialect();
    // The where text goes directly in front of the test that leaves out blank codes, so it must be
    // empty or end in AND.
    const auto list = [&](int i, const QString &table, const QString &where) {
        const QString column = QString::fromLatin1(columns[i]);
        CatalogueCodes::Offer o = sheetOffer({table, column, {}, where + d.blank(column) + u"<>''"_s}, column);
        if (subTableId == 0 || m_othersOf == subTableId)
            CatalogueCodes::holdValues(o, CatalogueCodes::heldValues(rs, column) + (subTableId != 0 ? m_others[i] : QStringList()));
        return o;
    };
    m_offered[0]->fillOffered(list(0, u"Employee"_s, QString()));
    m_offered[1]->fillOffered(list(1, u"Prices"_s, u"COALESCE(TcEnable,0)<>0 AND EmpSumPrice>0 AND "_s));
}

// the sheet's rows read where they are not all held and another scope is asked for; once held, a
// technician or item typed in its box stays
void frmEmpGongZi_List::holdRowsOf(int subTableId)
{
    // Scope 0 holds every sub-table's rows, so the filter alone can show any of them. If only
    // sub-table 7 is held, asking for 7 again needs no read, but asking for 9 or for the root
    // reads the whole sheet and sets the scope to 0.
    if (m_loadedScope == 0 || m_loadedScope == subTableId)
        return;
    const bool held = m_loadedScope > 0;
    // Loading refills both boxes, so their texts are saved first and put back afterwards. This is
    // skipped on the first load, when m_loadedScope is not yet above 0.
    const QString typed[] = {m_boxes[0]->currentText(), m_boxes[1]->currentText()};
    loadSubTableRows();
    if (held)
        for (int i = 0; i < 2; ++i)
            m_boxes[i]->setCurrentText(typed[i]);
}

// An empty box and the "(全部)" entry both mean no condition.
bool frmEmpGongZi_List::counts(const QComboBox *box)
{
    const QString t = box->currentText();
    return !t.isEmpty() && t != kAll;
}

int frmEmpGongZi_List::chosenClockKind() const
{
    // WorkSele stores the numeric code, not the name shown in the box, so conditions must use this
    // value and not the current text.
    return m_offered[2]->code().toInt();
}

CatalogueCodes::Offer frmEmpGongZi_List::sheetOffer(CatalogueCodes::Offer o, const QString &recorded) const
{
    // the sheet's sub-tables drive the read of their rows through the rows' sub-table index
    o.held = {u"SELECT DISTINCT o.%1 AS k FROM EmpGongZi_Bills b CROSS JOIN EmpGongZi_OrderList o WHERE o.SourceID=b.ID"
              " AND b.SourceID=?"_s.arg(recorded)};
    o.heldParams = {sheet()};
    return o;
}

// Narrows the held rows in memory without a query. Sub-table 7 with technician 12 gives SourceID=7
// and EmpCode='12'; with the root chosen and no box set the filter is empty and every held row
// shows. The conditions must stay the same as those in showRowSums, or the footers would not match
// the rows.
void frmEmpGongZi_List::buildRowFilter(int subTableId)
{
    QStringList parts;
    if (subTableId != 0)
        parts << u"SourceID="_s + QString::number(subTableId);
    if (counts(m_boxes[0]))
        parts << u" EmpCode="_s + quoted(m_boxes[0]->currentText());
    if (counts(m_boxes[1]))
        parts << u" PriceName="_s + quoted(m_boxes[1]->currentText());
    if (counts(m_boxes[2]))
        parts << u" WorkSele="_s + QString::number(chosenClockKind());
    if (counts(m_boxes[3]))
        parts << u" RecvPrice_Type="_s + quoted(m_boxes[3]->currentText());
    m_grid->recordset().setFilter(parts.join(u" and "_s));
    m_grid->refresh();
}

// Fills the three footers either from the rows in the grid or by a database query that repeats the
// conditions of buildRowFilter. The query takes its scope from m_subId, so that must be set before
// the call.
void frmEmpGongZi_List::showRowSums(bool fromRowsRead)
{
    const QString fields[] = {u"S1"_s, u"S2"_s, u"S3"_s};
    const QString captions[] = {kNum, kChangeNum, kMoney};
    if (fromRowsRead) {
        // the rows just read are every row the conditions take: added up as they are shown
        const QString columns[] = {u"ItemNum"_s, u"ChangeItemNum"_s, u"EmpSumMoney"_s};
        QVariant sums[3];
        try {
            // All three sums are taken before a footer is touched, so an overflow in any of them
            // reaches the query below with the footers unchanged.
            for (int i = 0; i < 3; ++i)
                sums[i] = m_grid->recordset().sum(columns[i]);
            for (int i = 0; i < 3; ++i)
                m_grid->setFooter(captions[i], sums[0].isNull() ? u"0"_s
                                                                : MoneyRange::shown(sums[i], captions[i] + u"合计"_s, &Money::plainText));
            return;
        } catch (const MoneyOverflow &) {
            // a sum past what money holds: the database's sum, told as such
        }
    }
    QString sql = u"select SUM(EmpGongZi_OrderList.ItemNum) as S1, SUM(EmpGongZi_OrderList.ChangeItemNum) as S2, "
                  "SUM(EmpGongZi_OrderList.EmpSumMoney) as S3"_s
                  + kRowsFrom;
    QVariantList params{sheet()};
    if (m_subId != 0) {
        sql += u" and EmpGongZi_OrderList.SourceID=?"_s;
        params << m_subId;
    }
    if (counts(m_boxes[0])) {
        sql += u" and EmpGongZi_OrderList.EmpCode=?"_s;
        params << m_boxes[0]->currentText();
    }
    if (counts(m_boxes[1])) {
        sql += u" and EmpGongZi_OrderList.PriceName=?"_s;
        params << m_boxes[1]->currentText();
    }
    if (counts(m_boxes[2])) {
        sql += u" and EmpGongZi_OrderList.WorkSele=?"_s;
        params << chosenClockKind();
    }
    if (counts(m_boxes[3])) {
        sql += u" and EmpGongZi_OrderList.RecvPrice_Type=?"_s;
        params << m_boxes[3]->currentText();
    }
    Recordset r = DBConn().query(sql, params);
    // SUM over no rows still returns one row, with null in it, so testing for the end of the
    // result is not enough. A null original quantity sum sets all three footers to 0.
    const bool none = r.eof() || r.isNull(u"S1"_s);
    for (int i = 0; i < 3; ++i)
        m_grid->setFooter(captions[i], none ? u"0"_s : MoneyRange::shown(r.value(fields[i]), captions[i] + u"合计"_s, &Money::plainText));
}

// Asks the database each time instead of relying on the tree's picture. Any holder counts,
// including the current operator, so even one's own lock must be released before editing. A
// sub-table that no longer exists counts as unlocked, and a failed read throws DbError to the
// caller.
bool frmEmpGongZi_List::isSubTableLocked() const
{
    Recordset r = DBConn().query(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_subId});
    return !r.eof() && !r.isNull(u"LockUserCode"_s);
}

void frmEmpGongZi_List::filterClicked()
{
    // No rows have been loaded before the first click on a node, so there is nothing to filter
    // yet.
    if (m_loadedScope < 0)
        return;
    try {
        holdRowsOf(m_subId);
        buildRowFilter(m_subId);
        showRowSums();
    } catch (const DbError &e) {
        errorBox(u"读取提成记录出错"_s, e.text());
    }
}

void frmEmpGongZi_List::allowEditChanged(bool ticked)
{
    if (ticked && m_subId == 0) {
        info(u"请先选择子表再进行修改"_s);
        // Clearing the tick calls this method again with false, and that inner call closes the
        // grid for editing.
        m_allowEdit->setChecked(false);
        return;
    }
    bool locked = false;
    if (ticked) {
        try {
            locked = isSubTableLocked();
        } catch (const DbError &e) {
            errorBox(u"读取子表出错"_s, e.text());
            // A lock that cannot be read is treated as set, so editing stays closed.
            locked = true;
        }
    }
    if (locked) {
        info(u"该子表已被加锁，不允许修改。"_s);
        m_grid->setAllowChange(false);
        m_allowEdit->setChecked(false);
        return;
    }
    m_grid->setAllowChange(ticked);
}

// a sub-table locked by another station since the tick refuses the edit; the cell keeps its value
bool frmEmpGongZi_List::checkNotLocked(GridCellUpdate &e)
{
    bool locked = true;
    try {
        locked = isSubTableLocked();
    } catch (const DbError &ex) {
        errorBox(u"读取子表出错"_s, ex.text());
        // The edit is refused when the lock cannot be read, just as it is when the sub-table is
        // locked.
        e.cancel = true;
        return false;
    }
    if (locked) {
        info(u"该子表已被加锁，不允许修改。"_s);
        e.cancel = true;
    }
    return !locked;
}

void frmEmpGongZi_List::afterCellUpdate()
{
    // The amount is the unit price times the changed quantity, not the original one: 12.50 times 2
    // gives 25. Text that is not a number counts as 0. The amount and the stamp are set before
    // writeRow so that they are saved together with the edited cell.
    m_grid->setValue(kMoney, cellNumber(m_grid->value(kPrice)).times(cellNumber(m_grid->value(kChangeNum))).toVariant());
    m_grid->operatorStamp();
    m_grid->writeRow();
}

void frmEmpGongZi_List::editRow()
{
    // The button column reacts only while editing is ticked and the cursor is on a stored row.
    if (!m_allowEdit->isChecked() || m_grid->currentRow() < 0 || m_grid->value(u"ID"_s).isNull())
        return;
    Windows::open(u"frmEmpGongZi_TCEdit"_s, Windows::Modal, this);
    try {
        // The window may have changed the row, so the rows are read again. With a sub-table chosen
        // the grid then holds that one alone, and the next click on another node makes holdRowsOf
        // read the whole sheet.
        loadSubTableRows(m_subId);
        buildRowFilter(m_subId);
    } catch (const DbError &e) {
        errorBox(u"读取提成记录出错"_s, e.text());
    }
}

void frmEmpGongZi_List::print()
{
    GridPrintSettings settings;
    settings.header = windowTitle();
    try {
        GridPrintPreview(this, m_grid->view(), settings);
    } catch (const std::exception &e) {
        Messages::critical(this, u"打印时出错，原因："_s + QString::fromUtf8(e.what()), windowTitle());
    }
}

void frmEmpGongZi_List::openModal(const QString &className)
{
    Windows::open(className, Windows::Modal, this);
}

QString frmEmpGongZi_List::nodeText(const QString &name, const QVariant &start, const QVariant &end)
{
    return name + u"   "_s + DateForm::apply(start, DateForm::monthDayMinute()) + u"至"_s
           + DateForm::apply(end, DateForm::monthDayMinute());
}

QTreeWidgetItem *frmEmpGongZi_List::selectedNode() const
{
    // Gives null before any node has been clicked, or when the remembered position no longer
    // exists, so callers test the result.
    return m_nodeIndex >= 0 ? m_tree->topLevelItem(m_nodeIndex) : nullptr;
}

void frmEmpGongZi_List::renameSubTable()
{
    if (m_subId == 0)
        return;
    try {
        Recordset r = DBConn().query(u"select ItemName, WorkStartTime, WorkEndTime from EmpGongZi_Bills where ID=?"_s,
                                     {m_subId});
        if (r.eof())
            return;
        const QString old = r.text(u"ItemName"_s);
        const std::optional<QString> name = Messages::input(this, u"请输入更改后的子表名称："_s, windowTitle(), old);
        if (!name || name->isEmpty() || *name == old)
            return;
        if (!attempt(u"修改子表名出错"_s, [&] {
                DBConn().exec(u"update EmpGongZi_Bills set ItemName=? where ID=?"_s, {*name, m_subId});
            }))
            return;
        // The period comes from the row read before the question, as the label shows name and
        // period together. The node keeps its place even if the new name sorts elsewhere; the
        // order by name is restored when the tree is next loaded.
        if (QTreeWidgetItem *node = selectedNode())
            node->setText(0, nodeText(*name, r.value(u"WorkStartTime"_s), r.value(u"WorkEndTime"_s)));
    } catch (const DbError &e) {
        errorBox(u"修改子表名出错"_s, e.text());
    }
}

// Refuses a locked sub-table and one that clock totals were built on, and asks an extra question
// when commission rows exist. The final question comes in every case that gets this far.
void frmEmpGongZi_List::deleteSubTable()
{
    if (m_subId == 0)
        return;
    try {
        if (isSubTableLocked()) {
            info(u"此子表已加锁，不可以删除！"_s);
            return;
        }
        if (!DBConn().query(u"select ID from Emp_ShangZhongShu_List where Bill_SourceID=? and Sub_SourceID=?"_s,
                            {sheet(), m_subId}).eof()) {
            info(u"该子表已有技师总钟数统计记录，请撤消总钟数统计后再执行删除操作？"_s);
            return;
        }
        if (holdsRows(m_subId)
            && !ask(u"该子表已有提成记录，是否继续执行删除操作？"_s))
            return;
    } catch (const DbError &e) {
        errorBox(u"删除子表出错"_s, e.text());
        return;
    }
    if (!ask(u"是否要删除此子表？（此操作不可恢复）。"_s))
        return;
    const int id = m_subId;
    if (!attempt(u"删除子表出错"_s, [id] {
            // One transaction covers the summaries, the commission rows and the sub-table itself,
            // so a failure part way does not leave some of them deleted. The sub-table's own row
            // goes last, after what refers to it.
            Transaction tx;
            DBConn().exec(u"delete from EmpGongZi_Sum where Sub_SourceID=?"_s, {id});
            DBConn().exec(u"delete from EmpGongZi_OrderList where SourceID=?"_s, {id});
            DBConn().exec(u"delete from EmpGongZi_Bills where ID=?"_s, {id});
            tx.commit();
        }))
        return;
    const int index = m_nodeIndex;
    // takeTopLevelItem hands ownership of the node to the caller, hence the delete. The node above
    // takes over: after index 3 it is 2, after index 1 it is the root at 0.
    delete m_tree->takeTopLevelItem(index);
    QTreeWidgetItem *above = m_tree->topLevelItem(std::max(0, index - 1));
    m_tree->setCurrentItem(above);
    // Called directly because setCurrentItem does not emit itemClicked; without it m_subId and
    // m_nodeIndex would still point at the deleted sub-table.
    nodeClick(above);
    info(u"已完成删除子表的操作"_s);
}

// Locks a free sub-table or releases the operator's own lock. The first read serves to name
// another holder before any question is asked; the update repeats the condition, because the lock
// can change hands while the question is open.
void frmEmpGongZi_List::toggleLock()
{
    if (m_subId == 0)
        return;
    const QString me = loginUser();
    try {
        Recordset r = DBConn().query(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_subId});
        if (!r.eof() && !r.isNull(u"LockUserCode"_s) && r.text(u"LockUserCode"_s) != me) {
            info(u"子表是:"_s + r.text(u"LockUserCode"_s) + u" 加锁的，你不可以解锁"_s);
            return;
        }
    } catch (const DbError &e) {
        errorBox(u"子表加锁出错"_s, e.text());
        return;
    }
    const bool unlocking = toolAction(u"lock"_s)->text() != u"子表加锁"_s;
    if (unlocking && !ask(u"是否对当前子表解锁？"_s, true))
        return;
    // one statement that toggles only a sub-table that is free or this operator's own
    int changed = 0;
    if (!attempt(u"子表加锁出错"_s, [&] {
            // For operator 01 a null holder becomes 01, a holder 01 becomes null, and a holder 02
            // does not match, so no row changes. The operator's code is passed twice, once as the
            // new holder and once for the condition.
            changed = DBConn().exec(u"update EmpGongZi_Bills set LockUserCode=case when LockUserCode is null then ? else null end, "
                                    "LockModiTime="_s
                                        + DBConn().dialect().nowDateTime()
                                        + u" where ID=? and (LockUserCode is null or LockUserCode=?)"_s,
                                    {me, m_subId, me});
        }))
        return;
    // No row changed, so the button and the node's picture stay as they are. The holder is read
    // again because the value read earlier may be out of date.
    if (changed == 0) {
        try {
            const QVariant holder = DBConn().scalar(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_subId});
            if (!holder.isNull())
                info(u"子表是:"_s + holder.toString() + u" 加锁的，你不可以解锁"_s);
        } catch (const DbError &e) {
            errorBox(u"子表加锁出错"_s, e.text());
        }
        return;
    }
    toolAction(u"lock"_s)->setText(unlocking ? u"子表加锁"_s : u"子表解锁"_s);
    if (QTreeWidgetItem *node = selectedNode()) {
        const QString pic = unlocking ? u"open"_s : u"locked"_s;
        node->setData(0, PictureRole, pic);
        node->setIcon(0, picture(pic));
    }
}

void frmEmpGongZi_List::addRecords()
{
    if (m_subId == 0) {
        info(u"请选择子表后再新增记录"_s);
        return;
    }
    try {
        if (isSubTableLocked()) {
            info(u"此子表已加锁，不可以新增记录！"_s);
            return;
        }
    } catch (const DbError &e) {
        errorBox(u"读取子表出错"_s, e.text());
        return;
    }
    // EditRecordPos works in both directions: it takes the sub-table's ID into the window, and a
    // value below 1 after closing means the rows need no reload.
    g().EditRecordPos = m_subId;
    Windows::open(u"frmEmpGongZi_TCADD"_s, Windows::Modal, this);
    if (g().EditRecordPos < 1)
        return;
    reloadRows(false);
}

// Reloads the current sub-table after its rows have changed. The technician and item boxes return
// to their first entry, while the clock kind and settlement boxes keep their choice and still take
// part in the filter.
void frmEmpGongZi_List::reloadRows(bool withSums, std::optional<Recordset> rows)
{
    try {
        m_boxes[0]->setCurrentIndex(0);
        m_boxes[1]->setCurrentIndex(0);
        loadSubTableRows(m_subId, std::move(rows));
        buildRowFilter(m_subId);
        if (withSums)
            showRowSums(true);
    } catch (const DbError &e) {
        errorBox(u"读取提成记录出错"_s, e.text());
    }
}

// Recalculates the commission of the chosen sub-table. A run in progress, a missing choice, a lock
// or existing clock totals each stop it before the operator is asked to confirm.
void frmEmpGongZi_List::runCommission()
{
    if (m_progress->isRunning())
        return;
    if (m_subId == 0) {
        info(u"必须选点击子表后才可以统计提成"_s);
        return;
    }
    try {
        if (isSubTableLocked()) {
            info(u"该子表已被加锁，不允许统计提成。"_s);
            return;
        }
        if (!DBConn().query(u"select ID from Emp_ShangZhongShu_List where Sub_SourceID=?"_s, {m_subId}).eof()) {
            info(u"该子表已统计技师上钟总数，请把上钟数统计撤消后再重新统计！"_s);
            return;
        }
        if (holdsRows(m_subId)
            && !ask(u"该子表已有提成记录，重新统计会将先前记录删除,是否继续？"_s))
            return;
    } catch (const DbError &e) {
        errorBox(u"统计提成出错"_s, e.text());
        return;
    }
    if (!ask(u"是否对当前子表的技师提成进行统计？"_s))
        return;
    bool done = false;
    const int id = m_subId;
    setToolEnabled(u"SumTC"_s, false);
    Commission::RunContext ctx;
    // the list as the run leaves it, without reading it back
    ctx.readList = [this, id] { return readSubTableRows(id); };
    // Shows the run's settings warning on every way out, including the return after a database
    // error. The guard must be declared after ctx, so that it runs while ctx still exists.
    const auto iniTold = qScopeGuard([&] {
        if (!ctx.iniError.isEmpty())
            Messages::warning(this, ctx.iniError);
    });
    try {
        m_progress->run([&](ProgressReport &report) {
            done = Commission::RunCommission(id, m_sheetKind, &report, ctx);
        });
    } catch (const DbError &e) {
        // Both the error path and the normal path have to enable the button again, or no further
        // run could be started from this window.
        setToolEnabled(u"SumTC"_s, true);
        errorBox(u"统计提成出错，本次统计的结果已全部撤消。"_s, e.text());
        return;
    }
    setToolEnabled(u"SumTC"_s, true);
    // When the run reports that it did not finish, the grid keeps its present rows. Otherwise the
    // list from the run is moved in, and the sums are added up from those rows.
    if (done)
        reloadRows(true, std::move(ctx.list));
}
