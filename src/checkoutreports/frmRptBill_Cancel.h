#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;

// The checkouts that cashier stations cancelled after settling, line by line, by cancellation period
// and conditions, with totals, a print preview and export.
class frmRptBill_Cancel : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptBill_Cancel(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *userBox() const { return m_user; }
    ConditionBox *houseBox() const { return m_house; }
    QLineEdit *textBox(int i) const { return m_text[i]; }   // 流水号, 手牌, 技师
    QLabel *countPanel() const { return m_count; }
    void QueryCancelledBills();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QDateTimeEdit *m_picker[2];
    ConditionBox *m_user, *m_house;
    QLineEdit *m_text[3];
    DataGrid *m_grid;
    QLabel *m_count;
    bool m_firstActivate = true;
};
