#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

#include "CardListQuery.h"

class QCheckBox;
class QDateTimeEdit;
class QComboBox;
class QLabel;
class QLineEdit;

// The VIP card register: the filtered Cards rows in a read-only grid, their totals in the status
// bar, and the toolbar of the card actions. FormParam "Query" opens it with the changing keys off.
class frmCard : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard(QWidget *parent = nullptr);

    // runs the filter, reloads the grid and the totals line
    void queryCardList();

    DataGrid *grid() const { return m_grid; }
    QComboBox *typeBox() const { return m_type; }
    QLineEdit *textBox(int k) const { return m_text[k]; }
    QComboBox *statusBox() const { return m_status; }
    QCheckBox *birthdayCheck() const { return m_birthday; }
    QDateTimeEdit *birthdayPicker(int k) const { return m_birthPicker[k]; }
    QLabel *totalsLabel() const { return m_totals; }
    // the selection formula of the last query, kept for printing
    QString selectionFormula() const { return m_formula; }
    bool queryMode() const { return m_queryMode; }

private:
    void setUpColumns();
    // a cell of the current row; empty when there is none
    QString cell(const QString &caption) const;
    bool hasCurrentRow() const;
    void requeryList(const QString &findCriteria = QString());
    void openEditor(bool lost);
    void cancelLoss();
    void removeCard();
    void printTableView();
    void printCardReport();
    CardListQuery::Filter filter() const;

    DataGrid *m_grid = nullptr;
    ConditionBox *m_type = nullptr;
    QLineEdit *m_text[5] = {};
    QComboBox *m_status = nullptr;
    QCheckBox *m_birthday = nullptr;
    QDateTimeEdit *m_birthPicker[2] = {};
    QLabel *m_totals = nullptr;
    QString m_formula;
    bool m_queryMode = false;
};
