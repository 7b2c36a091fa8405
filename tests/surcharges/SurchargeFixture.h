#pragma once
#include "core/DataGrid.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/PickListPanel.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"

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

inline QString lastMessage() { return Messages::shown().isEmpty() ? QString() : Messages::shown().last().text; }

}
