#include "frmSet_HouseOtherStatus.h"

#include "core/data/ClockText.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

#include <QStatusBar>
#include <QToolBar>

namespace {
const QString kId = QStringLiteral("ID");
const QString kMinutes = QStringLiteral("默认结束时间(分钟)");
const QString kColor = QStringLiteral("状态颜色");
const QString kDelete = QStringLiteral("删除");
}

frmSet_HouseOtherStatus::frmSet_HouseOtherStatus(QWidget *parent)
    : FunctionWindow(QStringLiteral("设置房间其它状态"), parent)
{
    toolBar()->hide();
    statusBar()->hide();
    TDBGrid1 = addGrid();
    TDBGrid1->setColumns({
        GridColumn(kId, QStringLiteral("ID")).hidden().locked(),
        GridColumn(QStringLiteral("编号"), QStringLiteral("SortCode")),
        GridColumn(QStringLiteral("名称"), QStringLiteral("StatusType")),
        GridColumn(kMinutes, QStringLiteral("DefaultTime")),
        // an empty translated drop-down: the cell's button opens the colour dialog
        GridColumn(kColor, QStringLiteral("ShowColor")).values({}).dropDown().locked().button(),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("操作时间"), QStringLiteral("ModiTime")).format(QStringLiteral("yyyy-MM-dd hh:mm:ss")).locked(),
        GridColumn(kDelete).locked().button(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column == TDBGrid1->columnIndex(kColor))
            s.background = ColorChoice::toQColor(int(TextUtil::leadingNumber(TDBGrid1->textAt(row, kColor))));
    });
    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    // the buttons of a type not written yet do nothing
    TDBGrid1->setButtonsNeedSavedRow(true, kId);
    TDBGrid1->column(kColor).onButton([this] { chooseColor(); });
    TDBGrid1->column(kDelete).onButton([this] { deleteType(); });
    resize(760, 420);

    TDBGrid1->setRecordset(DBConn().queryEditable(QStringLiteral("Select * From House_OtherStatus_Type Order By SortCode"),
                                                  QStringLiteral("House_OtherStatus_Type"), QStringLiteral("ID")));
}

void frmSet_HouseOtherStatus::beforeCellUpdate(GridCellUpdate &e)
{
    if (e.caption == kMinutes && e.newValue.toString().isEmpty()) {
        // emptied minutes are stored as Null at once
        e.cancel = true;
        Recordset &rs = TDBGrid1->recordset();
        if (TDBGrid1->currentRow() < 0)
            return;
        rs.setValue(QStringLiteral("DefaultTime"), QVariant());
        rs.setValue(QStringLiteral("UserCode"), loginUser());
        rs.setValue(QStringLiteral("ModiTime"), ClockText(true));
        try {
            rs.update();
        } catch (const DbError &) {
            // a refused row stays edited and is written (and its error shown) when it is left
        }
        return;
    }
    TDBGrid1->operatorStamp();
    if (TDBGrid1->text(kColor).isEmpty())
        TDBGrid1->setValue(kColor, 0);
}

void frmSet_HouseOtherStatus::chooseColor()
{
    const int current = int(TextUtil::leadingNumber(TDBGrid1->text(kColor)));
    CommonDialog1.setColor(current);
    const auto chosen = CommonDialog1.choose(this);
    if (!chosen || *chosen == current)
        return;
    TDBGrid1->setValue(kColor, *chosen);
    TDBGrid1->operatorStamp();
}

void frmSet_HouseOtherStatus::deleteType()
{
    if (!ask(QStringLiteral("是否要删除该记录"), true))
        return;
    const QVariant id = TDBGrid1->value(kId);
    try {
        // the check and the delete hold the write lock together: no room can take the type in between
        bool used = false;
        {
            Transaction tx;
            const QString rooms = DBConn().dialect().lockedTable(QStringLiteral("House_OtherStatus"));
            used = !DBConn().query(QStringLiteral("Select ID From %1 Where TypeID=?").arg(rooms), {id}).isEmpty();
            if (!used) {
                DBConn().exec(QStringLiteral("Delete From House_OtherStatus_Type Where ID=?"), {id});
                tx.commit();
            }
        }
        if (used) {
            info(QStringLiteral("该状态记录当前正在使用中，不允许删除！"));
            return;
        }
    } catch (const DbError &e) {
        errorBox(QStringLiteral("删除出错:"), e.text());
        return;
    }
    TDBGrid1->requery();
}
