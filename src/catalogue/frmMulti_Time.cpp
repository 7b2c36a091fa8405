#include "frmMulti_Time.h"

#include "BaseCodes.h"

#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QDateTimeEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kStartDate = u"开始日期"_s;
const QString kEndDate = u"结束日期"_s;
const QString kStartTime = u"开始时间"_s;
const QString kEndTime = u"结束时间"_s;
const QString kWeekDays = u"星期列表"_s;
const QString kRemark = u"备注"_s;
const QString kBandId = u"ID"_s;
const QString kMinutes = u"实际时间  (分钟)"_s;
const QString kBandOfPrice = u"Multi_Time_ID"_s;
const char *const kDays[7] = {"  星期一", "  星期二", "  星期三", "  星期四", "  星期五", "  星期六", "  星期日"};
}

frmMulti_Time::frmMulti_Time(QWidget *parent) : FunctionWindow(u"分时段价格设置"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipsToPixels(12960), twipsToPixels(9090));

    m_bands = addGrid();
    m_bands->setCaption(u"时间段设置"_s);
    m_bands->setColumns({
        GridColumn(u"明细定义"_s).locked().button(),
        GridColumn(u"排序号"_s, u"Tno"_s),
        GridColumn(kStartDate, u"StartDate"_s).date(),
        GridColumn(kEndDate, u"EndDate"_s).date(),
        GridColumn(kStartTime, u"StartTime"_s).format(u"HH:mm:ss"_s),
        GridColumn(kEndTime, u"EndTime"_s).format(u"HH:mm:ss"_s),
        GridColumn(kWeekDays, u"WeekDay"_s).locked(),
        GridColumn(kRemark, u"BG"_s),
        GridColumn(kBandId, u"ID"_s).hidden(),
    });
    m_bands->setAllowAdd(true);
    m_bands->setAllowDelete(true);
    m_bands->onRowChange([this](int) { bandRowChanged(); });
    m_bands->onCellButton([this](int) { openPanel(); });
    m_bands->onBeforeCellUpdate([this](GridCellUpdate &e) { bandCellUpdate(e); });
    m_bands->onBeforeDelete([this](GridDelete &e) { bandDelete(e); });

    auto *lower = new QHBoxLayout;
    m_items = new QTreeWidget(this);
    m_items->setHeaderHidden(true);
    m_items->setRootIsDecorated(false);
    m_items->setAccessibleName(u"项目"_s);
    m_items->setMaximumWidth(twipsToPixels(4200));
    connect(m_items, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *entry) { selectItem(entry); });
    m_prices = new DataGrid(this);
    m_prices->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden().locked(),
        GridColumn(kBandOfPrice, u"Multi_Time_ID"_s).hidden().locked(),
        GridColumn(u"PriceID"_s, u"PriceID"_s).hidden().locked(),
        GridColumn(u"钟数"_s, u"ItemNum"_s).required(),
        GridColumn(u"价格"_s, u"ItemPrice"_s),
        GridColumn(kMinutes, u"TimeLen"_s),
        GridColumn(u"登录人"_s, u"UserCode"_s),
        GridColumn(u"登录时间"_s, u"ModiTime"_s),
    });
    m_prices->onBeforeCellUpdate([this](GridCellUpdate &e) { priceCellUpdate(e); });
    m_prices->onBeforeDelete([this](GridDelete &e) { priceDelete(e); });
    lower->addWidget(m_items, 1);
    lower->addWidget(m_prices, 2);
    body()->addLayout(lower, 1);

    // the band panel
    m_panel = new QFrame(this);
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    auto *grid = new QGridLayout(m_panel);
    for (int i = 0; i < 2; ++i) {
        m_dateBox[i] = new QCheckBox(i == 0 ? kStartDate : kEndDate, m_panel);
        m_dateBox[i]->setAccessibleName(m_dateBox[i]->text());
        m_date[i] = new DateTimeBox(DateTimeBox::Date, m_panel);
        m_date[i]->setAccessibleName(m_dateBox[i]->text());
        connect(m_dateBox[i], &QCheckBox::toggled, m_date[i], &QWidget::setEnabled);
        grid->addWidget(m_dateBox[i], i, 0);
        grid->addWidget(m_date[i], i, 1);
    }
    m_start = new DateTimeBox(DateTimeBox::Time, m_panel);
    m_end = new DateTimeBox(DateTimeBox::Time, m_panel);
    auto *startLabel = new QLabel(u"开始时间:"_s, m_panel);
    auto *endLabel = new QLabel(u"结束时间:"_s, m_panel);
    startLabel->setBuddy(m_start);
    endLabel->setBuddy(m_end);
    m_start->setAccessibleName(startLabel->text());
    m_end->setAccessibleName(endLabel->text());
    grid->addWidget(startLabel, 2, 0);
    grid->addWidget(m_start, 2, 1);
    grid->addWidget(endLabel, 3, 0);
    grid->addWidget(m_end, 3, 1);
    auto *note = new QLabel(u"当结束时间小于或等于开始时间时，即示为跨日"_s, m_panel);
    note->setWordWrap(true);
    grid->addWidget(note, 2, 2, 2, 1);
    auto *daysLabel = new QLabel(u"适用星期："_s, m_panel);
    m_weekDays = new QListWidget(m_panel);
    m_weekDays->setAccessibleName(daysLabel->text());
    daysLabel->setBuddy(m_weekDays);
    grid->addWidget(daysLabel, 4, 0);
    grid->addWidget(m_weekDays, 5, 0, 1, 3);
    auto *remarkLabel = new QLabel(u"备注："_s, m_panel);
    m_remark = new QLineEdit(m_panel);
    m_remark->setAccessibleName(remarkLabel->text());
    remarkLabel->setBuddy(m_remark);
    grid->addWidget(remarkLabel, 6, 0);
    grid->addWidget(m_remark, 6, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(u"保 存"_s, m_panel);
    m_cancel = new QPushButton(u"取 消"_s, m_panel);
    m_save->setAccessibleName(m_save->text());
    m_cancel->setAccessibleName(m_cancel->text());
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 7, 0, 1, 3);
    connect(m_save, &QPushButton::clicked, this, &frmMulti_Time::savePanel);
    connect(m_cancel, &QPushButton::clicked, this, &frmMulti_Time::closePanel);
    m_panel->hide();

    // load
    for (const char *day : kDays) {
        auto *entry = new QListWidgetItem(QString::fromUtf8(day), m_weekDays);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    loadItems();
    try {
        m_bands->setRecordset(DBConn().queryEditable(u"select * from Multi_Times order by Tno,StartTime"_s,
                                                     u"Multi_Times"_s, u"ID"_s));
    } catch (const DbError &) {
        // the bands grid stays empty when the table cannot be read
    }
}

