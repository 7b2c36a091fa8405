#pragma once
#include "core/ui/FunctionWindow.h"

#include <QVariantList>

class PickListPanel;
class PriorityPanel;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The service item window: the catalogue Prices in an editable grid, grouped and filtered by the
// item-type or department tree, the item class and the mnemonic search.
class frmSet_Price : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Price(QWidget *parent = nullptr);

    // a condition of the grid's query with its bound values
    struct Condition {
        QString sql;
        QVariantList params;
    };

    void LoadItemGrid(const Condition &cond = Condition());
    void BuildItemTree();
    void LoadItemTypeList();
    void treeClick(QTreeWidgetItem *node);
    void setGrouping(int index);

    DataGrid *tdbgrdItem = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLineEdit *TxtHelptxt = nullptr;
    QRadioButton *Option1[2] = {nullptr, nullptr};
    PriorityPanel *Picture1 = nullptr;
    PickListPanel *Picture2 = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fillMnemonicCodes();
    void beforeCellUpdate(GridCellUpdate &e);
    void cellButton(int column);
    void openPriorityPanel();
    void openListPanel(const QString &caption);
    void setPanelOpen(bool open);
    void printPreview();
    int m_grouping = 0;
};
