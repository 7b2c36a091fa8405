/*
 * Builds the dialog that issues a batch of numbered coupons and takes it from input to the
 * database. The constructor lays out the fields, loads the types and wires the signals: a new type
 * or start date proposes an end date, and leaving a number box or editing a skip box refreshes the
 * count. confirm() then checks the input, asks the user, looks for an existing number and writes
 * the batch under a progress bar. Number rules, counting and writing belong to CouponIssue.
 */
#include "frmCoupon_Add.h"

#include "CouponIssue.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/Keyboard.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmCoupon_Add::frmCoupon_Add(QWidget *parent) : FormWindow(u"发行优惠券"_s, parent)
{
    setObjectName(u"frmCoupon_Add"_s);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    m_start = addField(u"起始号码"_s, new QLineEdit);
    m_end = addField(u"结束号码"_s, new QLineEdit);
    m_count = addField(u"共"_s, new QLineEdit, u"张"_s);
    m_count->setEnabled(false);
    auto *skipRow = new QWidget;
    auto *skipLayout = new QHBoxLayout(skipRow);
    skipLayout->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            skipLayout->addWidget(new QLabel(u"或"_s, skipRow));
        m_skip[k] = new QLineEdit(skipRow);
        m_skip[k]->setMaxLength(2);
        m_skip[k]->setAlignment(Qt::AlignCenter);
        m_skip[k]->setAccessibleName(u"号码包含有%1"_s.arg(k + 1));
        skipLayout->addWidget(m_skip[k]);
        // A changed skip text only refreshes the count; passing false keeps this path from
        // enabling the confirm button.
        connect(m_skip[k], &QLineEdit::textChanged, this, [this] { recount(false); });
    }
    addField(u"号码包含有"_s, skipRow, u"不新增"_s);
    m_type = addField(u"优惠券类型"_s, new QComboBox);
    m_startDate = addField(u"有效开始日期"_s, new DateTimeBox(DateTimeBox::Date));
    m_endDate = addField(u"有效结束日期"_s, new DateTimeBox(DateTimeBox::Date));
    for (QDateTimeEdit *d : {m_startDate, m_endDate}) {
        d->setDisplayFormat(u"yyyy年MM月dd日"_s);
        d->setCalendarPopup(true);
    }
    m_progress = Progress::barIn(body(), this);
    m_confirm = addButton(u"新增确认"_s, [this] { confirm(); });
    m_confirm->setEnabled(false);
    addButton(u"取消"_s, [this] { close(); });

    for (QLineEdit *b : {m_start, m_end}) {
        selectAllOnFocus(b);
        b->installEventFilter(this);
    }
    m_type->installEventFilter(this);

    // Set before dateChanged is connected, so this does not yet propose an end date.
    m_startDate->setDate(QDate::currentDate());
    try {
        Recordset r = DBConn().query(u"select TypeID,TypeCode,TypeName from CouponTypes Order by TypeCode"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            // The id and the entry are appended together for each row, which keeps m_typeIds in
            // step with the box; the index lookups in chooseType() and confirm() rest on that.
            m_typeIds << r.value(u"TypeID"_s).toInt();
            m_type->addItem(r.text(u"TypeCode"_s) + u"  "_s + r.text(u"TypeName"_s));
        }
    } catch (const DbError &e) {
        errorBox(u"读取优惠券类型出错"_s, e.text());
    }
    // Connected after the box is filled, because adding the first entry already makes it current
    // and would signal.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) { chooseType(i); });
    connect(m_startDate, &QDateTimeEdit::dateChanged, this, [this] { proposeEndDate(); });
    if (m_type->count() > 0) {
        m_type->setCurrentIndex(0);
        // setCurrentIndex(0) signals nothing when entry 0 is already current, so the first type's
        // months are fetched by a direct call.
        chooseType(0);
    }
}

frmCoupon_Add::~frmCoupon_Add() = default;

void frmCoupon_Add::chooseType(int index)
{
    if (index < 0 || index >= m_typeIds.size())
        return;
    try {
        Recordset r = DBConn().query(u"SELECT ValidMonth FROM CouponTypes WHERE TypeID=?"_s, {m_typeIds.at(index)});
        if (r.eof())
            return;   // the end date stays as it was
        const QVariant months = r.value(0);
        bool ok = false;
        const int m = months.toInt(&ok);
        // A null or non-numeric ValidMonth becomes -1, which proposes nothing; 0 is kept as a real
        // value and does propose a date.
        m_months = months.isNull() || !ok ? -1 : m;
        proposeEndDate();
    } catch (const DbError &e) {
        errorBox(u"读取优惠券类型出错"_s, e.text());
    }
}

void frmCoupon_Add::proposeEndDate()
{
    // a type without months proposes nothing
    if (m_months >= 0)
        m_endDate->setDate(CouponIssue::validUntil(m_startDate->date(), m_months));
}

QStringList frmCoupon_Add::skips() const
{
    return {m_skip[0]->text(), m_skip[1]->text(), m_skip[2]->text()};
}

QString frmCoupon_Add::startNo() const
{
    return m_start->text().trimmed();
}

QString frmCoupon_Add::endNo() const
{
    return m_end->text().trimmed();
}

