/*
 * Builds a one-grid window for the reduction packages in Prices_FreePackSet, after running the
 * statements that set up that table. The grid's update handlers number and stamp a row as a cell
 * is typed and write it at once. Three panels edit what cannot be typed: Picture3 the reduced
 * items, also on a new row, Picture2 the item rule and Picture1 the amount rule, both on a saved
 * row only. The item rule goes through confirmItemRule(), which shows an error instead of passing
 * over it.
 */
#include "frmSet_PriceFreePack.h"

#include "FreeItemRows.h"

#include "core/ui/AmountRulePanel.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/ui/Messages.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {
const QString kFreePackTable = u"Prices_FreePackSet"_s;
}

// Collects the statements in the order they depend on one another, first the table, then its
// foreign key and the further columns, and runs them together. When BaseSchema does not know the
// table, the create statement is left out and the other steps remain.
void frmSet_PriceFreePack::CreateFreePackSetTable()
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    QStringList statements;
    if (const BaseSchema::Table *t = BaseSchema::find(kFreePackTable)) {
        QStringList defs;
        for (const BaseSchema::Column &c : t->columns) {
            defs << BaseSchema::columnDef(c, d, kFreePackTable);
            if (c.name == u"ModiTime"_s)
                break;   // the columns up to ModiTime; the upgrade's three follow below
        }
        statements << d.createTable(kFreePackTable, defs, false);
    }
    statements << d.addForeignKey(kFreePackTable, u"FK_Prices_FreePackSet_Prices"_s, u"AddPriceID"_s,
                                  u"Prices"_s, u"PriceID"_s, false);
    // a table created here lacks what the start-up upgrade adds; add it now
    statements << d.addColumns(kFreePackTable, {u"HandMode smallint NULL"_s,
                                        u"Rule_MultipleMoney money NULL"_s,
                                        u"Rule_MultipleNum money NULL"_s});
    db.execEach(statements);
}

