#pragma once
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"

#include <QListWidget>
#include <QTest>

// The catalogue rows the package windows offer: items, hand-tag types, room types.
inline void seedCatalogue()
{
    Messages::setScripted(true);
    Messages::clear();
    g().LoginUserCode = "op7";
    DBConn().exec("insert into Prices (PriceID, PriceName) values ('001','足浴'),('002','乙'),('003','丙'),"
                  "('005','戊'),('008','辛'),('012','十二')");
    DBConn().exec("insert into HandTypes (HandType, TypeName) values ('01','A'),('02','B'),('03','C')");
    DBConn().exec("insert into HouseTypes (HouseType, TypeName) values ('01','大厅'),('02','包房')");
}

// selects exactly the rows of a panel list whose code is given, clicking them as the operator does
inline void tick(QListWidget *list, const QStringList &codes)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *it = list->item(i);
        if (it->isSelected() != codes.contains(it->data(Qt::UserRole).toString())) {
            list->scrollToItem(it);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
        }
    }
}
