#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The cards open to a manager's correction: narrowed by type and number, with their totals; the
// chosen card, its number typed once more, opens the correction editor.
class frmCard_ChangeMoney : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_ChangeMoney(QWidget *parent = nullptr);

    void queryCorrectionCards();

    DataGrid *grid() const { return m_grid; }
    QComboBox *typeBox() const { return m_type; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    QLabel *totalsLabel() const { return m_totals; }

private:
    void setUpColumns();
    QString cell(const QString &caption) const;
    void correct();

    DataGrid *m_grid = nullptr;
    ConditionBox *m_type = nullptr;
    QLineEdit *m_cardNo = nullptr;
    QLabel *m_totals = nullptr;
};
