#include "frmSet_HouseType_Time.h"

#include "RoomTiming.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/TextUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolBar>

namespace {
const QString kTypeCode = QStringLiteral("房间类型代码");
const QString kTimedItem = QStringLiteral("计时项目");
const QString kRule = QStringLiteral("分时间段计费规则");
}

frmSet_HouseType_Time::frmSet_HouseType_Time(QWidget *parent)
    : FunctionWindow(QStringLiteral("按房间类型定义计时的计费项目"), parent)
{
    toolBar()->hide();
    statusBar()->hide();

    m_house = addGrid();
    m_rules = addGrid();
    auto *grids = new QHBoxLayout;
    body()->removeWidget(m_house);
    body()->removeWidget(m_rules);
    grids->addWidget(m_house, 1);
    grids->addWidget(m_rules, 1);
    body()->addLayout(grids, 1);
    body()->addWidget(new QLabel(
        QStringLiteral("注意：必须在指定的计时计费项目之“允许修改项目金额”打钩时，以上设置方可有效！！！"), this));

    m_house->setColumns({
        GridColumn(kTypeCode, QStringLiteral("HouseType")),
        GridColumn(QStringLiteral("房间类型名称"), QStringLiteral("TypeName")),
        GridColumn(kTimedItem, QStringLiteral("HouseType")).values({}).button(),
    });
    m_house->setAllowChange(false);
    m_house->onRowChange([this](int) {
        m_itemPanel->close();
        m_rulePanel->close();
        loadRoomRules();
    });
    m_house->onCellButton([this](int column) {
        if (m_house->column(column).caption == kTimedItem)
            openItemPanel();
    });

    m_rules->setColumns({
        GridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
        GridColumn(QStringLiteral("Main_Item"), QStringLiteral("Main_Item")).hidden(),
        GridColumn(QStringLiteral("Sub_Item"), QStringLiteral("Sub_Item")).hidden(),
        GridColumn(kRule, QStringLiteral("ID")).values({}).dropDown().button(),
    });
    m_rules->setAllowChange(false);
    m_rules->setAllowAdd(true);          // the new-row line opens the panel for a new rule
    m_rules->setAllowDelete(true);       // the Delete key removes the selected rule at once
    m_rules->onBeforeCellEdit([](GridCellEdit &e) { e.cancel = true; });
    m_rules->onCellButton([this](int column) {
        if (m_rules->column(column).caption == kRule)
            openRulePanel();
    });

    // the item panel
    m_itemPanel = addEditPanel(QStringLiteral("确 定"), QStringLiteral("取 消"));
    m_combo = m_itemPanel->addField(kTimedItem, new QComboBox);
    m_itemPanel->onAccept([this] { return storeItem(); });

    // the rule panel
    m_rulePanel = addEditPanel(QStringLiteral("保 存"), QStringLiteral("取 消"));
    m_days = m_rulePanel->addField(QStringLiteral("适用日期"), new QListWidget);
    m_days->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char *d : {"  星期日", "  星期一", "  星期二", "  星期三", "  星期四", "  星期五", "  星期六"})
        m_days->addItem(QString::fromUtf8(d));
    m_start = m_rulePanel->addField(QStringLiteral("开始时间:"), new QTimeEdit);
    m_start->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *endRow = new QWidget;
    auto *endLay = new QHBoxLayout(endRow);
    endLay->setContentsMargins(0, 0, 0, 0);
    m_end = new QTimeEdit(endRow);
    m_end->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_nextDay = new QCheckBox(QStringLiteral("为次日"), endRow);
    m_nextDay->setAccessibleName(m_nextDay->text());
    endLay->addWidget(m_end, 1);
    endLay->addWidget(m_nextDay);
    m_rulePanel->addField(QStringLiteral("结束时间:"), endRow);
    m_end->setAccessibleName(QStringLiteral("结束时间:"));
    auto *order = new QWidget;
    auto *orderLay = new QVBoxLayout(order);
    orderLay->setContentsMargins(0, 0, 0, 0);
    m_thisFirst = new QRadioButton(QStringLiteral("时间相交部份使用本规则优先计算"), order);
    m_otherFirst = new QRadioButton(QStringLiteral("时间相交部份使用其它规则优先计算"), order);
    m_thisFirst->setAccessibleName(m_thisFirst->text());
    m_otherFirst->setAccessibleName(m_otherFirst->text());
    orderLay->addWidget(m_thisFirst);
    orderLay->addWidget(m_otherFirst);
    m_rulePanel->form()->addRow(order);
    m_price = m_rulePanel->addField(QStringLiteral("一个钟价:"), new QLineEdit);
    m_half = m_rulePanel->addField(QStringLiteral("半个钟价:"), new QLineEdit);
    m_rulePanel->onAccept([this] { return storeRule(); });

    resize(900, 520);

    // the offered items: service items without a technician commission, read once
    m_offered << QString();
    m_offeredNames << QString();
    m_combo->addItem(QStringLiteral("(无)"));
    Recordset items = DBConn().query(
        QStringLiteral("Select PriceID, PriceName From Prices Where COALESCE(TcEnable,0)=0 Order By PriceID"));
    for (items.moveFirst(); !items.eof(); items.moveNext()) {
        m_offered << items.text(QStringLiteral("PriceID"));
        m_offeredNames << items.text(QStringLiteral("PriceName"));
        m_combo->addItem(items.text(QStringLiteral("PriceName")));
    }
    m_house->setRecordset(DBConn().query(QStringLiteral("Select * From HouseTypes Order By HouseType")));
    loadTimedItemList();
}

QString frmSet_HouseType_Time::currentHouseType() const
{
    return m_house->currentRow() < 0 ? QString() : m_house->value(kTypeCode).toString();
}

