#pragma once
#include "CancelOrders.h"

#include "core/ui/FunctionWindow.h"

#include <memory>

class ConditionBox;
class GroupingTree;
class Progress;
class QDateTimeEdit;
class QLineEdit;
class QRadioButton;

// The clock reductions of a period, staged for the operator with what is left of their orders,
// grouped in a tree, with the orders of the ticket and the checkout at hand.
class frmQuery_Cancel_CO : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQuery_Cancel_CO(QWidget *parent = nullptr);
    ~frmQuery_Cancel_CO() override;

    static constexpr int kOptions = 8;
    void StageCancelOrders();
    void LoadCancelOrderGrid();

    DataGrid *grid() const { return m_grid; }
    GroupingTree *tree() const { return m_tree; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    ConditionBox *departmentBox() const { return m_department; }
    QLineEdit *handBox() const { return m_hand; }
    QRadioButton *option(int i) const { return m_options[i]; }
    int groupMode() const { return m_groupMode; }

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    CancelOrders::StageInput input() const;
    void BuildCancelOrderTree(const QString &fromWhere, const QVariantList &params);
    void setGroupMode(int option);
    void activated();

    int m_groupMode = 0;
    QDateTimeEdit *m_period[2];
    ConditionBox *m_department;
    QRadioButton *m_options[kOptions];
    QLineEdit *m_hand;
    GroupingTree *m_tree;
    DataGrid *m_grid;
    std::unique_ptr<Progress> m_progress;
};
