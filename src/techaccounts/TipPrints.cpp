/*
 * Prepares the rows behind the two tip reports. StageTipSummary lets the database do the work,
 * inserting straight from grouped selects. StageTipItems reads tips and orders into memory,
 * because it has to join several rows into one text per checkout and technician. Both take the
 * caller's condition over XiaoFei, replace the earlier staging rows inside one transaction and
 * return a row count by which the caller decides whether to print.
 */
#include "techaccounts/TipPrints.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace TipPrints {

namespace {
// the widths of EmpBillSum's text columns, in code-page bytes
constexpr int EmpCodeBytes = 12, EmpNameBytes = 30, ListBytes = 1024, PriceListBytes = 512, RecvUserBytes = 30;

// a time as "yyyy-mm-dd hh:mm:ss"; null stays null
QVariant timeText(const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    // The value may arrive as a date-time or as text; both end in the same format. Text that
    // cannot be parsed is passed on unchanged.
    const QDateTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                          : TextUtil::parseDateTime(v.toString()).value_or(QDateTime());
    return t.isValid() ? QVariant(t.toString(ServerTime::kFormat)) : v;
}

QString groupedTips(const QString &keys, const QueryCondition &c)
{
    // The keys serve as select list and as grouping, so they must be plain column names. The
    // condition's placeholders end up inside the subquery, after those of the outer select list.
    return u"Select Sum(XiaoFei) as XiaoFei,Sum(Exchange_Money) as Exchange_Money,"_s + keys + u" From XiaoFei"_s
        + c.where() + u" Group By "_s + keys;
}
}

QString sumTxtFormula(const QString &title) { return u"SumTxt='"_s + QString(title).replace(u'\'', u"''"_s) + u'\''; }

int StageTipSummary(const QueryCondition &c)
{
    Staging staging(u"EmpBillSum"_s);
    const QString now = GetServerTime();
    const Dialect &d = DBConn().dialect();
    // Both selects below list their values in this order; a column added here needs its value at
    // the same position in each. BillCodes carries the payment method's name and ItemNames the
    // currency's.
    const QStringList columns{u"EmpCode"_s, u"EmpName"_s, u"BillCodes"_s, u"ItemNames"_s, u"ShouldMoney"_s,
                              u"RecvMoney"_s, u"ItemNum"_s, u"ModiTime"_s, u"Depart_Name"_s};
    // names by left join: a code whose row is gone is named by the code
    using CatalogueCodes::nameOf;
    const QString names = CatalogueCodes::join(CatalogueCodes::PayMent, u"PayMents"_s, u"t.PayMentCode"_s)
                          + CatalogueCodes::join(CatalogueCodes::Currency, u"Currencies"_s, u"t.CurrencyID"_s);
    const QString payName = d.blank(nameOf(d, CatalogueCodes::PayMent, u"PayMents"_s, u"t.PayMentCode"_s));
    const QString currencyName = d.blank(nameOf(d, CatalogueCodes::Currency, u"Currencies"_s, u"t.CurrencyID"_s));
    Transaction tx;
    staging.clear();
    // Tips are grouped by code in the subquery and named only afterwards, so two technicians of
    // the same name keep separate rows. The ModiTime placeholder stands before the condition's,
    // which is why the time leads the parameters.
    const int found = staging.insertFrom(
        columns,
        u"SELECT t.EmpCode AS EmpCode, "_s + d.blank(nameOf(d, CatalogueCodes::Technician, u"Employee"_s, u"t.EmpCode"_s))
            + u" AS EmpName, "_s + payName + u" AS BillCodes, "_s + currencyName
            + u" AS ItemNames, t.XiaoFei AS ShouldMoney, t.Exchange_Money AS RecvMoney, 1 AS ItemNum, ? AS ModiTime,"
              " '1' AS Depart_Name FROM ("_s
            + groupedTips(u"EmpCode,PayMentCode,CurrencyID"_s, c) + u") t"_s
            + CatalogueCodes::join(CatalogueCodes::Technician, u"Employee"_s, u"t.EmpCode"_s) + names,
        QVariantList{now} + c.params);
    // The same tips again without the technician: two technicians with 50 each in one method and
    // currency give two rows of kind 1 and one row of 100 of kind 2. Without tips there is nothing
    // to total.
    if (found > 0)
        staging.insertFrom(columns,
                           u"SELECT '' AS EmpCode, '' AS EmpName, "_s + payName + u" AS BillCodes, "_s + currencyName
                               + u" AS ItemNames, t.XiaoFei AS ShouldMoney, t.Exchange_Money AS RecvMoney, 1 AS ItemNum,"
                                 " ? AS ModiTime, '2' AS Depart_Name FROM ("_s
                               + groupedTips(u"PayMentCode,CurrencyID"_s, c) + u") t"_s + names,
                           QVariantList{now} + c.params);
    tx.commit();
    return found;
}

