#pragma once
#include "FindConditions.h"

#include "core/ui/FormWindow.h"

class QCheckBox;
class QDateTimeEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The query-condition dialog "确定查找条件" of the staff and salary windows.
//
// A caller:
//   g().FindTable = "S_Employee" (or "Q_Salary" with g().SelItemIndex = the salary table);
//   g().DialogOK = 1;                          // optional: the salary windows set it before showing
//   Windows::open("A_Find", Windows::Modal);
//   if (g().DialogOK == 1) ...                 // confirmed: apply the answers
//     g().FindFilter   recordset filter ("" for none); date and empty-value conditions filter too
//     g().FindFormula  report selection formula ("" for none), fields as {Table.Field}
//     g().FindSortField, g().FindSortOrder   column and "Asc"/"Desc", both "" for no sort
//   Windows::unload("A_Find");                 // when the caller closes
// Confirming sets DialogOK 1 and the answers; cancelling sets DialogOK 0 and leaves the answers.
// Both hide the dialog: it stays loaded and shows its last conditions at the next opening. Opened
// with another FindTable it reads that table's catalogue and starts with empty rows. The birthday
// condition (filter on the staff list's B_Day / B_Mon columns) is offered for "S_Employee" only.
class A_Find : public FormWindow {
    Q_OBJECT
public:
    explicit A_Find(QWidget *parent = nullptr);

    const QList<FindConditions::Entry> &catalogue() const { return m_catalogue; }
    QCheckBox *birthdayCheck() const { return m_birthday; }
    QLineEdit *birthdayText() const { return m_birthText; }
    QDateTimeEdit *birthdayPicker() const { return m_birthPicker; }
    QCheckBox *rowCheck(int n) const { return m_rowCheck[n]; }
    QComboBox *fieldBox(int n) const { return m_field[n]; }
    QComboBox *operatorBox(int n) const { return m_op[n]; }
    QComboBox *valueBox(int n) const { return m_value[n]; }
    QRadioButton *joinAnd(int n) const { return m_joinAnd[n]; }
    QRadioButton *joinOr(int n) const { return m_joinOr[n]; }
    QCheckBox *sortCheck() const { return m_sortCheck; }
    QComboBox *sortBox() const { return m_sort; }
    QRadioButton *descending() const { return m_desc; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    void confirm();
    void cancel();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void loadCatalogue();
    void clearRows();
    void fieldChosen(int n);
    void enableRow(int n);
    QString m_table;
    int m_itemFlag = 0;
    QList<FindConditions::Entry> m_catalogue;
    QCheckBox *m_birthday;
    QLineEdit *m_birthText;
    QDateTimeEdit *m_birthPicker;
    QLabel *m_birthHint;
    QCheckBox *m_rowCheck[3];
    QComboBox *m_field[3];
    QComboBox *m_op[3];
    QComboBox *m_value[3];
    QString m_chosen[3];      // the caption last chosen in each row's field box
    QRadioButton *m_joinAnd[2];
    QRadioButton *m_joinOr[2];
    QCheckBox *m_sortCheck;
    QComboBox *m_sort;
    QRadioButton *m_asc;
    QRadioButton *m_desc;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
