#include "frmLogin.h"

#include "LoginSupport.h"
#include "OwnPwd.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/data/PrivateProfile.h"
#include "core/ui/SelectOnFocus.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/data/Workstation.h"
#include "core/ui/Windows.h"
#include "core/ui/BusyWait.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Opens the embedded database file: refused with a plain reason when the file or its folder cannot
// be written, and another station's write lock is waited for with the windows painted and the
// operator asked to retry.
void openEmbedded(const QString &path)
{
    const QString problem = Database::embeddedAccessProblem(path);
    if (!problem.isEmpty())
        throw DbError(problem);
    BusyWait::install();
    DBConn().openSqlite(path);
}

std::function<void()> &programEndHandler()
{
    static std::function<void()> f = [] { QCoreApplication::exit(0); };
    return f;
}
bool g_programEnded = false;

bool flagSet(const QVariant &v)
{
    if (v.isNull())
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : v.toBool();
}

QSettings clientSettings()
{
    return QSettings(u"Quarnel"_s, u"Quarnel"_s);
}

const QString kClients = u"clients"_s;

} // namespace

frmLogin::frmLogin(const QString &commandLine, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmLogin"_s);
    buildUi();

    Activated = false;
    ServerFromCommandLine = false;
    readCommandLine(commandLine);
    setWindowTitle(u"用户登录    程序版本："_s + AppVersionText());
    FailedTries = 0;
    if (!ServerFromCommandLine) {
        QSettings s = clientSettings();
        s.beginGroup(kClients);
        TxtServerPort->setText(s.value(u"server_port"_s, 6000).toString());
        TxtServer->setText(s.value(u"server_name"_s, QString()).toString());
    }
    m_alphabet = Handshake::alphabetSetting(PrivateProfile::sysIniPath());
    m_key = Handshake::newKey();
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
    Check1 = new QCheckBox(u"更改服务器"_s, frame);
    Check1->setObjectName(u"Check1"_s);
    TxtServer = new QLineEdit(frame);
    TxtServer->setObjectName(u"TxtServer"_s);
    TxtServer->setAccessibleName(u"服务器"_s);
    TxtServerPort = new QLineEdit(frame);
    TxtServerPort->setObjectName(u"TxtServerPort"_s);
    TxtServerPort->setAccessibleName(u"端口"_s);
    TxtServerPort->setMaximumWidth(70);
    for (QLineEdit *e : {TxtServer, TxtServerPort}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
        e->setStyleSheet(u"QLineEdit { color: white; background: darkcyan; }"_s);
    }
    CMconnect = new QPushButton(u"检测连接"_s, frame);
    CMconnect->setObjectName(u"CMconnect"_s);
    auto *top = new QHBoxLayout(frame);
    top->addWidget(Check1);
    top->addWidget(TxtServer, 1);
    top->addWidget(TxtServerPort);
    top->addWidget(CMconnect);

    auto *lblCode = new QLabel(u"工 号:"_s, this);
    TxtCode = new QLineEdit(this);
    TxtCode->setObjectName(u"Text1_0"_s);
    lblCode->setBuddy(TxtCode);
    TxtCode->setAccessibleName(u"工 号"_s);
    auto *lblPwd = new QLabel(u"密 码:"_s, this);
    TxtPassword = new QLineEdit(this);
    TxtPassword->setObjectName(u"Text1_1"_s);
    lblPwd->setBuddy(TxtPassword);
    TxtPassword->setAccessibleName(u"密 码"_s);
    for (QLineEdit *e : {TxtCode, TxtPassword}) {
        e->setEchoMode(QLineEdit::Password);
        selectAllOnFocus(e);
        e->installEventFilter(this);
    }

    cmdOK = new QPushButton(u"进入系统"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    CmdPassWord = new QPushButton(u"自设密码"_s, this);
    CmdPassWord->setObjectName(u"CmdPassWord"_s);
    cmdCancel = new QPushButton(u"退 出"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    for (QPushButton *b : {CMconnect, cmdOK, CmdPassWord, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setButtonsEnabled(false);

    auto *icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    auto *form = new QGridLayout;
    form->addWidget(icon, 0, 0, 2, 1);
    form->addWidget(lblCode, 0, 1);
    form->addWidget(TxtCode, 0, 2);
    form->addWidget(lblPwd, 1, 1);
    form->addWidget(TxtPassword, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(CmdPassWord);
    buttons->addWidget(cmdCancel);
    auto *middle = new QHBoxLayout;
    middle->addLayout(form, 1);
    middle->addLayout(buttons);

    auto *bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    sbr1 = new QLabel(bar);
    sbr1->setObjectName(u"sbr1"_s);
    bar->addWidget(sbr1, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addLayout(middle);
    lay->addWidget(bar);
    resize(434, 204);

    Winsock1 = new QTcpSocket(this);
    Winsock1->setObjectName(u"Winsock1"_s);
    // a reply is a few hundred bytes: the socket never holds more than this
    Winsock1->setReadBufferSize(MaxReadBuffer);
    TimerCheck = new QTimer(this);
    TimerCheck->setObjectName(u"TimerCheck"_s);
    TimerCheck->setInterval(50);
    TimerCom = new QTimer(this);
    TimerCom->setObjectName(u"TimerCom"_s);
    TimerCom->setInterval(30000);

    connect(Check1, &QCheckBox::toggled, this, &frmLogin::onChangeServer);
    connect(CMconnect, &QPushButton::clicked, this, &frmLogin::onCheckConnect);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::onOk);
    connect(CmdPassWord, &QPushButton::clicked, this, &frmLogin::onOwnPassword);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::onCancel);
    connect(TimerCheck, &QTimer::timeout, this, &frmLogin::onCheckTick);
    connect(TimerCom, &QTimer::timeout, this, &frmLogin::onKeepaliveTick);
    connect(Winsock1, &QTcpSocket::readyRead, this, &frmLogin::onReadyRead);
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
        TxtCode->setText(login.left(slash));
        TxtPassword->setText(login.mid(slash + 1));
    }
    const QString url = valueOf(u"serverurl="_s);
    if (!url.isNull()) {
        const qsizetype atSign = url.indexOf(u'@');
        if (atSign < 0) {
            TxtServer->setText(url);
            TxtServerPort->setText(u"6000"_s);
        } else {
            TxtServer->setText(url.left(atSign));
            TxtServerPort->setText(url.mid(atSign + 1));
        }
        ServerFromCommandLine = true;
    }
}

QString frmLogin::statusText() const
{
    return sbr1->text();
}

void frmLogin::setStatus(const QString &text)
{
    sbr1->setText(text);
    Q_EMIT statusChanged(text);
}

void frmLogin::setButtonsEnabled(bool on)
{
    cmdOK->setEnabled(on);
    CmdPassWord->setEnabled(on);
}

QString frmLogin::Pass_Encode(const QString &text) const
{
    return Handshake::Codec(m_alphabet, m_key).encode(text);
}

QString frmLogin::Pass_Decode(const QString &text) const
{
    return Handshake::Codec(m_alphabet, m_key).decode(text);
}

bool frmLogin::SendData(const QString &SendStr, bool MsgBL)
{
    if (Winsock1->state() != QAbstractSocket::ConnectedState)
        return false;
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.encode(SendStr);
    if (Winsock1->write(bytes) == bytes.size()) {
        Winsock1->flush();
        return true;
    }
    if (MsgBL)
        Messages::warning(this,
                          u"连接服务器出错，请检查服务器与端口设置！\n出错原因："_s
                              + Winsock1->errorString(),
                          u"连接出错"_s);
    return false;
}

void frmLogin::ConnectToServer()
{
    setButtonsEnabled(false);
    if (Winsock1->state() != QAbstractSocket::UnconnectedState)
        Winsock1->abort();
    const QString host = TxtServer->text().trimmed();
    const double port = TextUtil::leadingNumber(TxtServerPort->text());
    QString refusal;
    if (host.isEmpty())
        refusal = u"The host name is empty."_s;
    else if (port < 1 || port > 65535)
        refusal = u"Invalid port number: %1"_s.arg(port);
    if (!refusal.isEmpty()) {
        Messages::warning(this, u"配置服务器出错，请检查！\n"_s + refusal, u"登录"_s);
        Check1->setChecked(true);
        return;
    }
    Winsock1->connectToHost(host, quint16(port));
    CheckTicks = 0;
    RequestSent = false;
    TimerCom->stop();
    TimerCheck->start();
}

void frmLogin::onCheckTick()
{
    ++CheckTicks;
    const int n = CheckTicks / 8;
    if (RequestSent) {
        setStatus(u"正在请求进入系统......(%1)"_s.arg(n));
        if (n > 10) {
            TimerCheck->stop();
            setStatus(u"未能与服务器连接上，请重新检查后再连接"_s);
        }
        return;
    }
    setStatus(u"正在连接到服务器......(%1)"_s.arg(n));
    if (Winsock1->state() != QAbstractSocket::ConnectedState) {
        if (n > 10) {
            setStatus(u"未能连接到服务器,请检查服务器设置与网络连接。"_s);
            TimerCheck->stop();
        }
        return;
    }
    const Handshake::Codec codec(m_alphabet, m_key);
    const QString request = Handshake::buildRequest(codec, Handshake::requestText(GetPCName(), AppVersionText()));
    if (SendData(request, true)) {
        RequestSent = true;
        CheckTicks = 0;
    }
}

void frmLogin::onKeepaliveTick()
{
    if (Winsock1->state() == QAbstractSocket::ConnectedState)
        SendData(Handshake::Keepalive, false);
    else
        TimerCom->stop();
}

void frmLogin::onReadyRead()
{
    // replies are taken only while a handshake is under way; anything else the server sends is
    // read and dropped, so that it cannot pile up in memory while the socket stays open
    if (!TimerCheck->isActive()) {
        Winsock1->skip(Winsock1->bytesAvailable());
        return;
    }
    TimerCheck->stop();
    setStatus(QString());
    ConnString.clear();
    g().RptConnect = QString();

    QStringDecoder dec("GBK");
    const QString data = dec.decode(Winsock1->readAll());
    if (data.isEmpty())
        return;
    const QString text = Pass_Decode(data);
    if (!text.startsWith(Handshake::Tag))
        return;
    const QStringList f = text.split(Handshake::FieldSep);
    if (f.size() < 3)
        return;
    if (f.at(1) != u"1"_s && f.at(1) != u"2"_s) {
        setStatus(f.at(2));
        return;
    }
    if (f.size() < 8)
        return;
    if (!f.at(2).isEmpty())
        Messages::info(this, f.at(2), windowTitle());
    if (f.at(1) == u"2"_s)
        return;

    ConnString = u"Provider=SQLOLEDB.1;Trusted Connection=no;"_s + u"Data Source="_s + f.at(4)
        + u';' + u"Initial Catalog="_s + f.at(5) + u';' + u"User ID="_s + f.at(6) + u';'
        + u"Password="_s + f.at(7) + u';';
    g().RptConnect = u"Dsn="_s + f.at(4) + u";Uid="_s + f.at(6) + u";Pwd="_s
        + f.at(7) + u";Dsq="_s + f.at(5);
    m_reply = Handshake::Reply{f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6), f.at(7)};

    if (!OpenDatabase()) {
        setStatus(u"连接数据库出错，请检查服务器设置后重新连接"_s);
        return;
    }
    ServerName = TxtServer->text();
    ServerPort = TxtServerPort->text();
    setStatus(u"请输入工号及密码进入系统"_s);
    TimerCom->start();
    if (!TxtCode->text().isEmpty() && !Check1->isChecked())
        onOk();
}

bool frmLogin::OpenDatabase()
{
    setButtonsEnabled(false);
    if (g().RptConnect.toString().isEmpty() || ConnString.isEmpty())
        return false;
    try {
        const QString source = m_reply.dataSource;
        if (Database::isEmbeddedSource(source)) {
            // a path that names no file would otherwise create an empty database
            const QString path = Database::embeddedPath(source);
            if (!QFileInfo(path).isFile())
                throw DbError(u"The database file does not exist: "_s + path);
            openEmbedded(path);
        } else {
            OdbcParams p = OdbcParams::fromDataSource(source);
            {
                QSettings s = clientSettings();
                s.beginGroup(kClients);
                p.tdsVersion = s.value(u"tds_version"_s, p.tdsVersion).toString();
            }
            p.database = m_reply.database;
            p.user = m_reply.user;
            p.password = m_reply.password;
            DBConn().openOdbc(Database::odbcConnectionString(p));
        }
        DBConn().query(u"Select Count(UserCode) from Users"_s);
    } catch (const DbError &e) {
        Messages::show(this, u"连接数据库时出错,原因：\n\n"_s + e.text(), u"Login"_s,
                       Messages::Critical);
        return false;
    }
    g().DBConnString = ConnString;
    setButtonsEnabled(true);
    TxtCode->setFocus();
    return true;
}

void frmLogin::CheckLogin()
{
    LogOK = false;
    const QString code = TxtCode->text();
    if (code.isEmpty())
        return;
    const QString password = TxtPassword->text();
    try {
        if (code.contains(u'\'') || password.contains(u'"')) {
            Messages::info(this, u"工号不存在"_s, windowTitle());
            failedTry();
            return;
        }
        Recordset user = DBConn().query(
            u"SELECT password,ChineseName,RoleID,OwnerPwd FROM Users where Availability=1 and UserCode=?"_s,
            {code});
        if (user.isEmpty()) {
            Messages::warning(this, u"无此工号, 请重新输入!"_s, u"Login"_s);
            TxtCode->setFocus();
            TxtCode->selectAll();
            failedTry();
            return;
        }
        QString expected = user.text(u"password"_s);
        const QString own = user.text(u"OwnerPwd"_s);
        if (!own.isEmpty())
            expected = DecodeOwnPwd(own);
        if (password.trimmed() != expected.trimmed()) {
            Messages::warning(this, code + u"密码错误, 请重新输入!"_s, windowTitle());
            TxtPassword->setFocus();
            TxtPassword->selectAll();
            failedTry();
            return;
        }
        g().LoginUserCode = code;
        g().LoginUserName = user.text(u"ChineseName"_s);
        g().LoginRoleID = user.value(u"RoleID"_s).toString();
        Recordset role = DBConn().query(u"Select * From Roles Where RoleId=?"_s,
                                        {user.value(u"RoleID"_s)});
        if (role.isEmpty() || !flagSet(role.value(u"HouTai"_s))) {
            Messages::info(this, u"你无权限进入本系统"_s, windowTitle());
            failedTry();
            return;
        }
    } catch (const DbError &e) {
        Messages::error(this, u"登录时出现错误！原因："_s, e.text(), windowTitle());
        return;
    }

    LogOK = true;
    // from here on nothing stops the login
    if (!ServerFromCommandLine) {
        QSettings s = clientSettings();
        s.beginGroup(kClients);
        s.setValue(u"server_port"_s, TextUtil::numberText(TextUtil::leadingNumber(ServerPort)));
        s.setValue(u"server_name"_s, ServerName);
    }
    LoginTimeText = GetServerTime();
    // the shared database may lack the log's id and version (the embedded one has them); refused when there
    DBConn().execEach(DBConn().dialect().addIdentityColumn(u"Logs"_s, u"ID"_s,
                                                           {u"AppVersion varchar(20) NULL"_s}));
    try {
        DBConn().exec(u"insert into Logs (LoginTime,UserCode,Operate,AppVersion,CmptName) Values (?,?,?,?,?)"_s,
                      {LoginTimeText, code, Handshake::ProgramTitle, AppVersionText(), GetPCName()});
    } catch (const DbError &) {
        // the login log row is a record only: a failed insert does not stop the login
    }
    hide();
}

void frmLogin::failedTry()
{
    ++FailedTries;
    if (FailedTries >= 3) {
        Messages::warning(this, u"工号或密码输错三次, 你无权使用本系统!"_s, u"Login"_s);
        endProgram();
    }
}

void frmLogin::Logout()
{
    if (m_loggedOut)
        return;
    m_loggedOut = true;
    Winsock1->abort();
    TimerCheck->stop();
    TimerCom->stop();
    if (!LoginTimeText.isEmpty()) {
        try {
            DBConn().exec(u"update Logs set logouttime="_s + DBConn().dialect().nowDateTime()
                              + u" where LoginTime=? and UserCode=?"_s,
                          {LoginTimeText, g().LoginUserCode});
        } catch (const DbError &) {
            // the program ends anyway; the log row keeps no logout time
        }
    }
    endProgram();
}

void frmLogin::setProgramEnd(std::function<void()> f)
{
    programEndHandler() = f ? std::move(f) : [] { QCoreApplication::exit(0); };
}

bool frmLogin::programEnded()
{
    return g_programEnded;
}

void frmLogin::resetProgramEnded()
{
    g_programEnded = false;
}

void frmLogin::endProgram()
{
    g_programEnded = true;
    hide();
    programEndHandler()();
}

void frmLogin::onCheckConnect()
{
    if (TxtServer->text().trimmed().isEmpty()) {
        Messages::warning(this, u"服务器名不能为空！"_s, u"连接"_s);
        Check1->setChecked(true);
        TxtServer->setFocus();
        return;
    }
    const QString port = TxtServerPort->text().trimmed();
    if (port.isEmpty() || !TextUtil::isNumeric(port)) {
        Messages::warning(this, port.isEmpty() ? u"服务器端口不能为空！"_s : u"服务器端口应为数字！"_s,
                          u"连接"_s);
        Check1->setChecked(true);
        TxtServerPort->setFocus();
        return;
    }
    TxtServerPort->setText(TextUtil::numberText(TextUtil::leadingNumber(port)));
    ConnectToServer();
}

void frmLogin::onChangeServer(bool ticked)
{
    TxtServer->setReadOnly(!ticked);
    TxtServerPort->setReadOnly(!ticked);
    if (ticked)
        TxtServer->setFocus();
}

void frmLogin::onOk()
{
    if (!TxtCode->text().isEmpty() && cmdOK->isEnabled())
        CheckLogin();
}

void frmLogin::onOwnPassword()
{
    if (OpenDatabase())
        Windows::open(u"frmOwnPwd"_s, Windows::Modal, this);
}

void frmLogin::onCancel()
{
    LogOK = false;
    Winsock1->abort();
    hide();
}

void frmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (Activated)
        return;
    Activated = true;
    TxtCode->setFocus();
    if (!TxtServer->text().isEmpty() && !TxtServerPort->text().isEmpty())
        QTimer::singleShot(0, this, [this] {
            QCoreApplication::processEvents();
            ConnectToServer();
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
    if ((o == TxtCode || o == TxtPassword) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == TxtCode)
                TxtPassword->setFocus();
            else
                onOk();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cmdCancel->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
