/*
 * Builds the window that edits room packages beside their gift rows, both stored in
 * HouseType_PackSet: a package has a null SourceID, a gift row carries its package's ID there.
 * FreeItemRows links the two grids and completes the gift rows. The rule button leads through
 * showRulePanel() and chooseForm() to the panel, and accepting it to confirmRule(), which puts one
 * text into PriceRule and writes the row. That column holds either an item rule or an amount
 * range, and RoomPackRule tells them apart.
 */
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

using namespace Qt::StringLiterals;

namespace {
const QString kRoomPackTable = u"HouseType_PackSet"_s;
}

frmSet_HouseType_Pack::frmSet_HouseType_Pack() : FunctionWindow(u"定义房间的套餐项目"_s)
{
    toolBar()->hide();
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    m_packs = grids.at(0);
    m_gifts = grids.at(1);

    m_packs->setCaption(u"定义房间的套餐项目"_s);
    // PriceRule is bound twice: 套餐生效规则 carries the button, and the hidden 规则 is the caption by
    // which the rule code reads and sets the cell.
    m_packs->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("序号", "Tno"),
        GridColumn("房间类别", "HouseType").valuesFrom(PackageSql::kRoomTypes).dropDown(),
        GridColumn("套餐项目", "PriceID").dropDown(),
        GridColumn("套餐生效规则", "PriceRule").locked().onButton([this] {
            if (m_packs->rowSaved())
                showRulePanel();
        }),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().monthDay(),
        GridColumn("规则", "PriceRule").hidden().locked(),
    });
    m_packs->setAllowAdd(true);
    m_packs->setAllowDelete(true);
    m_packs->setAutoStamp(true);

    m_gifts->setCaption(u"房间套餐赠送项目明细定义"_s);
    m_gifts->setColumns({
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("SourceID", "SourceID").hidden().locked(),
        GridColumn("赠送项目列表", "Free_PriceList").locked().button(),
        GridColumn("数量", "Free_Num"),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").locked().dateTime(),
        GridColumn("TNo", "Tno").hidden().locked(),
        GridColumn("HouseType", "HouseType").hidden().locked(),
        GridColumn("PriceID", "PriceID").hidden().locked(),
    });
    FreeItemRows::Config config;
    config.table = kRoomPackTable;
    config.itemsColumn = u"赠送项目列表"_s;
    config.hasDetailsMessage = u"该套餐项目已经明细定义，请删除明细定义后再操作此步！"_s;
    config.captionCells = {u"房间类别"_s, u"套餐项目"_s};
    config.captionSuffix = u" 赠送项目明细表"_s;
    m_giftRows = new FreeItemRows(this, m_gifts, m_packs, config);
    m_giftRows->onCompleteRow([this] {
        // the copies of the package's item and room type are taken when the row is completed
        auto fillEmpty = [this](const QString &cell, const QVariant &v) {
            if (m_gifts->value(cell).isNull())
                m_gifts->setValue(cell, v);
        };
        fillEmpty(u"PriceID"_s, m_packs->value(u"套餐项目"_s));
        fillEmpty(u"HouseType"_s, m_packs->value(u"房间类别"_s));
        // A Tno of 0 keeps gift rows from raising the largest Tno of the table they share with the
        // packages, which nextTno() counts on from.
        fillEmpty(u"TNo"_s, 0);
        fillEmpty(u"数量"_s, 1);
    });

    // the rule panel: item tables or an amount range
    m_rulePanel = new ItemRulePanel(
        this, u"规则"_s, u"表一：必须包含至少一个选定项目"_s,
        u"表二：若包含以下任何选定项目，套餐无效"_s,
        u"减免规则：当在房间消费的开单项目中，包含有表一中选定的任一项目并且不包含表二所选的任一项目时，"
                       "该套餐生效；若表一未选任一项目或包含表二中选定的项目时，则该套餐无效。"_s);
    auto *options = new QHBoxLayout;
    m_form[0] = new QRadioButton(u"按项目规则"_s, m_rulePanel);
    m_form[1] = new QRadioButton(u"按金额规则"_s, m_rulePanel);
    options->addWidget(m_form[0]);
    options->addWidget(m_form[1]);
    m_rulePanel->extraLayout()->addLayout(options);
    auto *range = new QHBoxLayout;
    m_bound[0] = new WholeTextEdit(m_rulePanel);
    m_bound[1] = new WholeTextEdit(m_rulePanel);
    m_bound[0]->setAccessibleName(u"消费在"_s);
    m_bound[1]->setAccessibleName(u"至"_s);
    setRefusalFocus(RoomPackRule::LowerBox, m_bound[0]);
    setRefusalFocus(RoomPackRule::UpperBox, m_bound[1]);
    auto *from = new QLabel(u"消费在："_s, m_rulePanel);
    from->setBuddy(m_bound[0]);
    auto *to = new QLabel(u"至"_s, m_rulePanel);
    to->setBuddy(m_bound[1]);
    range->addWidget(from);
    range->addWidget(m_bound[0]);
    range->addWidget(to);
    range->addWidget(m_bound[1]);
    range->addWidget(new QLabel(u"之间"_s, m_rulePanel));
    m_rulePanel->extraLayout()->addLayout(range);
    m_rulePanel->extraLayout()->addWidget(new QLabel(u"消费在范围内时，被减免1次，超出倍数时，减免多次。"_s, m_rulePanel));
    // setChecked() does not emit clicked, so chooseForm() can check a button without being called
    // again.
    connect(m_form[0], &QRadioButton::clicked, this, [this] { chooseForm(false); });
    connect(m_form[1], &QRadioButton::clicked, this, [this] { chooseForm(true); });
    m_rulePanel->onAccept([this] { return confirmRule(); });

    // An empty 序号 is filled when a cell is edited: with 7 as the table's largest Tno the row gets
    // 8, in an empty table 1. A number already there stays.
    m_packs->onBeforeCellUpdate([this](GridCellUpdate &) {
        attempt(u"读取序号出错"_s, [&] {
            if (m_packs->value(u"序号"_s).toString().isEmpty())
                m_packs->setValue(u"序号"_s, PackageSql::nextTno(kRoomPackTable));
        });
    });
    m_packs->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    setRecordCounter(m_packs);
    setDesignSize(14370, 9300);

    // The item choices are set before the rows; if reading them fails, the rows are not read
    // either. The query takes packages alone, because gift rows have their SourceID filled.
    attempt(u"读取套餐项目出错"_s, [&] {   // the grids stay empty
        m_packs->setValueItems(u"套餐项目"_s, PackageSql::itemChoices());
        m_packs->setRecordset(DBConn().queryEditable(
            u"Select * From HouseType_PackSet Where SourceID Is Null"_s, kRoomPackTable, u"ID"_s));
    });
}

