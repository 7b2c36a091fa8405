/*
 * Declares a window that holds one card at a time: boxes for the card itself in the upper part,
 * and a grid with an edit panel for its items. The public accessors hand out the widgets without
 * giving up ownership, while loading, saving and deleting stay private. Beside the widgets the
 * class stores the values it loaded, for the card and for an item.
 */
#pragma once
#include "CardCorrection.h"
#include "CardItemFix.h"

#include "core/ui/FunctionWindow.h"
#include "core/ui/RecordSave.h"

class QCheckBox;
class QDateTimeEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One card corrected by hand: its type, money, gift money, points and validity above, its counted
// service items below. The card number comes in FormParam; nothing is handed back.
class frmCard_CMEdit : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_CMEdit(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QComboBox *typeBox() const { return m_type; }
    QLineEdit *moneyBox() const { return m_money; }
    QLineEdit *giftBox() const { return m_gift; }
    QLineEdit *pointsBox() const { return m_points; }
    // k must be 0 or 1, because m_day has two entries and the index is not checked.
    QDateTimeEdit *dayPicker(int k) const { return m_day[k]; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *cardLine() const { return m_cardLine; }
    EditPanel *itemPanel() const { return m_panel; }
    QComboBox *itemBox() const { return m_item; }
    QCheckBox *itemGift() const { return m_itemGift; }
    // k runs from 0 to 2 with no range check, matching the three entries of m_itemText.
    QLineEdit *itemField(int k) const { return m_itemText[k]; }

private:
    bool loadCard();
    void loadItemGrid();
    void save();
    void openItem(bool adding);
    bool saveItem();
    void deleteItem();
    void setBrowsing(bool on);
    QDate pickerDay(int k) const;
    void setPickerDay(int k, const QDate &d);

    QString m_cardNo;
    QLabel *m_cardLine = nullptr;
    QGroupBox *m_frame = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_money = nullptr;
    QLineEdit *m_gift = nullptr;
    QLineEdit *m_points = nullptr;
    QDateTimeEdit *m_day[2] = {};
    QPushButton *m_save = nullptr;
    DataGrid *m_grid = nullptr;
    EditPanel *m_panel = nullptr;
    QComboBox *m_item = nullptr;
    QCheckBox *m_itemGift = nullptr;
    QLineEdit *m_itemText[3] = {};
    QStringList m_typeCodes;
    QStringList m_itemCodes;
    QString m_loadedTypeName;
    CardCorrection::Values m_loaded;
    int m_editedId = 0;
    CardItemFix::Loaded m_itemLoaded;
    // Owned by the window and destroyed with it. The full header is included above because
    // unique_ptr needs the complete type where the destructor is generated.
    std::unique_ptr<RecordSave> m_record;   // the card's boxes
};
