#pragma once
#include <QString>

class QTreeWidget;

// this workstation's computer name
QString GetPCName();
// a name as a system call filled it: every NUL dropped, blanks trimmed
QString CleanPCName(const QString &raw);
// empties a tree with drawing switched off, so that it is redrawn once
void ClearTreeView(QTreeWidget *tree);
