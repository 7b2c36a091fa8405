#pragma once
#include "ConnectionClient.h"
#include "Handshake.h"

#include <QDialog>
#include <QVariant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: asks the connection server for the database (ConnectionClient), opens it and
// logs the operator in (LoginService). Shown modally at start-up; after a login it stays loaded
// and hidden, keeping the connection and its keepalive, until its unloading ends the program.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    // commandLine: the program's arguments joined by blanks
    explicit frmLogin(const QString &commandLine = currentCommandLine(), QWidget *parent = nullptr);
    ~frmLogin() override;

    static QString currentCommandLine();

    // read by the start-up sequence and saved at login
    bool LogOK = false;
    QVariant ServerName;
    QString ServerPort;

    // The unloading at shut-down (and by the close box): closes the connection, writes the logout
    // time of this login and ends the program.
    void Logout();

    const Handshake::Key &handshakeKey() const;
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
    void connectToServer();
    void answered(const ConnectionClient::Answer &a);
    bool openDatabase();
    void checkLogin();
    void onCheckConnect();
    void onChangeServer(bool ticked);
    void onOk();
    void onOwnPassword();
    void onCancel();
    void failedTry();
    void setStatus(const QString &text);
    void setButtonsEnabled(bool on);
    void endProgram();

    QCheckBox *m_changeServer = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QPushButton *m_checkConnect = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_ownPassword = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_status = nullptr;             // the status bar's first panel
    ConnectionClient *m_client = nullptr;

    QString m_connString;
    Handshake::Reply m_reply;   // the database fields of the last good reply
    bool m_activated = false;
    bool m_serverFromCommandLine = false;
    int m_failedTries = 0;
    QString m_loginTime;
    bool m_loggedOut = false;
};
