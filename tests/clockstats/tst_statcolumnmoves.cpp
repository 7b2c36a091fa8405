/*
 * Checks how template columns are swapped, moved, inserted and deleted, and that references such
 * as [M5] in formulas still point at the same column afterwards. The tests build a model in
 * memory, call StatTemplate on it and compare names and formula texts. A column's number is its
 * position in the model, which is why a change of position has to rewrite formulas in other
 * columns too.
 */
#include "main/TestMain.h"

#include "clockstats/StatTemplate.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// M0..M(n-1) named C0..
StatTemplateModel named(int n)
{
    // The first n columns get a name and the rest stay as a new model has them; n must not pass
    // the column count.
    StatTemplateModel m;
    for (int i = 0; i < n; ++i)
        m.columns[size_t(i)].name = u"C%1"_s.arg(i);
    return m;
}
QStringList names(const StatTemplateModel &m, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << m.columns[size_t(i)].name;
    return out;
}
}

// Moving, inserting and deleting template columns with the formulas' references following them.
class TstStatColumnMoves : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void swapKeepsOtherReferences();
    void moveTo_data();
    void moveTo();
    void upAndDownAtTheEnds();
    void moveInsertDelete();
    void deleteRefusals();
    void insertTakesTheLastColumnsKinds();
};

void TstStatColumnMoves::swapKeepsOtherReferences()
{
    StatTemplateModel m = named(3);
    // [M1] and [M2] trade places, while [M10] and [M12] stay although they begin with the same
    // digit, and the lower-case [m1] is not taken as a reference.
    m.columns[5].formula = u"[M1]+[M10]+[M2]*[M12]-[m1]"_s;
    m.columns[1].formula = u"[M1]+[tq19000101]"_s;
    StatTemplate::SwapColumns(m, 1, 2);
    QCOMPARE(names(m, 0, 2), (QStringList{u"C0"_s, u"C2"_s, u"C1"_s}));
    QCOMPARE(m.columns[5].formula, u"[M2]+[M10]+[M1]*[M12]-[m1]"_s);
    QCOMPARE(m.columns[2].formula, u"[M2]+[M1]"_s);   // a marker already there ends as the reference to a
}

void TstStatColumnMoves::moveTo_data()
{
    // s is the column moved and t the one it goes next to, both numbered before the move. Taking s
    // out shifts the columns between, so 1 after 4 ends at position 4 but 1 before 4 ends at 3.
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("t");
    QTest::addColumn<bool>("after");
    QTest::addColumn<QStringList>("result");   // C0..C5 after the move
    const auto l = [](std::initializer_list<int> v) {
        QStringList out;
        for (int i : v)
            out << u"C%1"_s.arg(i);
        return out;
    };
    QTest::newRow("M1 after M4") << 1 << 4 << true << l({0, 2, 3, 4, 1, 5});
    QTest::newRow("M1 before M4") << 1 << 4 << false << l({0, 2, 3, 1, 4, 5});
    QTest::newRow("M4 before M1") << 4 << 1 << false << l({0, 4, 1, 2, 3, 5});
    QTest::newRow("M4 after M1") << 4 << 1 << true << l({0, 1, 4, 2, 3, 5});
    QTest::newRow("M0 before M1: stays") << 0 << 1 << false << l({0, 1, 2, 3, 4, 5});
    QTest::newRow("M5 after M4: stays") << 5 << 4 << true << l({0, 1, 2, 3, 4, 5});
    QTest::newRow("onto itself") << 3 << 3 << true << l({0, 1, 2, 3, 4, 5});
}

void TstStatColumnMoves::moveTo()
{
    QFETCH(int, s);
    QFETCH(int, t);
    QFETCH(bool, after);
    QFETCH(QStringList, result);
    StatTemplateModel m = named(6);
    StatTemplate::MoveColumnTo(m, s, t, after);
    QCOMPARE(names(m, 0, 5), result);
}

void TstStatColumnMoves::upAndDownAtTheEnds()
{
    StatTemplateModel m = named(2);
    m.columns[161].name = u"L"_s;
    // Position 0 cannot go up and 161, the last, cannot go down; both calls return false and leave
    // the order alone.
    QVERIFY(!StatTemplate::MoveColumnUp(m, 0));
    QVERIFY(!StatTemplate::MoveColumnDown(m, 161));
    QCOMPARE(names(m, 0, 1), (QStringList{u"C0"_s, u"C1"_s}));
    QVERIFY(StatTemplate::MoveColumnDown(m, 0));
    QCOMPARE(names(m, 0, 1), (QStringList{u"C1"_s, u"C0"_s}));
    QVERIFY(StatTemplate::MoveColumnUp(m, 161));
    QCOMPARE(m.columns[160].name, u"L"_s);
}

