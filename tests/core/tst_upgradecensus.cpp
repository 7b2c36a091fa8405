#include "main/TestMain.h"
// The start-up upgrade run twice on a model of SQL Server's catalogue: the first run makes every
// table, column, default and key the upgrade makes and is refused nothing; the second sends nothing.
// Every column a step changes only widens and keeps whether it takes null (a narrower one taking no
// null stays so); a column another program made wider than ours keeps its width; item types held in
// a number type other than int (wider, or one that keeps decimals) are ids already and stay as they are;
// codes held as text or ntext, which the server does not compare, are converted as any other codes.
#include "core/data/BaseSchema.h"
#include "core/data/DbError.h"
#include "core/data/Recordset.h"
#include "core/data/SchemaUpgrade.h"
#include "core/ui/Messages.h"
#include "support/ServerCatalogue.h"

#include <QtTest>

using namespace SchemaUpgrade;
using namespace Qt::StringLiterals;

namespace {

// a step that changes a column the database has (its width, its type), not one that adds
bool changesColumns(const Step &s)
{
    return s.kind != Kind::AddColumns && s.kind != Kind::CreateTable && s.kind != Kind::AddDefault
        && s.kind != Kind::AddForeignKey && s.kind != Kind::VersionGuard;
}

// a centre's database before the upgrade: without the tables and columns it makes (the cashier
// program's own column there), the columns it changes narrower and taking no null, the item types
// still texts (or ids of `priceType`), taking no null either
ServerCatalogue beforeTheUpgrade(const QString &priceType = u"varchar(8)"_s)
{
    ServerCatalogue c = ServerCatalogue::declared();
    for (const Step &s : steps()) {
        if (s.kind == Kind::CreateTable)
            c.dropTable(s.table);
        for (const BaseSchema::Column &col : s.columns) {
            const auto present = c.column(s.table, col.name);
            if (!present)
                continue;
            if (s.kind == Kind::AddColumns)
                c.dropColumn(s.table, col.name);
            else if (changesColumns(s) && present->type.startsWith(u"varchar("_s))
                c.setType(s.table, col.name, u"varchar(%1)"_s.arg(std::max(1, Dialect::probeLength(present->type) / 2)), false);
        }
    }
    c.setType(u"Prices"_s, u"PriceType"_s, priceType, false);
    return c;
}

const Step &firstStep(Kind kind, const QString &table)
{
    for (const Step &s : steps())
        if (s.kind == kind && s.table == table)
            return s;
    qFatal("no such step");
}

QString sentText(const ServerCatalogue &c)
{
    QStringList out;
    for (const ServerCatalogue::Sent &s : c.sent)
        out << s.sql;
    return out.join(u'\n');
}

}

class TstUpgradeCensus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Messages::setScripted(true);
        Messages::clear();
        setEndProgram([] { QFAIL("the version guard ended the program"); });
    }
    void cleanup() { setEndProgram(nullptr); }
    void twice_data();
    void twice();
    void embeddedAsTheServer();
    void referenceUnderAnotherName_data();
    void referenceUnderAnotherName();
    void declaredIndexesOnTheServer();
    void earlierIndexMadeAgain_data();
    void earlierIndexMadeAgain();
};

void TstUpgradeCensus::twice_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("before the upgrade") << u"before"_s;
    // the item types in a number type other than int: ids already, not migrated
    QTest::newRow("item types as bigint") << u"bigint"_s;
    QTest::newRow("item types as float") << u"float"_s;
    QTest::newRow("item types as numeric(10,2)") << u"numeric(10,2)"_s;
    // the item types' codes in a large-text type, which the server neither compares nor makes distinct
    QTest::newRow("item types as text") << u"text"_s;
    QTest::newRow("item types as ntext") << u"ntext"_s;
    // one of a step's columns there and the other not, a column with a default of its own, a table
    // another program made
    QTest::newRow("partly upgraded") << u"partly"_s;
    QTest::newRow("as the program declares it") << u"declared"_s;
    // every varchar column a step changes wider than it declares, and taking no null
    QTest::newRow("wider than ours") << u"wider"_s;
}

