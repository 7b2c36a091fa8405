#pragma once
#include "Handshake.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTcpSocket;
class QTimer;

// The login window: asks the connection server for the database, opens it and logs the operator
// in. Shown modally at start-up; after a login it stays loaded and hidden, keeping the socket and
// the keepalive, until its unloading ends the program.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    // commandLine: the program's arguments joined by blanks
    explicit frmLogin(const QString &commandLine = currentCommandLine(), QWidget *parent = nullptr);
    ~frmLogin() override;

    static QString currentCommandLine();
    static constexpr qint64 MaxReadBuffer = 64 * 1024;

    // read by the start-up sequence and saved at login
    bool LogOK = false;
    QVariant ServerName;
    QString ServerPort;

    QString Pass_Encode(const QString &text) const;
    QString Pass_Decode(const QString &text) const;
    bool SendData(const QString &SendStr, bool MsgBL);
    void ConnectToServer();
    bool OpenDatabase();
    void CheckLogin();

    // The unloading at shut-down (and by the close box): closes the socket, writes the logout
    // time of this login and ends the program.
    void Logout();

    // How the program ends (the third failed try, the unloading). Tests replace it.
    static void setProgramEnd(std::function<void()> f);
    static bool programEnded();
    static void resetProgramEnded();

    const Handshake::Key &handshakeKey() const { return m_key; }
    QString statusText() const;

Q_SIGNALS:
    // every text written into the status bar's first panel
    void statusChanged(const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void readCommandLine(const QString &commandLine);
    void onCheckConnect();
    void onChangeServer(bool ticked);
    void onOk();
    void onOwnPassword();
    void onCancel();
    void onCheckTick();
    void onKeepaliveTick();
    void onReadyRead();
    void failedTry();
    void setStatus(const QString &text);
    void setButtonsEnabled(bool on);
    void endProgram();

    QCheckBox *Check1 = nullptr;
    QLineEdit *TxtServer = nullptr;
    QLineEdit *TxtServerPort = nullptr;
    QPushButton *CMconnect = nullptr;
    QLineEdit *TxtCode = nullptr;       // Text1(0)
    QLineEdit *TxtPassword = nullptr;   // Text1(1)
    QPushButton *cmdOK = nullptr;
    QPushButton *CmdPassWord = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *sbr1 = nullptr;             // the status bar's first panel
    QTcpSocket *Winsock1 = nullptr;
    QTimer *TimerCheck = nullptr;
    QTimer *TimerCom = nullptr;

    QString m_alphabet;
    Handshake::Key m_key{};
    QString ConnString;
    Handshake::Reply m_reply;   // the database fields of the last good reply
    bool RequestSent = false;
    quint16 CheckTicks = 0;
    bool Activated = false;
    bool ServerFromCommandLine = false;
    int FailedTries = 0;
    QString LoginTimeText;
    bool m_loggedOut = false;
};
