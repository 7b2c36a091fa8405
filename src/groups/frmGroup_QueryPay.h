#pragma once
#include "core/ui/FunctionWindow.h"

class GroupingTree;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// A group booking's order lines with their checkout state, grouped in a tree by one of six columns,
// with the totals of the chosen node and the count of the guests' hand tags by item and quantity.
class frmGroup_QueryPay : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmGroup_QueryPay(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }
    GroupingTree *tree() const { return m_tree; }
    QComboBox *bookingList() const { return m_bookings; }
    QRadioButton *option(int i) const { return m_option[i]; }
    QLabel *totals() const { return m_totals; }
    QLineEdit *detailLine() const { return m_detail; }

    void RunBookingQuery();

private:
    void loadBookings();
    void BuildGroupingTree();
    void ShowTotals(const QString &condition = QString(), const QVariantList &params = {});
    void ShowPriceGroupDetail();
    QString bookingNo() const;

    QStringList m_bookingNos;
    int m_groupIndex = 0;
    QComboBox *m_bookings;
    QRadioButton *m_option[6];
    GroupingTree *m_tree;
    DataGrid *m_grid;
    QLabel *m_totals;
    QLineEdit *m_detail;
};