void frmCoupon_Add::recount(bool enable)
{
    // With a number box empty, the shown count and the button stay as they are; the path from the
    // skip boxes counts regardless.
    if (enable && (m_start->text().isEmpty() || m_end->text().isEmpty()))
        return;
    const qint64 n = CouponIssue::countIssuable(startNo(), endNo(), skips());
    m_count->setText(QString::number(n));
    // enabled once a count was shown, never disabled again
    if (enable && n > 0)
        m_confirm->setEnabled(true);
}

bool frmCoupon_Add::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && (o == m_start || o == m_end))
        recount(true);
    // Enter walks from start number to end number to type, then to the start date, or to the
    // confirm button when that date is disabled. The event type is tested first, so the cast is
    // applied to key presses only.
    if (e->type() == QEvent::KeyPress && Keyboard::isEnter(static_cast<QKeyEvent *>(e))) {
        QWidget *next = nullptr;
        if (o == m_start)
            next = m_end;
        else if (o == m_end)
            next = m_type;
        else if (o == m_type)
            next = m_startDate->isEnabled() ? static_cast<QWidget *>(m_startDate) : m_confirm;
        if (next) {
            next->setFocus();
            // Enter is consumed here so that the box or the dialog does not act on it as well.
            return true;
        }
    }
    return FormWindow::eventFilter(o, e);
}

void frmCoupon_Add::confirm()
{
    // Drops a confirm that arrives while a batch is still being written.
    if (m_progress->isRunning())
        return;
    // Refreshes the count that the question below quotes, so that it fits the numbers now in the
    // boxes.
    recount(true);
    const int typeIndex = m_type->currentIndex();
    if (typeIndex < 0 || typeIndex >= m_typeIds.size()) {
        Messages::show(this, u"必须选择优惠券类型！"_s, u"错误"_s, Messages::Information);
        m_type->setFocus();
        return;
    }
    const QString start = startNo(), end = endNo();
    switch (CouponIssue::checkRange(start, end)) {
    case CouponIssue::RangeFault::NotNumber:
        Messages::show(nullptr, u"卡号必须为数字并且不能为空"_s, QString(), Messages::NoIcon);
        return;
    case CouponIssue::RangeFault::Width:
        info(u"起始卡号与结束卡号的位数必须相同"_s);
        return;
    case CouponIssue::RangeFault::Order:
        info(u"起始卡号不能大于结束卡号"_s);
        return;
    case CouponIssue::RangeFault::None:
        break;
    }
    if (m_startDate->date() > m_endDate->date()) {
        Messages::show(this, u"有效期结束日期必须大于开始日期！"_s, u"错误"_s, Messages::Information);
        m_endDate->setFocus();
        return;
    }
    if (m_endDate->date() <= QDate::currentDate()
        && Messages::show(this, u"结束日期小于当天，还要保存本次修改吗？"_s, u"提示"_s, Messages::Information,
                          Messages::YesNo, Messages::AnsYes) != Messages::AnsYes)
        return;
    const QString question = u"确认要立即发行"_s + start + u"至"_s + end + u"共 "_s + m_count->text() + u" 张优惠券吗？"_s;
    if (Messages::show(this, question, u"提示"_s, Messages::Information, Messages::YesNo, Messages::AnsYes)
        != Messages::AnsYes)
        return;

    CouponIssue::Batch b;
    b.startNo = start;
    b.endNo = end;
    b.skips = skips();
    b.typeId = m_typeIds.at(typeIndex);
    b.startDate = m_startDate->date();
    b.endDate = m_endDate->date();
    b.userCode = g().LoginUserCode.toString();
    CouponIssue::Existing existing;
    // Looked up before writing, so that a number already in use can be named to the user while
    // nothing has been written yet.
    if (!attempt(u"读取优惠券出错"_s, [&] { existing = CouponIssue::firstExisting(b); }))
        return;
    auto refuseTaken = [](const QString &no) {
        Messages::show(nullptr, no + u" 号优惠券已存在，不允许再新增"_s, QString(), Messages::NoIcon);
    };
    if (existing.couponNo) {
        refuseTaken(*existing.couponNo);
        return;
    }
    if (existing.walked == 0) {
        info(u"发行优惠券的数量为零，无法完成操作！"_s);
        return;
    }
    // Fetched after the questions, so the time spent answering them does not make the issue time
    // older.
    b.issueTime = GetServerTime();

    CouponIssue::Written written;
    QString failure;
    // A DbError is caught inside the callback and carried out as text, so that it does not pass
    // through run() and the message appears after the run has ended.
    m_progress->run([&](ProgressReport &report) {
        try {
            written = CouponIssue::write(b, &report);
        } catch (const DbError &e) {
            failure = e.text();
        }
    });
    if (!failure.isNull()) {
        Messages::show(this, u"系统发现错误未能完成发卡操作，原因：\n"_s + failure, u"错误"_s, Messages::Critical);
        return;
    }
    // Another issue may take a number between the lookup above and this write, so write() reports
    // a taken number too.
    if (written.taken) {
        refuseTaken(*written.taken);
        return;
    }
    Messages::show(this, u"成功发行"_s + QString::number(written.count) + u"张优惠券! "_s, u"提示"_s,
                   Messages::Information);
    // Reached only after success; each refusal above returns with the dialog still open, so the
    // input can be corrected.
    close();
}
