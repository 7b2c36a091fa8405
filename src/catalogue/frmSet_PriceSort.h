#pragma once
#include <QWidget>

class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The item-type window: the tree of PricesType with add, edit and delete.
class frmSet_PriceSort : public QWidget {
    Q_OBJECT
public:
    explicit frmSet_PriceSort(QWidget *parent = nullptr);

    QToolBar *Toolbar = nullptr;
    QTreeWidget *TreeView1 = nullptr;

    // toolbar dispatch by key: "add", "edit", "del", "exit"
    void toolbarClick(const QString &key);
    void buildTree(int highlightId);
    QString selectedType() const { return m_selected; }

private:
    void deleteSelected();
    QString m_selected;
};