void frmMulti_Time::loadItems()
{
    QSet<QString> priced;
    Recordset withPrices = DBConn().query(u"select distinct PriceID from MultiTime_Prices "_s);
    for (withPrices.moveFirst(); !withPrices.eof(); withPrices.moveNext())
        priced.insert(withPrices.text(u"PriceID"_s));
    try {
        Recordset items = DBConn().query(u"Select PriceType,PriceID,PriceName,Price From Prices where not PriceID is null "
            "And COALESCE(MTPriceEnable,0)<>0 Order By PriceID"_s);
        const QIcon icons[2] = {style()->standardIcon(QStyle::SP_FileIcon),
                                style()->standardIcon(QStyle::SP_DialogApplyButton)};
        QTreeWidgetItem *last = nullptr;
        for (items.moveFirst(); !items.eof(); items.moveNext()) {
            const QString id = items.text(u"PriceID"_s);
            if (id.trimmed().isEmpty())
                continue;
            const QVariant price = items.value(u"Price"_s);
            last = new QTreeWidgetItem(m_items);
            last->setText(0, u'(' + id + u')' + items.text(u"PriceName"_s) + u" -- "_s
                                 + TextUtil::numberText(price.isNull() ? 0.0 : price.toDouble()));
            last->setData(0, Qt::UserRole, u'\'' + id + u'\'');
            const int image = priced.contains(id) ? 2 : 1;
            last->setData(0, ImageRole, image);
            last->setIcon(0, icons[image - 1]);
        }
        if (last)
            m_items->scrollToItem(last);
    } catch (const DbError &) {
        // the item tree shows what was read before the failure
    }
    // the second entry, not the first, is selected at load
    if (m_items->topLevelItemCount() > 1) {
        QTreeWidgetItem *second = m_items->topLevelItem(1);
        m_items->setCurrentItem(second);
        selectItem(second);
    }
}

