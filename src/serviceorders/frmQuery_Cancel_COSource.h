#pragma once
#include "core/ui/FunctionWindow.h"

class QCheckBox;

// The orders of one opening ticket as entered, of one hand tag or of the whole ticket, beside the
// reductions among them.
class frmQuery_Cancel_COSource : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQuery_Cancel_COSource(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QCheckBox *wholeTicketBox() const { return m_wholeTicket; }

private:
    void loadOrders();

    qint64 m_ticket = 0;
    QString m_hand;
    QCheckBox *m_wholeTicket;
    DataGrid *m_grid;
};
