#pragma once

class QTreeWidget;

// empties a tree with drawing switched off, so that it is redrawn once
void ClearTreeView(QTreeWidget *tree);
