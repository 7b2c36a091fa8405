#pragma once
#include "PenaltyRules.h"

#include "core/ui/FunctionWindow.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

// The register of penalties (mode 0) or rewards (mode 1) of the book's people: the mode is
// PenaltyMode at load, kept for the window's life.
class frmEMP_Penalty : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEMP_Penalty(const PenaltyRules::Book &book = PenaltyRules::technicianBook(), QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    void runQuery();
    QString selectionFormula() const { return m_formula; }
    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QDateTimeEdit *entryPicker(int i) const { return m_entry[i]; }
    QCheckBox *entryBox() const { return m_byEntry; }
    QLineEdit *codeBox() const { return m_code; }
    QComboBox *stateBox() const { return m_state; }
    QLabel *totalsLabel() const { return m_totals; }
    QLabel *periodLabel() const { return m_periodLabel; }

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void tool(const QString &key, const QString &caption, std::function<void()> handler);
    PenaltyRules::Filter filter() const;
    PenaltyRules::State currentState() const;
    void dispose();
    void add();
    void affirm();
    void cancel();
    void print();
    // the entry's row becomes current again, the first row when it is gone
    void showEntry(qint64 id);

    const PenaltyRules::Book &m_book;
    int m_mode;
    DataGrid *m_grid;
    QDateTimeEdit *m_period[2];
    QDateTimeEdit *m_entry[2];
    QCheckBox *m_byEntry;
    QLineEdit *m_code;
    QComboBox *m_state;
    QLabel *m_totals;
    QLabel *m_periodLabel;
    QString m_formula;
    bool m_querying = false;
};
