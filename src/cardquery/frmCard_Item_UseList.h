/*
 * Declares a read-only list window: its query takes the boxes through filter() and fills the grid
 * and two footers.
 */
#pragma once
#include "CardItemQuery.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"


class QComboBox;
class QDateTimeEdit;
class QLineEdit;

// The movements of the cards' prepaid and gift items over a period, with the counts used and got.
class frmCard_Item_UseList : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_Item_UseList(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // 0 gives the start of the period and 1 the end; no other index is valid.
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QLineEdit *cardNoBox() const { return m_cardNo; }
    ConditionBox *operatorBox() const { return m_operator; }
    QComboBox *typeBox() const { return m_type; }
    QComboBox *itemBox() const { return m_item; }
    QComboBox *giftBox() const { return m_gift; }
    QComboBox *operationBox() const { return m_operation; }
    CardItemQuery::ItemUseFilter filter() const;

private:
    void queryItemUse();

    QDateTimeEdit *m_period[2];
    QLineEdit *m_cardNo;
    ConditionBox *m_operator;
    QComboBox *m_type;
    // The data of an item entry is a lead letter, S or C, followed by the code; filter() splits
    // the two.
    ConditionBox *m_item;
    QComboBox *m_gift;
    QComboBox *m_operation;
    DataGrid *m_grid;
};
