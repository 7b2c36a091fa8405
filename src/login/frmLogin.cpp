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
    return QSettings(QStringLiteral("Quarnel"), QStringLiteral("Quarnel"));
}

const QString kClients = QStringLiteral("clients");

} // namespace

frmLogin::frmLogin(const QString &commandLine, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    buildUi();

    Activated = false;
    ServerFromCommandLine = false;
    readCommandLine(commandLine);
    setWindowTitle(QStringLiteral("用户登录    程序版本：") + AppVersionText());
    FailedTries = 0;
    if (!ServerFromCommandLine) {
        QSettings s = clientSettings();
        s.beginGroup(kClients);
        TxtServerPort->setText(s.value(QStringLiteral("server_port"), 6000).toString());
        TxtServer->setText(s.value(QStringLiteral("server_name"), QString()).toString());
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
    Check1 = new QCheckBox(QStringLiteral("更改服务器"), frame);
    Check1->setObjectName(QStringLiteral("Check1"));
    TxtServer = new QLineEdit(frame);
    TxtServer->setObjectName(QStringLiteral("TxtServer"));
    TxtServer->setAccessibleName(QStringLiteral("服务器"));
    TxtServerPort = new QLineEdit(frame);
    TxtServerPort->setObjectName(QStringLiteral("TxtServerPort"));
    TxtServerPort->setAccessibleName(QStringLiteral("端口"));
    TxtServerPort->setMaximumWidth(70);
    for (QLineEdit *e : {TxtServer, TxtServerPort}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
        e->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: darkcyan; }"));
    }
    CMconnect = new QPushButton(QStringLiteral("检测连接"), frame);
    CMconnect->setObjectName(QStringLiteral("CMconnect"));
    auto *top = new QHBoxLayout(frame);
    top->addWidget(Check1);
    top->addWidget(TxtServer, 1);
    top->addWidget(TxtServerPort);
    top->addWidget(CMconnect);

    auto *lblCode = new QLabel(QStringLiteral("工 号:"), this);
    TxtCode = new QLineEdit(this);
    TxtCode->setObjectName(QStringLiteral("Text1_0"));
    lblCode->setBuddy(TxtCode);
    TxtCode->setAccessibleName(QStringLiteral("工 号"));
    auto *lblPwd = new QLabel(QStringLiteral("密 码:"), this);
    TxtPassword = new QLineEdit(this);
    TxtPassword->setObjectName(QStringLiteral("Text1_1"));
    lblPwd->setBuddy(TxtPassword);
    TxtPassword->setAccessibleName(QStringLiteral("密 码"));
    for (QLineEdit *e : {TxtCode, TxtPassword}) {
        e->setEchoMode(QLineEdit::Password);
        selectAllOnFocus(e);
        e->installEventFilter(this);
    }

    cmdOK = new QPushButton(QStringLiteral("进入系统"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    CmdPassWord = new QPushButton(QStringLiteral("自设密码"), this);
    CmdPassWord->setObjectName(QStringLiteral("CmdPassWord"));
    cmdCancel = new QPushButton(QStringLiteral("退 出"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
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
    sbr1->setObjectName(QStringLiteral("sbr1"));
    bar->addWidget(sbr1, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addLayout(middle);
    lay->addWidget(bar);
    resize(434, 204);

    Winsock1 = new QTcpSocket(this);
    Winsock1->setObjectName(QStringLiteral("Winsock1"));
    // a reply is a few hundred bytes: the socket never holds more than this
    Winsock1->setReadBufferSize(MaxReadBuffer);
    TimerCheck = new QTimer(this);
    TimerCheck->setObjectName(QStringLiteral("TimerCheck"));
    TimerCheck->setInterval(50);
    TimerCom = new QTimer(this);
    TimerCom->setObjectName(QStringLiteral("TimerCom"));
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
    const QString login = valueOf(QStringLiteral("autologin="));
    const qsizetype slash = login.indexOf(u'/');
    if (!login.isNull() && slash >= 0) {
        TxtCode->setText(login.left(slash));
        TxtPassword->setText(login.mid(slash + 1));
    }
    const QString url = valueOf(QStringLiteral("serverurl="));
    if (!url.isNull()) {
        const qsizetype atSign = url.indexOf(u'@');
        if (atSign < 0) {
            TxtServer->setText(url);
            TxtServerPort->setText(QStringLiteral("6000"));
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
                          QStringLiteral("连接服务器出错，请检查服务器与端口设置！\n出错原因：")
                              + Winsock1->errorString(),
                          QStringLiteral("连接出错"));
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
        refusal = QStringLiteral("The host name is empty.");
    else if (port < 1 || port > 65535)
        refusal = QStringLiteral("Invalid port number: %1").arg(port);
    if (!refusal.isEmpty()) {
        Messages::warning(this, QStringLiteral("配置服务器出错，请检查！\n") + refusal, QStringLiteral("登录"));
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
        setStatus(QStringLiteral("正在请求进入系统......(%1)").arg(n));
        if (n > 10) {
            TimerCheck->stop();
            setStatus(QStringLiteral("未能与服务器连接上，请重新检查后再连接"));
        }
        return;
    }
    setStatus(QStringLiteral("正在连接到服务器......(%1)").arg(n));
    if (Winsock1->state() != QAbstractSocket::ConnectedState) {
        if (n > 10) {
            setStatus(QStringLiteral("未能连接到服务器,请检查服务器设置与网络连接。"));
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
    if (f.at(1) != QLatin1String("1") && f.at(1) != QLatin1String("2")) {
        setStatus(f.at(2));
        return;
    }
    if (f.size() < 8)
        return;
    if (!f.at(2).isEmpty())
        Messages::info(this, f.at(2), windowTitle());
    if (f.at(1) == QLatin1String("2"))
        return;

    ConnString = QStringLiteral("Provider=SQLOLEDB.1;Trusted Connection=no;") + QStringLiteral("Data Source=") + f.at(4)
        + u';' + QStringLiteral("Initial Catalog=") + f.at(5) + u';' + QStringLiteral("User ID=") + f.at(6) + u';'
        + QStringLiteral("Password=") + f.at(7) + u';';
    g().RptConnect = QStringLiteral("Dsn=") + f.at(4) + QStringLiteral(";Uid=") + f.at(6) + QStringLiteral(";Pwd=")
        + f.at(7) + QStringLiteral(";Dsq=") + f.at(5);
    m_reply = Handshake::Reply{f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6), f.at(7)};

    if (!OpenDatabase()) {
        setStatus(QStringLiteral("连接数据库出错，请检查服务器设置后重新连接"));
        return;
    }
    ServerName = TxtServer->text();
    ServerPort = TxtServerPort->text();
    setStatus(QStringLiteral("请输入工号及密码进入系统"));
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
                throw DbError(QStringLiteral("The database file does not exist: ") + path);
            openEmbedded(path);
        } else {
            OdbcParams p = OdbcParams::fromDataSource(source);
            {
                QSettings s = clientSettings();
                s.beginGroup(kClients);
                p.tdsVersion = s.value(QStringLiteral("tds_version"), p.tdsVersion).toString();
            }
            p.database = m_reply.database;
            p.user = m_reply.user;
            p.password = m_reply.password;
            DBConn().openOdbc(Database::odbcConnectionString(p));
        }
        DBConn().query(QStringLiteral("Select Count(UserCode) from Users"));
    } catch (const DbError &e) {
        Messages::show(this, QStringLiteral("连接数据库时出错,原因：\n\n") + e.text(), QStringLiteral("Login"),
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
            Messages::info(this, QStringLiteral("工号不存在"), windowTitle());
            failedTry();
            return;
        }
        Recordset user = DBConn().query(
            QStringLiteral("SELECT password,ChineseName,RoleID,OwnerPwd FROM Users where Availability=1 and UserCode=?"),
            {code});
        if (user.isEmpty()) {
            Messages::warning(this, QStringLiteral("无此工号, 请重新输入!"), QStringLiteral("Login"));
            TxtCode->setFocus();
            TxtCode->selectAll();
            failedTry();
            return;
        }
        QString expected = user.text(QStringLiteral("password"));
        const QString own = user.text(QStringLiteral("OwnerPwd"));
        if (!own.isEmpty())
            expected = DecodeOwnPwd(own);
        if (password.trimmed() != expected.trimmed()) {
            Messages::warning(this, code + QStringLiteral("密码错误, 请重新输入!"), windowTitle());
            TxtPassword->setFocus();
            TxtPassword->selectAll();
            failedTry();
            return;
        }
        g().LoginUserCode = code;
        g().LoginUserName = user.text(QStringLiteral("ChineseName"));
        g().LoginRoleID = user.value(QStringLiteral("RoleID")).toString();
        Recordset role = DBConn().query(QStringLiteral("Select * From Roles Where RoleId=?"),
                                        {user.value(QStringLiteral("RoleID"))});
        if (role.isEmpty() || !flagSet(role.value(QStringLiteral("HouTai")))) {
            Messages::info(this, QStringLiteral("你无权限进入本系统"), windowTitle());
            failedTry();
            return;
        }
    } catch (const DbError &e) {
        Messages::error(this, QStringLiteral("登录时出现错误！原因："), e.text(), windowTitle());
        return;
    }

    LogOK = true;
    // from here on nothing stops the login
    if (!ServerFromCommandLine) {
        QSettings s = clientSettings();
        s.beginGroup(kClients);
        s.setValue(QStringLiteral("server_port"), TextUtil::numberText(TextUtil::leadingNumber(ServerPort)));
        s.setValue(QStringLiteral("server_name"), ServerName);
    }
    LoginTimeText = GetServerTime();
    // the shared database may lack the log's id and version (the embedded one has them); refused when there
    DBConn().execEach(DBConn().dialect().addIdentityColumn(QStringLiteral("Logs"), QStringLiteral("ID"),
                                                           {QStringLiteral("AppVersion varchar(20) NULL")}));
    try {
        DBConn().exec(QStringLiteral("insert into Logs (LoginTime,UserCode,Operate,AppVersion,CmptName) Values (?,?,?,?,?)"),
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
        Messages::warning(this, QStringLiteral("工号或密码输错三次, 你无权使用本系统!"), QStringLiteral("Login"));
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
            DBConn().exec(QStringLiteral("update Logs set logouttime=") + DBConn().dialect().nowDateTime()
                              + QStringLiteral(" where LoginTime=? and UserCode=?"),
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
        Messages::warning(this, QStringLiteral("服务器名不能为空！"), QStringLiteral("连接"));
        Check1->setChecked(true);
        TxtServer->setFocus();
        return;
    }
    const QString port = TxtServerPort->text().trimmed();
    if (port.isEmpty() || !TextUtil::isNumeric(port)) {
        Messages::warning(this, port.isEmpty() ? QStringLiteral("服务器端口不能为空！") : QStringLiteral("服务器端口应为数字！"),
                          QStringLiteral("连接"));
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
        Windows::open(QStringLiteral("frmOwnPwd"), Windows::Modal, this);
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
