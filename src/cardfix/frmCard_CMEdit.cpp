/*
 * Shows one card with its balances, points and validity above a grid of its counted items, and
 * corrects both by hand. The two halves save separately: the upper fields go through
 * CardCorrection, the items through the edit panel and CardItemFix. Each half keeps the values it
 * loaded and passes them along with the entered ones, so that a change made elsewhere in the
 * meantime can be noticed. While the item panel is open the upper fields are disabled.
 */
#include "frmCard_CMEdit.h"

#include "CardItemFix.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString CorrectionTitle = u"贵宾卡金额与项目更改"_s;
// the picker's lowest day stands for "no date"
const QDate NoDay(1900, 1, 1);

// A null stays blank instead of showing as 0, so the operator can tell a missing amount from a
// zero one.
QString plainText(const QVariant &v)
{
    return v.isNull() ? QString() : TextUtil::numberText(v.toDouble());
}
}

frmCard_CMEdit::frmCard_CMEdit(QWidget *parent) : FunctionWindow(CorrectionTitle, parent)
{
    setObjectName(u"frmCard_CMEdit"_s);
    // The card number comes from a shared global and is read once, so the caller must set
    // FormParam before creating the window.
    m_cardNo = g().FormParam.toString();
    statusBar()->hide();

    m_cardLine = new QLabel(this);
    m_cardLine->setAccessibleName(u"贵宾卡号"_s);
    body()->addWidget(m_cardLine);
    m_frame = new QGroupBox(u"类型、金额、赠送金额、积分"_s, this);
    auto *form = new QGridLayout(m_frame);
    // Registers the box under its accessible name as well, so that a refusal naming that field can
    // put the focus there.
    auto field = [&](int row, int col, const QString &label, const QString &name, QWidget *box) {
        auto *l = new QLabel(label, m_frame);
        l->setBuddy(box);
        box->setAccessibleName(name);
        setRefusalFocus(name, box);
        form->addWidget(l, row, col);
        form->addWidget(box, row, col + 1);
    };
    m_type = new QComboBox(m_frame);
    field(0, 0, u"类型"_s, u"类型"_s, m_type);
    m_money = new QLineEdit(m_frame);
    field(0, 2, u"金 额"_s, u"金额"_s, m_money);
    m_gift = new QLineEdit(m_frame);
    field(1, 0, u"赠送金额"_s, u"赠送金额"_s, m_gift);
    m_points = new QLineEdit(m_frame);
    field(1, 2, u"积 分"_s, u"积分"_s, m_points);
    for (int k = 0; k < 2; ++k) {
        m_day[k] = new DateTimeBox(DateTimeBox::Date, m_frame);
        // The special text appears while the picker stands at its minimum date, so NoDay shows as
        // a blank.
        m_day[k]->setMinimumDate(NoDay);
        m_day[k]->setSpecialValueText(u" "_s);
    }
    field(2, 0, u"有效期"_s, u"有效期起"_s, m_day[0]);
    field(2, 2, u"至"_s, u"有效期止"_s, m_day[1]);
    m_save = new QPushButton(u"保 存"_s, m_frame);
    m_save->setAccessibleName(u"保存金额"_s);
    auto *closeButton = new QPushButton(u"关 闭"_s, m_frame);
    closeButton->setAccessibleName(u"关 闭"_s);
    form->addWidget(m_save, 3, 2);
    form->addWidget(closeButton, 3, 3);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    body()->addWidget(m_frame);

    addTool(u"Add"_s, u"添 加"_s, [this] { openItem(true); });
    addTool(u"Edit"_s, u"修 改"_s, [this] { openItem(false); });
    addTool(u"Del"_s, u"删 除"_s, [this] { deleteItem(); });
    m_grid = addGrid();
    m_grid->setCaption(u"划卡、赠送项目"_s);
    m_grid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"PriceID"_s, u"PriceID"_s).hidden(),
        GridColumn(u"项目"_s, u"PriceName"_s),
        GridColumn(u"赠送"_s, u"FreeBL"_s).checkBox(),
        GridColumn(u"数量"_s, u"RemainNum"_s).plainNumber(),
        GridColumn(u"标准单价"_s, u"ItemMoney"_s),
        GridColumn(u"帐面金额"_s, u"AccountMoney"_s),
        GridColumn(u"有效期"_s, u"ExpireDate"_s).date(),
    });
    m_grid->setReadOnly();

    m_panel = addEditPanel(u"保 存"_s, u"取 消"_s);
    m_item = m_panel->addField(u"项 目："_s, new QComboBox);
    m_item->setAccessibleName(u"项目"_s);
    // These names must stay equal to the focus names in checkEntry's refusals, and their order
    // fixes the indexes of m_itemText: 0 count, 1 price, 2 book amount.
    const QString names[3] = {u"数量"_s, u"标准单价"_s, u"帐面金额"_s};
    for (int k = 0; k < 3; ++k) {
        m_itemText[k] = m_panel->addField(names[k] + u"："_s, new QLineEdit);
        m_itemText[k]->setAccessibleName(names[k]);
        // digits and the point only (Backspace edits as usual)
        m_itemText[k]->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), m_itemText[k]));
        selectAllOnFocus(m_itemText[k]);
        setRefusalFocus(names[k], m_itemText[k]);
    }
    m_itemGift = m_panel->addField(QString(), new QCheckBox(u"赠送"_s));
    m_itemGift->setAccessibleName(u"赠送"_s);
    // Opening the panel locks the card fields and cancelling frees them. An accepted entry does
    // not pass through onCancel, so saveItem frees them itself.
    m_panel->onOpen([this](bool) { setBrowsing(false); });
    m_panel->onCancel([this] { setBrowsing(true); });
    m_panel->onAccept([this] { return saveItem(); });
    resize(760, 560);

    Database &db = DBConn();
    // Comes before the item grid is loaded: the grid shows AccountMoney, and CardItemFix writes
    // both AccountMoney and CardItem_ID.
    db.execEach(db.dialect().addColumns(u"Card_Item_Prices"_s, {u"AccountMoney money NULL"_s}));
    db.execEach(db.dialect().addColumns(u"Card_Item_UseList"_s,
                                        {u"OrderID int NULL"_s, u"UseMoney money NULL"_s, u"CardItem_ID int NULL"_s}));
    // Must exist before loadCard, which calls shown() on it.
    m_record = std::make_unique<RecordSave>(m_frame);
    // Without a card there is nothing to compare a save against, so the save button goes off and
    // the item lists are not read.
    if (!loadCard()) {
        m_save->setEnabled(false);
        return;
    }
    attempt(u"读取项目出错"_s, [this] {
        Recordset r = DBConn().query(u"select PriceID,PriceName From Prices Order By PriceID"_s);
        for (; !r.eof(); r.moveNext()) {
            m_item->addItem(r.value(0).toString() + u"  "_s + r.value(1).toString());
            // Runs parallel to the combo box: the position of an entry is the index of its code,
            // so both must be filled together.
            m_itemCodes << r.value(0).toString();
        }
    });
    loadItemGrid();
}

