#pragma once
#include "core/ui/FunctionWindow.h"

#include <QStringList>

class QCheckBox;
class QDateTimeEdit;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// Timed charging per room type: the timed item of each type and its time-band rules.
// A reference window: the rules grid follows the room-type grid (setMaster), the timed item column
// reads its value list from a query (valuesFrom), each button column has its handler (onButton),
// and the two edit panels lock the window while open.
class frmSet_HouseType_Time : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_HouseType_Time(QWidget *parent = nullptr);

    DataGrid *houseGrid() const { return m_house; }
    DataGrid *ruleGrid() const { return m_rules; }
    EditPanel *itemPanel() const { return m_itemPanel; }
    EditPanel *rulePanel() const { return m_rulePanel; }
    QComboBox *itemList() const { return m_combo; }
    QListWidget *dayList() const { return m_days; }
    QDateTimeEdit *startTime() const { return m_start; }
    QDateTimeEdit *endTime() const { return m_end; }
    QCheckBox *nextDay() const { return m_nextDay; }
    QLineEdit *priceBox() const { return m_price; }
    QLineEdit *halfPriceBox() const { return m_half; }
    QRadioButton *thisRuleFirst() const { return m_thisFirst; }
    QRadioButton *otherRulesFirst() const { return m_otherFirst; }

private:
    void buildRuleTexts();
    int offeredIndex(const QString &priceId) const;
    void openItemPanel();
    void showItem();
    bool storeItem();
    void openRulePanel();
    void showRule();
    bool storeRule();
    QString currentHouseType() const;
    QString m_shownItem;   // the room type's timed item as the item panel read it

    QList<GridValueItem> m_offered;   // PriceID and name by position in the item list (0: "(无)")
    DataGrid *m_house;
    DataGrid *m_rules;
    EditPanel *m_itemPanel;
    QComboBox *m_combo;
    EditPanel *m_rulePanel;
    QListWidget *m_days;
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QCheckBox *m_nextDay;
    QLineEdit *m_price;
    QLineEdit *m_half;
    QRadioButton *m_thisFirst;
    QRadioButton *m_otherFirst;
};
