#pragma once
#include "core/ui/OverlayPanel.h"

#include <QString>
#include <QVariant>

class DataGrid;
class QLabel;
class QPushButton;
struct GridDelete;

// The prices by clock count of one item row, for the templates and the bookings alike: a panel
// over the window with a label, the clock-count grid and "关 闭". The rows of a table
// (Group_PriceTemplate_MultiPrice, Group_Booking_MultiPrice) belong to an owner (TemplateID,
// BookingNo) and an item (PriceID). A cell edit before 钟数 is typed is dropped; the row then gets
// its owner and item itself.
class ClockPricePanel : public OverlayPanel {
    Q_OBJECT
public:
    ClockPricePanel(QWidget *window, const QString &table, const QString &ownerField);

    // shows the rows of one item of one owner; nothing when either is empty
    bool open(const QVariant &owner, const QString &priceId, const QString &itemName);
    // "关 闭": the pending row is written (a failure forgets it) and the panel closes
    void finish();

    DataGrid *grid() const { return m_grid; }
    QLabel *label() const { return m_label; }
    QPushButton *closeButton() const { return m_close; }

    // the clock-count rows of an item row, for statements run with the item row's write or delete:
    // its rows go with a deleted item row, and follow a stored row whose item changed
    static void deleteRowsOf(const QString &table, const QString &ownerField, const QVariant &owner,
                             const QString &priceId);
    static void moveRows(const QString &table, const QString &ownerField, const QVariant &owner,
                         const QString &oldPriceId, const QString &newPriceId);
    // makes the clock-count rows of `clockTable` follow the item rows of `items` (over `itemTable`,
    // owned through `ownerField`): moved with a stored row whose item changed, deleted with a row
    static void followItemRows(DataGrid *items, const QString &itemTable, const QString &clockTable,
                               const QString &ownerField);

private:
    QString m_table;
    QString m_ownerField;
    QVariant m_owner;
    QString m_priceId;
    DataGrid *m_grid;
    QLabel *m_label;
    QPushButton *m_close;
};
