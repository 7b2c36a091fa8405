/*
 * Lists the commission sheets in an editable grid and routes each tool button to a handler that
 * works on the current row. Sheets are the EmpGongZi_Bills rows whose SourceID is null; their
 * sub-tables are rows of the same table that carry the sheet's ID there. Adding and deleting go to
 * the database and then reload the grid, while a rename or a change of kind goes through the grid
 * row and is written at once by writeAtOnce. Opening a sheet passes its ID and name on through the
 * globals FormParam and FormParam2.
 */
#include "frmEmpGongZi.h"

#include "SubTables.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

namespace {
// These captions double as the keys by which cells are read, set and recognised below.
const QString kName = u"提成表名称"_s;
const QString kKind = u"类别"_s;
}

frmEmpGongZi::frmEmpGongZi(QWidget *parent) : FunctionWindow(u"技师提成管理"_s, parent)
{
    setObjectName(u"frmEmpGongZi"_s);
    addTool(u"add"_s, u"    新  增    "_s, [this] { addSheet(); });
    addTool(u"change"_s, u"   修  改   "_s, [this] { if (onSheet()) renameSheet(); });
    addTool(u"del"_s, u"   删  除   "_s, [this] { if (onSheet()) deleteSheet(); });
    addTool(u"list"_s, u"   明  细   "_s, [this] { if (onSheet()) openSheet(); });
    addTool(u"exit"_s, u"   退  出   "_s, [this] { close(); });

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden().locked(),
        GridColumn(kName, u"ItemName"_s).locked(),
        GridColumn(kKind, u"ItemType"_s)
            .values({{0, u"按开单时间统计"_s}, {1, u"按结帐时间统计"_s}})
            .dropDown(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeKindChange(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { writeAtOnce(true); });
    m_grid->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column != m_grid->columnIndex(kKind))
            return;
        const QVariant v = m_grid->valueAt(row, kKind);
        // Kind 0 gets the green background; kind 1 and an empty kind both get the red one.
        s.background = !v.isNull() && v.toInt() == 0 ? QColor(172, 200, 168) : QColor(255, 159, 159);
    });
    setRecordCounter(m_grid);
    setDesignSize(9720, 7215);
    setFixedSize(size());
    load();
}

void frmEmpGongZi::load(const QVariant &currentId)
{
    try {
        // Descending ID puts the highest ID in row 0, which addSheet relies on to land on the new
        // sheet after its reload.
        m_grid->setRecordset(DBConn().queryEditable(
            u"select * from EmpGongZi_Bills where SourceID is null order by ID desc"_s,
            u"EmpGongZi_Bills"_s, u"ID"_s));
    } catch (const DbError &e) {
        errorBox(u"读取提成表出错"_s, e.text());
        return;
    }
    if (currentId.isValid()) {
        for (int row = 0; row < m_grid->rowCount(); ++row)
            if (m_grid->valueAt(row, u"ID"_s) == currentId) {
                m_grid->setCurrentRow(row);
                break;
            }
    }
}

bool frmEmpGongZi::onSheet() const
{
    return m_grid->currentRow() >= 0 && !m_grid->value(u"ID"_s).isNull();
}

void frmEmpGongZi::addSheet()
{
    const std::optional<QString> name = Messages::input(this, u"请输入新增的提成表名称："_s, windowTitle());
    if (!name || name->isEmpty())
        return;
    try {
        // Only sheets are compared, so a sub-table of the same name does not block the new sheet.
        if (!DBConn().query(u"select ID from EmpGongZi_Bills where ItemName=? and SourceID is null"_s, {*name}).eof()) {
            info(u"该名称已存在，不可以重复"_s);
            return;
        }
    } catch (const DbError &e) {
        errorBox(u"新增提成表出错"_s, e.text());
        return;
    }
    if (!attempt(u"新增提成表出错"_s, [&] {
            DBConn().exec(u"insert into EmpGongZi_Bills (ItemName,ItemType,UserCode,ModiTime) values (?,0,?,?)"_s,
                          {*name, loginUser(), GetServerTime()});
        }))
        return;
    load();
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

void frmEmpGongZi::renameSheet()
{
    const QString current = m_grid->text(kName);
    const std::optional<QString> name =
        Messages::input(this, u"请输入更改后的提成表名称："_s, windowTitle(), current);
    if (!name || name->isEmpty() || *name == current)
        return;
    m_grid->setValue(kName, *name);
    writeAtOnce(false);
}

void frmEmpGongZi::deleteSheet()
{
    const QVariant id = m_grid->value(u"ID"_s);
    try {
        // A sheet with sub-tables is refused before the operator is asked anything, so the
        // question below concerns only sheets found without any.
        if (SubTables::hasSubTables(id.toInt())) {
            info(u"该提成表已有明细，不可以删除！"_s);
            return;
        }
    } catch (const DbError &e) {
        errorBox(u"删除提成表出错"_s, e.text());
        return;
    }
    if (!ask(u"是否删除该提成表?"_s))
        return;
    if (attempt(u"删除提成表出错"_s, [&] { SubTables::deleteSheet(id.toInt()); }))
        load();
}

void frmEmpGongZi::openSheet()
{
    // Both globals must be set before the window opens: its constructor already reads them for the
    // sheet's kind, its sub-tables and the title.
    g().FormParam = m_grid->value(u"ID"_s).toInt();
    g().FormParam2 = m_grid->text(kName);
    Windows::open(u"frmEmpGongZi_List"_s, Windows::Modal, this);
}

void frmEmpGongZi::beforeKindChange(GridCellUpdate &e)
{
    if (e.caption != kKind)
        return;
    try {
        if (SubTables::hasSubTables(m_grid->value(u"ID"_s).toInt())
            && !ask(u"该提成表已设有子表，是否要继续更改类别？"_s)) {
            e.cancel = true;
            return;
        }
    } catch (const DbError &ex) {
        errorBox(u"读取提成表出错"_s, ex.text());
        // When the sub-tables cannot be read the change is cancelled, since the operator could not
        // be warned about them.
        e.cancel = true;
        return;
    }
    // Stamped before the change goes in, so the row that the after-update handler writes carries
    // the stamp together with the new kind.
    m_grid->operatorStamp();
}

// writes the current row now; a refused write (reported by the grid) leaves an edited kind pending in
// its row, where the cursor stays, and takes a rename back
void frmEmpGongZi::writeAtOnce(bool fromCellCommit)
{
    const int row = m_grid->currentRow();
    if (row < 0 || m_grid->writeRowAt(row) || fromCellCommit)
        return;
    m_grid->takeBackRow();
}
