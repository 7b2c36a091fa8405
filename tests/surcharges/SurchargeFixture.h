#pragma once
#include "core/data/Database.h"

// The catalogue rows the surcharge windows offer: items and hand-tag types.
namespace Fixture {

inline void items()
{
    DBConn().exec("insert into Prices (PriceID,PriceName,TcEnable) values ('01','足浴',0),('02','按摩',1),"
                  "('03','桑拿',null),('04','',0)");
    DBConn().exec("insert into HandTypes (HandType,TypeName) values ('A','男宾'),('B','女宾'),('C','贵宾')");
}

}
