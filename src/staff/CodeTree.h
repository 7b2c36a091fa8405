#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A two-level code table shown as a tree: kind rows (CodeLevel "0", empty code) and code rows under
// them. Staff rows hold names, so renames are carried into S_Employee and names in use are kept.
struct CodeTreeTable {
    // a staff-register column that holds the names of one kind ("" for every kind)
    struct StaffUse {
        QString kind;
        QString column;
        QString label;   // the delete refusal's head: label + node text + " 已被员工信息表使用，不能删除它！"
    };
    QString table;
    QString view;
    QString windowClass;
    QString dialogClass;
    QString caption;
    QString titleLabel;
    QString rootText;
    QString dialogCaption;
    QString codeLabel;
    QString nameLabel;
    QString parentLabel;
    QString pickFirst;       // the selection step's message with no node selected
    QString pickTitle;
    QString deleteWord;      // "您确认要删除" + word + ": " + node text + " 项吗 ?"
    QString report;          // template file
    bool kindsEditable;      // departments: kinds are added, edited and deleted here
    QList<StaffUse> staffUse;
    // names of these kinds that mark technician copies and cannot be renamed
    QStringList lockedKinds;
};

const CodeTreeTable &departmentTable();
const CodeTreeTable &informationCodeTable();

// The tree window: 修改, 新增, 删除, 打印 (also Escape), 退出.
class CodeTreeWindow : public QWidget {
    Q_OBJECT
public:
    explicit CodeTreeWindow(const CodeTreeTable &table, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QPushButton *button(const QString &caption) const;
    const CodeTreeTable &table() const { return m_table; }

    // the selection step: false (with the message) when no node is selected
    bool TakeSelectedNode();
    void edit();
    void add();
    void remove();
    void print();

    // nodes by key and by their index in the tree's node collection
    QTreeWidgetItem *node(const QString &key) const;
    QTreeWidgetItem *nodeAt(int index) const;
    int indexOf(const QTreeWidgetItem *node) const;
    // a kind node under the root or a code node under its kind; null when it cannot be added
    QTreeWidgetItem *addKindNode(const QString &kind, const QString &name);
    QTreeWidgetItem *addCodeNode(const QString &kind, const QString &code, const QString &name);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildTree();
    void openDialog();
    const CodeTreeTable &m_table;
    QTreeWidget *m_tree;
    QList<QPushButton *> m_buttons;
    QString m_name;    // the selected node's name
    int m_index = -1;
};

// The modal add/edit dialog of one node; the mode word in FindFilter, the node's key in FindFormula.
class CodeTreeDialog : public FormWindow {
    Q_OBJECT
public:
    CodeTreeDialog(const CodeTreeTable &table, CodeTreeWindow *owner, QWidget *parent = nullptr);

    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *parentBox() const { return m_parent; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void load();
    void confirm();
    bool adding() const { return m_adding; }
    bool topLevel() const;
    void refuseCode(const QString &text, bool restore);
    void insertRow(const QString &code, const QString &name);
    void updateRow(const QString &code, const QString &name);
    const CodeTreeTable &m_table;
    CodeTreeWindow *m_owner;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_parent;
    QPushButton *m_ok;
    QLabel *m_title;
    bool m_adding = false;
    QString m_kind;          // first two characters of the key
    QString m_oldCode;       // edit: the old code; add: the proposal's base
    QString m_oldName;
    QString m_parentKind;
    QString m_codeAtLoad;
    int m_nodeIndex = -1;
    bool m_closeOnShow = false;
    std::unique_ptr<RecordSave> m_record;
};