void TstUpgradeCensus::twice()
{
    QFETCH(QString, start);
    const bool ids = start == u"bigint"_s || start == u"float"_s || start == u"numeric(10,2)"_s;   // the item types' own
    const bool largeText = start == u"text"_s || start == u"ntext"_s;   // codes, in a type the server does not compare
    ServerCatalogue c = start == u"declared"_s || start == u"wider"_s ? ServerCatalogue::declared()
        : ids || largeText                                           ? beforeTheUpgrade(start)
                                                                     : beforeTheUpgrade();
    const bool before = start == u"before"_s || start == u"partly"_s || ids || largeText;
    QStringList tookNoNull;   // "table.column" of every column a step changes that takes no null before it
    for (const Step &s : steps())
        for (const BaseSchema::Column &col : s.columns)
            if (changesColumns(s) && c.column(s.table, col.name)
                && !c.column(s.table, col.name)->nullable)
                tookNoNull << s.table + u'.' + col.name;
    if (before && c.column(u"Prices"_s, u"PriceType"_s))
        tookNoNull << u"Prices.PriceType"_s;
    QVERIFY(!before || tookNoNull.size() > 20);
    QHash<QString, ServerCatalogue::Column> wider;   // "table.column" as another program left it
    if (start == u"wider"_s) {
        for (const Step &s : steps()) {
            if (!changesColumns(s))
                continue;
            for (const BaseSchema::Column &col : s.columns) {
                const auto present = c.column(s.table, col.name);
                if (!present || !present->type.startsWith(u"varchar("_s) || present->type == u"varchar(8000)"_s)
                    continue;
                try {
                    c.exec(u"ALTER TABLE dbo.%1 ALTER COLUMN %2 varchar(%3) NOT NULL"_s.arg(s.table, col.name)
                               .arg(std::min(8000, Dialect::probeLength(present->type) + 4)));
                    wider.insert(s.table + u'.' + col.name, *c.column(s.table, col.name));
                } catch (const DbError &) {
                    // a column an index depends on: the centre's other program left it as it was
                }
            }
        }
        for (const QString &fixed : {u"RolesControl.usercode"_s, u"EmpBillSum.Depart_Name"_s, u"Card_PauseList.CardNo"_s})
            QVERIFY2(wider.contains(fixed), qPrintable(fixed));
        c.sent.clear();
    }
    if (start == u"partly"_s) {
        c.exec(u"ALTER TABLE dbo.Multi_Times ADD WeekDay varchar(20) NULL"_s);
        c.exec(u"ALTER TABLE dbo.RptAllSum ADD M41 money NULL DEFAULT (0)"_s);
        c.exec(render(firstStep(Kind::CreateTable, u"Prices_Method"_s), c.dialect()).value(0));
        c.sent.clear();
    }

    QCOMPARE(UpgradeSchema(c), Result::Completed);
    QVERIFY2(c.refused.isEmpty(), qPrintable(c.refused.join(u'\n')));
    QVERIFY2(c.failures().isEmpty(), qPrintable(c.failures().join(u'\n')));
    // every table and column the upgrade makes, at its type (a column the database had keeps its own),
    // with its default and keys
    QStringList missing;
    for (const BaseSchema::Table &t : finalShape())
        for (const BaseSchema::Column &col : t.columns) {
            const auto got = c.column(t.name, col.name);
            QString type = col.type;
            if (const BaseSchema::Table *own = BaseSchema::find(t.name); own && !before)
                for (const BaseSchema::Column &d : own->columns)
                    if (d.name.compare(col.name, Qt::CaseInsensitive) == 0)
                        type = d.type;
            type = type == u"id"_s ? u"int"_s : type.toLower();
            if (const auto other = wider.constFind(t.name + u'.' + col.name); other != wider.constEnd()) {
                if (!got || got->type != other->type || got->nullable)
                    missing << u"%1.%2 %3 NOT NULL: %4"_s.arg(t.name, col.name, other->type,
                                                             got ? got->type + (got->nullable ? u" NULL"_s : u""_s) : u"missing"_s);
                continue;
            }
            if (ids && t.name == u"Prices"_s && col.name == u"PriceType"_s)
                type = start;
            if (!got || got->type != type || (!col.defaultValue.isEmpty() && got->defaultName.isEmpty()))
                missing << u"%1.%2 %3: %4"_s.arg(t.name, col.name, type, got ? got->type : u"missing"_s);
        }
    // what took no null before still takes none: every widened column, and the item types
    for (const QString &column : std::as_const(tookNoNull))
        if (c.column(column.section(u'.', 0, 0), column.section(u'.', 1))->nullable)
            missing << column + u" takes null now"_s;
    if (ids)
        for (const ServerCatalogue::Sent &sent : c.sent)
            if (sent.sql.startsWith(u"insert into PricesType"_s, Qt::CaseInsensitive) || sent.sql.startsWith(u"UPDATE Prices "_s)
                || sent.sql.contains(u"COLUMN PriceType"_s, Qt::CaseInsensitive))
                missing << u"the ids were taken for codes: "_s + sent.sql;
    for (const Step &s : steps())
        if (s.kind == Kind::AddForeignKey && !c.hasObject(s.constraint))
            missing << s.constraint;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));

    // the second run finds every change in place
    c.sent.clear();
    QCOMPARE(UpgradeSchema(c), Result::Completed);
    QVERIFY2(c.failures().isEmpty(), qPrintable(c.failures().join(u'\n')));
    QCOMPARE(c.refused, QStringList());
    QVERIFY2(c.sent.isEmpty(), qPrintable(sentText(c)));
    QVERIFY(Messages::shown().isEmpty());
}