// Fills the type list and the card's fields, and sets m_loaded, the baseline for the next save.
// Also called after a stale save, hence the clearing of both type lists first. Returns false when
// the card is missing or a query fails, leaving the text fields as they were.
bool frmCard_CMEdit::loadCard()
{
    bool found = false;
    attempt(u"读取贵宾卡出错"_s, [&] {
        m_type->clear();
        m_typeCodes.clear();
        Recordset t = DBConn().query(
            u"Select CardType, CardName From CardTypes Where CardType Is Not Null and CardName Is Not Null Order By CardType"_s);
        for (; !t.eof(); t.moveNext()) {
            m_type->addItem(t.value(1).toString());
            m_typeCodes << t.value(0).toString();
        }
        // a card whose type is gone is corrected too (its type named by its code)
        Recordset c = DBConn().query(u"SELECT "_s
                                         + CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::CardType, u"CardTypes"_s,
                                                                  u"Cards.CardType"_s)
                                         + u" FROM Cards"_s
                                         + CatalogueCodes::join(CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
                                         + u" Where Cards.CardNo=?"_s,
                                     {m_cardNo});
        if (c.eof() || !CardCorrection::read(m_cardNo, m_loaded))
            return;
        found = true;
        m_loadedTypeName = c.value(0).toString();
    });
    if (!found)
        return false;
    // the card's own type even when another type shares its name
    const int typeIndex = int(m_typeCodes.indexOf(m_loaded.typeCode));
    // The code is looked up first; the name is only the fallback when the code is not in the list.
    m_type->setCurrentIndex(typeIndex >= 0 ? typeIndex : m_type->findText(m_loadedTypeName));
    m_money->setText(TextUtil::numberText(m_loaded.money.toDouble()));
    m_gift->setText(TextUtil::numberText(m_loaded.gift.toDouble()));
    m_points->setText(TextUtil::numberText(m_loaded.points.toDouble()));
    setPickerDay(0, m_loaded.startDay);
    setPickerDay(1, m_loaded.endDay);
    m_cardLine->setText(u"贵宾卡号 --- "_s + m_cardNo);
    // Called once all fields hold the card's values, since these are what showAgain later compares
    // with.
    m_record->shown();
    return true;
}

