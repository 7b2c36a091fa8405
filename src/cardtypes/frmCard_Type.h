#pragma once
#include "core/ui/FunctionWindow.h"
#include "core/ui/PickListPanel.h"

#include <QHash>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// The card type register: one editable grid over CardTypes. The three code-text columns are
// locked and edited through their panels (use limit, override roles, hand-typed card numbers).
class frmCard_Type : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_Type(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    EditPanel *limitPanel() const { return m_limitPanel; }
    QRadioButton *periodOption(int i) const { return m_period[i]; }
    QLineEdit *countBox() const { return m_count; }
    PickListPanel *rolePanel() const { return m_rolePanel; }
    PickListPanel *inputPanel() const { return m_inputPanel; }
    QCheckBox *smsBox() const { return m_sms; }
    // 0 "禁止付款消费", 1 "禁止积分", 2 "禁止折扣"
    QCheckBox *inputRoleBox(int i) const { return m_inputChecks[i]; }

private:
    void EnsureCardTypeColumns();
    void OpenCardTypeGrid();
    void FillTimesLimitList();
    void FillTimesLimitRoleList();
    void FillInputCardNoRoleList();
    void fillRoleTexts(const QString &caption, const QString &field,
                       QString (*show)(const QString &, const QHash<qint64, QString> &));
    QHash<qint64, QString> roleNames() const;
    QList<GridValueItem> replacementTypes() const;
    QString currentCode() const;
    void beforeCellUpdate(GridCellUpdate &e);
    void beforeDelete(GridDelete &e);
    void carryCode(int row);
    // the in-use test; false (and nothing more to do) when it failed and was reported
    bool testInUse(const QString &code, bool &inUse);
    void openDetail();
    void openLimitPanel();
    bool confirmLimit();
    void openRolePanel();
    bool confirmRoles();
    void openInputPanel();
    void showInputChecks();   // the input panel's boxes from the current row
    bool confirmInput();
    // sets the panel's column, stamps and writes the row at once; false when the write failed
    bool writePanelValue(const QString &column, const QString &text, const std::function<void()> &showAgain);
    void showLimit();

    DataGrid *m_grid;
    EditPanel *m_limitPanel;
    QRadioButton *m_period[4];
    QLineEdit *m_count;
    PickListPanel *m_rolePanel;
    PickListPanel *m_inputPanel;
    QCheckBox *m_sms;
    QCheckBox *m_inputChecks[3];
};
