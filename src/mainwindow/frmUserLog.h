#pragma once
#include "core/ui/FunctionWindow.h"

class QDateTimeEdit;
class QPushButton;

// The login log: the operators, and for the one chosen the logins of a period, newest first.
class frmUserLog : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmUserLog(QWidget *parent = nullptr);

    DataGrid *users() const { return m_users; }
    DataGrid *history() const { return m_history; }
    QDateTimeEdit *from() const { return m_from; }
    QDateTimeEdit *to() const { return m_to; }
    QPushButton *refreshButton() const { return m_refresh; }

private:
    void loadHistory();
    void print(DataGrid *grid);
    DataGrid *m_users;
    DataGrid *m_history;
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
    QPushButton *m_refresh;
};
