#include "frmSet_HouseType_Time.h"

#include "core/data/DbError.h"

#include "RoomTiming.h"

#include "core/data/Database.h"
#include "core/data/TextUtil.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QDateTimeEdit>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kTypeCode = u"房间类型代码"_s;
const QString kTimedItem = u"计时项目"_s;
const QString kTimeRule = u"分时间段计费规则"_s;
}

frmSet_HouseType_Time::frmSet_HouseType_Time(QWidget *parent)
    : FunctionWindow(u"按房间类型定义计时的计费项目"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();

    // room types on the left, the time-band rules of the current one on the right
    const QList<DataGrid *> grids = addGridsSideBySide(2);
    m_house = grids.at(0);
    m_rules = grids.at(1);
    body()->addWidget(new QLabel(
        u"注意：必须在指定的计时计费项目之“允许修改项目金额”打钩时，以上设置方可有效！！！"_s, this));

    // the timed item of each type: its first item, shown by name when it is still offered
    m_house->setColumns({
        GridColumn(kTypeCode, u"HouseType"_s),
        GridColumn(u"房间类型名称"_s, u"TypeName"_s),
        GridColumn(kTimedItem, u"HouseType"_s)
            .valuesFrom(u"Select h.HouseType, Case When p.PriceID Is Null Then COALESCE(s.Item_Value,'') "
                            "Else COALESCE(p.PriceName,'') End From HouseTypes h "
                            "Left Join System_Setup s On s.ID=(Select Min(ID) From System_Setup Where Main_Item=? "
                            "And Sub_Item=h.HouseType And COALESCE(Item_Value,'')<>'') "
                            "Left Join Prices p On p.PriceID=s.Item_Value And COALESCE(p.TcEnable,0)=0"_s,
                        {RoomTiming::TimedItemMain})
            .onButton([this] { openItemPanel(); }),
    });
    m_house->setReadOnly();
    m_house->onRowChange([this](int) {
        m_itemPanel->close();
        m_rulePanel->close();
    });

    m_rules->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"Main_Item"_s, u"Main_Item"_s).hidden(),
        GridColumn(u"Sub_Item"_s, u"Sub_Item"_s).hidden(),
        GridColumn(kTimeRule, u"ID"_s).values({}).dropDown().onButton([this] { openRulePanel(); }),
    });
    m_rules->setAllowChange(false);
    m_rules->setAllowAdd(true);          // the new-row line opens the panel for a new rule
    m_rules->setAllowDelete(true);       // the Delete key removes the selected rule at once
    m_rules->onBeforeCellEdit([](GridCellEdit &e) { e.cancel = true; });
    m_rules->onColumnSetup([this] { buildRuleTexts(); }, DataGrid::SetupRuns::EveryLoad);
    MasterLink link;
    link.masterKey = u"HouseType"_s;
    link.detailTable = u"System_Setup"_s;
    link.detailKey = u"Sub_Item"_s;
    link.condition = u"Main_Item=?"_s;
    link.conditionParams = {RoomTiming::RuleMain};
    m_rules->setMaster(m_house, link);

    // the item panel
    m_itemPanel = addEditPanel(u"确 定"_s, u"取 消"_s);
    m_combo = m_itemPanel->addField(kTimedItem, new QComboBox);
    m_itemPanel->onAccept([this] { return storeItem(); });

    // the rule panel
    m_rulePanel = addEditPanel(u"保 存"_s, u"取 消"_s);
    m_days = m_rulePanel->addField(u"适用日期"_s, new QListWidget);
    m_days->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char *d : {"  星期日", "  星期一", "  星期二", "  星期三", "  星期四", "  星期五", "  星期六"})
        m_days->addItem(QString::fromUtf8(d));
    m_start = m_rulePanel->addField(u"开始时间:"_s, new DateTimeBox(DateTimeBox::Time));
    auto *endRow = new QWidget;
    auto *endLay = new QHBoxLayout(endRow);
    endLay->setContentsMargins(0, 0, 0, 0);
    m_end = new DateTimeBox(DateTimeBox::Time, endRow);
    m_nextDay = new QCheckBox(u"为次日"_s, endRow);
    m_nextDay->setAccessibleName(m_nextDay->text());
    endLay->addWidget(m_end, 1);
    endLay->addWidget(m_nextDay);
    m_rulePanel->addField(u"结束时间:"_s, endRow);
    m_end->setAccessibleName(u"结束时间:"_s);
    auto *order = new QWidget;
    auto *orderLay = new QVBoxLayout(order);
    orderLay->setContentsMargins(0, 0, 0, 0);
    m_thisFirst = new QRadioButton(u"时间相交部份使用本规则优先计算"_s, order);
    m_otherFirst = new QRadioButton(u"时间相交部份使用其它规则优先计算"_s, order);
    m_thisFirst->setAccessibleName(m_thisFirst->text());
    m_otherFirst->setAccessibleName(m_otherFirst->text());
    orderLay->addWidget(m_thisFirst);
    orderLay->addWidget(m_otherFirst);
    m_rulePanel->form()->addRow(order);
    m_price = m_rulePanel->addField(u"一个钟价:"_s, new QLineEdit);
    m_half = m_rulePanel->addField(u"半个钟价:"_s, new QLineEdit);
    setRefusalFocus(RoomTiming::PriceBox, m_price);
    setRefusalFocus(RoomTiming::HalfPriceBox, m_half);
    setRefusalFocus(RoomTiming::EndBox, m_end);
    m_rulePanel->onAccept([this] { return storeRule(); });

    resize(900, 520);

    // the offered items: service items without a technician commission, read once
    m_offered = {{QString(), u"(无)"_s}};
    m_offered += GridValues::fromQuery(
        u"Select PriceID, PriceName From Prices Where COALESCE(TcEnable,0)=0 Order By PriceID"_s);
    for (const GridValueItem &item : std::as_const(m_offered))
        m_combo->addItem(item.text);
    m_house->setRecordset(DBConn().query(u"Select * From HouseTypes Order By HouseType"_s));
}