// a column the upgrade makes on the server and the embedded file declares too has one type on both
void TstUpgradeCensus::embeddedAsTheServer()
{
    QStringList differ;
    for (const BaseSchema::Table &t : finalShape()) {
        const BaseSchema::Table *own = BaseSchema::find(t.name);
        if (!own)
            continue;
        for (const BaseSchema::Column &col : t.columns)
            for (const BaseSchema::Column &d : own->columns)
                if (d.name.compare(col.name, Qt::CaseInsensitive) == 0 && d.type.compare(col.type, Qt::CaseInsensitive) != 0)
                    differ << u"%1.%2: %3 embedded, %4 on the server"_s.arg(t.name, col.name, d.type, col.type);
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
}

// A site whose card-type references another tool made under its own names (cascading as ours): the
// steps that add ours take them as done, at every start, and tell the operator nothing; a step whose
// reference is missing still adds it beside them
void TstUpgradeCensus::referenceUnderAnotherName_data()
{
    QTest::addColumn<QStringList>("made");   // "table name" of each reference made under another name
    QTest::addColumn<QStringList>("added");  // the references the upgrade adds
    QTest::newRow("both") << QStringList{u"CardTypes_Item_GiftPayRate FK__CardTypes__CardT__5EBF139D"_s,
                                         u"CardTypes_PayRate FK__CardTypes__CardT__60A75C0F"_s}
                          << QStringList{};
    QTest::newRow("one") << QStringList{u"CardTypes_Item_GiftPayRate FK__CardTypes__CardT__5EBF139D"_s}
                         << QStringList{u"FK_CardTypes_PayRate_CardTypes"_s};
}

void TstUpgradeCensus::referenceUnderAnotherName()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, added);
    ServerCatalogue c = ServerCatalogue::declared();
    for (const QString &m : made)
        c.exec(u"ALTER TABLE dbo.%1 ADD CONSTRAINT %2 FOREIGN KEY (CardType) REFERENCES dbo.CardTypes (CardType) "
               "ON UPDATE CASCADE"_s.arg(m.section(u' ', 0, 0), m.section(u' ', 1)));
    setRefusalReader([] { return true; });
    for (int start = 1; start <= 2; ++start) {
        c.sent.clear();
        QCOMPARE(UpgradeSchema(c), Result::Completed);
        QVERIFY2(c.refused.isEmpty(), qPrintable(c.refused.join(u'\n')));
        QVERIFY2(c.failures().isEmpty(), qPrintable(c.failures().join(u'\n')));
        QStringList sentKeys;
        for (const ServerCatalogue::Sent &sent : c.sent)
            if (sent.sql.contains(u"FOREIGN KEY"_s))
                sentKeys << sent.sql.section(u"CONSTRAINT "_s, 1).section(u' ', 0, 0);
        QCOMPARE(sentKeys, start == 1 ? added : QStringList());
        QVERIFY(Messages::shown().isEmpty());
    }
    setRefusalReader(nullptr);
    for (const QString &name : added)
        QVERIFY(c.hasObject(name));
}

