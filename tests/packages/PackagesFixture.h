#pragma once
#include "core/data/Database.h"

// The catalogue rows the package windows offer: items, hand-tag types, room types.
inline void seedCatalogue()
{
    DBConn().exec("insert into Prices (PriceID, PriceName) values ('001','足浴'),('002','乙'),('003','丙'),"
                  "('005','戊'),('008','辛'),('012','十二')");
    DBConn().exec("insert into HandTypes (HandType, TypeName) values ('01','A'),('02','B'),('03','C')");
    DBConn().exec("insert into HouseTypes (HouseType, TypeName) values ('01','大厅'),('02','包房')");
}
