#pragma once
#include "core/data/Recordset.h"
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Adds an item type (PriceTypeEditID 0) or edits one, choosing its parent in a tree; answers the
// saved type's id in PriceTypeEditID.
class frmSet_PriceSortAdd : public FormWindow {
    Q_OBJECT
public:
    explicit frmSet_PriceSortAdd(QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *sortBox() const { return m_sortNo; }
    QComboBox *parentBox() const { return m_parentBox; }
    QTreeWidget *parentTree() const { return m_tree; }
    QCheckBox *changeParent() const { return m_changeParent; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void save();
    void store();
    bool load();
    void buildParentTree();
    QTreeWidgetItem *nodeByKey(const QString &key) const;
    QLineEdit *m_name;
    QLineEdit *m_sortNo;
    QComboBox *m_parentBox;
    QCheckBox *m_changeParent;
    QTreeWidget *m_tree;
    QPushButton *m_ok;
    int m_id = 0;
    QString m_layer;
    Recordset m_row;   // the type as read, written back through
    std::unique_ptr<RecordSave> m_record;
};
