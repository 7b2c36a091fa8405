/*
 * Lists a sheet's sub-tables in a tree widget, one entry for each EmpGongZi_Bills row whose
 * SourceID is the sheet. An entry holds its row ID for lookup and the text from subTablePart for
 * printing.
 */
#include "SubTableTree.h"

#include "core/data/Database.h"
#include "core/data/ServerTime.h"
#include "core/report/PrintSubject.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

void fillSubTableTree(QTreeWidget *tree, const QString &rootText, const QVariant &rootKey, int sheetId)
{
    // Clearing deletes the old items, so pointers to them must not be kept across a refill.
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootText});
    root->setData(0, Qt::UserRole, rootKey);
    root->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon));
    for (Recordset r = DBConn().query(u"select ID, ItemName, WorkStartTime, WorkEndTime from EmpGongZi_Bills where SourceID=? "
                                      "order by ItemName"_s,
                                      {sheetId});
         !r.eof(); r.moveNext()) {
        // The parent is the tree, so sub-tables stand beside the root entry at top level, not
        // beneath it.
        auto *node = new QTreeWidgetItem(tree, {r.text(u"ItemName"_s)});
        node->setData(0, Qt::UserRole, r.value(u"ID"_s).toInt());
        node->setData(0, PrintSubject::PartRole, subTablePart(r.text(u"ItemName"_s), r.value(u"WorkStartTime"_s), r.value(u"WorkEndTime"_s)));
        node->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    }
}

QString subTablePart(const QString &name, const QVariant &start, const QVariant &end)
{
    const QDateTime from = start.toDateTime(), to = end.toDateTime();
    // A null time converts to an invalid QDateTime, and one missing end is enough to leave the
    // bare name.
    if (!from.isValid() || !to.isValid())
        return name;
    return name + u' ' + from.toString(ServerTime::kFormat) + u"至"_s + to.toString(ServerTime::kFormat);
}
