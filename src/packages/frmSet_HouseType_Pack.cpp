#include "frmSet_HouseType_Pack.h"

#include "FreeItemRows.h"
#include "RoomPackRule.h"

#include "core/ui/AmountRulePanel.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/Messages.h"
#include "core/data/RuleTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kTable = QStringLiteral("HouseType_PackSet");
}

frmSet_HouseType_Pack::frmSet_HouseType_Pack() : FunctionWindow(QStringLiteral("定义房间的套餐项目"))
{
    TDBGrid1 = addGrid();
    TDBList = addGrid();
    PackageSql::sideBySide(this, TDBGrid1, TDBList);

    TDBGrid1->setCaption(QStringLiteral("定义房间的套餐项目"));
    TDBGrid1->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("房间类别", "HouseType").dropDown(),
        GridColumn("套餐项目", "PriceID").dropDown(),
        GridColumn("套餐生效规则", "PriceRule").locked().button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().format("MM-dd hh:mm"),
        GridColumn("规则", "PriceRule").hidden().locked(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->setAutoStamp(true);

    TDBList->setCaption(QStringLiteral("房间套餐赠送项目明细定义"));
    TDBList->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("SourceID", "SourceID").hidden().locked(),
        GridColumn("赠送项目列表", "Free_PriceList").locked().button(),
        GridColumn("数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().format("yy-MM-dd hh:mm:ss"),
        GridColumn("TNo", "Tno").hidden().locked(),
        GridColumn("HouseType", "HouseType").hidden().locked(),
        GridColumn("PriceID", "PriceID").hidden().locked(),
    });
    FreeItemRows::Config config;
    config.table = kTable;
    config.itemsColumn = QStringLiteral("赠送项目列表");
    Details = new FreeItemRows(this, TDBList, TDBGrid1, config);
    Details->onCompleteRow([this] {
        // the copies of the package's item and room type are taken when the row is completed
        auto fillEmpty = [this](const QString &cell, const QVariant &v) {
            if (TDBList->value(cell).isNull())
                TDBList->setValue(cell, v);
        };
        fillEmpty(QStringLiteral("PriceID"), TDBGrid1->value(QStringLiteral("套餐项目")));
        fillEmpty(QStringLiteral("HouseType"), TDBGrid1->value(QStringLiteral("房间类别")));
        fillEmpty(QStringLiteral("TNo"), 0);
        fillEmpty(QStringLiteral("数量"), 1);
    });

    // the rule panel: item tables or an amount range
    Picture2 = new ItemRulePanel(
        this, QStringLiteral("规则"), QStringLiteral("表一：必须包含至少一个选定项目"),
        QStringLiteral("表二：若包含以下任何选定项目，套餐无效"),
        QStringLiteral("减免规则：当在房间消费的开单项目中，包含有表一中选定的任一项目并且不包含表二所选的任一项目时，"
                       "该套餐生效；若表一未选任一项目或包含表二中选定的项目时，则该套餐无效。"));
    // the rule panel locks the free-item grid too, so that the two panels never cross
    Picture2->setAlsoDisabled({TDBList});
    auto *options = new QHBoxLayout;
    Option1[0] = new QRadioButton(QStringLiteral("按项目规则"), Picture2);
    Option1[1] = new QRadioButton(QStringLiteral("按金额规则"), Picture2);
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    Picture2->extraLayout()->addLayout(options);
    auto *range = new QHBoxLayout;
    Text1[0] = new WholeTextEdit(Picture2);
    Text1[1] = new WholeTextEdit(Picture2);
    Text1[0]->setAccessibleName(QStringLiteral("消费在"));
    Text1[1]->setAccessibleName(QStringLiteral("至"));
    auto *from = new QLabel(QStringLiteral("消费在："), Picture2);
    from->setBuddy(Text1[0]);
    auto *to = new QLabel(QStringLiteral("至"), Picture2);
    to->setBuddy(Text1[1]);
    range->addWidget(from);
    range->addWidget(Text1[0]);
    range->addWidget(to);
    range->addWidget(Text1[1]);
    range->addWidget(new QLabel(QStringLiteral("之间"), Picture2));
    Picture2->extraLayout()->addLayout(range);
    Picture2->extraLayout()->addWidget(new QLabel(QStringLiteral("消费在范围内时，被减免1次，超出倍数时，减免多次。"), Picture2));
    connect(Option1[0], &QRadioButton::clicked, this, [this] { chooseForm(false); });
    connect(Option1[1], &QRadioButton::clicked, this, [this] { chooseForm(true); });
    Picture2->onAccept([this] { return confirmRule(); });

    TDBGrid1->onBeforeCellUpdate([this](GridCellUpdate &) {
        try {
            if (TDBGrid1->value(QStringLiteral("序号")).toString().isEmpty())
                TDBGrid1->setValue(QStringLiteral("序号"), PackageSql::nextTno(kTable));
        } catch (const DbError &) {
        }
    });
    TDBGrid1->onBeforeDelete([this](GridDelete &e) {
        PackageSql::masterDeleteGuard(this, TDBGrid1, kTable,
                                      QStringLiteral("该套餐项目已经明细定义，请删除明细定义后再操作此步！"), e);
    });
    TDBGrid1->onRowChange([this](int) { Details->followMaster({QStringLiteral("房间类别"), QStringLiteral("套餐项目")}, QStringLiteral(" 赠送项目明细表")); });
    TDBGrid1->onCellButton([this](int column) {
        if (TDBGrid1->column(column).caption == QStringLiteral("套餐生效规则") && TDBGrid1->currentRow() >= 0
            && !TDBGrid1->value(QStringLiteral("ID")).isNull())
            showRulePanel();
    });
    setRecordCounter(TDBGrid1);
    setDesignSize(14370, 9300);

    try {
        QList<GridValueItem> rooms;
        Recordset rs = DBConn().query(PackageSql::kRoomTypes);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            rooms.append({rs.value(QStringLiteral("HouseType")), rs.text(QStringLiteral("TypeName"))});
        TDBGrid1->setValueItems(QStringLiteral("房间类别"), rooms);
        TDBGrid1->setValueItems(QStringLiteral("套餐项目"), PackageSql::itemChoices());
        TDBGrid1->setRecordset(DBConn().queryEditable(
            QStringLiteral("Select * From HouseType_PackSet Where SourceID Is Null"), kTable, QStringLiteral("ID")));
    } catch (const DbError &) {
        // the grids stay empty
    }
}

