#include "frmSet_PriceTicket.h"

#include "FreeItemRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QLabel>
#include <QStatusBar>

namespace {
const QString kTable = QStringLiteral("Prices_TicketSet");
}

frmSet_PriceTicket::frmSet_PriceTicket() : FunctionWindow(QStringLiteral("设置门票项目"))
{
    toolBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    TDBGrid1 = grids.at(0);
    TDBList = grids.at(1);
    auto *note = new QLabel(QStringLiteral("说明：当以手牌发放时收取时，减免规则将不生效，请使用“减免项目套餐”处理。"), this);
    note->setToolTip(note->text());
    statusBar()->addWidget(note, 1);

    TDBGrid1->setCaption(QStringLiteral("门票项目定义"));
    TDBGrid1->setColumns({
        GridColumn("ID", "ID").hidden(),
        GridColumn("门票项目", "PriceID").dropDown(),
        GridColumn("适用手牌类型", "HandTypeList").locked().button(),
        GridColumn("收取方式", "RecvType").values({{0, "收银自动收取"}, {1, "发手牌时收取"}}).dropDown(),
        GridColumn("减免规则").locked().button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().format("yy-MM-dd hh:mm:ss"),
        GridColumn("规则", "PriceRule").hidden().locked(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setAutoStamp(true);

    TDBList->setCaption(QStringLiteral("门票赠送项目定义"));
    TDBList->setColumns({
        GridColumn("ID", "ID").hidden(),
        GridColumn("SourceID", "SourceID").hidden(),
        GridColumn("赠送项目列表", "Free_PriceList").locked().button(),
        GridColumn("适用房间类型", "Free_HouseTypeList").locked().button(),
        GridColumn("数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().format("yy-MM-dd hh:mm:ss"),
    });
    FreeItemRows::Config config;
    config.table = kTable;
    config.itemsColumn = QStringLiteral("赠送项目列表");
    config.roomsColumn = QStringLiteral("适用房间类型");
    config.hasDetailsMessage = QStringLiteral("该门票项目已经定义了赠送项目，请删除赠送项目后再操作此步！");
    config.captionCells = {QStringLiteral("门票项目")};
    config.captionSuffix = QStringLiteral(" 包含的项目明细表");
    Details = new FreeItemRows(this, TDBList, TDBGrid1, config);
    Details->onCompleteRow([this] {
        if (TDBList->value(QStringLiteral("数量")).isNull())
            TDBList->setValue(QStringLiteral("数量"), 1);
    });

    HandTypePanel = new SingleListPanel(this);
    HandTypePanel->onConfirmed([this] { CodeListDisplay(TDBGrid1, QStringLiteral("适用手牌类型"), PackageSql::kHandTypeName); });
    RulePanel = new ItemRulePanel(this, QStringLiteral("规则"), QStringLiteral("表一：包含则可能被减免的项目"),
                                  QStringLiteral("表二：不包含方可能被减免的项目"),
                                  QStringLiteral("减免规则：当消费开单项目包含有表一所选的任一项目时，可以减免该门票项目；"
                                                 "但如果包有含表二所选的任一项目时，即无论如何都不可以减免门票。"));
    RulePanel->list(0)->setStyleSheet(QStringLiteral("color: blue"));
    RulePanel->list(1)->setStyleSheet(QStringLiteral("color: red"));

    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &) {
        if (TDBGrid1->value(QStringLiteral("收取方式")).isNull())
            TDBGrid1->setValue(QStringLiteral("收取方式"), 0);
    });
    TDBGrid1->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该项？")); });
    // the panels of a ticket item not yet saved stay shut
    TDBGrid1->column(QStringLiteral("适用手牌类型")).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            HandTypePanel->fill(0, PackageSql::kHandTypes, QStringLiteral("HandType"), QStringLiteral("TypeName"));
            HandTypePanel->open(TDBGrid1, QStringLiteral("适用手牌类型"), PickListPanel::OverGrid);
        }
    });
    TDBGrid1->column(QStringLiteral("减免规则")).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            RulePanel->fillOnce(PackageSql::kItemsPlain);
            RulePanel->openRule(TDBGrid1);
        }
    });
    setRecordCounter(TDBGrid1);
    setDesignSize(13485, 8550);

    // load
    for (const QString &sql : DBConn().dialect().addColumns(kTable, {QStringLiteral("Tno int NULL"),
                                                                     QStringLiteral("RecvType smallint NULL")})) {
        try {
            DBConn().exec(sql);
        } catch (const DbError &) {
            // the column exists already
        }
    }
    attempt(QStringLiteral("读取门票项目时出错："), [&] {
        TDBGrid1->setValueItems(QStringLiteral("门票项目"), PackageSql::itemChoices());
        TDBGrid1->setRecordset(DBConn().queryEditable(
            QStringLiteral("Select * From Prices_TicketSet Where SourceID Is Null Order By PriceID"), kTable,
            QStringLiteral("ID")));
        CodeListDisplay(TDBGrid1, QStringLiteral("适用手牌类型"), PackageSql::kHandTypeName);
    });
}

int frmSet_PriceTicket::currentTicketId() const { return Details->masterId(); }

