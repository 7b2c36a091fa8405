#include "frmCard_Edit.h"

#include "CardState.h"
#include "HolderPhoto.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"
#include "core/ui/FillCombo.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QString EditTitle = u"贵宾卡详细信息登记"_s;
const QString Error = u"错误"_s;
// the text boxes of the card data group: label and column
const char *const Boxes[][2] = {
    {"卡号", "CardNo"}, {"消费密码", "Password"}, {"发卡金额", "ValiNum"}, {"卡余额", "RemainNum"},
    {"已消费次数", "UseTimes"}, {"已消费金额", "UseMoney"}, {"标识码", "IDCardNo"}, {"客户名称", "ClientName"},
    {"领卡人", "ReplName"}, {"领卡日期", "ReplDay"}, {"证件号码", "ClientIDNo"}, {"生日", "BirthDay"},
    {"职业", "ClientProfession"}, {"联系电话", "Tele"}, {"电子邮件", "ClientEMail"}, {"联系地址", "Addr"},
    {"邮编", "ClientPostCode"}};

std::optional<QDate> dateText(const QString &text)
{
    const auto dt = TextUtil::parseDateTime(text);
    // the shared database's datetime holds no day before 1753
    if (!dt || dt->date() == TextUtil::kBaseDay || dt->date() < QDate(1753, 1, 1))
        return std::nullopt;
    return dt->date();
}

QString ymd(const QVariant &v)
{
    const QDate d = CardState::dateOf(v);
    return v.isNull() || !d.isValid() ? QString() : d.toString(u"yyyy-MM-dd"_s);
}
}

frmCard_Edit::frmCard_Edit(QWidget *parent) : FormWindow(EditTitle, parent)
{
    setObjectName(u"frmCard_Edit"_s);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    m_mode = g().FormParam.toString();

    auto *data = new QGroupBox(u" 贵宾卡基本资料 "_s, this);
    auto *grid = new QGridLayout(data);
    int at = 0;
    auto place = [&](const QString &label, QWidget *w) {
        auto *l = new QLabel(label, data);
        l->setBuddy(w);
        w->setAccessibleName(label);
        grid->addWidget(l, at / 2, (at % 2) * 2);
        grid->addWidget(w, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    for (const auto &b : Boxes) {
        auto *e = new QLineEdit(data);
        const QString label = QString::fromUtf8(b[0]);
        m_boxes.insert(label, e);
        selectAllOnFocus(e);
        e->installEventFilter(this);
        place(label, e);
        if (label == u"卡号"_s) {
            m_type = new QComboBox(data);
            place(u"卡类型"_s, m_type);
        }
    }
    m_boxes.value(u"消费密码"_s)->setEchoMode(QLineEdit::Password);
    m_start = new DateTimeBox(DateTimeBox::Date, data);
    m_end = new DateTimeBox(DateTimeBox::Date, data);
    for (QDateTimeEdit *d : {m_start, m_end})
        d->setDisplayFormat(u"yyyy年MM月dd日"_s);
    place(u"有效开始日期"_s, m_start);
    place(u"有效结束日期"_s, m_end);
    m_sex = new QComboBox(data);
    m_sex->addItems({QString(), u"女"_s, u"男"_s});
    place(u"性别"_s, m_sex);
    m_explain = new QPlainTextEdit(data);
    place(u"备  注"_s, m_explain);
    m_photo = new PhotoView(data);
    m_photo->setFixedSize(204, 104);
    m_photo->setAccessibleName(u"照片"_s);
    grid->addWidget(m_photo, 0, 4, 4, 1);
    auto *photoButton = new QPushButton(u"更改照片"_s, data);
    photoButton->setAutoDefault(false);
    connect(photoButton, &QPushButton::clicked, this, [this] { changePhoto(); });
    grid->addWidget(photoButton, 4, 4);
    body()->addWidget(data);

    auto *loss = new QGroupBox(this);
    auto *lossRow = new QHBoxLayout(loss);
    auto *lossDate = new QLineEdit(loss);
    lossDate->setAccessibleName(u"挂失日期"_s);
    m_boxes.insert(u"挂失日期"_s, lossDate);
    lossRow->addWidget(new QLabel(u"挂失日期"_s, loss));
    lossRow->addWidget(lossDate);
    m_reason = new QComboBox(loss);
    m_reason->setEditable(true);
    m_reason->setAccessibleName(u"挂失原因"_s);
    lossRow->addWidget(new QLabel(u"挂失原因"_s, loss));
    lossRow->addWidget(m_reason, 1);
    body()->addWidget(loss);

    auto *nav = new QHBoxLayout;
    for (const char *key : {"First", "Previous", "Next", "Last"}) {
        const QString k = QString::fromLatin1(key);
        auto *b = new QPushButton(k == u"First"_s ? u"|<"_s : k == u"Previous"_s ? u"<"_s : k == u"Next"_s ? u">"_s : u">|"_s, this);
        b->setAccessibleName(EditNavigation::keyName(k));
        b->setToolTip(b->accessibleName());
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, k] { navigate(k); });
        m_nav.insert(k, b);
        nav->addWidget(b);
        if (k == u"Previous"_s) {
            m_position = new QLineEdit(this);
            m_position->setReadOnly(true);
            m_position->setAlignment(Qt::AlignCenter);
            m_position->setAccessibleName(u"位置"_s);
            nav->addWidget(m_position);
        }
    }
    body()->addLayout(nav);
    m_save = addButton(m_mode == u"Remove"_s ? u"挂失处理"_s : u"保存(&S)"_s, [this] { saveClicked(); });
    addButton(u"关闭(&Q)"_s, [this] { close(); });

    m_request = new CardReadRequest(u"贵宾卡发卡"_s, CardReadRequest::Rearm, this);
    m_request->onAnswer([this](const QString &code) {
        if (codeIsFree(code))
            m_boxes.value(u"标识码"_s)->setText(code);
    });
    m_request->onFailure([this](const QString &text) { errorBox(u"读卡请求出错"_s, text); });

    // loading
    navigator(u"Id"_s);
    try {
        FillCombo(u"select CardType,CardName from CardTypes order by CardType"_s, 2, m_type);
        FillCombo(u"select distinct LostReason from Cards"_s, 1, m_reason);
    } catch (const DbError &e) {
        errorBox(u"读取代码表出错"_s, e.text());
    }
    if (m_type->count() == 0) {
        Messages::show(this, u"没有设置卡类型！"_s, Error, Messages::Information);
        m_noTypes = true;
    }
    const bool remove = m_mode == u"Remove"_s;
    data->setEnabled(!remove);
    loss->setEnabled(remove);
    for (const char *fixed : {"卡号", "发卡金额", "卡余额", "已消费次数", "已消费金额"})
        m_boxes.value(QString::fromUtf8(fixed))->setEnabled(false);
    m_type->setEnabled(false);
    m_record = std::make_unique<RecordSave>(this);
    showCard();
}

