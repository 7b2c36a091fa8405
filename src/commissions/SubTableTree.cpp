#include "SubTableTree.h"

#include "core/data/Database.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

void fillSubTableTree(QTreeWidget *tree, const QString &rootText, const QVariant &rootKey, int sheetId)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootText});
    root->setData(0, Qt::UserRole, rootKey);
    root->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon));
    for (Recordset r = DBConn().query(u"select ID, ItemName from EmpGongZi_Bills where SourceID=? order by ItemName"_s,
                                      {sheetId});
         !r.eof(); r.moveNext()) {
        auto *node = new QTreeWidgetItem(tree, {r.text(u"ItemName"_s)});
        node->setData(0, Qt::UserRole, r.value(u"ID"_s).toInt());
        node->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    }
}
