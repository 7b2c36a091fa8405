#pragma once

class QTreeWidget;

// empties a tree with drawing switched off, so that it is redrawn once
void ClearTreeView(QTreeWidget *tree);

class QLayout;
class QSplitter;
class QTreeView;
class QWidget;

// a tree whose texts are wider than its box scrolls sideways
void ScrollTreeSideways(QTreeView *tree);
// the tree on the left of `right` in a splitter the manager can drag; the tree starts `treeWidth`
// wide and scrolls sideways; the splitter is parented to `parent`
QSplitter *TreeBeside(QWidget *parent, QTreeView *tree, QLayout *right, int treeWidth);
