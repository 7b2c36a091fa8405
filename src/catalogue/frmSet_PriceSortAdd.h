#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Adds an item type (PriceTypeEditID 0) or edits one, choosing its parent in a tree; answers the
// saved type's id in PriceTypeEditID.
class frmSet_PriceSortAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmSet_PriceSortAdd(QWidget *parent = nullptr);

    QLineEdit *Text1 = nullptr;       // 类别名称
    QLineEdit *Text2 = nullptr;       // 排列序号
    QComboBox *Combo1 = nullptr;      // 隶属父类
    QTreeWidget *TreeView1 = nullptr; // parent picker
    QCheckBox *Check1 = nullptr;      // 更改父类
    QPushButton *Command1 = nullptr;  // 确 定
    QPushButton *Command2 = nullptr;  // 取 消

    void save();

private:
    void buildParentTree();
    void showTopAnd(QTreeWidgetItem *item);
protected:
    void showEvent(QShowEvent *e) override;
private:
    QTreeWidgetItem *nodeByKey(const QString &key) const;
    int m_id = 0;
    QString m_layer;
};
