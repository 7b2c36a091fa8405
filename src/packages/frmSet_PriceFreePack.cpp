#include "frmSet_PriceFreePack.h"

#include "FreeItemRows.h"

#include "core/ui/AmountRulePanel.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/ui/Messages.h"

#include <QListWidget>

namespace {
const QString kTable = QStringLiteral("Prices_FreePackSet");
}

void frmSet_PriceFreePack::CreateFreePackSetTable()
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    QStringList statements;
    if (const BaseSchema::Table *t = BaseSchema::find(kTable)) {
        QStringList defs;
        for (const BaseSchema::Column &c : t->columns) {
            defs << BaseSchema::columnDef(c, d, kTable);
            if (c.name == QLatin1String("ModiTime"))
                break;   // the columns up to ModiTime; the upgrade's three follow below
        }
        statements << d.createTable(kTable, defs, false);
    }
    statements << d.addForeignKey(kTable, QStringLiteral("FK_Prices_FreePackSet_Prices"), QStringLiteral("AddPriceID"),
                                  QStringLiteral("Prices"), QStringLiteral("PriceID"), false);
    // a table created here lacks what the start-up upgrade adds; add it now
    statements << d.addColumns(kTable, {QStringLiteral("HandMode smallint NULL"),
                                        QStringLiteral("Rule_MultipleMoney money NULL"),
                                        QStringLiteral("Rule_MultipleNum money NULL")});
    db.execEach(statements);
}

frmSet_PriceFreePack::frmSet_PriceFreePack() : FunctionWindow(QStringLiteral("设置减免项目套餐"))
{
    toolBar()->hide();
    TDBGrid1 = addGrid();
    TDBGrid1->setCaption(QStringLiteral("定义减免项目套餐"));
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
        GridColumn("操作时间", "ModiTime").locked().format("MM-dd hh:mm"),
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
        this, QStringLiteral("PriceRule"), QStringLiteral("表一：必须包含至少一个选定项目"),
        QStringLiteral("表二：若包含以下任何选定项目，套餐无效"),
        QStringLiteral("生效规则：当该手牌的消费项目中，包含有表一中选定的任一项目并且不包含表二所选的任一项目时，"
                       "该套餐生效。当表一与表二都未选定任一项目时，也示为生效。"));
    Picture2->onAccept([this] { return confirmItemRule(); });
    Picture3 = new SingleListPanel(this, QStringLiteral("减免项目列表"));
    Picture3->setWorksOnNewRow(true);
    Picture3->onBeforeWrite([this] { numberAndCount(); });
    Picture3->onConfirmed([this] {
        try {
            CodeListDisplay(TDBGrid1, QStringLiteral("减免项目列表"), PackageSql::kItemName);
        } catch (const DbError &) {
            // the code lists keep their codes when the names cannot be read
        }
    });

    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &e) {
        try {
            numberAndCount();
            if (e.caption == QStringLiteral("附加项目") && (e.newValue.isNull() || e.newValue.toString() == QStringLiteral("(无)")))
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
    TDBGrid1->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该项？")); });
    TDBGrid1->column(QStringLiteral("减免项目列表")).onButton([this] {
        Picture3->fill(0, PackageSql::kItems, QStringLiteral("PriceID"), QStringLiteral("PriceName"), {},
                       PickListPanel::CodeTabName);
        Picture3->open(TDBGrid1, QStringLiteral("减免项目列表"));
    });
    // the rules of a row not yet saved stay shut
    TDBGrid1->column(QStringLiteral("项目规则")).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            fillItemLists();
            Picture2->openRule(TDBGrid1);
        }
    });
    TDBGrid1->column(QStringLiteral("金额规则")).onButton([this] {
        if (TDBGrid1->rowSaved()) {
            fillItemLists();
            Picture1->openFor(TDBGrid1);
        }
    });

    // load
    CreateFreePackSetTable();
    try {
        DBConn().exec(QStringLiteral("Update Prices_FreePackSet Set HandMode=0 Where HandMode Is Null"));
    } catch (const DbError &) {
        // old rows without a hand mode stay as they are; the grid reads them as 0
    }
    attempt(QStringLiteral("读取减免项目套餐时出错："), [&] {
        QList<GridValueItem> extra{{QVariant(), QStringLiteral("(无)")}};
        extra += PackageSql::itemChoices();
        TDBGrid1->setValueItems(QStringLiteral("附加项目"), extra);
        TDBGrid1->setRecordset(
            DBConn().queryEditable(QStringLiteral("Select * From Prices_FreePackSet Order By Tno"), kTable, QStringLiteral("ID")));
        CodeListDisplay(TDBGrid1, QStringLiteral("减免项目列表"), PackageSql::kItemName);
    });
}

void frmSet_PriceFreePack::fillItemLists()
{
    // the amount and rule lists are read once per window
    if (Picture1->list(0)->count() == 0)
        Picture1->fill(0, PackageSql::kItemsPlain, QStringLiteral("PriceID"), QStringLiteral("PriceName"), {},
                       PickListPanel::CodeTwoBlanks);
    Picture2->fillOnce(PackageSql::kItemsPlain);
}

void frmSet_PriceFreePack::numberAndCount()
{
    if (TDBGrid1->value(QStringLiteral("序号")).toString().isEmpty())
        TDBGrid1->setValue(QStringLiteral("序号"), PackageSql::nextTno(kTable));
    if (TDBGrid1->value(QStringLiteral("减免数量")).toString().isEmpty())
        TDBGrid1->setValue(QStringLiteral("减免数量"), 1);
}

bool frmSet_PriceFreePack::confirmItemRule()
{
    try {
        TDBGrid1->setValue(QStringLiteral("PriceRule"),
                           Picture2->joinedText(QStringLiteral("PriceRule"), TDBGrid1->value(QStringLiteral("PriceRule")).toString()));
        TDBGrid1->operatorStamp();
    } catch (const DbError &e) {
        Messages::show(this, QStringLiteral("错误！") + e.text(), QStringLiteral("Error!"), Messages::Warning);
        return false;
    }
    return TDBGrid1->writeRow();
}
