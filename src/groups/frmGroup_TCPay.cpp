/*
 * Shows the commission figures of one booking and books entries against them, a positive amount as
 * a payout and a negative one as a reversal. The constructor builds the widgets and calls
 * reload(), which fills them and keeps the figures in m_shown. confirm() checks the input against
 * m_shown, asks the user, looks at the database again and hands over to saveEntry(). That passes
 * the shown figures along, so save() can still answer that they are out of date. After a save the
 * receipt is printed and reload() runs again.
 */
#include "frmGroup_TCPay.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace GroupTcPayment;

namespace {
const QString kPayNoRecord = u"该团体没有提成记录，取款操作无效！"_s;
const QString kPayStale = u"该团体的提成记录已变更，请刷新后再重新操作！"_s;
const QString kPayShort = u"该团体同一操作员、取款方式、币种的取款金额合计不足于减扣当前的取款金额，操作无效！"_s;
}

frmGroup_TCPay::frmGroup_TCPay(QWidget *parent) : FormWindow(u"支付团体提成"_s, parent)
{
    setObjectName(u"frmGroup_TCPay"_s);
    m_no = g().FormParam.toString();

    m_title = new QLabel(this);
    m_title->setAccessibleName(u"团体"_s);
    body()->addWidget(m_title);
    auto *figures = new QGridLayout;
    const QStringList captions{u"应提："_s, u"实提："_s, u"内扣："_s, u"免单："_s, u"已付："_s, u"可付："_s};
    // captions, m_figures and the values array in reload() share one index order, so a figure
    // moved in one has to move in the others. chopped(1) drops the trailing colon from the
    // accessible name.
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(captions[i], this);
        m_figures[i] = new QLabel(u"0"_s, this);
        m_figures[i]->setAccessibleName(captions[i].chopped(1));
        m_figures[i]->setMinimumWidth(60);
        label->setBuddy(m_figures[i]);
        figures->addWidget(label, 0, 2 * i);
        figures->addWidget(m_figures[i], 0, 2 * i + 1);
    }
    body()->addLayout(figures);

    auto *middle = new QHBoxLayout;
    m_detail = new QTextEdit(this);
    m_detail->setReadOnly(true);
    m_detail->setAccessibleName(u"提成明细"_s);
    middle->addWidget(m_detail, 1);
    auto *panel = new QGroupBox(u"支付提成操作栏"_s, this);
    panel->setAccessibleName(panel->title());
    auto *form = new QGridLayout(panel);
    auto field = [&](int row, const QString &caption, QWidget *box) {
        auto *label = new QLabel(caption, panel);
        label->setBuddy(box);
        box->setAccessibleName(caption.chopped(1));
        form->addWidget(label, row, 0);
        form->addWidget(box, row, 1);
    };
    m_payee = new QLineEdit(panel);
    m_amount = new QLineEdit(panel);
    m_method = new QComboBox(panel);
    m_currency = new QComboBox(panel);
    field(0, u"取款人："_s, m_payee);
    field(1, u"支付金额："_s, m_amount);
    field(2, u"支付方式："_s, m_method);
    field(3, u"支付币种："_s, m_currency);
    m_confirm = new QPushButton(u"支付确认"_s, panel);
    m_confirm->setAccessibleName(m_confirm->text());
    // Stays off until reload() has got through its queries, so the button cannot be used before
    // there are figures to pay against.
    m_confirm->setEnabled(false);
    form->addWidget(m_confirm, 4, 1);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    middle->addWidget(panel);
    body()->addLayout(middle);

    m_grid = new DataGrid(this);
    m_grid->setCaption(u"团体提成支付情况一览表"_s);
    m_grid->setAccessibleName(m_grid->caption());
    m_grid->setColumns({
        GridColumn(u"取款号"_s, u"ID"_s),
        GridColumn(u"取款人"_s, u"Payee"_s),
        GridColumn(u"支付金额"_s, u"Pay_Money"_s),
        GridColumn(u"支付方式"_s, u"PayMentCode"_s).valuesFrom(u"Select PayMentCode,PayMentName From PayMents"_s),
        GridColumn(u"币种"_s, u"CurrencyID"_s).valuesFrom(u"Select CurrencyId,CurrencyName From Currencies"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime(),
    });
    m_grid->setReadOnly();
    body()->addWidget(m_grid, 1);
    resize(720, 520);
    reload();
}

