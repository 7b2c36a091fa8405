#include "core/ui/TreeUtil.h"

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
    split->setSizes({treeWidth, qMax(treeWidth, parent->width() - treeWidth)});
    return split;
}