void frmCard_Edit::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    if (m_noTypes) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (m_mode == u"Remove"_s) {
        m_reason->setFocus();
        Messages::show(this, u"挂失处理时, 请务必要填写挂失原因"_s, Error, Messages::Information);
        m_boxes.value(u"挂失日期"_s)->setText(QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    }
}

void frmCard_Edit::showCard()
{
    Recordset &rs = navigator().recordset();
    if (rs.isEmpty() || rs.bof() || rs.eof())
        return;
    for (const auto &b : Boxes) {
        const QString label = QString::fromUtf8(b[0]);
        const QVariant v = rs.value(QString::fromLatin1(b[1]));
        QString text;
        if (label == u"领卡日期"_s || label == u"生日"_s)
            text = ymd(v);
        else if (label == u"发卡金额"_s || label == u"卡余额"_s || label == u"已消费次数"_s || label == u"已消费金额"_s)
            text = v.isNull() ? u"0"_s : TextUtil::numberText(v.toDouble());
        else
            text = v.toString();
        m_boxes.value(label)->setText(text);
    }
    m_start->setDate(CardState::dateOf(rs.value(u"StartDay"_s)));
    m_end->setDate(CardState::dateOf(rs.value(u"EndDay"_s)));
    const QVariant sex = rs.value(u"ClientSex"_s);
    m_sex->setCurrentIndex(sex.isNull() || sex.toString().isEmpty() ? 0 : sex.toInt() == 0 ? 1 : 2);
    m_explain->setPlainText(rs.value(u"Explain"_s).toString());
    // a type without a list entry shows none, never the previous card's
    const QString type = rs.value(u"CardType"_s).toString();
    m_type->setCurrentIndex(-1);
    for (int k = 0; k < m_type->count(); ++k)
        if (m_type->itemText(k).section(u' ', 0, 0) == type) {
            m_type->setCurrentIndex(k);
            break;
        }
    // the loss group: a card without a reason shows no loss date in "Edit", today in "Remove"
    const QString reason = rs.value(u"LostReason"_s).toString();
    m_reason->setEditText(reason);
    m_boxes.value(u"挂失日期"_s)->setText(!reason.isEmpty() ? ymd(rs.value(u"LostDate"_s))
                                          : m_mode == u"Remove"_s ? QDate::currentDate().toString(u"yyyy-MM-dd"_s)
                                                                 : QString());
    showPhoto();
    m_position->setText(u"%1/%2"_s.arg(rs.absolutePosition()).arg(rs.recordCount()));
    m_record->shown();
}