QDate frmCard_CMEdit::pickerDay(int k) const
{
    const QDate d = m_day[k]->date();
    return d == NoDay ? QDate() : d;
}

void frmCard_CMEdit::setPickerDay(int k, const QDate &d)
{
    m_day[k]->setDate(d.isValid() ? d : NoDay);
}

// The join keeps items missing from Prices, which then show their bare code; others show code, "-"
// and name. Only rows of CardItemFix::Family are listed, the type that save gives new items.
void frmCard_CMEdit::loadItemGrid()
{
    attempt(u"读取项目出错"_s, [this] {
        // the card's items, one whose item is gone named by its code
        const Dialect &d = DBConn().dialect();
        m_grid->setRecordset(DBConn().query(
            u"SELECT Card_Item_Prices.*,CASE WHEN Prices.PriceID IS NULL THEN Card_Item_Prices.PriceID ELSE "_s
                + d.concat({u"Card_Item_Prices.PriceID"_s, u"'-'"_s, u"Prices.PriceName"_s}) + u" END as PriceName FROM Card_Item_Prices"_s
                + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Card_Item_Prices.PriceID"_s)
                + u" Where CardNo=? and Card_Item_Prices.PriceType=? Order By Card_Item_Prices.PriceID"_s,
            {m_cardNo, CardItemFix::Family}));
    });
}

// Checks the texts, asks about each kind of change, then asks once more for the whole. Any "no"
// ends it with nothing written. The loaded values go to CardCorrection::save beside the entered
// ones, and the outcome decides whether the window closes, stays or reloads.
void frmCard_CMEdit::save()
{
    using namespace CardCorrection;
    if (const Check r = checkTexts(m_type->currentText(), m_money->text(), m_gift->text(), m_points->text())) {
        refuse(*r);
        return;
    }
    Values entered;
    const int k = m_type->currentIndex();
    // No selection gives index -1 and therefore an empty type code.
    entered.typeCode = k >= 0 && k < m_typeCodes.size() ? m_typeCodes.at(k) : QString();
    // The results are dereferenced untested, which relies on checkTexts having accepted the same
    // texts above.
    entered.money = *textValue(m_money->text());
    entered.gift = *textValue(m_gift->text());
    entered.points = *textValue(m_points->text());
    entered.startDay = pickerDay(0);
    entered.endDay = pickerDay(1);
    // Both validity days share one question, so changing start and end together asks once.
    const std::pair<bool, const char *> questions[] = {
        {m_type->currentText() != m_loadedTypeName, "是否要更改贵宾卡类型？"},
        {entered.money != m_loaded.money, "是否要更改贵宾卡的金额？"},
        {entered.gift != m_loaded.gift, "是否要更改贵宾卡的赠送金额？"},
        {entered.points != m_loaded.points, "是否要更改贵宾卡的积分？"},
        {entered.startDay != m_loaded.startDay || entered.endDay != m_loaded.endDay, "是否要更改贵宾卡的有效期？"},
    };
    for (const auto &q : questions)
        if (q.first && !ask(QString::fromUtf8(q.second), true))
            return;
    if (!ask(u"是否要确认当前的更改？"_s))
        return;
    Result result;
    try {
        result = CardCorrection::save(m_cardNo, m_loaded, entered, loginUser(), GetServerTime());
    } catch (const DbError &e) {
        // A database error leaves the window open with the typed values in place, so the operator
        // can try again.
        errorBox(u"系统发现错误，原因如下："_s, e.text());
        return;
    }
    switch (result.outcome) {
    case Outcome::Saved:
        info(u"保存完成"_s);
        close();
        break;
    case Outcome::Unchanged:
        info(u"未修改任何内容！"_s);
        break;
    case Outcome::Stale:
        info(u"该卡的资料已被其他操作更改，本次未保存任何内容，请核对重新读取的数值后再更改！"_s);
        // read again; what the operator typed stays where the card shows what it showed
        m_record->showAgain([this] { loadCard(); });
        break;
    case Outcome::Vanished:
        info(u"该卡已被其他操作删除，本次未保存任何内容！"_s);
        m_save->setEnabled(false);
        break;
    }
}

