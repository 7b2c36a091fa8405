#include "frmSet_PriceSort.h"

#include "PriceTypes.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Refusals.h"
#include "core/ui/Windows.h"

#include <QAction>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int SortTreeKeyRole = Qt::UserRole;
}

frmSet_PriceSort::frmSet_PriceSort(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(u"项目类别"_s);
    setObjectName(u"frmSet_PriceSort"_s);
    Toolbar = new QToolBar(this);
    const struct { const char *key, *caption; } buttons[] = {
        {"add", "添加"}, {"edit", "修改"}, {"del", "删除"}, {"exit", "退出"}};
    for (const auto &b : buttons) {
        QAction *a = Toolbar->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromLatin1(b.key));
        connect(a, &QAction::triggered, this, [this, a] { toolbarClick(a->objectName()); });
    }
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(u"项目类别"_s);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 0, 1, 1);
    lay->addWidget(Toolbar);
    lay->addWidget(TreeView1);
    resize(420, 480);
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *it) { m_selected = it->data(0, SortTreeKeyRole).toString().mid(5); });
    buildTree(0);
}

void frmSet_PriceSort::buildTree(int highlightId)
{
    TreeView1->clear();
    QList<PriceTypes::Node> nodes;
    try {
        nodes = PriceTypes::place(PriceTypes::readOrdered());
    } catch (const DbError &) {
        // an unreadable tree shows empty
    }
    QHash<int, QTreeWidgetItem *> items;
    for (const PriceTypes::Node &n : nodes) {
        const QString tno = n.type.tno.isNull() ? QString() : n.type.tno.toString();
        const QString prefix = tno.size() < 3 && !n.type.tno.isNull() ? tno.leftJustified(3, u' ') : QString();
        QTreeWidgetItem *parent = items.value(n.parentId);
        auto *it = parent ? new QTreeWidgetItem(parent, {prefix + n.type.name})
                          : new QTreeWidgetItem(TreeView1, {prefix + n.type.name});
        it->setData(0, SortTreeKeyRole, u"Sort-%1"_s.arg(n.type.id));
        items.insert(n.type.id, it);
        if (n.type.id == highlightId) {
            it->setForeground(0, QColor(128, 0, 0));
            TreeView1->scrollToItem(it);
        }
    }
    TreeView1->expandAll();
    if (QTreeWidgetItem *first = TreeView1->topLevelItem(0)) {
        TreeView1->setCurrentItem(first);
        m_selected = first->data(0, SortTreeKeyRole).toString().mid(5);
    }
}

void frmSet_PriceSort::toolbarClick(const QString &key)
{
    if (key == u"add"_s) {
        g().PriceTypeEditID = 0;
        Windows::open(u"frmSet_PriceSortAdd"_s, Windows::NewInstance, this);
        buildTree(g().PriceTypeEditID);
    } else if (key == u"edit"_s) {
        if (m_selected.isEmpty())
            return;
        g().PriceTypeEditID = m_selected.toInt();
        Windows::open(u"frmSet_PriceSortAdd"_s, Windows::NewInstance, this);
        buildTree(g().PriceTypeEditID);
    } else if (key == u"del"_s) {
        deleteSelected();
    } else if (key == u"exit"_s) {
        close();
    }
}

void frmSet_PriceSort::deleteSelected()
{
    if (m_selected.isEmpty())
        return;
    const int id = m_selected.toInt();
    ::attempt(this, u"删除出错"_s, [&] {
        const QVariant layer = DBConn().scalar(u"select Layer from PricesType where PriceType=?"_s, {id});
        if (layer.isNull()) {
            Messages::info(this, PriceTypes::message(PriceTypes::CodeError::TypeMissing));
            return;
        }
        if (!Messages::question(this,
                                u"你真的要删除该记录吗?\r如果你选择Yes,将执行删除操作,删除记录将无法恢复.\r否则,将不执行删除操作!"_s,
                                u"提示窗"_s))
            return;
        // the checks and the delete hold the write lock together: another station cannot add a
        // sub type or an item of this type in between
        bool children = false, used = false;
        {
            Transaction tx;
            children = PriceTypes::hasChildren(id, layer.toString());
            used = !children && PriceTypes::itemCount(id) > 0;
            if (!children && !used) {
                DBConn().exec(u"delete from PricesType where PriceType=?"_s, {id});
                tx.commit();
            }
        }
        if (children) {
            Messages::show(this, u"该种类下面有子类不能删除!"_s, u"提示窗"_s, Messages::Information);
            return;
        }
        if (used) {
            Messages::info(this, u"该类别已使用，不可以删除"_s);
            return;
        }
        buildTree(0);
    });
}