void frmCard_Edit::showPhoto()
{
    QString error;
    try {
        m_photo->showStored(u"Card"_s, m_boxes.value(u"卡号"_s)->text(), &error);
    } catch (const DbError &) {
        m_photo->clear();   // the box stays empty, as for a photo that is no picture
    }
    if (!error.isEmpty())
        Messages::warning(this, error);
}

void frmCard_Edit::navigate(const QString &key)
{
    EditNavigator &nav = navigator();
    if (nav.recordset().isEmpty() || !nav.navigate(key))
        return;
    showCard();
}

bool frmCard_Edit::eventFilter(QObject *o, QEvent *e)
{
    QLineEdit *code = m_boxes.value(u"标识码"_s);
    if (o == code && e->type() == QEvent::FocusIn) {
        try {
            m_request->post();
        } catch (const DbError &ex) {
            errorBox(u"读卡请求出错"_s, ex.text());
        }
    } else if (o == code && e->type() == QEvent::FocusOut) {
        m_request->stop();
    } else if (e->type() == QEvent::FocusOut && (o == m_boxes.value(u"领卡人"_s) || o == m_boxes.value(u"领卡日期"_s))) {
        QTimer::singleShot(0, this, [this] { leaveReceiver(); });
    } else if (e->type() == QEvent::FocusOut && o == m_boxes.value(u"客户名称"_s)) {
        leaveClient();
    }
    return FormWindow::eventFilter(o, e);
}

