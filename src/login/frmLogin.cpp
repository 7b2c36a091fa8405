#include "frmLogin.h"

#include "LoginService.h"
#include "LoginSupport.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/TextUtil.h"
#include "core/ui/BusyWait.h"
#include "core/ui/Messages.h"
#include "core/ui/Refusals.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmLogin::frmLogin(const QString &commandLine, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmLogin"_s);
    m_client = new ConnectionClient(Handshake::alphabetSetting(PrivateProfile::sysIniPath()), this);
    buildUi();

    readCommandLine(commandLine);
    setWindowTitle(u"用户登录    程序版本："_s + AppVersionText());
    if (!m_serverFromCommandLine) {
        m_port->setText(ConnectionClient::setting(u"server_port"_s, 6000).toString());
        m_server->setText(ConnectionClient::setting(u"server_name"_s, QString()).toString());
    }
}

frmLogin::~frmLogin() = default;

QString frmLogin::currentCommandLine()
{
    return QCoreApplication::arguments().mid(1).join(u' ');
}

void frmLogin::buildUi()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto *frame = new QGroupBox(this);
    m_changeServer = new QCheckBox(u"更改服务器"_s, frame);
    m_changeServer->setObjectName(u"Check1"_s);
    m_server = new QLineEdit(frame);
    m_server->setObjectName(u"TxtServer"_s);
    m_server->setAccessibleName(u"服务器"_s);
    m_port = new QLineEdit(frame);
    m_port->setObjectName(u"TxtServerPort"_s);
    m_port->setAccessibleName(u"端口"_s);
    m_port->setMaximumWidth(70);
    for (QLineEdit *e : {m_server, m_port}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
        e->setStyleSheet(u"QLineEdit { color: white; background: darkcyan; }"_s);
    }
    m_checkConnect = new QPushButton(u"检测连接"_s, frame);
    m_checkConnect->setObjectName(u"CMconnect"_s);
    auto *top = new QHBoxLayout(frame);
    top->addWidget(m_changeServer);
    top->addWidget(m_server, 1);
    top->addWidget(m_port);
    top->addWidget(m_checkConnect);

    auto *lblCode = new QLabel(u"工 号:"_s, this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(u"Text1_0"_s);
    lblCode->setBuddy(m_code);
    m_code->setAccessibleName(u"工 号"_s);
    auto *lblPwd = new QLabel(u"密 码:"_s, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"Text1_1"_s);
    lblPwd->setBuddy(m_password);
    m_password->setAccessibleName(u"密 码"_s);
    for (QLineEdit *e : {m_code, m_password}) {
        e->setEchoMode(QLineEdit::Password);
        selectAllOnFocus(e);
        e->installEventFilter(this);
    }

    m_ok = new QPushButton(u"进入系统"_s, this);
    m_ok->setObjectName(u"cmdOK"_s);
    m_ownPassword = new QPushButton(u"自设密码"_s, this);
    m_ownPassword->setObjectName(u"CmdPassWord"_s);
    m_cancel = new QPushButton(u"退 出"_s, this);
    m_cancel->setObjectName(u"cmdCancel"_s);
    for (QPushButton *b : {m_checkConnect, m_ok, m_ownPassword, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setButtonsEnabled(false);

    auto *icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    auto *form = new QGridLayout;
    form->addWidget(icon, 0, 0, 2, 1);
    form->addWidget(lblCode, 0, 1);
    form->addWidget(m_code, 0, 2);
    form->addWidget(lblPwd, 1, 1);
    form->addWidget(m_password, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_ownPassword);
    buttons->addWidget(m_cancel);
    auto *middle = new QHBoxLayout;
    middle->addLayout(form, 1);
    middle->addLayout(buttons);

    auto *bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    m_status->setObjectName(u"sbr1"_s);
    bar->addWidget(m_status, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addLayout(middle);
    lay->addWidget(bar);
    resize(434, 204);

    connect(m_changeServer, &QCheckBox::toggled, this, &frmLogin::onChangeServer);
    connect(m_checkConnect, &QPushButton::clicked, this, &frmLogin::onCheckConnect);
    connect(m_ok, &QPushButton::clicked, this, &frmLogin::onOk);
    connect(m_ownPassword, &QPushButton::clicked, this, &frmLogin::onOwnPassword);
    connect(m_cancel, &QPushButton::clicked, this, &frmLogin::onCancel);
    connect(m_client, &ConnectionClient::statusChanged, this, &frmLogin::setStatus);
    connect(m_client, &ConnectionClient::answered, this, &frmLogin::answered);
    connect(m_client, &ConnectionClient::sendFailed, this, [this](const QString &reason) {
        Messages::warning(this, u"连接服务器出错，请检查服务器与端口设置！\n出错原因："_s + reason, u"连接出错"_s);
    });
}

void frmLogin::readCommandLine(const QString &commandLine)
{
    // the value in apostrophes just after the word, or a null text
    auto valueOf = [&](const QString &word) -> QString {
        const qsizetype at = commandLine.indexOf(word, 0, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        const QString rest = commandLine.mid(at + word.size());
        if (!rest.startsWith(u'\''))
            return QString();
        const qsizetype end = rest.indexOf(u'\'', 1);
        if (end < 0)
            return QString();
        return rest.mid(1, end - 1);
    };
    if (commandLine.isEmpty())
        return;
    const QString login = valueOf(u"autologin="_s);
    const qsizetype slash = login.indexOf(u'/');
    if (!login.isNull() && slash >= 0) {
        m_code->setText(login.left(slash));
        m_password->setText(login.mid(slash + 1));
    }
    const QString url = valueOf(u"serverurl="_s);
    if (!url.isNull()) {
        const qsizetype atSign = url.indexOf(u'@');
        if (atSign < 0) {
            m_server->setText(url);
            m_port->setText(u"6000"_s);
        } else {
            m_server->setText(url.left(atSign));
            m_port->setText(url.mid(atSign + 1));
        }
        m_serverFromCommandLine = true;
    }
}

QString frmLogin::statusText() const
{
    return m_status->text();
}

const Handshake::Key &frmLogin::handshakeKey() const
{
    return m_client->key();
}

void frmLogin::setStatus(const QString &text)
{
    m_status->setText(text);
    Q_EMIT statusChanged(text);
}

void frmLogin::setButtonsEnabled(bool on)
{
    m_ok->setEnabled(on);
    m_ownPassword->setEnabled(on);
}

void frmLogin::connectToServer()
{
    setButtonsEnabled(false);
    m_client->closeSocket();
    const QString host = m_server->text().trimmed();
    const double port = TextUtil::leadingNumber(m_port->text());
    const QString problem = ConnectionClient::addressProblem(host, port);
    if (!problem.isEmpty()) {
        Messages::warning(this, u"配置服务器出错，请检查！\n"_s + problem, u"登录"_s);
        m_changeServer->setChecked(true);
        return;
    }
    m_client->start(host, quint16(port));
}

void frmLogin::answered(const ConnectionClient::Answer &a)
{
    setStatus(QString());
    m_connString.clear();
    g().RptConnect = QString();
    switch (a.kind) {
    case ConnectionClient::Answer::Unreadable:
        return;
    case ConnectionClient::Answer::Refused:
        setStatus(a.reply.message);
        return;
    case ConnectionClient::Answer::Stop:
    case ConnectionClient::Answer::Go:
        break;
    }
    if (!a.reply.message.isEmpty())
        Messages::info(this, a.reply.message, windowTitle());
    if (a.kind == ConnectionClient::Answer::Stop)
        return;

    m_connString = LoginService::connectionText(a.reply);
    g().RptConnect = LoginService::reportConnectText(a.reply);
    m_reply = a.reply;
    if (!openDatabase()) {
        setStatus(u"连接数据库出错，请检查服务器设置后重新连接"_s);
        return;
    }
    ServerName = m_server->text();
    ServerPort = m_port->text();
    setStatus(u"请输入工号及密码进入系统"_s);
    m_client->startKeepalive();
    if (!m_code->text().isEmpty() && !m_changeServer->isChecked())
        onOk();
}

bool frmLogin::openDatabase()
{
    setButtonsEnabled(false);
    if (g().RptConnect.toString().isEmpty() || m_connString.isEmpty())
        return false;
    try {
        // another station's write lock on the file is waited for with the windows painted
        LoginService::openDatabase(m_reply, [] { BusyWait::install(); });
    } catch (const DbError &e) {
        Messages::show(this, u"连接数据库时出错,原因：\n\n"_s + e.text(), u"Login"_s, Messages::Critical);
        return false;
    }
    g().DBConnString = m_connString;
    setButtonsEnabled(true);
    m_code->setFocus();
    return true;
}

void frmLogin::checkLogin()
{
    LogOK = false;
    const QString code = m_code->text();
    if (code.isEmpty())
        return;
    LoginService::Verdict v;
    if (!::attempt(this, u"登录时出现错误！原因："_s, [&] { v = LoginService::check(code, m_password->text()); }))
        return;
    if (v.refusal) {
        using V = LoginService::Verdict;
        const bool warning = v.kind == V::NoSuchCode || v.kind == V::WrongPassword;
        Messages::show(this, v.refusal->message, v.kind == V::NoSuchCode ? u"Login"_s : windowTitle(),
                       warning ? Messages::Warning : Messages::Information);
        if (QLineEdit *box = v.refusal->focus == LoginService::CodeBox       ? m_code
                             : v.refusal->focus == LoginService::PasswordBox ? m_password
                                                                             : nullptr) {
            box->setFocus();
            box->selectAll();
        }
        failedTry();
        return;
    }

    LogOK = true;
    // from here on nothing stops the login
    if (!m_serverFromCommandLine) {
        ConnectionClient::saveSetting(u"server_port"_s, TextUtil::numberText(TextUtil::leadingNumber(ServerPort)));
        ConnectionClient::saveSetting(u"server_name"_s, ServerName);
    }
    m_loginTime = LoginService::recordLogin(code);
    hide();
}

void frmLogin::failedTry()
{
    ++m_failedTries;
    if (m_failedTries >= 3) {
        Messages::warning(this, u"工号或密码输错三次, 你无权使用本系统!"_s, u"Login"_s);
        endProgram();
    }
}

void frmLogin::Logout()
{
    if (m_loggedOut)
        return;
    m_loggedOut = true;
    m_client->abort();
    if (!m_loginTime.isEmpty())
        LoginService::recordLogout(m_loginTime, g().LoginUserCode.toString());
    endProgram();
}

void frmLogin::endProgram()
{
    hide();
    LoginService::endProgram();
}

void frmLogin::onCheckConnect()
{
    if (m_server->text().trimmed().isEmpty()) {
        Messages::warning(this, u"服务器名不能为空！"_s, u"连接"_s);
        m_changeServer->setChecked(true);
        m_server->setFocus();
        return;
    }
    const QString port = m_port->text().trimmed();
    if (port.isEmpty() || !TextUtil::isNumeric(port)) {
        Messages::warning(this, port.isEmpty() ? u"服务器端口不能为空！"_s : u"服务器端口应为数字！"_s,
                          u"连接"_s);
        m_changeServer->setChecked(true);
        m_port->setFocus();
        return;
    }
    m_port->setText(TextUtil::numberText(TextUtil::leadingNumber(port)));
    connectToServer();
}

void frmLogin::onChangeServer(bool ticked)
{
    m_server->setReadOnly(!ticked);
    m_port->setReadOnly(!ticked);
    if (ticked)
        m_server->setFocus();
}

void frmLogin::onOk()
{
    if (!m_code->text().isEmpty() && m_ok->isEnabled())
        checkLogin();
}

void frmLogin::onOwnPassword()
{
    if (openDatabase())
        Windows::open(u"frmOwnPwd"_s, Windows::Modal, this);
}

void frmLogin::onCancel()
{
    LogOK = false;
    m_client->closeSocket();
    hide();
}

void frmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_activated)
        return;
    m_activated = true;
    m_code->setFocus();
    if (!m_server->text().isEmpty() && !m_port->text().isEmpty())
        QTimer::singleShot(0, this, [this] {
            QCoreApplication::processEvents();
            connectToServer();
        });
}

void frmLogin::closeEvent(QCloseEvent *e)
{
    e->accept();
    Logout();
}

void frmLogin::keyPressEvent(QKeyEvent *e)
{
    // no button of this window is pressed by Esc or Enter
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmLogin::eventFilter(QObject *o, QEvent *e)
{
    if ((o == m_code || o == m_password) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == m_code)
                m_password->setFocus();
            else
                onOk();
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_cancel->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