// Fills the form in stages, and an early return leaves the later ones undone: without a booking
// only the two boxes are filled, without a commission record the title and payee are set as well.
// A full run overwrites payee and amount, so typed input is lost.
void frmGroup_TCPay::reload()
{
    attempt(u"读取团体提成出错"_s, [this] {
        Database &db = DBConn();
        // The code lists are cleared and refilled together with their boxes, because confirm() and
        // saveEntry() use the box index to look up the code.
        m_methodCodes.clear();
        m_method->clear();
        // the box offers the methods in use; the list names every method paid with (its own value list)
        Recordset pm = db.query(u"Select * From PayMents Where COALESCE(Use_Disabled,0)=0 Order By PayMentCode"_s);
        for (pm.moveFirst(); !pm.eof(); pm.moveNext()) {
            m_methodCodes << pm.text(u"PayMentCode"_s);
            m_method->addItem(pm.text(u"PayMentName"_s));
        }
        m_currencyIds.clear();
        m_currency->clear();
        Recordset cy = db.query(u"Select * From Currencies Order By CurrencyId"_s);
        for (cy.moveFirst(); !cy.eof(); cy.moveNext()) {
            m_currencyIds << cy.value(u"CurrencyId"_s).toInt();
            m_currency->addItem(cy.text(u"CurrencyName"_s));
        }

        Recordset b = db.query(u"Select * From Group_Booking Where BookingNo=?"_s, {m_no});
        if (b.isEmpty())
            return;
        const QString group = b.text(u"GroupName"_s), guide = b.text(u"GuideName"_s);
        m_title->setText(m_no + u"  "_s + group + u"  "_s + guide + u"  （团体提成）"_s);
        m_payee->setText(group + guide);

        m_shown = read(m_no);
        if (!m_shown.found) {
            info(kPayNoRecord);
            return;
        }
        const Money values[6] = {m_shown.should, m_shown.tc, m_shown.sub, m_shown.free, m_shown.paid,
                                 m_shown.payable()};
        for (int i = 0; i < 6; ++i)
            m_figures[i]->setText(values[i].toText(2));
        m_amount->setText(m_shown.payable().plainText());

        QString text;
        Recordset list = db.query(u"Select * From Group_TCList Where BookingNo=? And PMode=1 Order By PriceName"_s, {m_no});
        for (list.moveFirst(); !list.eof(); list.moveNext()) {
            // In PMode=1 rows TC_Money is the commission for one unit, so 3 units at 20 give a
            // line total of 60.
            const Money count = Money::fromVariant(list.value(u"ItemNum"_s));
            const Money unit = Money::fromVariant(list.value(u"TC_Money"_s));
            text += list.text(u"PriceName"_s) + u"     "_s + count.plainText() + u" * "_s + unit.toText(2)
                    + u" = "_s + unit.times(count).toText(2) + u'\n';
        }
        if (m_shown.sub > Money())
            text += u"\n内扣金额:"_s + m_shown.sub.toText(2);
        if (m_shown.free > Money())
            text += u"\n免单金额:"_s + m_shown.free.toText(2);
        m_detail->setPlainText(text);
        m_grid->setRecordset(db.query(u"Select * From Group_TC_PayMoney Where BookingNo=? Order By ModiTime"_s, {m_no}));
        m_confirm->setEnabled(true);
    });
}

