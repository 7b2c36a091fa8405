/*
 * Finds one row of Cards by number and fills three areas from it: the text block, the item view,
 * and the ledger with its footer sums. The number comes from FormParam, the search box or the card
 * reader. Each path leaves it in the search box and calls query(), which reads it back from there,
 * so the box must be set first. m_queried remembers the card the item logs belong to, even while
 * the user is typing another number. Database errors are caught in the handlers and shown as
 * message boxes.
 */
#include "frmCard_Info.h"

#include "CardItemsView.h"
#include "CardListQuery.h"
#include "CardState.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/SelectOnFocus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
const QString InfoTitle = u"贵宾卡详细信息及使用记录查询"_s;
const QString CrLf = u"\r\n"_s;
// Captions of the ledger columns that carry a footer sum. The order is that of the Sum() fields in
// loadCardLists(), which pairs Sums[k] with field k, so both lists and the loop bound of 9 must
// change together.
const char *const Sums[] = {"使用金额", "使用赠送金额", "使用积分", "划卡项目金额", "赠送项目金额",
                            "折扣金额", "获取金额", "获取赠送金额", "获取积分"};

// Null becomes "0" because a SQL Sum over no rows is null: a card without ledger entries shows
// zeros in its footers.
QString numberOrZero(const QVariant &v)
{
    return v.isNull() ? u"0"_s : CardListQuery::plainNumber(v);
}

// Treats a null field and an empty string alike, as text columns may hold either.
bool hasText(const QVariant &v) { return !v.isNull() && !v.toString().isEmpty(); }
}

frmCard_Info::frmCard_Info(QWidget *parent) : FormWindow(InfoTitle, parent)
{
    setObjectName(u"frmCard_Info"_s);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    auto *label = new QLabel(u"卡号："_s, this);
    bar->addWidget(label);
    m_search = new QLineEdit(this);
    m_search->setAccessibleName(u"卡号"_s);
    label->setBuddy(m_search);
    QFont f(u"宋体"_s, 12);
    f.setBold(true);
    m_search->setFont(f);
    m_search->setStyleSheet(u"color: rgb(128,0,0)"_s);
    selectAllOnFocus(m_search);
    m_search->installEventFilter(this);
    bar->addWidget(m_search);
    m_button = new QPushButton(u"查 询"_s, this);
    m_button->setAccessibleName(u"查 询"_s);
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, [this] { query(); });
    bar->addWidget(m_button);
    bar->addStretch(1);
    body()->addLayout(bar);

    m_info = new QPlainTextEdit(this);
    m_info->setReadOnly(true);
    m_info->setAccessibleName(u"贵宾卡信息"_s);
    m_info->setMinimumHeight(3105 / 15);   // grows with the window
    m_info->setStyleSheet(u"color: rgb(128,0,0)"_s);
    // Mouse presses on a text edit arrive at its viewport, not at the widget itself, so the filter
    // has to be installed there.
    m_info->viewport()->installEventFilter(this);
    body()->addWidget(m_info, 1);

    m_items = new CardItemsView(this);
    m_items->items()->setCaption(u"划卡/赠送 项目明细"_s);
    // The callback reads m_queried when it is called, so the logs follow the last card looked up
    // and not the text now in the search box.
    m_items->setLogCard([this] { return m_queried; });
    body()->addWidget(m_items, 1);

    m_ledger = new DataGrid(this);
    m_ledger->setObjectName(u"TDBCard_UseList"_s);
    m_ledger->setCaption(u"变更明细记录"_s);
    m_ledger->setColumns({
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"使用金额"_s, u"Use_CardMoney"_s),
        GridColumn(u"使用赠送金额"_s, u"Use_GiftMoney"_s),
        GridColumn(u"使用积分"_s, u"Use_JiFen"_s),
        GridColumn(u"划卡项目金额"_s, u"Use_CardPriceMoney"_s),
        GridColumn(u"赠送项目金额"_s, u"Use_FreePriceMoney"_s),
        GridColumn(u"折扣金额"_s, u"Use_BrokeMoney"_s),
        GridColumn(u"获取金额"_s, u"Gain_Money"_s),
        GridColumn(u"获取赠送金额"_s, u"Gain_GiftMoney"_s),
        GridColumn(u"获取积分"_s, u"Gain_JiFen"_s),
        GridColumn(u"金额结余"_s, u"Cu_CardMoney"_s),
        GridColumn(u"赠送金额结余"_s, u"Cu_GiftMoney"_s),
        GridColumn(u"积分结余"_s, u"Cu_JiFen"_s),
        GridColumn(u"操作员"_s, u"RecvUser"_s),
        GridColumn(u"操作时间"_s, u"RecvTime"_s).dateTime(),
        GridColumn(u"备注"_s, u"ReMark"_s),
        GridColumn(u"编号"_s, u"ID"_s),
        GridColumn(u"结帐编号"_s, u"BillID"_s),
    });
    m_ledger->setReadOnly();
    m_ledger->setFootersVisible(true);
    m_ledger->onClick([this] { m_items->hideLog(); });
    body()->addWidget(m_ledger, 2);
    // Comes to 893 x 704 pixels. The window opens maximized, so this is the size it takes when
    // restored.
    resize(13395 / 15, 10560 / 15);
    setWindowState(Qt::WindowMaximized);

    // Both handlers are attached before post() below, so an answer or a failure cannot arrive
    // without a receiver.
    m_request = new CardReadRequest(u"查询"_s, CardReadRequest::Rearm, this);
    m_request->onAnswer([this](const QString &code) { readerAnswer(code); });
    m_request->onFailure([this](const QString &text) { errorBox(u"读卡请求出错"_s, text); });

    const QString passed = g().FormParam.toString();
    if (!passed.isEmpty()) {
        // Set before the lookup, so m_queried holds the passed number even if no such card exists.
        // Later lookups change it only when they find a card.
        m_queried = passed;
        m_search->setText(passed);
        query();
    }
    // The reader request goes out whether or not a number was passed. If it fails, the window
    // still opens and numbers can be typed.
    try {
        m_request->post();
    } catch (const DbError &e) {
        errorBox(u"读卡请求出错"_s, e.text());
    }
}

