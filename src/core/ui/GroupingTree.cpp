#include "core/ui/GroupingTree.h"

#include "core/data/Database.h"
#include "core/data/ValueCompare.h"
#include "core/ui/DataGrid.h"
#include "core/ui/TreeUtil.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QStyle>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr int ValueRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;

// A value's node among thousands: its text, value and picture held as members, not as a list of
// role values made one by one; set like any node.
class ValueNode : public QTreeWidgetItem {
public:
    ValueNode(const QString &text, const QVariant &value, const QIcon &icon)
        : QTreeWidgetItem(UserType), m_text(text), m_value(value), m_icon(icon)
    {
    }
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return m_text;
            case ValueRole: return m_value;
            case Qt::DecorationRole: return m_icon.isNull() ? QVariant() : QVariant(m_icon);
            default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole || role == ValueRole
                            || role == Qt::DecorationRole)) {
            if (role == ValueRole)
                m_value = value;
            else if (role == Qt::DecorationRole)
                m_icon = value.value<QIcon>();
            else
                m_text = value.toString();
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }
    QTreeWidgetItem *clone() const override
    {
        auto *c = new ValueNode(m_text, m_value, m_icon);
        *static_cast<QTreeWidgetItem *>(c) = *this;
        return c;
    }

private:
    QString m_text;
    QVariant m_value;
    QIcon m_icon;
};
}

GroupingTree::GroupingTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { choose(node); });
}

QIcon GroupingTree::picture(const QString &key)
{
    // made once: a tree of thousands of nodes asks for the same few
    static QHash<QString, QIcon> made;
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    QStyle *s = QApplication::style();
    QIcon icon;
    if (key == u"View"_s)
        icon = s->standardIcon(QStyle::SP_FileDialogContentsView);
    else if (key == u"lt"_s)
        icon = s->standardIcon(QStyle::SP_ArrowRight);
    else if (key == u"undo"_s)
        icon = s->standardIcon(QStyle::SP_ArrowBack);
    else if (key == u"Root"_s)
        icon = s->standardIcon(QStyle::SP_DirHomeIcon);
    else if (key == u"Add"_s)
        icon = s->standardIcon(QStyle::SP_DirIcon);
    else if (key == u"Flag"_s)
        icon = s->standardIcon(QStyle::SP_FileIcon);
    else if (!key.isEmpty())
        icon = s->standardIcon(QStyle::SP_DialogApplyButton);
    made.insert(key, icon);
    return icon;
}

QString GroupingTree::keyOf(const QVariant &value) { return u'\'' + value.toString() + u'\''; }

QString GroupingTree::nodeKey(const QTreeWidgetItem *node)
{
    if (!node)
        return QString();
    // a value's node is keyed by its value (a tree of many thousand values keeps no key of each)
    const QVariant key = node->data(0, KeyRole);
    return key.isValid() ? key.toString() : keyOf(node->data(0, ValueRole));
}

QTreeWidgetItem *GroupingTree::restart(const QString &caption)
{
    ClearTreeView(this);
    m_keyed.root = nullptr;
    auto *root = new QTreeWidgetItem(this, {u"所有"_s + caption});
    root->setData(0, KeyRole, u"root"_s);
    root->setIcon(0, picture(u"View"_s));
    setCurrentItem(root);
    return root;
}

int GroupingTree::addValues(const QString &sql, const QVariantList &params, const QString &pictureKey)
{
    Recordset rs = DBConn().query(sql, params);
    QList<QVariantList> values;
    values.reserve(rs.recordCount());
    const bool named = rs.fieldCount() > 1;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        values << QVariantList{rs.value(0), named ? rs.value(1) : QVariant()};
    return addNodes(values, named, false, pictureKey);
}

int GroupingTree::addValuesOf(const Recordset &rows, const QString &field, const QString &nameField,
                              const QString &pictureKey)
{
    const bool named = !nameField.isEmpty();
    // one field's values come distinct as the database compares them
    return addNodes(rows.distinctValues(named ? QStringList{field, nameField} : QStringList{field}), named, !named,
                    pictureKey);
}

