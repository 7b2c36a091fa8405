#include "main/TestMain.h"
// The real program from outside: started against a test database and the connection server, logged
// in with autologin, driven by keys as an operator gives them. The program draws on Qt's VNC screen
// (a platform plugin of Qt itself), and the test types through the VNC protocol: nothing in the
// program knows it is being driven.
#include "login/LoginFixture.h"
#include "core/report/ReportEngine.h"

#include <QDir>
#include <QElapsedTimer>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#ifndef BACKOFFICE_EXE
#error "BACKOFFICE_EXE names the program under test"
#endif

namespace {

// The keyboard side of an RFB (VNC) client: the handshake without authentication, then key events.
class VncKeyboard {
public:
    bool connectTo(quint16 port)
    {
        QElapsedTimer trying;
        trying.start();
        while (trying.elapsed() < NeverEnds::ms()) {
            m_s.connectToHost(QHostAddress::LocalHost, port);
            if (m_s.waitForConnected(200))
                break;
            m_s.abort();
            QTest::qWait(100);
        }
        if (m_s.state() != QAbstractSocket::ConnectedState)
            return false;
        const QByteArray version = read(12);
        if (!version.startsWith("RFB "))
            return false;
        const bool v38 = version >= "RFB 003.007";
        m_s.write(v38 ? "RFB 003.008\n" : "RFB 003.003\n");
        if (v38) {
            const QByteArray n = read(1);
            if (n.isEmpty() || read(quint8(n.at(0))).indexOf(char(1)) < 0)
                return false;
            m_s.write(QByteArray(1, char(1)));   // no authentication
            if (qFromBigEndian<quint32>(read(4).constData()) != 0)
                return false;
        } else if (qFromBigEndian<quint32>(read(4).constData()) != 1) {
            return false;
        }
        m_s.write(QByteArray(1, char(1)));   // shared
        const QByteArray init = read(24);
        if (init.size() < 24)
            return false;
        read(qFromBigEndian<quint32>(init.constData() + 20));   // the desktop's name
        return true;
    }
    void key(quint32 keysym, bool down)
    {
        QByteArray m(8, 0);
        m[0] = 4;
        m[1] = down ? 1 : 0;
        qToBigEndian<quint32>(keysym, m.data() + 4);
        m_s.write(m);
        m_s.flush();
        QTest::qWait(60);
    }
    void press(quint32 keysym, quint32 modifier = 0)
    {
        if (modifier)
            key(modifier, true);
        key(keysym, true);
        key(keysym, false);
        if (modifier)
            key(modifier, false);
    }

private:
    QByteArray read(qint64 n)
    {
        QByteArray out;
        while (out.size() < n) {
            if (m_s.bytesAvailable() == 0 && !m_s.waitForReadyRead(NeverEnds::ms()))
                break;
            out += m_s.read(n - out.size());
        }
        return out;
    }
    QTcpSocket m_s;
};

constexpr quint32 XK_Return = 0xff0d;
constexpr quint32 XK_Alt_L = 0xffe9;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}

class TstProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void confirmedExitEndsTheProgramWithLogoutTime();
    void connectionToTheServerStaysOpen();
    void reportsPrintFromTheProgramsFolder();

private:
    // starts the program logged in; answers whether its login row appeared
    bool start(LoginFixture &f, QProcess &p, quint16 vncPort);
    QTemporaryDir m_home;
    QTemporaryDir m_settings;
};

void TstProgram::initTestCase()
{
    isolateLoginTests(m_settings);
    QVERIFY(QFileInfo(QStringLiteral(BACKOFFICE_EXE)).isExecutable());
}

bool TstProgram::start(LoginFixture &f, QProcess &p, quint16 vncPort)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"vnc:size=1366x768:port=%1"_s.arg(vncPort));
    env.insert(u"HOME"_s, m_home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(BACKOFFICE_EXE),
            {u"serverurl='127.0.0.1@%1'"_s.arg(f.server->port()), u"autologin='ab1/abc'"_s});
    // a busy machine starts the program and upgrades its schema slowly: the waits end when done
    if (!p.waitForStarted(NeverEnds::ms()))
        return false;
    return QTest::qWaitFor([&] { return f.count(u"select count(*) from Logs where UserCode='ab1'"_s) == 1; },
                           NeverEnds::ms());
}

void TstProgram::confirmedExitEndsTheProgramWithLogoutTime()
{
    LoginFixture f;
    QProcess p;
    const quint16 vnc = freePort();
    QVERIFY(start(f, p, vnc));
    QTest::qWait(1500);   // the main window comes up after the schema upgrade
    QCOMPARE(p.state(), QProcess::Running);

    VncKeyboard kb;
    QVERIFY(kb.connectTo(vnc));
    // a loaded machine may bring the main window up late: the keys are given again until it ends
    bool ended = false;
    QElapsedTimer trying;
    trying.start();
    while (!ended && trying.elapsed() < NeverEnds::ms()) {
        kb.press('x', XK_Alt_L);   // 退出(&X)
        QTest::qWait(800);
        QCOMPARE(p.state(), QProcess::Running);   // the question waits for its answer
        kb.press(XK_Return);       // 是, the default button of "是否退出系统"
        ended = p.state() == QProcess::NotRunning || p.waitForFinished(3000);
    }
    if (!ended)
        p.kill();
    QVERIFY(ended);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(f.count(u"select count(*) from Logs where UserCode='ab1' and LogOutTime is not null"_s), 1);
}

void TstProgram::connectionToTheServerStaysOpen()
{
    LoginFixture f;
    QProcess p;
    QVERIFY(start(f, p, freePort()));
    QTest::qWait(3000);
    QCOMPARE(f.server->connections(), 1);
    QCOMPARE(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished(5000);
}

// the built program finds its templates in "report" beside it, as the print windows ask for them
void TstProgram::reportsPrintFromTheProgramsFolder()
{
    const QDir beside(QFileInfo(QStringLiteral(BACKOFFICE_EXE)).absoluteDir().filePath(u"report"_s));
    const QDir source(QDir(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR")).filePath(u"report"_s));
    const QStringList templates = source.entryList({u"*.rpt"_s}, QDir::Files);
    QVERIFY(!templates.isEmpty());
    for (const QString &t : templates)
        QVERIFY2(beside.exists(t), qPrintable(beside.filePath(t)));

    TestDb db;
    ReportEngine::setReportFolder(beside.path());
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"EmpSumHoliday.rpt"_s));
    r.setFormula(0, u"RTitle='2024-05-01至2024-05-31 技师考勤汇总表'"_s);
    QTemporaryDir out;
    const QString pdf = out.filePath(u"holiday.pdf"_s);
    r.printToPdf(pdf);
    ReportEngine::setReportFolder(QString());
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(r.text().contains(u"技师考勤汇总表"_s));
}

QB_TEST_MAIN(TstProgram)
#include "tst_program.moc"

using namespace Qt::StringLiterals;
