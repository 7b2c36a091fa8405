/*
 * Builds the window that edits packages and, beside them, the item rows of the current package.
 * Both live in Prices_PackSet: a null SourceID marks a package, an item row holds its package's ID
 * there. The package grid numbers and loads its own rows, while FreeItemRows looks after the item
 * rows and calls back for their defaults.
 */
#include "frmSet_PricePack.h"

#include "FreeItemRows.h"

#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"

using namespace Qt::StringLiterals;

namespace {
const QString kPackTable = u"Prices_PackSet"_s;
}

frmSet_PricePack::frmSet_PricePack() : FunctionWindow(u"定义套餐项目"_s)
{
    toolBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    TDBGrid1 = grids.at(0);
    TDBList = grids.at(1);

    TDBGrid1->setCaption(u"定义套餐项目"_s);
    TDBGrid1->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("套餐项目名称", "PriceID").dropDown(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setAutoStamp(true);

    TDBList->setCaption(u"套餐项目明细定义"_s);
    TDBList->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("SourceID", "SourceID").hidden().locked(),
        GridColumn("项目列表", "Free_PriceList").locked().button(),
        GridColumn("适用房间类型", "Free_HouseTypeList").locked().button(),
        GridColumn("数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
        GridColumn("TNo", "Tno").hidden().locked(),
    });
    FreeItemRows::Config config;
    config.table = kPackTable;
    config.itemsColumn = u"项目列表"_s;
    config.roomsColumn = u"适用房间类型"_s;
    // The ID is the guard here, so a typed count needs an item row that has been saved, not merely
    // one that is linked to its package.
    config.guardField = u"ID"_s;
    config.hasDetailsMessage = u"该套餐项目名称已经明细定义，请删除明细定义后再操作此步！"_s;
    config.captionCells = {u"套餐项目名称"_s};
    config.captionSuffix = u" 包含的项目明细表"_s;
    Details = new FreeItemRows(this, TDBList, TDBGrid1, config);
    // Values already in the row are kept, so a count of 3 is not set back to 1.
    Details->onCompleteRow([this] {
        if (TDBList->value(u"TNo"_s).isNull())
            TDBList->setValue(u"TNo"_s, 0);
        if (TDBList->value(u"数量"_s).isNull())
            TDBList->setValue(u"数量"_s, 1);
    });

    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &) {
        try {
            // An empty number is filled before the edit is committed; a package that has one keeps
            // it.
            if (TDBGrid1->value(u"序号"_s).toString().isEmpty())
                TDBGrid1->setValue(u"序号"_s, GetNextCode(kPackTable, u"Tno"_s).toInt());
        } catch (const DbError &) {
            // no next number: the row is written without one and the database answers for it
        }
    });
    TDBGrid1->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    setRecordCounter(TDBGrid1);

    // Both reads share one attempt: if the choices cannot be read, the grid gets no rows either.
    attempt(u"读取套餐项目时出错："_s, [&] {
        TDBGrid1->setValueItems(u"套餐项目名称"_s, PackageSql::itemChoices());
        TDBGrid1->setRecordset(DBConn().queryEditable(
            u"Select * From Prices_PackSet Where SourceID Is Null Order By Tno"_s, kPackTable, u"ID"_s));
    });
}

int frmSet_PricePack::currentPackId() const { return Details->masterId(); }

