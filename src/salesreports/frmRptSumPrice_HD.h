#pragma once
#include "ItemSummaryWindow.h"
#include "RoomItemSummary.h"

class PickListPanel;
class QLineEdit;
class QRadioButton;

// The item summary by room type, item type and item, by checkout or opening time, with five
// multi-choice filters.
class frmRptSumPrice_HD : public ItemSummaryWindow {
    Q_OBJECT
public:
    explicit frmRptSumPrice_HD(QWidget *parent = nullptr);
    void runStatistics() override;

    QRadioButton *sourceOption(int i) const { return m_source[i]; }
    QLineEdit *filterBox(int k) const { return m_filterBox[k]; }
    QPushButton *filterButton(int k) const { return m_filterButton[k]; }
    QStringList filterCodes(int k) const { return m_filters[k]; }
    PickListPanel *choicePanel() const { return m_pick; }
    void openChoice(int k);

private:
    QString titleFormula() const override { return u"SumTxt"_s; }
    void writeFooters();

    QRadioButton *m_source[2];
    QLineEdit *m_filterBox[RoomItemSummary::FilterCount];
    QPushButton *m_filterButton[RoomItemSummary::FilterCount];
    QStringList m_filters[RoomItemSummary::FilterCount];
    PickListPanel *m_pick;
    int m_choosing = -1;
};
