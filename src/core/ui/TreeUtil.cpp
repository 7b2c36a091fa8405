#include "core/ui/TreeUtil.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QSplitter>
#include <QTreeView>

#include <QTreeWidget>

void ClearTreeView(QTreeWidget *tree)
{
    if (!tree)
        return;
    tree->setUpdatesEnabled(false);
    tree->clear();
    tree->setUpdatesEnabled(true);
}

void ScrollTreeSideways(QTreeView *tree)
{
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

namespace {
// gives the tree its width once the splitter has its own (sizes set before are scaled)
class TreeWidthOnce : public QObject {
public:
    TreeWidthOnce(QSplitter *split, int width) : QObject(split), m_width(width) { split->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *split = static_cast<QSplitter *>(o);
        if (e->type() == QEvent::Resize && split->width() > 2 * m_width) {
            split->removeEventFilter(this);
            split->setSizes({m_width, split->width() - m_width - split->handleWidth()});
            deleteLater();
        }
        return false;
    }

private:
    int m_width;
};
}

QSplitter *TreeBeside(QWidget *parent, QTreeView *tree, QLayout *right, int treeWidth)
{
    auto *split = new QSplitter(Qt::Horizontal, parent);
    split->setChildrenCollapsible(false);
    ScrollTreeSideways(tree);
    split->addWidget(tree);
    auto *side = new QWidget(split);
    side->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    split->addWidget(side);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    new TreeWidthOnce(split, treeWidth);
    return split;
}
