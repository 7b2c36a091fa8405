#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// Sets an operator's own password in place of the initial one.
class frmOwnPwd : public QDialog {
    Q_OBJECT
public:
    explicit frmOwnPwd(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void onOk();
    QLineEdit *Text1[4] = {};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