void frmMulti_Time::selectItem(QTreeWidgetItem *entry)
{
    if (!entry)
        return;
    const QString key = entry->data(0, Qt::UserRole).toString();
    m_itemId = key.mid(1, key.size() - 2);
    m_itemText = entry->text(0);
    reloadBandPrices();
}

int frmMulti_Time::bandId() const
{
    if (m_bands->currentRow() < 0)
        return 0;
    return int(TextUtil::leadingNumber(m_bands->text(kBandId)));
}

void frmMulti_Time::reloadBandPrices()
{
    Recordset rs;
    if (!m_itemId.isEmpty())
        rs = DBConn().queryEditable(
            u"select * from MultiTime_Prices where Multi_Time_ID=? and PriceID=? order by ItemNum"_s,
            u"MultiTime_Prices"_s, u"ID"_s, {bandId(), m_itemId});
    else
        rs = DBConn().queryEditable(u"select * from MultiTime_Prices where id=0 "_s,
                                    u"MultiTime_Prices"_s, u"ID"_s);
    m_prices->setRecordset(rs);
    const bool onBand = m_bands->currentRow() >= 0;
    m_prices->setCaption(m_itemText + u"  "_s + (onBand ? m_bands->text(kWeekDays) : QString())
                         + u' ' + (onBand ? m_bands->text(kStartTime) : QString()) + u"--"_s
                         + (onBand ? m_bands->text(kEndTime) : QString()) + u" 价格表"_s);
}

void frmMulti_Time::bandRowChanged()
{
    reloadBandPrices();
    // a band not yet written takes no prices
    const bool written = m_bands->currentRow() >= 0 && !m_bands->text(kBandId).isEmpty();
    m_prices->setAllowAdd(written);
    m_prices->setAllowChange(written);
    m_prices->setAllowDelete(written);
}

void frmMulti_Time::setPanelEnabled(bool open)
{
    m_panel->setVisible(open);
    m_bands->setEnabled(!open);
    m_prices->setEnabled(!open);
    m_items->setEnabled(!open);
}

void frmMulti_Time::openPanel()
{
    if (m_bands->currentRow() < 0)
        return;
    const QString today = GetServerTime().left(10);
    const QString dates[2] = {m_bands->text(kStartDate), m_bands->text(kEndDate)};
    for (int i = 0; i < 2; ++i) {
        const bool set = !dates[i].isEmpty();
        m_date[i]->setDate(QDate::fromString(set ? dates[i].left(10) : today, u"yyyy-MM-dd"_s));
        m_dateBox[i]->setChecked(set);
        m_date[i]->setEnabled(set);
    }
    auto timeOf = [](const QString &text) {
        const QTime t = QTime::fromString(text, u"HH:mm:ss"_s);
        return t.isValid() ? t : QTime(0, 0);
    };
    m_start->setTime(timeOf(m_bands->text(kStartTime)));
    m_end->setTime(timeOf(m_bands->text(kEndTime)));
    const QString days = m_bands->text(kWeekDays);
    for (int n = 1; n <= 7; ++n)
        m_weekDays->item(n - 1)->setCheckState(BaseCodes::hasWeekDay(days, n) ? Qt::Checked : Qt::Unchecked);
    m_remark->setText(m_bands->text(kRemark));
    m_panel->adjustSize();
    m_panel->move((width() - m_panel->width()) / 2, twipsToPixels(1500));
    m_panel->raise();
    setPanelEnabled(true);
}

