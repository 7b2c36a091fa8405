#include "core/ui/GroupingTree.h"

#include "core/data/Database.h"
#include "core/data/ValueCompare.h"
#include "core/ui/DataGrid.h"
#include "core/ui/TreeUtil.h"

#include <QApplication>
#include <QSet>
#include <QStyle>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int ValueRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;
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
    QStyle *s = QApplication::style();
    if (key == u"View"_s)
        return s->standardIcon(QStyle::SP_FileDialogContentsView);
    if (key == u"lt"_s)
        return s->standardIcon(QStyle::SP_ArrowRight);
    return s->standardIcon(QStyle::SP_DialogApplyButton);
}

QString GroupingTree::keyOf(const QVariant &value) { return u'\'' + value.toString() + u'\''; }

QTreeWidgetItem *GroupingTree::restart(const QString &caption)
{
    ClearTreeView(this);
    auto *root = new QTreeWidgetItem(this, {u"所有"_s + caption});
    root->setData(0, KeyRole, u"root"_s);
    root->setIcon(0, picture(u"View"_s));
    setCurrentItem(root);
    return root;
}

int GroupingTree::addValues(const QString &sql, const QVariantList &params)
{
    Recordset rs = DBConn().query(sql, params);
    const bool named = rs.fieldCount() > 1;
    QSet<QString> seen;
    int count = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant value = rs.value(0);
        const QString folded = value.toString().trimmed().toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        ++count;
        const QString name = named ? rs.value(1).toString() : value.toString();
        if (!name.isEmpty())
            addNode(value, name);
    }
    if (root() && root()->childCount() > 0)
        scrollToItem(root()->child(0));
    expandAll();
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
}

void GroupingTree::filterGrid(const std::optional<QVariant> &value)
{
    if (!m_grid || m_field.isEmpty())
        return;
    Recordset &rs = m_grid->recordset();
    rs.setFilter(QString());
    if (value) {
        const int col = rs.fieldIndex(m_field);
        auto rows = std::make_shared<QSet<int>>();
        for (int v = 0, n = rs.recordCount(); v < n && col >= 0; ++v)
            if (ValueCompare::compare(rs.valueAt(v, col), *value) == 0)
                rows->insert(rs.sourceRow(v));
        rs.setFilterFn([rows](int r) { return rows->contains(r); });
    }
    m_grid->refresh();
}
