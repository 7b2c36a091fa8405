#include "main/TestMain.h"
#include "allwindows/SaveCases.h"
#include "app/AllWindows.h"
#include "core/data/Database.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QMap>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace SaveCases;

// Every window that saves a record it read earlier, with its save failing after the row's write: the
// next statement of the save fails, as a lock timeout or a deadlock would on the server, or, where the
// row's write is the save's last statement, its commit (a trigger here, and a deferred reference). The
// manager is told, nothing of the save stays in the database, the window keeps what was typed, and the
// next save, with the fault gone, writes the whole change. A window the census has no way to drive
// fails it, with the reason.
class TstFaultCensus : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerAllWindows(); }
    void init() { WindowTest::init(u"007"_s); }
    void cleanup()
    {
        disarm();
        WindowTest::cleanup();
    }
    void everySaveMeetsAFault_data();
    void everySaveMeetsAFault();

private:
    void arm(const SaveCase &c, const QVariant &key);
    void disarm();
    static QMap<QString, QString> snapshot();
    bool m_armed = false;
};

namespace {

const QString kFault = u"lock request time out period exceeded"_s;
const QString kCommitFault = u"FOREIGN KEY constraint failed"_s;

QString quoted(const QString &name)
{
    return u"\""_s + QString(name).replace(u'"', u"\"\""_s) + u"\""_s;
}

// a key as SQL text: a number as it is, a code (as "0101") quoted
QString literal(const QVariant &v)
{
    const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                        || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong;
    return number ? v.toString() : u"'"_s + v.toString().replace(u'\'', u"''"_s) + u"'"_s;
}

} // namespace

// the rows of every table but the census's own, by table
QMap<QString, QString> TstFaultCensus::snapshot()
{
    QMap<QString, QString> out;
    const QStringList tables = TestDb::rows(u"select name from sqlite_master where type='table' and name not like 'sqlite%' "
                                            "and name not like 'Fault%' order by name"_s);
    for (const QString &t : tables)
        out.insert(t, TestDb::rows(u"select * from %1"_s.arg(quoted(t))).join(u'\n'));
    return out;
}

// Once the row is written, every later write of the save fails; when there is none, its commit fails on
// a reference checked only then.
void TstFaultCensus::arm(const SaveCase &c, const QVariant &key)
{
    const Database::EmbeddedOnly own;
    Database &db = DBConn();
    db.execScript(u"PRAGMA foreign_keys=ON; create table FaultSeen (n integer); "
                  "create table FaultParent (id integer primary key); "
                  "create table FaultChild (pid integer references FaultParent(id) deferrable initially deferred)"_s);
    QStringList script;
    const QStringList tables = TestDb::rows(u"select name from sqlite_master where type='table' and name not like 'sqlite%' "
                                            "and name not like 'Fault%'"_s);
    int n = 0;
    for (const QString &t : tables)
        for (const QString &op : {u"insert"_s, u"update"_s, u"delete"_s})
            script << u"create trigger Fault%1 before %2 on %3 when exists (select 1 from FaultSeen) "
                      "begin select raise(abort, '%4'); end"_s.arg(++n).arg(op, quoted(t), kFault);
    script << u"create trigger FaultRow after update on %1 when old.%2=%3 "
              "begin insert into FaultSeen values (1); insert into FaultChild values (99); end"_s
                  .arg(quoted(c.table), c.key, literal(key));
    db.execScript(script.join(u";\n"_s));
    m_armed = true;
}

void TstFaultCensus::disarm()
{
    if (!m_armed || !DBConn().isOpen())
        return;
    m_armed = false;
    const Database::EmbeddedOnly own;
    QStringList script;
    for (const QString &t : TestDb::rows(u"select name from sqlite_master where type='trigger' and name like 'Fault%'"_s))
        script << u"drop trigger %1"_s.arg(t);
    script << u"drop table FaultChild"_s << u"drop table FaultParent"_s << u"drop table FaultSeen"_s
           << u"PRAGMA foreign_keys=OFF"_s;
    DBConn().execScript(script.join(u";\n"_s));
}

void TstFaultCensus::everySaveMeetsAFault_data() { addWindowRows(); }

void TstFaultCensus::everySaveMeetsAFault()
{
    QFETCH(int, index);
    const auto entry = windows().at(index);
    if (!entry.second)
        QFAIL(qPrintable(u"not reached: no way to drive the save of "_s + entry.first));
    const SaveCase c = entry.second();
    OpenCase open(c, w);
    QVERIFY(open.win);
    const QVariant &key = open.key;
    QWidget *const &win = open.win;
    const auto prepare = [&] { open.prepare(); };
    prepare();
    QWidget *box = c.box(win);
    QVERIFY2(box, "the box typed into is not found");
    typeInto(box, c.typed.at(0));

    arm(c, key);
    const QMap<QString, QString> before = snapshot();
    Messages::clear();
    c.save(win);
    const QMap<QString, QString> after = snapshot();
    QStringList kept;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            kept << it.key();
    QVERIFY2(kept.isEmpty(), qPrintable(u"the failed save stayed in "_s + kept.join(u", "_s) + u": "_s + messages()));
    QVERIFY2(refusedAsChanged(kFault) || refusedAsChanged(kCommitFault),
             qPrintable(u"the failure not told: "_s + messages()));

    // the fault gone, the same save again writes the whole change
    disarm();
    prepare();
    QVERIFY2(asShown(boxText(c.box(win))) == asShown(c.typed.at(0)),
             qPrintable(u"the typing lost after the failure: "_s + boxText(c.box(win))));
    Messages::clear();
    c.save(win);
    const QVariant typed = c.storedAs ? c.storedAs(c.typed.at(0)) : QVariant(c.typed.at(0));
    QVERIFY2(storedRow(c, key).value(c.field.toLower()) == asShown(typed),
             qPrintable(u"the save after the failure wrote "_s + storedRow(c, key).value(c.field.toLower()) + u": "_s
                        + messages()));
}

QB_TEST_MAIN(TstFaultCensus)
#include "tst_faultcensus.moc"
