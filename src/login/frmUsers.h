#pragma once
#include "core/ui/FunctionWindow.h"

class CardReadRequest;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

// The operators window: the Users table in a read-only grid, changed through the edit panel under
// the role-level guard.
class frmUsers : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmUsers(QWidget *parent = nullptr);

    // the role-level guard: true allows the action; false means its message has been shown
    bool CheckRoleLevel(int targetRoleId);

    DataGrid *grid() const { return tdbgrdUsers; }
    EditPanel *editPanel() const { return Picture2; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void columnSetup();
    void buildOwnPwdList();
    bool isOwnCode(const QString &code) const;
    void addUser();
    void changeUser();
    void deleteUser();
    void clearOwnPwd();
    void fillPanel(bool adding);
    bool save();
    void readCard();
    void endCardRead();

    DataGrid *tdbgrdUsers = nullptr;
    EditPanel *Picture2 = nullptr;
    QLineEdit *Text1[5] = {};
    QComboBox *Combo1[3] = {};
    QPushButton *Command1 = nullptr;
    OverlayPanel *Picture1 = nullptr;
    QPushButton *Label2 = nullptr;
    CardReadRequest *m_card = nullptr;
    QList<int> m_roleIds;
    QString m_editedCode;
};
