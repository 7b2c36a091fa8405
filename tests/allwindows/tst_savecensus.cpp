#include "main/TestMain.h"
#include "allwindows/SaveCases.h"
#include "app/AllWindows.h"
#include "core/data/Database.h"
#include "core/ui/Messages.h"
#include "support/OtherStation.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QDirIterator>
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
    void everyListSaverReached();
    void everyListUnderAnotherStation_data();
    void everyListUnderAnotherStation();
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

// Every source that saves a list line by line is a window of the list census, and each says how its
// lines are turned to another key or why they never are.
void TstSaveCensus::everyListSaverReached()
{
    QSet<QString> savers;
    const QString src = qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src"_s;
    QDirIterator it(src, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("LineSave::write("))
            savers << QFileInfo(f.fileName()).completeBaseName();
    }
    savers.remove(u"LineSave"_s);
    QVERIFY2(!savers.isEmpty(), qPrintable(u"no list saver found under "_s + src));
    for (const auto &[window, make] : listWindows()) {
        const ListCase c = make();
        savers.remove(c.module);
        QVERIFY2(c.turn || !c.noTurn.isEmpty(), qPrintable(window + u": no way to turn a line to another key, and no reason"_s));
    }
    QVERIFY2(savers.isEmpty(), qPrintable(u"not reached: the lists saved by "_s + QStringList(savers.begin(), savers.end()).join(u", "_s)));
}

void TstSaveCensus::everyListUnderAnotherStation_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("what");
    const auto all = listWindows();
    for (int k = 0; k < all.size(); ++k) {
        const ListCase c = all.at(k).second();
        QStringList cases{u"both add"_s, u"cleared while changed"_s};
        if (c.turn)
            cases.prepend(u"key changed"_s);
        if (!c.name.isEmpty())
            cases << u"renamed list"_s << u"new list by the same name"_s;
        for (const QString &what : std::as_const(cases))
            QTest::newRow(qPrintable(all.at(k).first + u": "_s + what)) << k << what;
    }
}

// Between the window's read and its save another station changes the list: a line whose key the operator
// turned, a line the operator cleared, a line of the key the operator adds, the list's name. The save is
// refused in words and the list read anew, never a line of one key twice, never a line or a list the other
// station changed lost or split; the save after the refusal goes through.
void TstSaveCensus::everyListUnderAnotherStation()
{
    QFETCH(int, index);
    QFETCH(QString, what);
    const ListCase c = listWindows().at(index).second();
    c.rows();
    OtherStation other(db->path());
    const auto where = [&](const QString &name) {
        return std::pair{u"from %1 where %2"_s.arg(c.table, c.scope()), name.isEmpty() ? QVariantList{} : QVariantList{name}};
    };
    // the list's lines as stored: key and the field the other station changes
    const auto lines = [&](const QString &name) {
        const auto [from, params] = where(name);
        return TestDb::rows(u"select %1, %2 %3 order by %1"_s.arg(c.lineKey, c.field, from), params);
    };
    const auto count = [&](const QString &name, const QString &key) {
        const auto [from, params] = where(name);
        return DBConn().scalar(u"select count(*) %1 and %2=?"_s.arg(from, c.lineKey), params + QVariantList{key}).toInt();
    };
    const auto theirChange = [&](const QString &key) {
        const auto [from, params] = where(c.name);
        return other.exec(u"update %1 set %2=? where %3 and %4=?"_s.arg(c.table, c.field, c.scope(), c.lineKey),
                          QVariantList{c.theirs} + params + QVariantList{key}) == 1;
    };
    const auto save = [&] {
        Messages::clear();
        c.save(w);
    };
    const auto notRefused = [&] { return messages().isEmpty() || refusedAsChanged(c.saved); };
    w = c.open(c.name);
    QVERIFY(w);
    if (what == u"key changed"_s) {
        c.turn(w, c.a, c.c);
        QVERIFY2(theirChange(c.a), qPrintable(other.error()));
        const QStringList theirs = lines(c.name);
        save();
        QVERIFY2(!notRefused(), qPrintable(u"not refused: "_s + messages()));
        QCOMPARE(lines(c.name), theirs);   // their change of the line is not carried into another item's line
        c.turn(w, c.a, c.c);
        save();
        QVERIFY2(refusedAsChanged(c.saved), qPrintable(u"not saved: "_s + messages()));
        QCOMPARE(count(c.name, c.a), 0);
        QCOMPARE(count(c.name, c.c), 1);
    } else if (what == u"both add"_s) {
        c.add(w, c.c);
        QVERIFY(c.theirLine(other, c.name, c.c));
        const QStringList theirs = lines(c.name);
        save();
        QVERIFY2(!notRefused(), qPrintable(u"not refused: "_s + messages()));
        QCOMPARE(lines(c.name), theirs);
        save();   // as read anew
        QCOMPARE(count(c.name, c.c), 1);
    } else if (what == u"cleared while changed"_s) {
        c.clear(w, c.b);
        QVERIFY2(theirChange(c.b), qPrintable(other.error()));
        const QStringList theirs = lines(c.name);
        save();
        QVERIFY2(!notRefused(), qPrintable(u"not refused: "_s + messages()));
        QCOMPARE(lines(c.name), theirs);
        c.clear(w, c.b);
        save();
        QVERIFY2(refusedAsChanged(c.saved), qPrintable(u"not saved: "_s + messages()));
        QCOMPARE(count(c.name, c.b), 0);
    } else if (what == u"renamed list"_s) {
        if (c.change)
            c.change(w, c.a);
        c.add(w, c.c);
        const QString renamed = c.name + u"2"_s;
        const auto [from, params] = where(c.name);
        QVERIFY2(other.exec(u"update %1 set %2=? where %3"_s.arg(c.table, c.nameField, c.scope()), QVariantList{renamed} + params) > 0,
                 qPrintable(other.error()));
        const QStringList theirs = lines(renamed);
        save();
        QVERIFY2(!notRefused(), qPrintable(u"not refused: "_s + messages()));
        QCOMPARE(lines(c.name), QStringList());   // nothing of the list is split off under the old name
        QCOMPARE(lines(renamed), theirs);
    } else if (what == u"new list by the same name"_s) {
        const QString fresh = c.name + u"N"_s;
        delete w;
        w = c.open(fresh);
        c.add(w, c.a);
        QVERIFY(c.theirLine(other, fresh, c.b));
        const QStringList theirs = lines(fresh);
        save();
        QVERIFY2(!notRefused(), qPrintable(u"not refused: "_s + messages()));
        QCOMPARE(lines(fresh), theirs);   // the list the other station made is not replaced
    }
}

QB_TEST_MAIN(TstSaveCensus)
#include "tst_savecensus.moc"
