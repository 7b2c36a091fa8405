#include "CardSharingRows.h"

#include "core/data/Database.h"

using namespace Qt::StringLiterals;

namespace CardSharingRows {

void fill()
{
    Database &db = DBConn();
    db.exec(u"insert into CardShare_Client_Workstation_OwnSet (WorkStationID) values (2)"_s);
    db.exec(u"insert into CardShare_Client_WorkstationList (WorkStationID,WorkStationName) values "
            "(1,'一号店'),(2,'二号店'),(3,'三号店')"_s);
    db.exec(u"insert into CardShare_Client_CardType (WKID,CardType,CardTypeName) values (1,'01','金卡'),(3,'02','银卡')"_s);
    db.exec(u"insert into CardTypes (CardType,CardName,UserCode,ModiTime) values "
            "('01','本店金卡','007','2024-01-02 03:04:05'),('02','本店银卡','007','2024-01-02 03:04:05')"_s);
    const QString insert = u"insert into CardShare_Client_OptList (OptType,SourceWKID,TagWKID,CardNo,CardType,"
                           "SourceRunTime,TagRunTime,ACTemplateName,ACSellPrice,UseMoney,UseGiftMoney,BrokeMoney,"
                           "RecvBillID,RecvBillCode,RecvTime,UserCode) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    const QVariant none;
    auto op = [&](int type, int src, int tag, const QString &card, const QString &cardType,
                  const QVariant &time, double top, double use, double gift, const QVariant &bill = {}) {
        db.exec(insert, {type, src, tag, card, cardType, time, time, top > 0 ? u"充500送50"_s : QVariant(), top,
                         use, gift, 0, bill, bill.isNull() ? none : QVariant(u"B%1"_s.arg(bill.toInt())),
                         time, u"001"_s});
    };
    op(1, 2, 1, u"A001"_s, u"01"_s, u"2024-05-01 10:00:00"_s, 500, 0, 0);
    op(3, 2, 3, u"C001"_s, u"02"_s, u"2024-05-01 23:59:59"_s, 0, 80, 20, 77);
    op(3, 2, 1, u"A002"_s, u"01"_s, none, 0, 50, 0);
    op(3, 1, 2, u"B001"_s, u"01"_s, u"2024-05-01 12:00:00"_s, 0, 120, 0);
    op(1, 2, 1, u"A003"_s, u"01"_s, u"2024-05-02 00:00:00"_s, 300, 0, 0);
    int id = 6;
    for (const bool here : {true, false})
        for (const int code : EveryCode) {
            const QString time = u"2024-05-03 09:%1:00"_s.arg(id, 2, 10, QLatin1Char('0'));
            op(code, here ? 2 : 3, here ? 1 : 2, here ? u"A010"_s : u"B010"_s, u"01"_s, time, code == 1 ? 10 : 0,
               code == 3 ? 5 : 0, code == 3 ? 1 : 0);
            ++id;
        }
}

}