frmSet_PriceFreePack::frmSet_PriceFreePack() : FunctionWindow(u"设置减免项目套餐"_s)
{
    toolBar()->hide();
    TDBGrid1 = addGrid();
    TDBGrid1->setCaption(u"定义减免项目套餐"_s);
    // 项目规则 and 金额规则 are bound to no field and serve as buttons; the rule texts and amounts sit in
    // the hidden columns at the end.
    TDBGrid1->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("减免项目列表", "FreePriceList").locked().button(),
        GridColumn("减免数量", "FreeNum"),
        GridColumn("项目规则").locked().button(),
        GridColumn("金额规则").locked().button(),
        GridColumn("手牌分组模式", "HandMode").values({{0, "单一手牌计算"}, {1, "所有手牌计算"}}).dropDown(),
        GridColumn("附加项目", "AddPriceID").dropDown(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().monthDay(),
        GridColumn("PriceRule", "PriceRule").hidden().locked(),
        GridColumn("MoneyRule", "MoneyRule").hidden().locked(),
        GridColumn("MoneyRule_MinMoney", "MoneyRule_MinMoney").hidden().locked(),
        GridColumn("MoneyRule_MaxMoney", "MoneyRule_MaxMoney").hidden().locked(),
        GridColumn("Rule_MultipleMoney", "Rule_MultipleMoney").hidden().locked(),
        GridColumn("Rule_MultipleNum", "Rule_MultipleNum").hidden().locked(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    setRecordCounter(TDBGrid1);

    Picture1 = new AmountRulePanel(this, true);
    Picture2 = new ItemRulePanel(
        this, u"PriceRule"_s, u"表一：必须包含至少一个选定项目"_s,
        u"表二：若包含以下任何选定项目，套餐无效"_s,
        u"生效规则：当该手牌的消费项目中，包含有表一中选定的任一项目并且不包含表二所选的任一项目时，"
                       "该套餐生效。当表一与表二都未选定任一项目时，也示为生效。"_s);
    Picture2->onAccept([this] { return confirmItemRule(); });
    Picture3 = new SingleListPanel(this, u"减免项目列表"_s);
    // The reduced items can begin a new row, so its number and count are filled in before the
    // panel writes.
    Picture3->setWorksOnNewRow(true);
    Picture3->onBeforeWrite([this] { numberAndCount(); });
    Picture3->onConfirmed([this] {
        try {
            CodeListDisplay(TDBGrid1, u"减免项目列表"_s, PackageSql::kItemName);
        } catch (const DbError &) {
            // the code lists keep their codes when the names cannot be read
        }
    });

    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &e) {
        try {
            numberAndCount();
            // Choosing (无) commits null. AddPriceID has a foreign key to Prices, which null
            // satisfies and the displayed text would not.
            if (e.caption == u"附加项目"_s && (e.newValue.isNull() || e.newValue.toString() == u"(无)"_s))
                e.newValue = QVariant();   // no additional item
            TDBGrid1->operatorStamp();
        } catch (const DbError &) {
            // the cell is still committed; writing the row reports what the database refuses
        }
    });
    TDBGrid1->onAfterCellUpdate([this](GridCellUpdate &) {
        // the row is written at once; a row the database refuses stays edited
        const int row = TDBGrid1->currentRow();
        try {
            TDBGrid1->recordset().updateAt(row);
            TDBGrid1->model()->refreshRow(row);
        } catch (const DbError &) {
            // a refused row stays edited and is written (and its error shown) when it is left
        }
    });
    TDBGrid1->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    TDBGrid1->column(u"减免项目列表"_s).onButton([this] {
        Picture3->fill(0, PackageSql::kItems, u"PriceID"_s, u"PriceName"_s, {},
                       PickListPanel::CodeTabName);
        Picture3->open(TDBGrid1, u"减免项目列表"_s);
    });
    // the rules of a row not yet saved stay shut
    TDBGrid1->column(u"项目规则"_s).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            fillItemLists();
            Picture2->openRule(TDBGrid1);
        }
    });
    TDBGrid1->column(u"金额规则"_s).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            fillItemLists();
            Picture1->openFor(TDBGrid1);
        }
    });

    // load
    CreateFreePackSetTable();
    // The table and its HandMode column have to be in place before this update, so it follows
    // CreateFreePackSetTable(). It has its own try so that a failure does not keep the rows from
    // being loaded.
    try {
        DBConn().exec(u"Update Prices_FreePackSet Set HandMode=0 Where HandMode Is Null"_s);
    } catch (const DbError &) {
        // old rows without a hand mode stay as they are; the grid reads them as 0
    }
    attempt(u"读取减免项目套餐时出错："_s, [&] {
        // The null entry gives an empty AddPriceID the text (无) and stands ahead of the real
        // items; the update handler turns that choice back into null.
        QList<GridValueItem> extra{{QVariant(), u"(无)"_s}};
        extra += PackageSql::itemChoices();
        TDBGrid1->setValueItems(u"附加项目"_s, extra);
        TDBGrid1->setRecordset(
            DBConn().queryEditable(u"Select * From Prices_FreePackSet Order By Tno"_s, kFreePackTable, u"ID"_s));
        // Works on the rows in the grid, so it has to come after setRecordset().
        CodeListDisplay(TDBGrid1, u"减免项目列表"_s, PackageSql::kItemName);
    });
}

// Fills the lists of both rule panels, whichever is about to open. The count test does for
// Picture1 what fillOnce() does for Picture2; while Prices is empty the count stays 0 and each
// opening queries again.
void frmSet_PriceFreePack::fillItemLists()
{
    // the amount and rule lists are read once per window
    if (Picture1->list(0)->count() == 0)
        Picture1->fill(0, PackageSql::kItemsPlain, u"PriceID"_s, u"PriceName"_s, {},
                       PickListPanel::CodeTwoBlanks);
    Picture2->fillOnce(PackageSql::kItemsPlain);
}

// Fills only empty cells, null or blank text alike: with a largest Tno of 7 the row gets 8 and a
// count of 1, while a count of 3 already there stays. It runs before typed edits and before
// Picture3 writes, whichever begins the row.
void frmSet_PriceFreePack::numberAndCount()
{
    if (TDBGrid1->value(u"序号"_s).toString().isEmpty())
        TDBGrid1->setValue(u"序号"_s, PackageSql::nextTno(kFreePackTable));
    if (TDBGrid1->value(u"减免数量"_s).toString().isEmpty())
        TDBGrid1->setValue(u"减免数量"_s, 1);
}

// The former PriceRule goes into joinedText() with the selections, and the result is set and
// stamped before the row is written. A DbError while setting is shown and gives false; otherwise
// writeRow() decides.
bool frmSet_PriceFreePack::confirmItemRule()
{
    try {
        TDBGrid1->setValue(u"PriceRule"_s,
                           Picture2->joinedText(u"PriceRule"_s, TDBGrid1->value(u"PriceRule"_s).toString()));
        TDBGrid1->operatorStamp();
    } catch (const DbError &e) {
        Messages::show(this, u"错误！"_s + e.text(), u"Error!"_s, Messages::Warning);
        return false;
    }
    return TDBGrid1->writeRow();
}
