#include "PlanCheck.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// a full scan that is the answer: the statement reads the whole table by its nature
struct Allowed {
    const char *table;
    const char *statement;   // a regular expression the statement matches
    const char *reason;
};

const Allowed AllowList[] = {
    {"Card_UseList", "^Select Sum\\(Gain_Money\\).* From Card_UseList Group By CardNo$",
     "every card's balance summed over its whole ledger (the balance check of the card analysis)"},
    {"Card_UseList", "Max\\(RecvTime\\) as UseTime,CardNo From Card_UseList .* Group By CardNo",
     "each card's last use over its whole history (the idle cards of the card analysis)"},
    {"Card_ACList", "Max\\(ModiTime\\) as AcTime,CardNo From Card_ACList .* Group By CardNo",
     "each card's last top-up over its whole history (the idle cards of the card analysis)"},
    {"Card_UseList", "^Select Sum\\(Gain_Money\\).* From Card_UseList Where RecvTime<\\?.* Group By CardNo$",
     "every card's ledger before the period (the opening balances of the card analysis)"},
    {"Card_ACList", "^UPDATE Card_ACList SET PayMentList=.* WHERE PayMentList IS NULL",
     "fills the payment texts older stations left empty, wherever they are in the table"},
    {"Card_UseList", "^Select \\* From Card_UseList Where 1=0$", "no row is read: the ledger's columns for a card not yet read"},
    {"Card_ACList", "Select CardNo,Max\\(ModiTime\\) As M From Card_ACList Where .* Group By CardNo",
     "each card's last top-up over its whole history (the use times of the card analysis)"},
    {"Card_UseList", "Select CardNo,Max\\(RecvTime\\) As M From Card_UseList Where .* Group By CardNo",
     "each card's last use over its whole history (the use times of the card analysis)"},
    {"Card_UseList", "From Card_UseList Where RecvTime<=\\? Group By CardNo",
     "every card's ledger up to the period's end (the balances of the card analysis: before and within it)"},
    {"Card_UseList", "^Select CardNo,Sum\\(COALESCE\\(Gain_Money,0\\)-COALESCE\\(Use_CardMoney,0\\)\\).* From Card_UseList Group By CardNo$",
     "every card's balance summed over its whole ledger (the balance check of the card analysis)"},
};

QString tableOf(const QString &statement, const QString &scanned)
{
    for (const QString &t : PlanCheck::busyTables())
        if (scanned.compare(t, Qt::CaseInsensitive) == 0)
            return t;
    // an alias: "from Orders O", "join Orders as O"
    for (const QString &t : PlanCheck::busyTables()) {
        const QRegularExpression alias(u"\\b%1\\s+(?:as\\s+)?%2\\b"_s.arg(t, QRegularExpression::escape(scanned)),
                                       QRegularExpression::CaseInsensitiveOption);
        if (alias.match(statement).hasMatch())
            return t;
    }
    return QString();
}

bool allowed(const QString &table, const QString &statement)
{
    for (const Allowed &a : AllowList)
        if (table.compare(QLatin1String(a.table), Qt::CaseInsensitive) == 0
            && QRegularExpression(QString::fromUtf8(a.statement), QRegularExpression::CaseInsensitiveOption)
                   .match(statement)
                   .hasMatch())
            return true;
    return false;
}

}

namespace PlanCheck {

const QStringList &busyTables()
{
    static const QStringList t{u"Orders"_s,       u"Bills"_s,          u"Bills_Currency"_s,    u"XiaoFei"_s,
                               u"Card_UseList"_s, u"Card_ACList"_s,    u"Card_Item_UseList"_s, u"Center_Orders"_s,
                               u"Center_Bills"_s, u"CheckWork"_s,      u"Cancel_Bills"_s,      u"Cancel_Orders"_s,
                               u"EmpGongZi_OrderList"_s};
    return t;
}

QStringList fullScans(Database &db, const Statements &statements)
{
    static const QRegularExpression read(u"^\\s*(select|with|insert|update|delete)\\b"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scan(u"^SCAN (\\w+)"_s);
    QStringList out;
    const Database::EmbeddedOnly own;
    for (const auto &[sql, params] : statements) {
        if (!read.match(sql).hasMatch())
            continue;
        Recordset plan;
        try {
            plan = db.query(u"EXPLAIN QUERY PLAN "_s + sql, params);
        } catch (const DbError &) {
            continue;   // a statement of a table that a run made and dropped again
        }
        for (plan.moveFirst(); !plan.eof(); plan.moveNext()) {
            const QString detail = plan.value(3).toString();
            const auto m = scan.match(detail);
            if (!m.hasMatch())
                continue;
            const QString table = tableOf(sql, m.captured(1));
            if (table.isEmpty() || allowed(table, sql))
                continue;
            out << u"%1: %2"_s.arg(detail, sql.simplified());
        }
    }
    return out;
}

QStringList groupingSorts(Database &db, const Statements &statements, const QStringList &tables)
{
    static const QRegularExpression reads(u"^(?:SEARCH|SCAN) (\\w+)"_s);
    QStringList out;
    const Database::EmbeddedOnly own;
    for (const auto &[sql, params] : statements) {
        Recordset plan;
        try {
            plan = db.query(u"EXPLAIN QUERY PLAN "_s + sql, params);
        } catch (const DbError &) {
            continue;
        }
        // by select: a select (its steps share a parent) that reads one of the tables and sorts
        QSet<qint64> busy, sorts;
        for (plan.moveFirst(); !plan.eof(); plan.moveNext()) {
            const qint64 parent = plan.value(1).toLongLong();
            const QString detail = plan.value(3).toString();
            const auto m = reads.match(detail);
            if (m.hasMatch() && tables.contains(tableOf(sql, m.captured(1)), Qt::CaseInsensitive))
                busy.insert(parent);
            if (detail.startsWith(u"USE TEMP B-TREE FOR GROUP BY"_s))
                sorts.insert(parent);
        }
        if (busy.intersects(sorts))
            out << sql.simplified();
    }
    return out;
}

}