void frmSet_HouseType_Time::loadTimedItemList()
{
    QHash<QString, QString> itemOf;   // room type -> its first timed item
    Recordset set = DBConn().query(
        DBConn().dialect().blanks(QStringLiteral("Select Sub_Item, Item_Value From System_Setup Where Main_Item=? "
                       "And COALESCE(Item_Value,'')<>'' And COALESCE(Sub_Item,'')<>'' Order By ID")),
        {RoomTiming::TimedItemMain});
    for (set.moveFirst(); !set.eof(); set.moveNext()) {
        const QString type = set.text(QStringLiteral("Sub_Item"));
        if (!itemOf.contains(type))
            itemOf.insert(type, set.text(QStringLiteral("Item_Value")));
    }
    QList<GridValueItem> shown;
    Recordset types = DBConn().query(QStringLiteral("Select HouseType From HouseTypes"));
    for (types.moveFirst(); !types.eof(); types.moveNext()) {
        const QString type = types.text(QStringLiteral("HouseType"));
        QString text;
        if (itemOf.contains(type)) {
            const QString id = itemOf.value(type);
            const int at = int(m_offered.indexOf(id, 1));
            text = at > 0 ? m_offeredNames.at(at) : id;
        }
        shown.append({types.value(0), text});
    }
    m_house->setValueItems(kTimedItem, shown, true);
}

void frmSet_HouseType_Time::loadRoomRules()
{
    const QString type = currentHouseType();
    if (type.isEmpty())
        return;
    m_rules->setRecordset(DBConn().queryEditable(
        QStringLiteral("Select * From System_Setup Where Main_Item=? And Sub_Item=? Order By ID"),
        QStringLiteral("System_Setup"), QStringLiteral("ID"), {RoomTiming::RuleMain, type}));
    buildRuleTexts();
}

void frmSet_HouseType_Time::buildRuleTexts()
{
    QList<GridValueItem> shown;
    Recordset rs = m_rules->recordset().clone();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        shown.append({rs.value(QStringLiteral("ID")), RoomTiming::listText(rs.text(QStringLiteral("Item_Value")))});
    m_rules->setValueItems(kRule, shown, true);
}

void frmSet_HouseType_Time::openItemPanel()
{
    const QString type = currentHouseType();
    if (type.isEmpty())
        return;
    const QString stored = RoomTiming::timedItem(type);
    if (stored.isEmpty()) {
        m_combo->setCurrentIndex(0);
    } else {
        // an item no longer offered leaves the list as it was
        const int at = int(m_offered.indexOf(stored, 1));
        if (at > 0)
            m_combo->setCurrentIndex(at);
    }
    m_itemPanel->open(false);
}

bool frmSet_HouseType_Time::storeItem()
{
    const QString type = currentHouseType();
    if (type.isEmpty())
        return true;
    try {
        RoomTiming::setTimedItem(type, m_offered.value(m_combo->currentIndex()));
    } catch (const DbError &e) {
        errorBox(QStringLiteral("保存计时项目出错:"), e.text());
        return false;
    }
    loadTimedItemList();
    return true;
}

void frmSet_HouseType_Time::openRulePanel()
{
    m_days->clearSelection();
    m_thisFirst->setChecked(true);
    m_start->setTime(QTime(0, 0));
    m_end->setTime(QTime(0, 0));
    m_price->clear();
    m_half->clear();
    m_nextDay->setChecked(false);
    if (m_rules->currentRow() >= 0 && !m_rules->value(QStringLiteral("ID")).isNull()) {
        const RoomTiming::Rule r = RoomTiming::decode(m_rules->recordset().text(QStringLiteral("Item_Value")));
        m_nextDay->setChecked(r.nextDay);
        for (int d : r.days)
            m_days->item(d - 1)->setSelected(true);
        if (r.start.isValid())
            m_start->setTime(r.start);
        if (r.end.isValid())
            m_end->setTime(r.end);
        (r.otherRulesFirst ? m_otherFirst : m_thisFirst)->setChecked(true);
        if (r.price)
            m_price->setText(TextUtil::numberText(*r.price));
        if (r.halfPrice)
            m_half->setText(TextUtil::numberText(*r.halfPrice));
    }
    m_rulePanel->open(m_rules->currentRow() < 0);
}

bool frmSet_HouseType_Time::storeRule()
{
    const QString type = currentHouseType();
    if (type.isEmpty())
        return false;   // nothing to store under; Cancel leaves the panel
    const QTime start = m_start->time(), end = m_end->time();
    if (const auto refusal = RoomTiming::check(m_price->text(), m_half->text(), start, end)) {
        info(refusal->message);
        switch (refusal->focus) {
        case RoomTiming::Focus::Price: m_price->setFocus(); break;
        case RoomTiming::Focus::HalfPrice: m_half->setFocus(); break;
        case RoomTiming::Focus::End: m_end->setFocus(); break;
        }
        return false;
    }
    QList<int> days;
    for (int i = 0; i < m_days->count(); ++i)
        if (m_days->item(i)->isSelected())
            days << i + 1;
    const QString text = RoomTiming::encode(RoomTiming::fromPanel(days, start, end, m_otherFirst->isChecked(),
                                                                  m_price->text(), m_half->text(),
                                                                  m_nextDay->isChecked()));
    const QVariant id = m_rules->currentRow() >= 0 ? m_rules->value(QStringLiteral("ID")) : QVariant();
    try {
        RoomTiming::saveRule(id, type, text);
    } catch (const DbError &e) {
        errorBox(QStringLiteral("保存计费规则出错:"), e.text());
        return false;
    }
    loadRoomRules();
    return true;
}
