#pragma once
#include "core/ui/FunctionWindow.h"

#include <QStringList>

class PickListPanel;
class SelectAllListPanel;
class ItemRulePanel;
class QButtonGroup;
class QDateTimeEdit;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Rest fees (Prices_XiuXiFei, created here when missing): the grid, the counted-items and item-rule
// panels, the condition panel and the after-time panel.
class frmSet_PriceXiuXiFei : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceXiuXiFei();
    DataGrid *grid() const { return m_grid; }
    SelectAllListPanel *countedItemsPanel() const { return m_counted; }
    ItemRulePanel *itemRulePanel() const { return m_rule; }

    // the condition panel
    QFrame *conditionPanel() const { return m_cond; }
    QLineEdit *timeOutBox() const { return m_timeOut; }
    QComboBox *dayList(int window, int end) const { return m_day[window][end]; }   // window 0 checkout, 1 order, 2 range
    QDateTimeEdit *timePicker(int window, int end) const { return m_time[window][end]; }
    QRadioButton *byAmount() const { return m_byAmount; }
    QRadioButton *byClock() const { return m_byClock; }
    QLabel *rangeLabel() const { return m_rangeLabel; }
    QLineEdit *rangeBox(int i) const { return m_range[i]; }
    QPushButton *conditionOk() const { return m_condOk; }
    QPushButton *conditionCancel() const { return m_condCancel; }

    // the after-time panel
    QFrame *afterPanel() const { return m_after; }
    QRadioButton *afterFromFee() const { return m_afterFromFee; }
    QRadioButton *afterFixed() const { return m_afterFixed; }
    QDateTimeEdit *afterTime() const { return m_afterTime; }
    QLineEdit *afterMinuteBox() const { return m_afterMinute; }
    QComboBox *afterItemList() const { return m_afterItem; }
    QPushButton *afterOk() const { return m_afterOk; }
    QPushButton *afterCancel() const { return m_afterCancel; }

    // the load-time DDL (each statement with its errors ignored)
    static void CreateRestFeeTable();

private:
    void buildConditionPanel();
    void buildAfterPanel();
    void fillItemLists();
    // opens a panel centred over the grid
    void openOverGrid(OverlayPanel *panel);
    void ShowConditionPanel();
    void acceptCondition();
    // a panel box's number as its column keeps it; false, the refusal shown, when the column cannot hold it
    bool typedFor(QLineEdit *box, const QString &column, QVariant &kept);
    void ShowAfterRulePanel();
    void acceptAfter();
    void setRangeLabel();

    DataGrid *m_grid;
    SelectAllListPanel *m_counted;
    ItemRulePanel *m_rule;

    OverlayPanel *m_cond;
    QLineEdit *m_timeOut;
    QComboBox *m_day[3][2];
    QDateTimeEdit *m_time[3][2];
    QRadioButton *m_byAmount;
    QRadioButton *m_byClock;
    QLabel *m_rangeLabel;
    QLineEdit *m_range[2];
    QPushButton *m_condOk;
    QPushButton *m_condCancel;

    OverlayPanel *m_after;
    QButtonGroup *m_afterGroup;
    QRadioButton *m_afterFromFee;
    QRadioButton *m_afterFixed;
    QDateTimeEdit *m_afterTime;
    QLineEdit *m_afterMinute;
    QComboBox *m_afterItem;
    QStringList m_afterCodes;   // entry i (from 1) of the after-time item list; entry 0 is "无项目"
    QPushButton *m_afterOk;
    QPushButton *m_afterCancel;
};
