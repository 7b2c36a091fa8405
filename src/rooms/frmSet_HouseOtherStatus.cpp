#include "frmSet_HouseOtherStatus.h"

#include "core/data/ClockText.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kId = u"ID"_s;
const QString kMinutes = u"默认结束时间(分钟)"_s;
const QString kStatusColor = u"状态颜色"_s;
const QString kStatusDelete = u"删除"_s;
}

frmSet_HouseOtherStatus::frmSet_HouseOtherStatus(QWidget *parent)
    : FunctionWindow(u"设置房间其它状态"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    TDBGrid1 = addGrid();
    TDBGrid1->setColumns({
        GridColumn(kId, u"ID"_s).hidden().locked(),
        GridColumn(u"编号"_s, u"SortCode"_s).required(),
        GridColumn(u"名称"_s, u"StatusType"_s).required(),
        GridColumn(kMinutes, u"DefaultTime"_s),
        // an empty translated drop-down: the cell's button opens the colour dialog
        GridColumn(kStatusColor, u"ShowColor"_s).values({}).dropDown().locked().button(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
        GridColumn(kStatusDelete).locked().button(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column == TDBGrid1->columnIndex(kStatusColor))
            s.background = ColorChoice::toQColor(int(TextUtil::leadingNumber(TDBGrid1->textAt(row, kStatusColor))));
    });
    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    // the buttons of a type not written yet do nothing
    TDBGrid1->setButtonsNeedSavedRow(true, kId);
    TDBGrid1->column(kStatusColor).onButton([this] { chooseColor(); });
    TDBGrid1->column(kStatusDelete).onButton([this] { deleteType(); });
    resize(760, 420);

    TDBGrid1->setRecordset(DBConn().queryEditable(u"Select * From House_OtherStatus_Type Order By SortCode"_s,
                                                  u"House_OtherStatus_Type"_s, u"ID"_s));
}

void frmSet_HouseOtherStatus::beforeCellUpdate(GridCellUpdate &e)
{
    if (e.caption == kMinutes && e.newValue.toString().isEmpty()) {
        // emptied minutes are stored as Null at once; the edit goes on with Null (no refusal: the cursor
        // moves on as the key that ended it says)
        Recordset &rs = TDBGrid1->recordset();
        if (TDBGrid1->currentRow() < 0) {
            e.cancel = true;
            return;
        }
        e.newValue = QVariant();
        rs.setValue(u"DefaultTime"_s, QVariant());
        rs.setValue(u"UserCode"_s, loginUser());
        rs.setValue(u"ModiTime"_s, ClockText(true));
        try {
            rs.update();
        } catch (const DbError &) {
            // a refused row stays edited and is written (and its error shown) when it is left
        }
        return;
    }
    TDBGrid1->operatorStamp();
    if (TDBGrid1->text(kStatusColor).isEmpty())
        TDBGrid1->setValue(kStatusColor, 0);
}

void frmSet_HouseOtherStatus::chooseColor()
{
    const int current = int(TextUtil::leadingNumber(TDBGrid1->text(kStatusColor)));
    CommonDialog1.setColor(current);
    const auto chosen = CommonDialog1.choose(this);
    if (!chosen || *chosen == current)
        return;
    TDBGrid1->setValue(kStatusColor, *chosen);
    TDBGrid1->operatorStamp();
}

void frmSet_HouseOtherStatus::deleteType()
{
    if (!ask(u"是否要删除该记录"_s, true))
        return;
    const QVariant id = TDBGrid1->value(kId);
    bool used = false;
    const bool done = attempt(u"删除出错:"_s, [&] {
        // the check and the delete hold the write lock together: no room can take the type in between
        Transaction tx;
        const QString rooms = DBConn().dialect().lockedTable(u"House_OtherStatus"_s);
        used = !DBConn().query(u"Select ID From %1 Where TypeID=?"_s.arg(rooms), {id}).isEmpty();
        if (!used) {
            DBConn().exec(u"Delete From House_OtherStatus_Type Where ID=?"_s, {id});
            tx.commit();
        }
    });
    if (!done)
        return;
    if (used) {
        info(u"该状态记录当前正在使用中，不允许删除！"_s);
        return;
    }
    TDBGrid1->requery();
}