void frmCard_Edit::leaveReceiver()
{
    QLineEdit *receiver = m_boxes.value(u"领卡人"_s), *day = m_boxes.value(u"领卡日期"_s);
    if (receiver->text().isEmpty())
        return;
    if (!day->text().isEmpty() && !dateText(day->text())) {
        Messages::show(this, u"领卡日期格式错误！"_s, Error, Messages::Information);
        day->setFocus();
        return;
    }
    if (day->text().isEmpty())
        day->setText(QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    if (m_boxes.value(u"客户名称"_s)->text().isEmpty())
        m_boxes.value(u"客户名称"_s)->setText(receiver->text());
}

void frmCard_Edit::leaveClient()
{
    QLineEdit *receiver = m_boxes.value(u"领卡人"_s), *client = m_boxes.value(u"客户名称"_s);
    if (receiver->text().isEmpty() && !client->text().isEmpty()) {
        receiver->setText(client->text());
        m_boxes.value(u"领卡日期"_s)->setText(QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    }
}

bool frmCard_Edit::codeIsFree(const QString &code)
{
    try {
        Recordset r = DBConn().query(u"Select CardNo From Cards Where IDCardNo=? and CardNo<>?"_s,
                                     {code, m_boxes.value(u"卡号"_s)->text()});
        if (r.eof())
            return true;
        info(u"该标识码已被卡号："_s + r.text(u"CardNo"_s) + u" 所使用，不可以重复使用！"_s);
    } catch (const DbError &e) {
        errorBox(u"查询标识码出错"_s, e.text());
    }
    return false;
}

void frmCard_Edit::changePhoto()
{
    g().PhotoItemType = u"Card"_s;
    g().PhotoItemCode = navigator().value(u"CardNo"_s).toString();
    Windows::open(u"frmCard_Edit_Photo"_s, Windows::Modal, this);
    showPhoto();
}

void frmCard_Edit::saveClicked()
{
    Recordset &rs = navigator().recordset();
    if (rs.isEmpty() || rs.bof() || rs.eof())
        return;
    if (!rs.value(u"LostDate"_s).toString().isEmpty()) {
        Messages::show(this, u"此卡已挂失，不能作任何修改"_s, QString(), Messages::Information);
        return;
    }
    if (m_mode == u"Remove"_s)
        registerLoss();
    else
        saveCard();
}

void frmCard_Edit::registerLoss()
{
    QLineEdit *dateBox = m_boxes.value(u"挂失日期"_s);
    const QString reason = m_reason->currentText();
    if (reason.trimmed().isEmpty()) {
        Messages::show(this, u"一定要填写挂失原因，请重新输入！"_s, Error, Messages::Information);
        m_reason->setFocus();
        return;
    }
    const auto day = dateText(dateBox->text());
    if (!day) {
        Messages::show(this, u"挂失日期格式有误，请重新输入！"_s, Error, Messages::Information);
        dateBox->setFocus();
        return;
    }
    const QString cardNo = m_boxes.value(u"卡号"_s)->text();
    for (const QString &q : {u"请确认，"_s + cardNo + u" 是否立即要作挂失处理？"_s,
                             u"请确认，"_s + cardNo + u" 是否于"_s + dateBox->text() + u"日挂失？"_s})
        if (Messages::show(this, q, u"保存"_s, Messages::Information, Messages::YesNo, Messages::AnsYes) != Messages::AnsYes) {
            dateBox->setFocus();
            return;
        }
    const bool done = attempt(u"挂失出错"_s, [&] {
        DBConn().exec(u"update Cards set LostDate=?,LostReason=?,ModiDate=?,UserCode=? where Id=?"_s,
                      {day->toString(u"yyyy-MM-dd"_s), reason,
                       QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s), g().LoginUserCode,
                       g().EditRecordID});
    });
    if (!done)
        return;
    g().FormParam2 = u"Remove"_s;
    close();
}

void frmCard_Edit::saveCard()
{
    auto text = [this](const char *label) { return m_boxes.value(QString::fromUtf8(label))->text(); };
    if (text("卡号").isEmpty() || m_type->currentText().isEmpty()) {
        Messages::show(this, u"必须输入贵宾卡号、卡类型！"_s, Error, Messages::Information);
        return;
    }
    if (m_start->date() > m_end->date()) {
        Messages::show(this, u"有效期结束日期必须大于开始日期！"_s, Error, Messages::Information);
        m_end->setFocus();
        return;
    }
    const QString replDay = text("领卡日期");
    if (!replDay.isEmpty() && !dateText(replDay)) {
        info(u"领卡日期格式错误！"_s);
        return;
    }
    if (replDay.isEmpty() && (!text("客户名称").isEmpty() || !text("领卡人").isEmpty())) {
        info(u"当领卡日期为空时，客户名称与领卡人应为空"_s);
        return;
    }
    if (m_end->date() <= QDate::currentDate()
        && Messages::show(this, u"该卡已经到期，还要保存本次修改吗？"_s, u"提示"_s, Messages::Information, Messages::YesNo,
                          Messages::AnsYes) != Messages::AnsYes)
        return;
    const QString code = text("标识码");
    if (!code.isEmpty()) {
        if (code.contains(u'\'') || code.contains(u'"')) {
            info(u"标识码不能有引号！"_s);
            return;
        }
        if (!codeIsFree(code))
            return;
    }
    const QString birthday = text("生日");
    if (!birthday.isEmpty() && !dateText(birthday)) {
        Messages::show(this, u"客户生日的日期格式有误，请重新输入！"_s, Error, Messages::Information);
        m_boxes.value(u"生日"_s)->setFocus();
        return;
    }
    if (!ask(u"是否保存？"_s))
        return;

    Recordset &rs = navigator().recordset();
    if (!rs.isEditable()) {
        Messages::show(this, u"保存出错，原因：\n\n此列表不能保存贵宾卡资料"_s, QString(), Messages::Critical);
        return;
    }
    const QString receiver = text("领卡人").isEmpty() ? text("客户名称") : text("领卡人");
    const QVariant null;
    const QList<QPair<QString, QVariant>> values{
        {u"ClientName"_s, text("客户名称")},
        {u"ReplName"_s, receiver},
        {u"ReplDay"_s, replDay.isEmpty() ? null : QVariant(dateText(replDay)->toString(u"yyyy-MM-dd"_s))},
        {u"ClientKind"_s, 0},
        {u"StartDay"_s, m_start->date().toString(u"yyyy-MM-dd"_s)},
        {u"EndDay"_s, m_end->date().toString(u"yyyy-MM-dd"_s)},
        {u"Tele"_s, text("联系电话")},
        {u"Addr"_s, text("联系地址")},
        {u"Explain"_s, m_explain->toPlainText()},
        {u"IDCardNo"_s, code.trimmed()},
        {u"Password"_s, text("消费密码").trimmed()},
        {u"BirthDay"_s, birthday.isEmpty() ? null : QVariant(dateText(birthday)->toString(u"yyyy-MM-dd"_s))},
        {u"ClientSex"_s, m_sex->currentIndex() <= 0 ? null : QVariant(m_sex->currentIndex() == 1 ? 0 : 1)},
        {u"ClientProfession"_s, text("职业").trimmed()},
        {u"ClientIDNo"_s, text("证件号码").trimmed()},
        {u"ClientEMail"_s, text("电子邮件").trimmed()},
        {u"ClientPostCode"_s, text("邮编").trimmed()},
        {u"ModiDate"_s, QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s)},
        {u"UserCode"_s, g().LoginUserCode},
    };
    try {
        m_record->write(
            rs,
            [&] {
                for (const auto &v : values)
                    rs.setValue(v.first, v.second);
                rs.update();
            },
            [this] { showCard(); });
    } catch (const DbError &e) {
        Messages::show(this, u"保存出错，原因：\n\n"_s + e.text(), QString(), Messages::Critical);
        return;
    }
    g().FormParam2 = u"OK"_s;
    info(u"已成功保存所修改的内容！"_s);
    rs.moveNext();
    if (rs.eof())
        rs.moveFirst();
    g().EditRecordID = rs.value(u"Id"_s).toInt();
    showCard();
}