int GroupingTree::addNodes(const QList<QVariantList> &values, bool named, bool distinct, const QString &pictureKey)
{
    // values the database told apart fold into one another only with blanks at their ends, letters past
    // ASCII or more than one empty: then alone is each value checked against a set
    std::vector<QString> texts;
    texts.reserve(size_t(values.size()));
    bool plain = distinct;
    int empty = 0;
    for (const QVariantList &row : values) {
        texts.push_back(row.at(0).toString());
        const QString &t = texts.back();
        if (!plain)
            continue;
        if (t.isEmpty())
            plain = ++empty < 2;
        else
            plain = !t.front().isSpace() && !t.back().isSpace()
                    && std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; });
    }
    QSet<QString> seen;
    int count = 0;
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(values.size());
    const QIcon icon = picture(pictureKey);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariantList &row = values.at(i);
        if (!plain) {
            const QString folded = texts[size_t(i)].trimmed().toCaseFolded();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
        }
        ++count;
        const QString name = named ? row.value(1).toString() : texts[size_t(i)];
        if (name.isEmpty())
            continue;
        nodes << new ValueNode(name, row.at(0), icon);
    }
    // added at once: one by one a tree of many thousand nodes takes seconds
    if (QTreeWidgetItem *r = root()) {
        r->addChildren(nodes);
        r->setExpanded(true);
    } else {
        qDeleteAll(nodes);
    }
    return count;
}

QTreeWidgetItem *GroupingTree::addNode(const QVariant &value, const QString &text, QTreeWidgetItem *parent,
                                       const QString &pictureKey)
{
    if (!parent)
        parent = root();
    auto *node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    node->setData(0, ValueRole, value);
    node->setData(0, KeyRole, keyOf(value));
    node->setIcon(0, picture(pictureKey));
    return node;
}

QTreeWidgetItem *GroupingTree::addKeyedNode(const QString &key, const QVariant &value, const QString &text,
                                            const QString &pictureKey)
{
    QTreeWidgetItem *r = root();
    const QString folded = key.toCaseFolded();
    if (m_keyed.root != r || m_keyed.count != (r ? r->childCount() : 0)) {
        m_keyed.keys.clear();
        for (int i = 0, n = r ? r->childCount() : 0; i < n; ++i)
            m_keyed.keys.insert(nodeKey(r->child(i)).toCaseFolded());
        m_keyed.root = r;
        m_keyed.count = r ? r->childCount() : 0;
    }
    if (m_keyed.keys.contains(folded))
        return nullptr;
    QTreeWidgetItem *node = addNode(value, text, r, pictureKey);
    node->setData(0, KeyRole, key);
    m_keyed.keys.insert(folded);
    m_keyed.count = r ? r->childCount() : 0;
    return node;
}

void GroupingTree::setRootText(const QString &text)
{
    if (QTreeWidgetItem *r = root())
        r->setText(0, text);
}

QTreeWidgetItem *GroupingTree::root() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

QVariant GroupingTree::valueOf(const QTreeWidgetItem *node) { return node ? node->data(0, ValueRole) : QVariant(); }

QTreeWidgetItem *GroupingTree::nodeOf(const QVariant &value) const
{
    QTreeWidgetItem *r = root();
    for (int i = 0, n = r ? r->childCount() : 0; i < n; ++i)
        if (ValueCompare::compare(valueOf(r->child(i)), value) == 0)
            return r->child(i);
    return nullptr;
}

void GroupingTree::setFilterTarget(DataGrid *grid, const QString &field)
{
    m_grid = grid;
    m_field = field;
}

void GroupingTree::choose(QTreeWidgetItem *node)
{
    if (!node)
        return;
    std::optional<QVariant> value;
    if (node != root())
        value = valueOf(node);
    filterGrid(value);
    if (m_chosen)
        m_chosen(value);
    if (m_nodeChosen)
        m_nodeChosen(node);
}

void GroupingTree::filterGrid(const std::optional<QVariant> &value)
{
    if (!m_grid || m_field.isEmpty())
        return;
    Recordset &rs = m_grid->recordset();
    if (value) {
        if (rs.hasField(m_field))
            rs.setFilterEqual(m_field, *value);
        else
            rs.setFilterFn([](int) { return false; });
    } else {
        rs.setFilter(QString());
    }
    m_grid->refresh();
}
