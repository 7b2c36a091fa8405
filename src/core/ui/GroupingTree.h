#pragma once
#include <QSet>
#include <QTreeWidget>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

class DataGrid;
class Recordset;

// The grouping tree beside a list: a root ("所有" + the grouping's caption) and one node per distinct
// value of a query. A click on a node filters the bound grid to the rows holding that value and hands
// the value to the window; a click on the root clears the filter. Labels cannot be edited.
class GroupingTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit GroupingTree(QWidget *parent = nullptr);

    // node pictures by the keys the windows use
    // "View", "ok", "lt", "undo", the code trees' "Root", "Add", "Flag"; none for an empty key
    static QIcon picture(const QString &key);
    // a node's key: the value as a quoted literal ("'" + value + "'")
    static QString keyOf(const QVariant &value);
    // the key a node was added with ("root" for the root)
    static QString nodeKey(const QTreeWidgetItem *node);

    // Empties the tree and puts the root "所有" + caption. Answers the root.
    QTreeWidgetItem *restart(const QString &caption);
    // Adds a node per row of the query (values bound): the first column is the value, the second, when
    // there is one, its shown name (else the value itself); a value whose name is empty is counted but
    // gets no node, and a value is counted once. Answers the number of values read. Throws DbError.
    int addValues(const QString &sql, const QVariantList &params = {},
                  const QString &pictureKey = QStringLiteral("ok"));
    // The same from rows already read (the list's own): a node per distinct value of `field` among
    // the rows in view, in the database's order, named by `nameField` when given. Throws DbError
    // for a field the rows lack.
    int addValuesOf(const Recordset &rows, const QString &field, const QString &nameField = QString(),
                    const QString &pictureKey = QStringLiteral("ok"));
    // a node under `parent` (the root when null) with its value, text and picture
    QTreeWidgetItem *addNode(const QVariant &value, const QString &text, QTreeWidgetItem *parent = nullptr,
                             const QString &pictureKey = QStringLiteral("ok"));
    // a node under the root with a key of its own (a status word, "P_" + an item id); none, and null
    // answered, when a node of that key is in the tree already
    QTreeWidgetItem *addKeyedNode(const QString &key, const QVariant &value, const QString &text,
                                  const QString &pictureKey = QStringLiteral("ok"));
    void setRootText(const QString &text);
    QTreeWidgetItem *root() const;
    // the node holding the value (compared as the database compares), or null
    QTreeWidgetItem *nodeOf(const QVariant &value) const;
    static QVariant valueOf(const QTreeWidgetItem *node);

    // the grid whose rows a node click filters, by the grid's field
    void setFilterTarget(DataGrid *grid, const QString &field);
    void setFilterField(const QString &field) { m_field = field; }
    // after a click: the node's value, nothing for the root
    void onChosen(std::function<void(const std::optional<QVariant> &value)> f) { m_chosen = std::move(f); }
    // after a click: the node itself, the root included (for windows whose nodes filter by more than
    // one field's value)
    void onNodeChosen(std::function<void(QTreeWidgetItem *node)> f) { m_nodeChosen = std::move(f); }
    // what a click on the node does
    void choose(QTreeWidgetItem *node);

private:
    void filterGrid(const std::optional<QVariant> &value);
    // a node per value (its name beside it, when named), each value once; answers the values counted
    int addNodes(const QList<QVariantList> &values, bool named, bool distinct, const QString &pictureKey);
    DataGrid *m_grid = nullptr;
    QString m_field;
    std::function<void(const std::optional<QVariant> &)> m_chosen;
    std::function<void(QTreeWidgetItem *)> m_nodeChosen;
    // the folded keys of the root's children, so that a keyed node is added without a pass over
    // them (a tree of thousands); read again when the root or its children changed another way
    struct {
        const QTreeWidgetItem *root = nullptr;
        int count = -1;
        QSet<QString> keys;
    } m_keyed;
};
