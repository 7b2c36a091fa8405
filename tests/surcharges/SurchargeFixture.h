#pragma once
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// Catalogue rows and panel helpers shared by the surcharge window tests.
namespace Fixture {

inline void items()
{
    DBConn().exec("insert into Prices (PriceID,PriceName,TcEnable) values ('01','足浴',0),('02','按摩',1),"
                  "('03','桑拿',null),('04','',0)");
    DBConn().exec("insert into HandTypes (HandType,TypeName) values ('A','男宾'),('B','女宾'),('C','贵宾')");
}

// ticks exactly the rows of a panel list whose code is given
inline void tick(QListWidget *list, const QStringList &codes)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(codes.contains(list->item(i)->data(Qt::UserRole).toString()));
}

inline QStringList ticked(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

// picks a drop-down entry in a cell as the operator does; false when the editor or entry is missing
inline bool chooseIn(DataGrid *g, int row, const QString &caption, const QString &entry)
{
    const int c = g->columnIndex(caption);
    GridDriver::clickCell(g, row, caption);
    QTableView *v = g->viewOf(c);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, g->cellRect(row, c).center());
    QComboBox *cb = nullptr;
    for (QComboBox *b : v->viewport()->findChildren<QComboBox *>())
        if (b->isVisible())
            cb = b;
    if (!cb)
        return false;
    const int at = cb->findText(entry);
    if (at < 0)
        return false;
    cb->setCurrentIndex(at);
    QTest::keyClick(cb, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

// the texts a drop-down cell offers
inline QStringList offered(DataGrid *g, const QString &caption)
{
    QStringList out;
    for (const GridValueItem &it : g->column(caption).valueItems)
        out << it.text;
    return out;
}

inline QString lastMessage() { return Messages::shown().isEmpty() ? QString() : Messages::shown().last().text; }

}
