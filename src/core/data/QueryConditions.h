#pragma once
#include <QString>
#include <QVariant>

// Builders of query conditions from the operator's input boxes.

// A query condition with its bound values (one "?" each), built a part at a time; the parts are
// joined with "and". Operator values only ever go in as params.
//
//   QueryCondition c;
//   c.add("COALESCE(TcEnable,0)<>0");
//   c.add("Depart_Name=?", {name});
//   db.query("select * from Prices" + c.where() + " order by PriceID", c.params);
struct QueryCondition {
    QString sql;
    QVariantList params;

    QueryCondition() = default;
    QueryCondition(const QString &part, const QVariantList &values = {}) : sql(part), params(values) {}
    bool isEmpty() const { return sql.isEmpty(); }
    // joins a part with "and" (an empty part adds nothing)
    QueryCondition &add(const QueryCondition &part);
    QueryCondition &add(const QString &part, const QVariantList &values = {}) { return add(QueryCondition(part, values)); }
    // " where " and the condition, or nothing when it is empty
    QString where() const;
};

// The condition of one input box (see AddWhereCond); empty when the box gives none.
QueryCondition WhereCond(const QString &value, const QString &column, const QString &column2, const QString &kind);

// Appends one condition to g().QueryWhere with its values in g().QueryWhereParams (one "?" each).
// kind "Date" compares dates on their first ten characters, "text" texts (first "*" and first "?"
// become "%" and make it a pattern match), any other kind numbers. A value "a,b" or "a;b" is a range;
// with column2 either column may match. An empty value, or a value that is no date for "Date",
// appends nothing.
void AddWhereCond(const QString &value, const QString &column, const QString &column2, const QString &kind);

// One comparison for the query-condition dialog, as a recordset filter or a report selection
// formula (field in braces). kind "DATE", "NUM", "TEXT" or empty. Text values are quoted with
// their quotes doubled.
QString BuildFieldCond(const QString &value, const QString &field, const QString &op, const QString &kind,
                       short emptyMode);
// " (year(F)*10000+month(F)*100+day(F))" + op + yyyymmdd, for a selection formula
QString DateNumCond(const QString &field, const QString &op, const QDate &date);
// keeps a number box to digits, backspace and one decimal point; answers 0 for a refused key
int NumKeyFilter(int &keyAscii, const QString &boxText);