void frmMulti_Time::savePanel()
{
    if (m_bands->currentRow() >= 0) {
        m_bands->setValue(kStartDate, m_dateBox[0]->isChecked() ? QVariant(m_date[0]->date().toString(u"yyyy-MM-dd"_s))
                                                                : QVariant());
        m_bands->setValue(kEndDate, m_dateBox[1]->isChecked() ? QVariant(m_date[1]->date().toString(u"yyyy-MM-dd"_s))
                                                              : QVariant());
        m_bands->setValue(kStartTime, m_start->time().toString(u"HH:mm:ss"_s));
        m_bands->setValue(kEndTime, m_end->time().toString(u"HH:mm:ss"_s));
        bool ticked[7];
        for (int n = 0; n < 7; ++n)
            ticked[n] = m_weekDays->item(n)->checkState() == Qt::Checked;
        m_bands->setValue(kWeekDays, BaseCodes::weekDayList(ticked));
        m_bands->setValue(kRemark, m_remark->text());
        // written at once; a refused row stays edited and is written when it is left
        const int row = m_bands->currentRow();
        try {
            m_bands->recordset().updateAt(row);
            m_bands->model()->refreshRow(row);
        } catch (const DbError &) {
            // a refused row stays edited and is written (and its error shown) when it is left
        }
    }
    closePanel();
}

void frmMulti_Time::closePanel()
{
    setPanelEnabled(false);
}

// writes Null into a field of the grid's current row at once; false when the database refused it
bool frmMulti_Time::storeNull(DataGrid *grid, const QString &field)
{
    Recordset &rs = grid->recordset();
    rs.setValue(field, QVariant());
    try {
        rs.update();
    } catch (const DbError &err) {
        Messages::critical(this, err.text(), windowTitle());
        return false;
    }
    return true;
}

void frmMulti_Time::bandCellUpdate(GridCellUpdate &e)
{
    for (const QString &c : {kStartTime, kEndTime})
        if (m_bands->text(c).isEmpty())
            m_bands->setValue(c, u"00:00:00"_s);
    if ((e.caption == kStartDate || e.caption == kEndDate) && m_bands->text(e.caption).isEmpty()) {
        // an emptied date is Null, not an empty text, written at once; the edit goes on with Null
        e.cancel = !storeNull(m_bands, e.field);
        e.newValue = QVariant();
    }
}

void frmMulti_Time::bandDelete(GridDelete &e)
{
    const int id = bandId();
    if (m_bands->text(kBandId).isEmpty())
        return;   // a band not yet written has no prices
    const bool hasPrices =
        DBConn().query(u"Select ID From MultiTime_Prices Where Multi_Time_ID=?"_s, {id}).recordCount() > 0;
    if (hasPrices
        && Messages::show(this, u"该规则已有明细定义，删除此规则会将明细定义一起删除。是否继续？"_s,
                          windowTitle(), Messages::Question, Messages::YesNo, Messages::AnsNo)
               != Messages::AnsYes) {
        e.cancel = true;
        return;
    }
    // the band and its prices go together or not at all
    e.cancel = true;
    try {
        Transaction t;
        DBConn().exec(u"Delete From MultiTime_Prices Where Multi_Time_ID=?"_s, {id});
        m_bands->recordset().deleteAt(e.row);
        t.commit();
    } catch (const DbError &err) {
        Messages::critical(this, err.text(), windowTitle());
        m_bands->requery();
        return;
    }
    m_bands->refresh();
}

void frmMulti_Time::priceCellUpdate(GridCellUpdate &e)
{
    if (m_itemId.isEmpty()) {
        info(u"必须先选定项目！"_s);
        e.cancel = true;
        return;
    }
    if (!m_prices->text(kBandOfPrice).isEmpty() && e.caption == kMinutes && m_prices->text(kMinutes).isEmpty()) {
        e.cancel = !storeNull(m_prices, u"TimeLen"_s);
        e.newValue = QVariant();
        return;
    }
    if (m_prices->text(kBandOfPrice).isEmpty())
        m_prices->setValue(kBandOfPrice, bandId());
    if (m_prices->text(u"PriceID"_s).isEmpty())
        m_prices->setValue(u"PriceID"_s, m_itemId);
    if (m_prices->text(u"价格"_s).isEmpty())
        m_prices->setValue(u"价格"_s, 0);
    m_prices->operatorStamp(false);
}

void frmMulti_Time::priceDelete(GridDelete &e)
{
    const QString text = u"你真的要删除钟数为："_s + m_prices->text(u"钟数"_s)
                         + u"；价格为："_s + m_prices->text(u"价格"_s) + u"；时间为："_s
                         + m_prices->text(kMinutes) + u"  之记录吗？"_s;
    e.cancel = Messages::show(this, text, u"提示窗"_s, Messages::Information, Messages::YesNo,
                              Messages::AnsNo)
               != Messages::AnsYes;
}