int StageTipItems(const QueryCondition &c, ProgressReport *progress)
{
    auto &db = DBConn();
    const Dialect &d = db.dialect();
    // a tip whose technician, method or currency is gone from the catalogue keeps its place, named by
    // the code
    using CatalogueCodes::join;
    using CatalogueCodes::nameOf;
    // The order by checkout and then technician is required: the loop below forms its groups from
    // neighbouring rows and would split a group whose tips were apart.
    Recordset tips = db.query(u"SELECT XiaoFei.BillID, XiaoFei.EmpCode, XiaoFei.XiaoFei, XiaoFei.Exchange_Money,"
                              " XiaoFei.RecvUser, XiaoFei.RecvTime, "_s
                                  + nameOf(d, CatalogueCodes::Technician, u"Employee"_s, u"XiaoFei.EmpCode"_s) + u" AS EmpName, "_s
                                  + nameOf(d, CatalogueCodes::PayMent, u"PayMents"_s, u"XiaoFei.PayMentCode"_s) + u" AS PayMentName, "_s
                                  + nameOf(d, CatalogueCodes::Currency, u"Currencies"_s, u"XiaoFei.CurrencyID"_s)
                                  + u" AS CurrencyName FROM XiaoFei"_s
                                  + join(CatalogueCodes::PayMent, u"PayMents"_s, u"XiaoFei.PayMentCode"_s)
                                  + join(CatalogueCodes::Currency, u"Currencies"_s, u"XiaoFei.CurrencyID"_s)
                                  + join(CatalogueCodes::Technician, u"Employee"_s, u"XiaoFei.EmpCode"_s) + c.where()
                                  + u" Order By XiaoFei.BillID,XiaoFei.EmpCode,XiaoFei.PayMentCode,XiaoFei.CurrencyID"_s,
                              c.params);
    const QString itemName = nameOf(d, CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s);
    // Takes the orders of every checkout that has a matching tip, whoever served them. Those of
    // technicians without such a tip are loaded but not looked up later.
    Recordset items = db.query(
        u"Select Sum(Orders.ItemNum) as ItemNum,Orders.BillID,Orders.BillCode,Orders.EmpCode,Orders.PriceId,"_s + itemName
            + u" AS PriceName FROM Orders"_s + join(CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s)
            + u" Where Orders.EmpCode<>'' And Orders.BillID in (Select Distinct BillID From XiaoFei"_s + c.where()
            + u") Group By Orders.BillID,Orders.BillCode,Orders.EmpCode,Orders.PriceId,"_s + itemName
            + u" Order By Orders.BillID,Orders.EmpCode,Orders.PriceId"_s,
        c.params);
    struct Item {
        QString billCode, name;
        QVariant count;
    };
    QHash<QString, QList<Item>> itemsOf;   // checkout + "\t" + technician (folded)
    // Trimming and folding let a tip under "a01" find orders stored under "A01 ". The tab keeps
    // the two parts apart: without it checkout 1 with technician 23 and checkout 12 with
    // technician 3 would share a key.
    auto key = [](const QVariant &bill, const QString &emp) { return bill.toString() + u'\t' + emp.trimmed().toCaseFolded(); };
    for (items.moveFirst(); !items.eof(); items.moveNext())
        itemsOf[key(items.value(u"BillID"_s), items.text(u"EmpCode"_s))].append(
            {items.text(u"BillCode"_s), items.text(u"PriceName"_s), items.value(u"ItemNum"_s)});

    QList<QVariantList> rows;
    if (progress)
        progress->begin(tips.recordCount());
    tips.moveFirst();
    while (!tips.eof()) {
        // Copied before the inner loop, which leaves the recordset on the next group or at its
        // end. The receiving user and time are therefore those of the group's first tip.
        const QVariant bill = tips.value(u"BillID"_s);
        const QString emp = tips.text(u"EmpCode"_s);
        const QString empName = tips.text(u"EmpName"_s);
        const QVariant recvUser = tips.value(u"RecvUser"_s), recvTime = tips.value(u"RecvTime"_s);
        Money tipTotal, baseTotal;
        QStringList tipText;
        int n = 0;
        // Two tips of 30 and 20 give one row with a total of 50 and a text of two parts, each made
        // of method, currency and the amount in brackets. The end test comes first so that no
        // value is read past the last tip.
        while (!tips.eof() && tips.value(u"BillID"_s) == bill && tips.text(u"EmpCode"_s) == emp) {
            tipTotal += Money::fromVariant(tips.value(u"XiaoFei"_s));
            baseTotal += Money::fromVariant(tips.value(u"Exchange_Money"_s));
            tipText << tips.text(u"PayMentName"_s) + tips.text(u"CurrencyName"_s) + u'('
                    + TextUtil::numberText(tips.value(u"XiaoFei"_s).toDouble()) + u')';
            tips.moveNext();
            ++n;
        }
        QString billCode;
        QStringList itemText;
        Money count;
        for (const Item &it : itemsOf.value(key(bill, emp))) {
            // Quantities that cancel out, such as 1 and -1, are left out of the text. The bill
            // code is taken from the last item that counts and stays empty when there is none.
            if (Money::fromVariant(it.count).isZero())
                continue;
            billCode = it.billCode;
            count += Money::fromVariant(it.count);
            itemText << it.name + u'(' + TextUtil::numberText(it.count.toDouble()) + u')';
        }
        // The values follow the column list of insertRows below; ModiTime, the last column, is
        // added once all rows exist. Texts are cut by bytes and not by characters, because a
        // Chinese character takes more than one byte of the column's width.
        rows.append({CutByteLen(emp, EmpCodeBytes), CutByteLen(empName, EmpNameBytes),
                     CutByteLen(billCode, ListBytes), CutByteLen(tipText.join(u','), ListBytes),
                     CutByteLen(itemText.join(u','), PriceListBytes), baseTotal.toVariant(), tipTotal.toVariant(),
                     count.toVariant(), CutByteLen(recvUser.toString(), RecvUserBytes),
                     timeText(recvTime)});
        // Progress was begun with the number of tips, so a row advances it by the tips it
        // combines, not by one.
        if (progress)
            progress->step(n);
    }
    // Read once after the rows are built, so the whole batch carries the same time.
    const QString now = GetServerTime();
    for (QVariantList &r : rows)
        r << now;
    Staging staging(u"EmpBillSum"_s);
    // Opened only after the reading and joining, which keeps the transaction short.
    Transaction tx;
    staging.clear();
    if (!rows.isEmpty())
        staging.insertRows({u"EmpCode"_s, u"EmpName"_s, u"BillCodes"_s, u"ItemNames"_s, u"PriceList"_s, u"ShouldMoney"_s,
                            u"RecvMoney"_s, u"ItemNum"_s, u"RecvUser"_s, u"RecvTime"_s, u"ModiTime"_s},
                           rows);
    tx.commit();
    return int(rows.size());
}

}
