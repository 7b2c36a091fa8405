/*
 * Builds the window that edits ticket items and, beside them, the items given free with the
 * current ticket. Both are rows of Prices_TicketSet: tickets have a null SourceID, free items
 * their ticket's ID. FreeItemRows runs the right grid; HandTypePanel and RulePanel edit the hand
 * types and the reduction rule and open on a saved ticket only. The constructor wires all this up
 * first, then adds two columns to the table and loads the tickets.
 */
#include "frmSet_PriceTicket.h"

#include "FreeItemRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QLabel>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString kTicketTable = u"Prices_TicketSet"_s;
}

frmSet_PriceTicket::frmSet_PriceTicket() : FunctionWindow(u"设置门票项目"_s)
{
    toolBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    TDBGrid1 = grids.at(0);
    TDBList = grids.at(1);
    auto *note = new QLabel(u"说明：当以手牌发放时收取时，减免规则将不生效，请使用“减免项目套餐”处理。"_s, this);
    note->setToolTip(note->text());
    statusBar()->addWidget(note, 1);

    TDBGrid1->setCaption(u"门票项目定义"_s);
    TDBGrid1->setColumns({
        GridColumn("ID", "ID").hidden(),
        GridColumn("门票项目", "PriceID").dropDown(),
        GridColumn("适用手牌类型", "HandTypeList").locked().button(),
        GridColumn("收取方式", "RecvType").values({{0, "收银自动收取"}, {1, "发手牌时收取"}}).dropDown(),
        GridColumn("减免规则").locked().button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
        GridColumn("规则", "PriceRule").hidden().locked(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setAutoStamp(true);

    TDBList->setCaption(u"门票赠送项目定义"_s);
    TDBList->setColumns({
        GridColumn("ID", "ID").hidden(),
        GridColumn("SourceID", "SourceID").hidden(),
        GridColumn("赠送项目列表", "Free_PriceList").locked().button(),
        GridColumn("适用房间类型", "Free_HouseTypeList").locked().button(),
        GridColumn("数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
    });
    // guardField keeps its default, so a typed count is refused until the row has a SourceID.
    FreeItemRows::Config config;
    config.table = kTicketTable;
    config.itemsColumn = u"赠送项目列表"_s;
    config.roomsColumn = u"适用房间类型"_s;
    config.hasDetailsMessage = u"该门票项目已经定义了赠送项目，请删除赠送项目后再操作此步！"_s;
    config.captionCells = {u"门票项目"_s};
    config.captionSuffix = u" 包含的项目明细表"_s;
    Details = new FreeItemRows(this, TDBList, TDBGrid1, config);
    // The count is the only default set here, and 1 goes in just where the cell is null.
    Details->onCompleteRow([this] {
        if (TDBList->value(u"数量"_s).isNull())
            TDBList->setValue(u"数量"_s, 1);
    });

    HandTypePanel = new SingleListPanel(this);
    // Run after a confirmation so that newly chosen codes get their names shown, as the load does
    // for the rows it reads.
    HandTypePanel->onConfirmed([this] { CodeListDisplay(TDBGrid1, u"适用手牌类型"_s, PackageSql::kHandTypeName); });
    RulePanel = new ItemRulePanel(this, u"规则"_s, u"表一：包含则可能被减免的项目"_s,
                                  u"表二：不包含方可能被减免的项目"_s,
                                  u"减免规则：当消费开单项目包含有表一所选的任一项目时，可以减免该门票项目；"
                                                 "但如果包有含表二所选的任一项目时，即无论如何都不可以减免门票。"_s);
    RulePanel->list(0)->setStyleSheet(u"color: blue"_s);
    RulePanel->list(1)->setStyleSheet(u"color: red"_s);

    // A ticket whose 收取方式 is null gets 0, 收银自动收取, when one of its cells is edited; a choice
    // already made is kept.
    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &) {
        if (TDBGrid1->value(u"收取方式"_s).isNull())
            TDBGrid1->setValue(u"收取方式"_s, 0);
    });
    TDBGrid1->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    // the panels of a ticket item not yet saved stay shut
    TDBGrid1->column(u"适用手牌类型"_s).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            // The hand types are filled at each opening, before open(), whereas the item lists of
            // the rule panel are filled once.
            HandTypePanel->fill(0, PackageSql::kHandTypes, u"HandType"_s, u"TypeName"_s);
            HandTypePanel->open(TDBGrid1, u"适用手牌类型"_s, PickListPanel::OverGrid);
        }
    });
    TDBGrid1->column(u"减免规则"_s).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            RulePanel->fillOnce(PackageSql::kItemsPlain);
            RulePanel->openRule(TDBGrid1);
        }
    });
    setRecordCounter(TDBGrid1);
    setDesignSize(13485, 8550);

    // load
    for (const QString &sql : DBConn().dialect().addColumns(kTicketTable, {u"Tno int NULL"_s,
                                                                     u"RecvType smallint NULL"_s})) {
        // Each statement has its own try: if Tno exists already, RecvType is still added. This
        // comes before the rows are read because the grid binds RecvType.
        try {
            DBConn().exec(sql);
        } catch (const DbError &) {
            // the column exists already
        }
    }
    // CodeListDisplay() works on the rows in the grid and so comes last; a failure in one step
    // skips those after it.
    attempt(u"读取门票项目时出错："_s, [&] {
        TDBGrid1->setValueItems(u"门票项目"_s, PackageSql::itemChoices());
        TDBGrid1->setRecordset(DBConn().queryEditable(
            u"Select * From Prices_TicketSet Where SourceID Is Null Order By PriceID"_s, kTicketTable,
            u"ID"_s));
        CodeListDisplay(TDBGrid1, u"适用手牌类型"_s, PackageSql::kHandTypeName);
    });
}

int frmSet_PriceTicket::currentTicketId() const { return Details->masterId(); }

