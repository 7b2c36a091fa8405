#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QRadioButton;

// Technicians' leave, assessments, training, medical checks and borrowed items, one kind at a time.
class frmQHoliday : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQHoliday(QWidget *parent = nullptr);

    // the statement of one kind, its values bound (code before name; "(全部)" or empty: any)
    static QString statement(int kind, const QString &code, const QString &name, QVariantList *params,
                             const QDate &from);
    static QString gridCaption(int kind);

    DataGrid *grid() const { return m_grid; }
    QRadioButton *kindButton(int kind) const { return m_kinds[kind]; }
    QDateTimeEdit *startDate() const { return m_from; }
    QComboBox *codeBox() const { return m_codes; }
    QComboBox *nameBox() const { return m_names; }
    QPushButton *queryButton() const { return m_query; }
    QPushButton *printButton() const { return m_print; }
    int kind() const { return m_kind; }
    int queries() const { return m_queries; }

private:
    void runQuery();
    void setUpColumns();
    void print();

    DataGrid *m_grid;
    QRadioButton *m_kinds[5];
    QDateTimeEdit *m_from;
    ConditionBox *m_codes;
    ConditionBox *m_names;
    QPushButton *m_query;
    QPushButton *m_print;
    int m_kind = 0;
    int m_queries = 0;
};
