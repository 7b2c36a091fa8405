#include "frmMulti_Time.h"

#include "BaseCodes.h"

#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"

#include <QCheckBox>
#include <QDateEdit>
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
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kStartDate = QStringLiteral("开始日期");
const QString kEndDate = QStringLiteral("结束日期");
const QString kStartTime = QStringLiteral("开始时间");
const QString kEndTime = QStringLiteral("结束时间");
const QString kWeekDays = QStringLiteral("星期列表");
const QString kRemark = QStringLiteral("备注");
const QString kBandId = QStringLiteral("ID");
const QString kMinutes = QStringLiteral("实际时间  (分钟)");
const QString kBandOfPrice = QStringLiteral("Multi_Time_ID");
const char *const kDays[7] = {"  星期一", "  星期二", "  星期三", "  星期四", "  星期五", "  星期六", "  星期日"};
}

frmMulti_Time::frmMulti_Time(QWidget *parent) : FunctionWindow(QStringLiteral("分时段价格设置"), parent)
{
    toolBar()->hide();
    statusBar()->hide();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipsToPixels(12960), twipsToPixels(9090));

    m_bands = addGrid();
    m_bands->setCaption(QStringLiteral("时间段设置"));
    m_bands->setColumns({
        GridColumn(QStringLiteral("明细定义")).locked().button(),
        GridColumn(QStringLiteral("排序号"), QStringLiteral("Tno")),
        GridColumn(kStartDate, QStringLiteral("StartDate")).format(QStringLiteral("yyyy-MM-dd")),
        GridColumn(kEndDate, QStringLiteral("EndDate")).format(QStringLiteral("yyyy-MM-dd")),
        GridColumn(kStartTime, QStringLiteral("StartTime")).format(QStringLiteral("HH:mm:ss")),
        GridColumn(kEndTime, QStringLiteral("EndTime")).format(QStringLiteral("HH:mm:ss")),
        GridColumn(kWeekDays, QStringLiteral("WeekDay")).locked(),
        GridColumn(kRemark, QStringLiteral("BG")),
        GridColumn(kBandId, QStringLiteral("ID")).hidden(),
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
    m_items->setAccessibleName(QStringLiteral("项目"));
    m_items->setMaximumWidth(twipsToPixels(4200));
    connect(m_items, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *entry) { selectItem(entry); });
    m_prices = new DataGrid(this);
    m_prices->setColumns({
        GridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden().locked(),
        GridColumn(kBandOfPrice, QStringLiteral("Multi_Time_ID")).hidden().locked(),
        GridColumn(QStringLiteral("PriceID"), QStringLiteral("PriceID")).hidden().locked(),
        GridColumn(QStringLiteral("钟数"), QStringLiteral("ItemNum")),
        GridColumn(QStringLiteral("价格"), QStringLiteral("ItemPrice")),
        GridColumn(kMinutes, QStringLiteral("TimeLen")),
        GridColumn(QStringLiteral("登录人"), QStringLiteral("UserCode")),
        GridColumn(QStringLiteral("登录时间"), QStringLiteral("ModiTime")),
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
        m_date[i] = new QDateEdit(m_panel);
        m_date[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_date[i]->setCalendarPopup(true);
        m_date[i]->setAccessibleName(m_dateBox[i]->text());
        connect(m_dateBox[i], &QCheckBox::toggled, m_date[i], &QWidget::setEnabled);
        grid->addWidget(m_dateBox[i], i, 0);
        grid->addWidget(m_date[i], i, 1);
    }
    m_start = new QTimeEdit(m_panel);
    m_end = new QTimeEdit(m_panel);
    auto *startLabel = new QLabel(QStringLiteral("开始时间:"), m_panel);
    auto *endLabel = new QLabel(QStringLiteral("结束时间:"), m_panel);
    for (QTimeEdit *t : {m_start, m_end})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    startLabel->setBuddy(m_start);
    endLabel->setBuddy(m_end);
    m_start->setAccessibleName(startLabel->text());
    m_end->setAccessibleName(endLabel->text());
    grid->addWidget(startLabel, 2, 0);
    grid->addWidget(m_start, 2, 1);
    grid->addWidget(endLabel, 3, 0);
    grid->addWidget(m_end, 3, 1);
    auto *note = new QLabel(QStringLiteral("当结束时间小于或等于开始时间时，即示为跨日"), m_panel);
    note->setWordWrap(true);
    grid->addWidget(note, 2, 2, 2, 1);
    auto *daysLabel = new QLabel(QStringLiteral("适用星期："), m_panel);
    m_weekDays = new QListWidget(m_panel);
    m_weekDays->setAccessibleName(daysLabel->text());
    daysLabel->setBuddy(m_weekDays);
    grid->addWidget(daysLabel, 4, 0);
    grid->addWidget(m_weekDays, 5, 0, 1, 3);
    auto *remarkLabel = new QLabel(QStringLiteral("备注："), m_panel);
    m_remark = new QLineEdit(m_panel);
    m_remark->setAccessibleName(remarkLabel->text());
    remarkLabel->setBuddy(m_remark);
    grid->addWidget(remarkLabel, 6, 0);
    grid->addWidget(m_remark, 6, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("保 存"), m_panel);
    m_cancel = new QPushButton(QStringLiteral("取 消"), m_panel);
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
        m_bands->setRecordset(DBConn().queryEditable(QStringLiteral("select * from Multi_Times order by Tno,StartTime"),
                                                     QStringLiteral("Multi_Times"), QStringLiteral("ID")));
    } catch (const DbError &) {
        // the bands grid stays empty when the table cannot be read
    }
}

void frmMulti_Time::loadItems()
{
    QSet<QString> priced;
    Recordset withPrices = DBConn().query(QStringLiteral("select distinct PriceID from MultiTime_Prices "));
    for (withPrices.moveFirst(); !withPrices.eof(); withPrices.moveNext())
        priced.insert(withPrices.text(QStringLiteral("PriceID")));
    try {
        Recordset items = DBConn().query(QStringLiteral(
            "Select PriceType,PriceID,PriceName,Price From Prices where not PriceID is null "
            "And COALESCE(MTPriceEnable,0)<>0 Order By PriceID"));
        const QIcon icons[2] = {style()->standardIcon(QStyle::SP_FileIcon),
                                style()->standardIcon(QStyle::SP_DialogApplyButton)};
        QTreeWidgetItem *last = nullptr;
        for (items.moveFirst(); !items.eof(); items.moveNext()) {
            const QString id = items.text(QStringLiteral("PriceID"));
            if (id.trimmed().isEmpty())
                continue;
            const QVariant price = items.value(QStringLiteral("Price"));
            last = new QTreeWidgetItem(m_items);
            last->setText(0, u'(' + id + u')' + items.text(QStringLiteral("PriceName")) + QStringLiteral(" -- ")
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
            QStringLiteral("select * from MultiTime_Prices where Multi_Time_ID=? and PriceID=? order by ItemNum"),
            QStringLiteral("MultiTime_Prices"), QStringLiteral("ID"), {bandId(), m_itemId});
    else
        rs = DBConn().queryEditable(QStringLiteral("select * from MultiTime_Prices where id=0 "),
                                    QStringLiteral("MultiTime_Prices"), QStringLiteral("ID"));
    m_prices->setRecordset(rs);
    const bool onBand = m_bands->currentRow() >= 0;
    m_prices->setCaption(m_itemText + QStringLiteral("  ") + (onBand ? m_bands->text(kWeekDays) : QString())
                         + u' ' + (onBand ? m_bands->text(kStartTime) : QString()) + QStringLiteral("--")
                         + (onBand ? m_bands->text(kEndTime) : QString()) + QStringLiteral(" 价格表"));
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
        m_date[i]->setDate(QDate::fromString(set ? dates[i].left(10) : today, QStringLiteral("yyyy-MM-dd")));
        m_dateBox[i]->setChecked(set);
        m_date[i]->setEnabled(set);
    }
    auto timeOf = [](const QString &text) {
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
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
        m_bands->setValue(kStartDate, m_dateBox[0]->isChecked() ? QVariant(m_date[0]->date().toString(QStringLiteral("yyyy-MM-dd")))
                                                                : QVariant());
        m_bands->setValue(kEndDate, m_dateBox[1]->isChecked() ? QVariant(m_date[1]->date().toString(QStringLiteral("yyyy-MM-dd")))
                                                              : QVariant());
        m_bands->setValue(kStartTime, m_start->time().toString(QStringLiteral("HH:mm:ss")));
        m_bands->setValue(kEndTime, m_end->time().toString(QStringLiteral("HH:mm:ss")));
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
            m_bands->setValue(c, QStringLiteral("00:00:00"));
    if ((e.caption == kStartDate || e.caption == kEndDate) && m_bands->text(e.caption).isEmpty()) {
        // an emptied date is Null, not an empty text
        storeNull(m_bands, e.field);
        e.cancel = true;
    }
}

void frmMulti_Time::bandDelete(GridDelete &e)
{
    const int id = bandId();
    if (m_bands->text(kBandId).isEmpty())
        return;   // a band not yet written has no prices
    const bool hasPrices =
        DBConn().query(QStringLiteral("Select ID From MultiTime_Prices Where Multi_Time_ID=?"), {id}).recordCount() > 0;
    if (hasPrices
        && Messages::show(this, QStringLiteral("该规则已有明细定义，删除此规则会将明细定义一起删除。是否继续？"),
                          windowTitle(), Messages::Question, Messages::YesNo, Messages::AnsNo)
               != Messages::AnsYes) {
        e.cancel = true;
        return;
    }
    // the band and its prices go together or not at all
    e.cancel = true;
    try {
        Transaction t;
        DBConn().exec(QStringLiteral("Delete From MultiTime_Prices Where Multi_Time_ID=?"), {id});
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
        info(QStringLiteral("必须先选定项目！"));
        e.cancel = true;
        return;
    }
    if (!m_prices->text(kBandOfPrice).isEmpty() && e.caption == kMinutes && m_prices->text(kMinutes).isEmpty()) {
        storeNull(m_prices, QStringLiteral("TimeLen"));
        e.cancel = true;
        return;
    }
    if (m_prices->text(kBandOfPrice).isEmpty())
        m_prices->setValue(kBandOfPrice, bandId());
    if (m_prices->text(QStringLiteral("PriceID")).isEmpty())
        m_prices->setValue(QStringLiteral("PriceID"), m_itemId);
    if (m_prices->text(QStringLiteral("价格")).isEmpty())
        m_prices->setValue(QStringLiteral("价格"), 0);
    m_prices->operatorStamp(false);
}

void frmMulti_Time::priceDelete(GridDelete &e)
{
    const QString text = QStringLiteral("你真的要删除钟数为：") + m_prices->text(QStringLiteral("钟数"))
                         + QStringLiteral("；价格为：") + m_prices->text(QStringLiteral("价格")) + QStringLiteral("；时间为：")
                         + m_prices->text(kMinutes) + QStringLiteral("  之记录吗？");
    e.cancel = Messages::show(this, text, QStringLiteral("提示窗"), Messages::Information, Messages::YesNo,
                              Messages::AnsNo)
               != Messages::AnsYes;
}