QString frmSet_HouseType_Time::currentHouseType() const
{
    return m_house->currentRow() < 0 ? QString() : m_house->value(kTypeCode).toString();
}

int frmSet_HouseType_Time::offeredIndex(const QString &priceId) const
{
    for (int i = 1; i < m_offered.size(); ++i)
        if (m_offered.at(i).value.toString() == priceId)
            return i;
    return -1;
}

void frmSet_HouseType_Time::buildRuleTexts()
{
    QList<GridValueItem> shown;
    const Recordset &rs = m_rules->recordset();
    const int id = rs.fieldIndex(u"ID"_s), value = rs.fieldIndex(u"Item_Value"_s);
    for (int r = 0; r < rs.recordCount() && id >= 0 && value >= 0; ++r)
        shown.append({rs.valueAt(r, id), RoomTiming::listText(rs.valueAt(r, value).toString())});
    m_rules->setValueItems(kTimeRule, shown, true);
}

void frmSet_HouseType_Time::openItemPanel()
{
    if (currentHouseType().isEmpty())
        return;
    m_itemPanel->open(false, [this] { showItem(); });
}

void frmSet_HouseType_Time::showItem()
{
    m_shownItem = RoomTiming::timedItem(currentHouseType());
    if (m_shownItem.isEmpty()) {
        m_combo->setCurrentIndex(0);
    } else {
        // an item no longer offered leaves the list as it was
        const int at = offeredIndex(m_shownItem);
        if (at > 0)
            m_combo->setCurrentIndex(at);
    }
}

bool frmSet_HouseType_Time::storeItem()
{
    const QString type = currentHouseType();
    if (type.isEmpty())
        return true;
    const QString item = m_offered.value(m_combo->currentIndex()).value.toString();
    bool changedMeanwhile = false;
    if (!attempt(u"保存计时项目出错:"_s, [&] {
            try {
                RoomTiming::setTimedItem(type, item, &m_shownItem);
            } catch (const DbConflict &) {
                changedMeanwhile = true;
                throw;
            }
        })) {
        if (changedMeanwhile)
            m_itemPanel->record().showAgain([this] { showItem(); });
        return false;
    }
    m_house->reloadValueLists();
    return true;
}

void frmSet_HouseType_Time::openRulePanel()
{
    m_rulePanel->open(m_rules->currentRow() < 0, [this] { showRule(); });
}

void frmSet_HouseType_Time::showRule()
{
    m_days->clearSelection();
    m_thisFirst->setChecked(true);
    m_start->setTime(QTime(0, 0));
    m_end->setTime(QTime(0, 0));
    m_price->clear();
    m_half->clear();
    m_nextDay->setChecked(false);
    if (m_rules->currentRow() >= 0 && !m_rules->value(u"ID"_s).isNull()) {
        const RoomTiming::Rule r = RoomTiming::decode(m_rules->recordset().text(u"Item_Value"_s));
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
}

bool frmSet_HouseType_Time::storeRule()
{
    const QString type = currentHouseType();
    if (type.isEmpty())
        return false;   // nothing to store under; Cancel leaves the panel
    const QTime start = m_start->time(), end = m_end->time();
    if (const auto refusal = RoomTiming::check(m_price->text(), m_half->text(), start, end)) {
        refuse(*refusal);
        return false;
    }
    QList<int> days;
    for (int i = 0; i < m_days->count(); ++i)
        if (m_days->item(i)->isSelected())
            days << i + 1;
    const QString text = RoomTiming::encode(RoomTiming::fromPanel(days, start, end, m_otherFirst->isChecked(),
                                                                  m_price->text(), m_half->text(),
                                                                  m_nextDay->isChecked()));
    const int row = m_rules->currentRow();
    const QVariant id = row >= 0 ? m_rules->value(u"ID"_s) : QVariant();
    if (id.isNull()) {
        if (!attempt(u"保存计费规则出错:"_s, [&] { RoomTiming::saveRule(id, type, text); }))
            return false;
    } else {
        // the rule row as read: another station's change of it is not overwritten, the panel shows it anew
        Recordset &rs = m_rules->recordset();
        const bool saved = attempt(u"保存计费规则出错:"_s, [&] {
            m_rulePanel->writeRecord(rs, [&] {
                rs.setValueAt(row, rs.fieldIndex(u"Item_Value"_s), text);
                rs.updateAt(row);
            });
        });
        if (!saved) {
            m_rules->refresh();
            return false;
        }
    }
    m_rules->reloadDetails();
    return true;
}
