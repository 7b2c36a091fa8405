/*
 * Turns the request filter into one condition in three forms, bound SQL, report formula and
 * caption, and stages the summed requests for printing. BuildRequestSummary() starts from the SQL
 * part of build(), lets the database do the grouping, resolves the names in memory and replaces
 * the rows of one key in B_CrossTmp. staging() and summaryFormula() must go on naming the same two
 * fields, VSum and Row_Kind, or the report would select other rows than those written.
 */
#include "frontdesk/RequestStats.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/TextUtil.h"
#include "core/report/ReportFormula.h"

using namespace Qt::StringLiterals;

namespace {
// the mark of the summary's rows in B_CrossTmp; the personnel reports mark theirs with their own
const QString RequestRowKind = u"请求服务"_s;
}

namespace RequestStats {

// A filter value goes into the SQL and the formula together, so that both select alike. An empty
// house or requester and the state All add nothing. The caption parts begin with a blank because
// they are appended to the period.
Condition build(const Filter &f)
{
    Condition c;
    c.where.add(u"Request_ModiTime>=? and Request_ModiTime<=?"_s, {f.start, f.end});
    c.formula = u"{%RequestDate} in "_s + formulaQuoted(f.start) + u" to "_s + formulaQuoted(f.end);
    if (!f.house.isEmpty()) {
        c.caption += u' ' + f.house;
        c.where.add(u"HouseCode=?"_s, {f.house});
        c.formula += u" and {Request_Service.HouseCode}="_s + formulaQuoted(f.house);
    }
    if (!f.requester.isEmpty()) {
        c.caption += u' ' + f.requesterText;
        c.where.add(u"Request_UserCode=?"_s, {f.requester});
        c.formula += u" and {Request_Service.Request_UserCode}="_s + formulaQuoted(f.requester);
    }
    if (f.state == Confirmed) {
        c.caption += u" 已确认"_s;
        c.where.add(u"Affirm_ModiTime is not null"_s);
        c.formula += u" and not isnull({Request_Service.Affirm_ModiTime})"_s;
    } else if (f.state == NotConfirmed) {
        c.caption += u" 未确认"_s;
        c.where.add(u"Affirm_ModiTime is null"_s);
        c.formula += u" and isnull({Request_Service.Affirm_ModiTime})"_s;
    }
    return c;
}

double operatorKey(const QString &loginCode) { return TextUtil::leadingNumber(loginCode); }

Staging staging(double key)
{
    return Staging(u"B_CrossTmp"_s, {{u"VSum"_s, key}, {u"Row_Kind"_s, RequestRowKind}});
}

QString summaryFormula(double key)
{
    return u"{B_CrossTmp.VSum}="_s + TextUtil::numberText(key) + u" and {B_CrossTmp.Row_Kind}="_s
           + formulaQuoted(RequestRowKind);
}

int BuildRequestSummary(const Filter &f, double key, const Names &names)
{
    const Condition c = build(f);
    // Requests without an item stay out of the summary. This part binds no value, so the
    // parameters are just those of build(), in the order of its question marks.
    QueryCondition where(DBConn().dialect().blank(u"PriceId"_s) + u"<>''"_s);
    where.add(c.where);
    Recordset rs = DBConn().query(u"Select Request_UserCode,PriceId,sum(ItemNum) as SItem,sum(ItemMoney) as SMoney "
                                  "From Request_Service"_s
                                      + where.where()
                                      + u" Group by Request_UserCode,PriceId Order By Request_UserCode,PriceId"_s,
                                  where.params);
    // the type names, read once
    QHash<QString, QString> typeNames;
    Recordset types = DBConn().query(u"Select PriceType,PriceTypeName From PricesType"_s);
    for (types.moveFirst(); !types.eof(); types.moveNext())
        typeNames.insert(types.text(u"PriceType"_s), types.text(u"PriceTypeName"_s));

    QList<QVariantList> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString user = rs.text(u"Request_UserCode"_s);
        QString requester = user;
        const auto u = names.users.constFind(user);
        if (u != names.users.cend())
            requester = user + u' ' + *u;
        const QString priceId = rs.text(u"PriceId"_s);
        QString typeName;
        // an item gone from the catalogue is named by its code (its type only its row knew)
        const auto item = names.items.constFind(priceId);
        const QString itemName = CatalogueCodes::shown(priceId, item == names.items.cend() ? std::nullopt
                                                                                           : std::optional<QString>(item->first));
        // The type becomes plain decimal text to match the keys of typeNames: the number 2 is
        // looked up as "2". A null or unknown type leaves the name empty.
        if (item != names.items.cend() && !item->second.isNull())
            typeName = typeNames.value(QString::number(item->second.toLongLong()));
        // the code as a number, and as the catalogue holds it for the prints
        rows.append({itemName, typeName, TextUtil::leadingNumber(priceId), rs.value(u"SItem"_s).toDouble(),
                     rs.value(u"SMoney"_s).toDouble(), requester, priceId});
    }
    Staging st = staging(key);
    // The rows are complete before the transaction opens, so it spans only the clearing and the
    // insert. With no rows the key's old ones are still cleared and 0 is returned.
    Transaction t;
    st.clear();
    // The columns follow the order of the values appended above: V0 takes the number of the item
    // code, V1 the summed count, V2 the summed money.
    st.insertRows({u"DEP_CODE"_s, u"def_item"_s, u"V0"_s, u"V1"_s, u"V2"_s, u"Prof_Name"_s, u"PriceID"_s}, rows);
    t.commit();
    return int(rows.size());
}

}