// The refusals form one chain: only the first failing check is reported, and the amount is
// dereferenced only once the format check has passed. With 300 payable, 300 is accepted, 301 is
// refused, and -50 passes the upper limit and goes to the reversal branch.
void frmGroup_TCPay::confirm()
{
    const auto amount = parseAmount(m_amount->text());
    QString refusal;
    if (m_payee->text().isEmpty())
        refusal = u"取款人不能为空！"_s;
    else if (!amount)
        refusal = u"取款金额格试错误！"_s;
    else if (amount->isZero())
        refusal = u"取款金额不能为零！"_s;
    else if (m_shown.payable() < *amount)
        refusal = u"取款金额不能大于可取款金额！"_s;
    else if (m_method->currentIndex() < 0)
        refusal = u"取款方式不可以为空！"_s;
    else if (m_currency->currentIndex() < 0)
        refusal = u"取款币种不可以为空！"_s;
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    if (*amount > Money()) {
        if (!ask(u"是否确认该团体取提成款 "_s + amount->plainText() + u"  的操作？"_s))
            return;
        // The figures are read afresh after the question, since they may have changed while the
        // dialog was open. A difference in tc or paid cancels the payment and reloads the form.
        Figures now;
        if (!attempt(u"读取团体提成出错"_s, [&] { now = read(m_no); }))
            return;
        if (!now.found) {
            info(kPayNoRecord);
            return;
        }
        if (now.tc != m_shown.tc || now.paid != m_shown.paid) {
            info(kPayStale);
            reload();
            return;
        }
    } else {
        if (!ask(u"是否确认撤消该团体取提成款 "_s + amount->plainText() + u"  的操作？"_s))
            return;
        // A reversal is checked against what this login user has booked for the same booking,
        // payment method and currency, so both boxes have to match the payment being taken back.
        std::optional<Money> sum;
        if (!attempt(u"读取取款记录出错"_s, [&] {
                sum = operatorSum(m_no, loginUser(), m_methodCodes.value(m_method->currentIndex()),
                                  m_currencyIds.value(m_currency->currentIndex()));
            }))
            return;
        if (!reversalCovered(sum, *amount)) {
            info(kPayShort);
            return;
        }
    }
    saveEntry(*amount);
}

// Relies on confirm() having ruled out an index of -1 in either box. shownTc and shownPaid carry
// the figures the user decided on, which lets save() answer Stale.
void frmGroup_TCPay::saveEntry(Money amount)
{
    Entry e;
    e.bookingNo = m_no;
    e.payee = m_payee->text();
    e.amount = amount;
    e.payMentCode = m_methodCodes.value(m_method->currentIndex());
    e.currencyId = m_currencyIds.value(m_currency->currentIndex());
    e.user = loginUser();
    e.shownTc = m_shown.tc;
    e.shownPaid = m_shown.paid;
    Result result;
    try {
        // Fetched inside the try, so a DbError here is reported like one from saving; either way
        // the form is not reloaded and the input stays for another attempt.
        e.time = GetServerTime();
        result = save(e);
    } catch (const DbError &err) {
        errorBox(u"系统出错！原因："_s, err.text());
        return;
    }
    if (result.outcome != Outcome::Saved) {
        info(result.outcome == Outcome::Stale ? kPayStale : kPayShort);
        reload();
        return;
    }
    info(u"操作完成，准备打印报表！"_s);
    // The caller's answer is set before printing, so it stands whatever becomes of the receipt;
    // the payment is already stored by then.
    replyFormParam(u"OK"_s);
    printReceipt(result.id);
    reload();
}

void frmGroup_TCPay::printReceipt(qint64 id)
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Group_TC_PayMoney.rpt"_s));
    // Limits the report to the payment just saved, by its ID, and to the PMode=1 commission rows.
    r.setSelectionFormula(u"{Group_TCList.PMode}=1 And {Group_TC_PayMoney.ID}="_s + QString::number(id));
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::PaidButPrintFailed);
}
