#pragma once
#include "core/ui/FormWindow.h"

class QListWidget;
class QPlainTextEdit;
class QTextEdit;

// The check of a formula column's formula, in order: full-width parentheses, the square brackets,
// the parentheses, then the database's trial over no row.
struct FormulaCheck {
    enum Kind { Accepted, Plain, Critical };   // Plain: OK button, no icon, the application's title
    Kind kind = Accepted;
    QString message;
};
FormulaCheck CheckFormula(const QString &formula);

// A formula typed from lists of column names, technician fields and operators; answers in FormParam2.
class frmEmp_SumZS_Template_Formula : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmp_SumZS_Template_Formula(QWidget *parent = nullptr);

    QPlainTextEdit *formulaBox() const { return m_text; }
    QListWidget *names() const { return m_names; }
    QListWidget *statements() const { return m_statements; }
    QListWidget *operators() const { return m_operators; }
    void accept() override;
    void check();

private:
    void insert(const QString &text);
    bool passes();
    QString m_cameIn;
    QPlainTextEdit *m_text;
    QListWidget *m_names;
    QListWidget *m_statements;
    QListWidget *m_operators;
};
