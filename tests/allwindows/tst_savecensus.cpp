#include "main/TestMain.h"
#include "allwindows/SaveCases.h"
#include "app/AllWindows.h"
#include "core/data/Database.h"
#include "core/ui/Messages.h"
#include "support/OtherStation.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace SaveCases;

// Every window that saves a record it read earlier, under another station's hand: between the window's
// read and its save another station changes the row (a field the window shows, and one it does not).
// The save keeps the other station's change or refuses with a message; it never writes a value it did
// not read or the operator did not type. Then the other station changes the very field the operator
// types: the save is refused, and the save after the refusal goes through. A window the census has no
// way to drive fails it, with the reason.
class TstSaveCensus : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerAllWindows(); }
    void init() { WindowTest::init(u"007"_s); }
    void cleanup() { WindowTest::cleanup(); }
    void everySaveUnderAnotherStation_data();
    void everySaveUnderAnotherStation();
    void everySaveOfARowDeletedMeanwhile_data() { everySaveUnderAnotherStation_data(); }
    void everySaveOfARowDeletedMeanwhile();
};

void TstSaveCensus::everySaveUnderAnotherStation_data() { addWindowRows(); }

void TstSaveCensus::everySaveUnderAnotherStation()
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
    const auto save = [&] {
        Messages::clear();
        c.save(win);
    };
    prepare();
    QWidget *box = c.box(win);
    QVERIFY2(box, "the box typed into is not found");
    const QStringList mayWrite = QStringList{c.field} + c.stamps;

    // another station changes a field shown and one not shown; the operator types another field
    OtherStation other(db->path());
    QStringList sets;
    QVariantList values;
    if (!c.shownField.isEmpty()) {
        sets << c.shownField + u"=?"_s;
        values << c.shownValue;
    }
    if (!c.hiddenField.isEmpty()) {
        sets << c.hiddenField + u"=?"_s;
        values << c.hiddenValue;
    }
    if (!sets.isEmpty()) {   // a record of one value: only the operator's field, below
        const int written = other.exec(u"update %1 set %2 where %3=?"_s.arg(c.table, sets.join(u','), c.key), values << key);
        QVERIFY2(written == 1, qPrintable(other.error()));
    }
    const QHash<QString, QString> theirs = storedRow(c, key);
    const auto stored = [&](const QVariant &v) { return c.storedAs ? c.storedAs(v) : v; };
    const QString t1 = asShown(stored(c.typed.at(0))), t2 = asShown(stored(c.typed.at(1)));
    typeInto(box, c.typed.at(0));
    save();
    QHash<QString, QString> now = storedRow(c, key);
    if (now.value(c.field.toLower()) != t1) {
        QVERIFY2(refusedAsChanged(c.refusal), qPrintable(u"not saved and not refused as changed: "_s + messages()));
        QVERIFY2(changedBeyond(theirs, now, {}).isEmpty(), qPrintable(changedBeyond(theirs, now, {}).join(u"; "_s)));
        prepare();
        QCOMPARE(asShown(boxText(c.box(win))), asShown(c.typed.at(0)));   // the typing kept: it does not collide
        save();
        now = storedRow(c, key);
        QVERIFY2(now.value(c.field.toLower()) == t1, qPrintable(u"the save after the refusal: "_s + messages()));
    }
    QVERIFY2(changedBeyond(theirs, now, mayWrite).isEmpty(), qPrintable(changedBeyond(theirs, now, mayWrite).join(u"; "_s)));

    // another station changes the very field the operator types: refused, then saved after the refusal
    prepare();
    QVERIFY2(other.exec(u"update %1 set %2=? where %3=?"_s.arg(c.table, c.field, c.key), {stored(c.theirs), key}) == 1,
             qPrintable(other.error()));
    const QHash<QString, QString> before = storedRow(c, key);
    typeInto(c.box(win), c.typed.at(1));
    save();
    now = storedRow(c, key);
    QVERIFY2(refusedAsChanged(c.refusal), qPrintable(u"a change of another station overwritten: "_s + messages()));
    QVERIFY2(changedBeyond(before, now, {}).isEmpty(), qPrintable(changedBeyond(before, now, {}).join(u"; "_s)));
    prepare();
    // what is stored now, where the typing collided
    QCOMPARE(asShown(boxText(c.box(win))), c.afterConflict.isEmpty() ? asShown(c.theirs) : c.afterConflict);
    typeInto(c.box(win), c.typed.at(1));
    save();
    now = storedRow(c, key);
    QVERIFY2(now.value(c.field.toLower()) == t2, qPrintable(u"the save after the refusal: "_s + messages()));
    QVERIFY2(changedBeyond(before, now, mayWrite).isEmpty(), qPrintable(changedBeyond(before, now, mayWrite).join(u"; "_s)));
}

// Another station deletes the row between the window's read and its save: the save writes nothing back
// and tells the operator so, in the window's words.
void TstSaveCensus::everySaveOfARowDeletedMeanwhile()
{
    QFETCH(int, index);
    const auto entry = windows().at(index);
    if (!entry.second)
        QFAIL(qPrintable(u"not reached: no way to drive the save of "_s + entry.first));
    const SaveCase c = entry.second();
    if (c.vanished.isEmpty())
        QSKIP("a record whose absence is a value of its own: the save sets it");
    OpenCase open(c, w);
    QVERIFY(open.win);
    const QVariant &key = open.key;
    QWidget *const win = open.win;
    if (c.edit)
        c.edit(win);
    QWidget *box = c.box(win);
    QVERIFY2(box, "the box typed into is not found");
    typeInto(box, c.typed.at(0));
    OtherStation other(db->path());
    QVERIFY2(other.exec(u"delete from %1 where %2=?"_s.arg(c.table, c.key), {key}) == 1, qPrintable(other.error()));
    const QString count = u"select count(*) from %1"_s.arg(c.table);
    const int left = DBConn().scalar(count).toInt();
    Messages::clear();
    c.save(win);
    QVERIFY2(storedRow(c, key).isEmpty() && DBConn().scalar(count).toInt() == left,
             qPrintable(u"the row deleted meanwhile was written back: "_s + messages()));
    QVERIFY2(refusedAsChanged(c.vanished), qPrintable(u"not told in the window's words: "_s + messages()));
}

QB_TEST_MAIN(TstSaveCensus)
#include "tst_savecensus.moc"