void frmCard_CMEdit::setBrowsing(bool on)
{
    m_frame->setEnabled(on);
}

// Prepares the panel for a new item or for the grid's current row; m_editedId tells saveItem which
// of the two it is, 0 meaning new. Editing without a current row does nothing.
void frmCard_CMEdit::openItem(bool adding)
{
    if (adding) {
        m_editedId = 0;
        m_item->setCurrentIndex(-1);
        m_itemGift->setChecked(false);
        for (QLineEdit *box : m_itemText)
            box->clear();
    } else {
        if (m_grid->currentRow() < 0 || m_grid->text(u"ID"_s).isEmpty())
            return;
        m_editedId = m_grid->value(u"ID"_s).toInt();
        m_item->setCurrentIndex(int(m_itemCodes.indexOf(m_grid->value(u"PriceID"_s).toString())));
        m_itemGift->setChecked(m_grid->value(u"FreeBL"_s).toBool());
        m_itemText[0]->setText(plainText(m_grid->value(u"RemainNum"_s)));
        m_itemText[1]->setText(plainText(m_grid->value(u"ItemMoney"_s)));
        m_itemText[2]->setText(plainText(m_grid->value(u"AccountMoney"_s)));
        // Kept as amounts, not text: a null shows as a blank box but is held as 0. m_itemLoaded is
        // not reset when adding, as save compares it only with a row it found.
        m_itemLoaded = {Money::fromVariant(m_grid->value(u"RemainNum"_s)), Money::fromVariant(m_grid->value(u"ItemMoney"_s)),
                        Money::fromVariant(m_grid->value(u"AccountMoney"_s))};
    }
    // Item and gift flag can be chosen only for a new row, because a correction does not write
    // them.
    m_item->setEnabled(adding);
    m_itemGift->setEnabled(adding);
    m_panel->open(adding);
}

// The result tells the panel whether to close. A failed check, a database error or a duplicate
// keeps it open with the typed text; success and a stale row close it after the grid is read
// again.
bool frmCard_CMEdit::saveItem()
{
    CardItemFix::Entry e;
    const int k = m_item->currentIndex();
    e.priceId = k >= 0 && k < m_itemCodes.size() ? m_itemCodes.at(k) : QString();
    e.gift = m_itemGift->isChecked();
    e.count = m_itemText[0]->text();
    e.price = m_itemText[1]->text();
    e.book = m_itemText[2]->text();
    if (const Check r = CardItemFix::checkEntry(e)) {
        refuse(*r);
        return false;
    }
    Check refused;
    // attempt reports a thrown error itself and returns false; a refusal is no error and arrives
    // through the captured variable.
    if (!attempt(u"保存项目出错"_s,
                 [&] { refused = CardItemFix::save(m_cardNo, m_editedId, e, m_itemLoaded, loginUser(), GetServerTime()); }))
        return false;
    // Recognised by its text, so StaleText must stay distinct from the other refusals. Leaving the
    // panel open here would keep the old m_itemLoaded, and each further try would be refused
    // again.
    if (refused && refused->message == CardItemFix::StaleText) {
        // the panel closes over the values as they are now
        refuse(*refused);
        loadItemGrid();
        setBrowsing(true);
        return true;
    }
    if (refused) {
        refuse(*refused);
        return false;
    }
    loadItemGrid();
    setBrowsing(true);
    return true;
}

// Asks first, then leaves the decision to CardItemFix::remove, which refuses rows a station has
// used. The grid is read again only after a deletion.
void frmCard_CMEdit::deleteItem()
{
    if (m_grid->currentRow() < 0 || m_grid->text(u"ID"_s).isEmpty())
        return;
    if (!ask(u"是否要删除项目："_s + m_grid->text(u"项目"_s) + u" 的记录？"_s))
        return;
    const int id = m_grid->value(u"ID"_s).toInt();
    Check refused;
    if (!attempt(u"删除项目出错"_s, [&] { refused = CardItemFix::remove(id); }))
        return;
    if (refused) {
        refuse(*refused);
        return;
    }
    loadItemGrid();
}
