#include "frmSet_PricePack.h"

#include "FreeItemRows.h"

#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"

namespace {
const QString kTable = QStringLiteral("Prices_PackSet");
}

frmSet_PricePack::frmSet_PricePack() : FunctionWindow(QStringLiteral("定义套餐项目"))
{
    toolBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    TDBGrid1 = grids.at(0);
    TDBList = grids.at(1);

    TDBGrid1->setCaption(QStringLiteral("定义套餐项目"));
    TDBGrid1->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("套餐项目名称", "PriceID").dropDown(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().format("yy-MM-dd hh:mm:ss"),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setAutoStamp(true);

    TDBList->setCaption(QStringLiteral("套餐项目明细定义"));
    TDBList->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("SourceID", "SourceID").hidden().locked(),
        GridColumn("项目列表", "Free_PriceList").locked().button(),
        GridColumn("适用房间类型", "Free_HouseTypeList").locked().button(),
        GridColumn("数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().format("yy-MM-dd hh:mm:ss"),
        GridColumn("TNo", "Tno").hidden().locked(),
    });
    FreeItemRows::Config config;
    config.table = kTable;
    config.itemsColumn = QStringLiteral("项目列表");
    config.roomsColumn = QStringLiteral("适用房间类型");
    config.guardField = QStringLiteral("ID");
    config.hasDetailsMessage = QStringLiteral("该套餐项目名称已经明细定义，请删除明细定义后再操作此步！");
    config.captionCells = {QStringLiteral("套餐项目名称")};
    config.captionSuffix = QStringLiteral(" 包含的项目明细表");
    Details = new FreeItemRows(this, TDBList, TDBGrid1, config);
    Details->onCompleteRow([this] {
        if (TDBList->value(QStringLiteral("TNo")).isNull())
            TDBList->setValue(QStringLiteral("TNo"), 0);
        if (TDBList->value(QStringLiteral("数量")).isNull())
            TDBList->setValue(QStringLiteral("数量"), 1);
    });

    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &) {
        try {
            if (TDBGrid1->value(QStringLiteral("序号")).toString().isEmpty())
                TDBGrid1->setValue(QStringLiteral("序号"), GetNextCode(kTable, QStringLiteral("Tno")).toInt());
        } catch (const DbError &) {
            // no next number: the row is written without one and the database answers for it
        }
    });
    TDBGrid1->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该项？")); });
    setRecordCounter(TDBGrid1);

    attempt(QStringLiteral("读取套餐项目时出错："), [&] {
        TDBGrid1->setValueItems(QStringLiteral("套餐项目名称"), PackageSql::itemChoices());
        TDBGrid1->setRecordset(DBConn().queryEditable(
            QStringLiteral("Select * From Prices_PackSet Where SourceID Is Null Order By Tno"), kTable, QStringLiteral("ID")));
    });
}

int frmSet_PricePack::currentPackId() const { return Details->masterId(); }