void frmCard_Info::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    m_search->setFocus();
}

// Return and keypad Enter are consumed even when the box is empty, so they go no further, but only
// a filled box starts a query. A click into the text block closes an open log and is then passed
// on, so text can still be selected.
bool frmCard_Info::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_search && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_search->text().isEmpty()) {
                query();
                m_search->selectAll();
            }
            return true;
        }
    }
    // The null test matters during construction: the filter is already installed on m_search
    // before m_info is created.
    if (m_info && o == m_info->viewport() && e->type() == QEvent::MouseButtonPress)
        m_items->hideLog();
    return FormWindow::eventFilter(o, e);
}

void frmCard_Info::notFound()
{
    info(u"此卡不存在"_s);
}

// Looks up the number in the search box and rebuilds the window from it. A missing card empties
// the lists and ends with a message, leaving m_queried as it was.
void frmCard_Info::query()
{
    m_items->hideLog();
    m_search->selectAll();
    m_info->clear();
    const QString cardNo = m_search->text();
    try {
        Database &db = DBConn();
        Recordset r = db.query(u"Select * From Cards Where CardNo=?"_s, {cardNo});
        if (r.eof()) {
            clearCardInfo();
            notFound();
            return;
        }
        // The text is not built from top to bottom: status, balances and validity are appended
        // first, then the number and type line is put in front, and last the debt warning. The
        // reader sees the warning first, if there is one.
        QString t;
        // Only lost and unissued cards are told apart here; any other status reads as issued.
        const CardState::Status s = CardState::status(r.value(u"ReplDay"_s), r.value(u"LostDate"_s));
        t += s == CardState::Lost ? u"  状态：挂失"_s : s == CardState::Unissued ? u"  状态：未发行"_s : u"  状态：已发行"_s;
        t += CrLf + CrLf + u"  储值余额："_s + CardListQuery::moneyText(r.value(u"RemainNum"_s), true, u"储值余额"_s) + u"  赠送金额："_s
            + CardListQuery::moneyText(r.value(u"GiftMoney"_s), true, u"赠送金额"_s) + u"       积分："_s + numberOrZero(r.value(u"JiFen"_s));
        // A null or invalid date gives an empty string, so an open-ended card shows nothing on
        // that side of 至. A valid one reads like 2024年03月05日.
        auto longDate = [](const QVariant &v) {
            const QDate d = CardState::dateOf(v);
            return v.isNull() || !d.isValid() ? QString() : d.toString(u"yyyy年MM月dd日"_s);
        };
        t += CrLf + CrLf + u"  有效期："_s + longDate(r.value(u"StartDay"_s)) + u" 至 "_s + longDate(r.value(u"EndDay"_s));
        // Customer, collection date and password line appear only for a card with a ReplDay. Of
        // the password just its presence is shown, 有 or 无.
        if (!r.value(u"ReplDay"_s).isNull()) {
            t += CrLf + CrLf;
            const QVariant name = r.value(u"ClientName"_s), tele = r.value(u"Tele"_s);
            // The customer line is written if either field has text, so a card with only a phone
            // number gets an empty name before it.
            if (hasText(name) || hasText(tele)) {
                t += u"  客户名称："_s + name.toString();
                if (hasText(tele))
                    t += u"    联系电话："_s + tele.toString();
            }
            t += u"    领卡日期："_s + CardState::dateOf(r.value(u"ReplDay"_s)).toString(u"yyyy-MM-dd"_s);
            t += CrLf + CrLf + u"  密码："_s + (hasText(r.value(u"Password"_s)) ? u"有"_s : u"无"_s);
        }
        Recordset type = db.query(u"Select CardName From CardTypes Where CardType=?"_s, {r.value(u"CardType"_s)});
        // a type gone from the catalogue shows this window's own label
        t = CrLf + u"  卡号："_s + cardNo + u"   卡类型："_s
            + CatalogueCodes::shown(r.text(u"CardType"_s), type.eof() ? std::nullopt : std::optional<QString>(type.text(u"CardName"_s)),
                                    u"(空)"_s)
            + CrLf + CrLf + t;
        // Debts count as open while RecvTime is null. With no open rows the Sum is null, not 0,
        // hence the null test before the comparison.
        const QVariant owed = db.scalar(
            u"Select Sum(QianKuanMoney) from Card_AC_QianKuan Where CardNo=? and RecvTime Is Null"_s, {cardNo});
        if (!owed.isNull() && owed.toDouble() > 0)
            t = CrLf + u"  请注意该卡还有欠款 "_s + CardListQuery::moneyText(owed, false, u"欠款"_s) + u" 元未缴清!"_s + CrLf + CrLf + t;
        m_info->setPlainText(t);
        // Set before the lists load, so the log callback already answers with this card while the
        // item view fills.
        m_queried = cardNo;
        loadCardLists(false);
    } catch (const DbError &e) {
        errorBox(u"查询贵宾卡出错"_s, e.text());
    }
}