// every declared index is made on a server before 2016 (at most 16 key columns), with a key no row can
// make too long (900 bytes); covering columns beside the key
void TstUpgradeCensus::declaredIndexesOnTheServer()
{
    ServerCatalogue c = ServerCatalogue::declared();
    QVERIFY2(c.failures().isEmpty(), qPrintable(c.failures().join(u'\n')));
    QVERIFY2(c.warnings.isEmpty(), qPrintable(c.warnings.join(u'\n')));
    QStringList keys, included;
    Recordset r = c.query(c.dialect().indexColumnsProbe(), {u"dbo.Orders"_s});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        if (r.value(0).toString() == u"IX_Orders_RecvTime_Lines"_s)
            (r.value(7).toInt() ? included : keys) << r.value(6).toString();
    QCOMPARE(keys, (QStringList{u"RecvTime"_s, u"OrderID"_s}));
    QCOMPARE(included.size(), 20);
}

// An index of the name in a shape an older program declared is made again as declared now, in one
// unit (a refusal leaves it for the next start); one the site made under the name in a shape of its
// own stays as it is
void TstUpgradeCensus::earlierIndexMadeAgain_data()
{
    QTest::addColumn<QString>("present");   // the key of IX_Orders_RecvTime_Lines the database holds
    QTest::addColumn<QString>("dropped");   // a column the database lacks
    QTest::addColumn<bool>("madeAgain");
    const QString first = u"RecvTime,BillCode,HandCode,HouseCode,EmpCode,PriceID,ItemNum,ShouldMoney,RecvMoney,Group_TcMoney,RecvUser"_s;
    const QString second = u"RecvTime,OrderID,BillCode,HandCode,HouseCode,EmpCode,PriceID,ItemNum,ShouldMoney,RecvMoney,Group_TcMoney,RecvUser"_s;
    QTest::newRow("first shape") << first << QString() << true;
    QTest::newRow("second shape") << second << QString() << true;
    QTest::newRow("the site's own") << u"RecvTime,EmpCode"_s << QString() << false;
    QTest::newRow("refused") << first << u"Card_PriceMode"_s << false;
}

void TstUpgradeCensus::earlierIndexMadeAgain()
{
    QFETCH(QString, present);
    QFETCH(QString, dropped);
    QFETCH(bool, madeAgain);
    ServerCatalogue c = ServerCatalogue::declared();
    if (!dropped.isEmpty())
        c.dropColumn(u"Orders"_s, dropped);
    c.exec(c.dialect().dropIndexIfExists(u"Orders"_s, u"IX_Orders_RecvTime_Lines"_s));
    c.exec(u"CREATE INDEX IX_Orders_RecvTime_Lines ON Orders (%1)"_s.arg(present));
    const auto shape = [&] {
        QStringList keys, included;
        Recordset r = c.query(c.dialect().indexColumnsProbe(), {u"dbo.Orders"_s});
        for (r.moveFirst(); !r.eof(); r.moveNext())
            if (r.value(0).toString() == u"IX_Orders_RecvTime_Lines"_s)
                (r.value(7).toInt() ? included : keys) << r.value(6).toString();
        return keys.join(u',') + u" | "_s + included.join(u',');
    };
    const BaseSchema::Index *declared = nullptr;
    for (const BaseSchema::Index &i : BaseSchema::indexes())
        if (i.name == u"IX_Orders_RecvTime_Lines"_s)
            declared = &i;
    QVERIFY(declared);
    for (int start = 1; start <= 2; ++start) {
        c.sent.clear();
        const QStringList failed = createIndexes(c);
        QCOMPARE(failed.size(), dropped.isEmpty() ? 0 : 1);
        if (!dropped.isEmpty())
            QVERIFY2(failed.first().contains(u"Msg 1911"_s), qPrintable(failed.first()));
        QCOMPARE(shape(), madeAgain ? declared->columns.join(u',') + u" | "_s + declared->include.join(u',') : present + u" | "_s);
        if (start == 2 || !madeAgain)
            QVERIFY2(!sentText(c).contains(u"CREATE INDEX IX_Orders_RecvTime_Lines "_s) || !dropped.isEmpty(), qPrintable(sentText(c)));
    }
}

QB_TEST_GUILESS_MAIN(TstUpgradeCensus)
#include "tst_upgradecensus.moc"
