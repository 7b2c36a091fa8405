#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"

class ConditionBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

// The operations on shared cards, one window for both sides: the local list (this site executed, on
// other sites' cards) and the remote list (other sites on this site's cards), with money totals in
// the footers.
class frmRC_OptList : public FunctionWindow {
    Q_OBJECT
public:
    enum Side { Local, Remote };
    explicit frmRC_OptList(Side side, QWidget *parent = nullptr);

    Side side() const { return m_side; }
    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    ConditionBox *operationBox() const { return m_operation; }
    ConditionBox *siteBox() const { return m_site; }
    ConditionBox *cardTypeBox() const { return m_cardType; }
    ConditionBox *operatorBox() const { return m_operator; }   // local list only
    QLineEdit *cardNoBox() const { return m_cardNo; }
    QLabel *notePanel() const { return m_note; }
    QueryCondition condition() const;
    void runQuery();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void tool(const QString &key, const QString &text, std::function<void()> handler);
    void siteChosen();
    void print();
    void showFailure(const QString &fixedText, const QString &description);

    Side m_side;
    int m_ownId = 0;
    bool m_firstActivation = true;
    QDateTimeEdit *m_period[2];
    ConditionBox *m_operation;
    ConditionBox *m_site;
    ConditionBox *m_cardType;
    ConditionBox *m_operator = nullptr;
    QLineEdit *m_cardNo;
    DataGrid *m_grid;
    QLabel *m_note;
};