void TstStatColumnMoves::moveInsertDelete()
{
    StatTemplateModel m = named(10);
    m.columns[20].formula = u"[M5]+[M6]+[M9]+[M10]+[M15]"_s;
    StatTemplate::MoveColumnTo(m, 5, 9, true);
    QCOMPARE(names(m, 5, 9), (QStringList{u"C6"_s, u"C7"_s, u"C8"_s, u"C9"_s, u"C5"_s}));
    // Old 5 is now 9 and old 6 to 9 have moved back one, so [M5]+[M6]+[M9] reads [M9]+[M5]+[M8];
    // 10 and 15 lie outside the move.
    QCOMPARE(m.columns[20].formula, u"[M9]+[M5]+[M8]+[M10]+[M15]"_s);
    QVERIFY(StatTemplate::InsertColumn(m, 3).isEmpty());
    QVERIFY(m.columns[3].name.isEmpty());
    QCOMPARE(m.columns[4].name, u"C3"_s);
    QVERIFY(m.columns[20].formula.isEmpty());
    // The insert at 3 pushes the formula itself from 20 to 21 and raises its references by one,
    // such as [M9] to [M10].
    QCOMPARE(m.columns[21].formula, u"[M10]+[M6]+[M9]+[M11]+[M16]"_s);
    const StatTemplateModel before = m;
    QCOMPARE(StatTemplate::DeleteRefusal(m, 6), u"M21 的公式已包括了该项目，请在公式中删除该项目后再处理"_s);
    // an unreferenced column goes; the later ones move back and their references follow
    StatTemplate::DeleteColumn(m, 0);
    QCOMPARE(m.columns[0].name, u"C1"_s);
    QCOMPARE(m.columns[20].formula, u"[M9]+[M5]+[M8]+[M10]+[M15]"_s);
    QVERIFY(m.columns[161].name.isEmpty());
    // M161 named: no insert anywhere, M161 included
    m = before;
    m.columns[161].name = u"L"_s;
    for (int s : {0, 3, 161})
        QCOMPARE(StatTemplate::InsertColumn(m, s), u"M161已设置了内容，不允许再插入新项"_s);
    m.columns[161].name.clear();
    // With 161 unnamed again, position 161 is still refused, now with a message of its own.
    QCOMPARE(StatTemplate::InsertColumn(m, 161), u"此为最后一项，插入无效!"_s);
    QCOMPARE(names(m, 0, 10), names(before, 0, 10));
}

void TstStatColumnMoves::deleteRefusals()
{
    StatTemplateModel m = named(5);
    m.columns[2].formula = u"[M2]*2"_s;   // its own formula
    QCOMPARE(StatTemplate::DeleteRefusal(m, 2), u"M2 的公式已包括了该项目，请在公式中删除该项目后再处理"_s);
    m.columns[1].kind = u"0"_s;           // an item column keeps a formula from an earlier switch
    m.columns[1].formula = u"[M4]"_s;
    m.columns[3].formula = u"[M4]"_s;
    // M1 and M3 both use [M4]; the refusal names the lower one.
    QCOMPARE(StatTemplate::DeleteRefusal(m, 4), u"M1 的公式已包括了该项目，请在公式中删除该项目后再处理"_s);
    QVERIFY(StatTemplate::DeleteRefusal(m, 0).isEmpty());
}

void TstStatColumnMoves::insertTakesTheLastColumnsKinds()
{
    StatTemplateModel m = named(3);
    m.columns[1].items = u",001,"_s;
    StatColumn &last = m.columns[161];
    last.kind = u"1"_s;
    last.print = u"1"_s;
    last.guestKind = u"2"_s;
    last.valueKind = u"1"_s;
    last.formula = u"[M0]"_s;
    // The last column has a formula but no name, so it does not block the insert. The new column
    // takes its four kind and print settings, not its formula.
    QVERIFY(StatTemplate::InsertColumn(m, 1).isEmpty());
    const StatColumn &c = m.columns[1];
    QCOMPARE((QStringList{c.name, c.kind, c.print, c.guestKind, c.valueKind, c.items, c.formula}),
             (QStringList{QString(), u"1"_s, u"1"_s, u"2"_s, u"1"_s, QString(), QString()}));
    QCOMPARE(m.columns[2].items, u",001,"_s);
}

QB_TEST_MAIN(TstStatColumnMoves)
#include "tst_statcolumnmoves.moc"