int frmSet_HouseType_Pack::currentPackId() const { return Details->masterId(); }

void frmSet_HouseType_Pack::chooseForm(bool amount)
{
    Option1[amount ? 1 : 0]->setChecked(true);
    Picture2->list(0)->setEnabled(!amount);
    Picture2->list(1)->setEnabled(!amount);
    Text1[0]->setEnabled(amount);
    Text1[1]->setEnabled(amount);
    if (amount && Picture2->isVisible())
        Text1[0]->setFocus();
}

void frmSet_HouseType_Pack::showRulePanel()
{
    Picture2->fillOnce(PackageSql::kItemsPlain);
    const QString rule = TDBGrid1->value(QStringLiteral("规则")).toString();
    Text1[0]->clear();
    Text1[1]->clear();
    const bool amount = RoomPackRule::isAmountForm(rule);
    // the item form selects from the rule; the amount form leaves the lists as they are
    const QStringList keep[2] = {Picture2->selectedCodes(0), Picture2->selectedCodes(1)};
    Picture2->openRule(TDBGrid1);
    if (amount) {
        Picture2->select(0, keep[0]);
        Picture2->select(1, keep[1]);
        QString lo, hi;
        RoomPackRule::boxes(rule, lo, hi);
        Text1[0]->setText(lo);
        Text1[1]->setText(hi);
    }
    chooseForm(amount);
}

bool frmSet_HouseType_Pack::confirmRule()
{
    QString rule;
    if (Option1[0]->isChecked()) {
        rule = Picture2->joinedText(QStringLiteral("规则"),
                                    RoomPackRule::isAmountForm(TDBGrid1->value(QStringLiteral("规则")).toString())
                                        ? QString()
                                        : TDBGrid1->value(QStringLiteral("规则")).toString());
    } else {
        const RoomPackRule::Amount a = RoomPackRule::amount(Text1[0]->text(), Text1[1]->text());
        if (!a.error.isEmpty()) {
            Messages::show(this, a.error, QStringLiteral("提示"), Messages::Warning);
            Text1[a.focusBox]->setFocus();
            return false;
        }
        rule = a.rule;
    }
    try {
        TDBGrid1->setValue(QStringLiteral("规则"), rule);
        TDBGrid1->operatorStamp();
    } catch (const DbError &e) {
        Messages::show(this, QStringLiteral("错误！") + e.text(), QStringLiteral("Error!"), Messages::Warning);
        return false;
    }
    return TDBGrid1->writeRow();
}
