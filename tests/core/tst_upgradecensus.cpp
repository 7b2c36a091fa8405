#include "main/TestMain.h"
// The start-up upgrade run twice on a model of SQL Server's catalogue: the first run makes every
// table, column, default and key the upgrade makes and is refused nothing; the second sends nothing
// the server refuses, only the column changes made at every start.
#include "core/data/BaseSchema.h"
#include "core/data/SchemaUpgrade.h"
#include "core/ui/Messages.h"
#include "support/ServerCatalogue.h"

#include <QtTest>

using namespace SchemaUpgrade;
using namespace Qt::StringLiterals;

namespace {

// a centre's database before the upgrade: without the tables and columns it makes (the cashier
// program's own column there), the columns it changes narrower, the item types still texts
ServerCatalogue beforeTheUpgrade()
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
            else if ((s.kind == Kind::AlterColumn || s.kind == Kind::WidenColumns) && present->type.startsWith(u"varchar("_s))
                c.setType(s.table, col.name, u"varchar(%1)"_s.arg(std::max(1, Dialect::probeLength(present->type) / 2)));
        }
    }
    c.setType(u"Prices"_s, u"PriceType"_s, u"varchar(8)"_s);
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
};

void TstUpgradeCensus::twice_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("before the upgrade") << u"before"_s;
    // one of a step's columns there and the other not, a column with a default of its own, a table
    // another program made
    QTest::newRow("partly upgraded") << u"partly"_s;
    QTest::newRow("as the program declares it") << u"declared"_s;
}

void TstUpgradeCensus::twice()
{
    QFETCH(QString, start);
    ServerCatalogue c = start == u"declared"_s ? ServerCatalogue::declared() : beforeTheUpgrade();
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
            if (const BaseSchema::Table *own = BaseSchema::find(t.name); own && start == u"declared"_s)
                for (const BaseSchema::Column &d : own->columns)
                    if (d.name.compare(col.name, Qt::CaseInsensitive) == 0)
                        type = d.type;
            type = type == u"id"_s ? u"int"_s : type.toLower();
            if (!got || got->type != type || (!col.defaultValue.isEmpty() && got->defaultName.isEmpty()))
                missing << u"%1.%2 %3: %4"_s.arg(t.name, col.name, type, got ? got->type : u"missing"_s);
        }
    for (const Step &s : steps())
        if (s.kind == Kind::AddForeignKey && !c.hasObject(s.constraint))
            missing << s.constraint;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));

    // the second run finds every change in place
    c.sent.clear();
    QCOMPARE(UpgradeSchema(c), Result::Completed);
    QVERIFY2(c.failures().isEmpty(), qPrintable(c.failures().join(u'\n')));
    QCOMPARE(c.refused, QStringList());
    for (const ServerCatalogue::Sent &s : std::as_const(c.sent))
        QVERIFY2(s.sql.contains(u" ALTER COLUMN "_s), qPrintable(sentText(c)));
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

QB_TEST_GUILESS_MAIN(TstUpgradeCensus)
#include "tst_upgradecensus.moc"
