#pragma once
#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The menu-rights editor: the back-office operators on the left; for the one selected, every item
// of the ten governed top menus with a tick for each right held. Each tick writes at once.
class frmBgManagerRolse : public QWidget {
    Q_OBJECT
public:
    explicit frmBgManagerRolse(QWidget *parent = nullptr);

    static constexpr int GroupCount = 10;
    QTreeWidget *tree() const { return m_tree; }
    QListWidget *list(int group) const { return m_groups[group].list; }
    QCheckBox *groupCheck(int group) const { return m_groups[group].check; }
    QString groupCaption(int group) const;
    QString selectedCode() const { return m_code; }
    QString heading() const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Group {
        QLineEdit *caption = nullptr;
        QCheckBox *check = nullptr;
        QListWidget *list = nullptr;
    };
    void loadOperators();
    void fillRightCaptionLists();
    void nodeClicked(QTreeWidgetItem *node);
    void loadOperatorRights(const QString &code);
    void itemTicked(int group, QListWidgetItem *item);
    void groupClicked(int group, bool ticked);
    void grant(int group, const QString &item);
    void revoke(const QString &item);

    QTreeWidget *m_tree = nullptr;
    QLabel *m_label2 = nullptr;
    QTabWidget *m_tabs = nullptr;
    QList<Group> m_groups;
    QString m_code;
    bool m_ready = false;
    bool m_heldEditorRight = false;
    bool m_readFailed = false;
};
