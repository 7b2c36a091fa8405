#pragma once
#include "core/ui/WindowFramework.h"

class QCheckBox;
class QDateTimeEdit;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Time bands and the band prices of the items that may have them: the band grid across the top,
// the item list and the selected item's prices in the current band below, and the band panel for
// dates, times and week days.
class frmMulti_Time : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmMulti_Time(QWidget *parent = nullptr);

    DataGrid *bandGrid() const { return m_bands; }
    DataGrid *priceGrid() const { return m_prices; }
    QTreeWidget *itemList() const { return m_items; }
    QFrame *bandPanel() const { return m_panel; }
    QCheckBox *dateBox(int i) const { return m_dateBox[i]; }
    QDateTimeEdit *datePicker(int i) const { return m_date[i]; }
    QDateTimeEdit *startTime() const { return m_start; }
    QDateTimeEdit *endTime() const { return m_end; }
    QListWidget *weekDays() const { return m_weekDays; }
    QLineEdit *remark() const { return m_remark; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString selectedItemId() const { return m_itemId; }

    // role of an item entry that holds its image number (1 or 2)
    static constexpr int ImageRole = Qt::UserRole + 1;

private:
    void loadItems();
    void selectItem(QTreeWidgetItem *entry);
    void reloadBandPrices();
    void bandRowChanged();
    void openPanel();
    void savePanel();
    void closePanel();
    void bandCellUpdate(GridCellUpdate &e);
    void bandDelete(GridDelete &e);
    void priceCellUpdate(GridCellUpdate &e);
    void priceDelete(GridDelete &e);
    bool storeNull(DataGrid *grid, const QString &field);
    int bandId() const;
    void setPanelEnabled(bool open);

    DataGrid *m_bands;
    DataGrid *m_prices;
    QTreeWidget *m_items;
    QFrame *m_panel;
    QCheckBox *m_dateBox[2];
    QDateTimeEdit *m_date[2];
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QListWidget *m_weekDays;
    QLineEdit *m_remark;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QString m_itemId;
    QString m_itemText;
};