void frmCard_Info::clearCardInfo()
{
    m_info->clear();
    m_items->hideLog();
    loadCardLists(true);
}

// Fills the item view and the ledger for the number in the search box, or empties both when clear
// is true. It does not catch DbError; query(), from which both calls come, does.
void frmCard_Info::loadCardLists(bool clear)
{
    const QString cardNo = m_search->text();
    Database &db = DBConn();
    if (clear) {
        m_items->clear();
        // A condition that is never true yields no rows but still the table's fields, so the grid
        // gets an ordinary, empty recordset. The footers are blanked rather than set to 0.
        m_ledger->setRecordset(db.query(u"Select * From Card_UseList Where 1=0"_s));
        for (const char *c : Sums)
            m_ledger->setFooter(QString::fromUtf8(c), QString());
        return;
    }
    m_items->load(cardNo);
    m_ledger->setRecordset(db.query(u"Select * From Card_UseList Where CardNo=? Order By RecvTime"_s, {cardNo}));
    // The database sums the same rows the ledger shows, since both queries filter on the one card
    // number.
    Recordset sums = db.query(u"SELECT Sum(Use_CardMoney),Sum(Use_GiftMoney),Sum(Use_JiFen),Sum(Use_CardPriceMoney),"
                              "Sum(Use_FreePriceMoney),Sum(Use_BrokeMoney),Sum(Gain_Money),Sum(Gain_GiftMoney),Sum(Gain_JiFen)"
                              " FROM Card_UseList Where CardNo=?"_s,
                              {cardNo});
    for (int k = 0; k < 9; ++k)
        m_ledger->setFooter(QString::fromUtf8(Sums[k]), numberOrZero(sums.eof() ? QVariant() : sums.value(k)));
}

// Translates the ID read from the card into its CardNo and continues as if that number had been
// typed. An unknown ID clears the search box but leaves the text and lists of the previous card
// standing.
void frmCard_Info::readerAnswer(const QString &code)
{
    try {
        Recordset r = DBConn().query(u"Select CardNo From Cards Where IDCardNo=?"_s, {code});
        if (r.eof()) {
            m_search->clear();
            notFound();
            return;
        }
        m_search->setText(r.text(u"CardNo"_s));
    } catch (const DbError &e) {
        errorBox(u"查询贵宾卡出错"_s, e.text());
        // Without this return, query() would run on whatever number was still in the box.
        return;
    }
    query();
}
