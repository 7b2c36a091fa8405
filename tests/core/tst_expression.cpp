#include "main/TestMain.h"
// The one grammar of operators' expressions, as a new query condition would use it: its names through
// a resolver, its functions from the one allow-list, its literals bound.
#include "core/data/Dialect.h"
#include "core/data/Expression.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstExpression : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compile_data();
    void compile();
};

void TstExpression::compile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");        // empty: refused
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<int>("refusal");        // Expression::Error::Kind when refused
    const int none = -1;
    using E = Expression::Error;
    QTest::newRow("names and bound text") << u"[Code] = 'a''b' Or Not [Name] <> 'x'"_s
                                          << u"((T.Code = ?) OR (NOT (T.Name <> ?)))"_s << QVariantList{u"a'b"_s, u"x"_s}
                                          << none;
    QTest::newRow("numbers as digits") << u"[Code] * 1.5 - -2"_s << u"((T.Code * 1.5) - (-2))"_s << QVariantList{} << none;
    QTest::newRow("allowed function") << u"isnull([Name])"_s << u"(T.Name IS NULL)"_s << QVariantList{} << none;
    QTest::newRow("case") << u"Case When [Code]>1 Then 'y' Else 'n' End"_s << u"(CASE WHEN (T.Code > 1) THEN ? ELSE ? END)"_s
                          << QVariantList{u"y"_s, u"n"_s} << none;
    // a date is bound as the date-time it names, where no column tells the server to read it as one
    QTest::newRow("a date") << u"Case When [Code] < '2026-03-05' Then '2026-03-05 08:30' End"_s
                            << u"(CASE WHEN (T.Code < ?) THEN ? END)"_s
                            << QVariantList{QDate(2026, 3, 5), QDateTime(QDate(2026, 3, 5), QTime(8, 30))} << none;
    QTest::newRow("a date compared with a text") << u"[Name] >= '2026-03-05 08:30:00.5' Or '2026-03-05' = [Name]"_s
                                                 << u"((T.Name >= ?) OR (? = T.Name))"_s
                                                 << QVariantList{u"2026-03-05 08:30:00.500"_s, u"2026-03-05"_s} << none;
    QTest::newRow("unknown name") << u"[PassWord] = 'x'"_s << QString() << QVariantList{} << int(E::UnknownName);
    QTest::newRow("function outside the allow-list") << u"randomblob(9)"_s << QString() << QVariantList{} << int(E::UnknownWord);
    QTest::newRow("allowed name, other arguments") << u"isnull([Name], 1)"_s << QString() << QVariantList{} << int(E::UnknownWord);
    QTest::newRow("a function of another language") << u"date(2026,1,1)"_s << QString() << QVariantList{} << int(E::UnknownWord);
    QTest::newRow("subquery") << u"(select 1)"_s << QString() << QVariantList{} << int(E::UnknownWord);
    QTest::newRow("statement end") << u"1; drop table T"_s << QString() << QVariantList{} << int(E::BadCharacter);
    QTest::newRow("unterminated text") << u"[Name] = 'x"_s << QString() << QVariantList{} << int(E::Unterminated);
    QTest::newRow("two points") << u"1.2.3"_s << QString() << QVariantList{} << int(E::BadNumber);
    QTest::newRow("case without end") << u"Case When 1=1 Then 2"_s << QString() << QVariantList{} << int(E::Expected);
}

void TstExpression::compile()
{
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(int, refusal);
    Expression::Language l;
    l.syntax.bracketNames = true;
    l.syntax.caseWhen = true;
    l.syntax.bindNumbers = false;
    l.functions = {u"isnull/1"_s};
    l.name = [](const QString &name) -> SqlPiece {
        if (name != u"Code"_s && name != u"Name"_s)
            throw Expression::Error(Expression::Error::UnknownName, name, -1, u"unknown name"_s);
        return {u"T."_s + name, {}, true, name == u"Name"_s ? SqlPiece::Text : SqlPiece::Untyped};
    };
    const Dialect d(Dialect::SqlServer);
    try {
        const SqlPiece p = Expression::compile(text, d, l);
        QVERIFY2(refusal < 0, "accepted");
        QCOMPARE(p.text, sql);
        QCOMPARE(p.params, params);
    } catch (const Expression::Error &e) {
        QVERIFY2(refusal >= 0, qPrintable(e.why()));
        QCOMPARE(int(e.kind()), refusal);
    }
}

QB_TEST_GUILESS_MAIN(TstExpression)
#include "tst_expression.moc"