int frmSet_HouseType_Pack::currentPackId() const { return m_giftRows->masterId(); }

// Switches the panel between its two forms by enabling either the item lists or the bound boxes.
// Both the radio buttons and showRulePanel() come through here, so the checked button and the
// enabled fields agree.
void frmSet_HouseType_Pack::chooseForm(bool amount)
{
    m_form[amount ? 1 : 0]->setChecked(true);
    m_rulePanel->list(0)->setEnabled(!amount);
    m_rulePanel->list(1)->setEnabled(!amount);
    m_bound[0]->setEnabled(amount);
    m_bound[1]->setEnabled(amount);
    if (amount && m_rulePanel->isVisible())
        m_bound[0]->setFocus();
}

// Opens the panel on the stored rule of the current package. The boxes are cleared first so that a
// package with an item rule does not show the bounds of the one opened before.
void frmSet_HouseType_Pack::showRulePanel()
{
    m_rulePanel->fillOnce(PackageSql::kItemsPlain);
    const QString rule = m_packs->value(u"规则"_s).toString();
    m_bound[0]->clear();
    m_bound[1]->clear();
    const bool amount = RoomPackRule::isAmountForm(rule);
    // the item form selects from the rule; the amount form leaves the lists as they are
    const QStringList keep[2] = {m_rulePanel->selectedCodes(0), m_rulePanel->selectedCodes(1)};
    // A range is no list of item codes, so the selections saved above are put back after
    // openRule() when the stored text is an amount rule.
    m_rulePanel->openRule(m_packs);
    if (amount) {
        m_rulePanel->select(0, keep[0]);
        m_rulePanel->select(1, keep[1]);
        QString lo, hi;
        RoomPackRule::boxes(rule, lo, hi);
        m_bound[0]->setText(lo);
        m_bound[1]->setText(hi);
    }
    chooseForm(amount);
}

// Builds the rule text of the checked form, sets and stamps it in the package row and writes the
// row. A refused range or a DbError while setting returns false before writeRow() is reached.
bool frmSet_HouseType_Pack::confirmRule()
{
    QString rule;
    if (m_form[0]->isChecked()) {
        // joinedText() also takes the former rule. A stored range such as ">=100 and < 500" is no
        // item rule, so an empty text is passed instead when the user changes from amounts to
        // items.
        rule = m_rulePanel->joinedText(u"规则"_s,
                                    RoomPackRule::isAmountForm(m_packs->value(u"规则"_s).toString())
                                        ? QString()
                                        : m_packs->value(u"规则"_s).toString());
    } else {
        const Checked<QString> a = RoomPackRule::amount(m_bound[0]->text(), m_bound[1]->text());
        if (a.refusal) {
            refuse(*a.refusal, Messages::Warning, u"提示"_s);
            return false;
        }
        rule = a.value;
    }
    try {
        m_packs->setValue(u"规则"_s, rule);
        m_packs->operatorStamp();
    } catch (const DbError &e) {
        Messages::show(this, u"错误！"_s + e.text(), u"Error!"_s, Messages::Warning);
        return false;
    }
    return m_packs->writeRow();
}
