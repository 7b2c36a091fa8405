#include "main/TestMain.h"
#include "support/TestDb.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Staging.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Staging::insertRows: rows over several statements keep their values and owner; Staging::insertFrom
// keeps a computed amount as the server's money column does.
class TstStagingInsertRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        g().LoginUserCode = u"op"_s;
    }
    void cleanup() { m_db.reset(); }
    void rowsAcrossStatements();
    void computedAmountsKeptAsMoney();

private:
    std::unique_ptr<TestDb> m_db;
};

void TstStagingInsertRows::rowsAcrossStatements()
{
    Staging s(u"RptAllSum"_s);
    QList<QVariantList> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({u"C%1"_s.arg(i, 4, 10, QChar(u'0')), i, i % 3 ? QVariant(u"x"_s) : QVariant()});
    Transaction tx;
    QCOMPARE(s.insertRows({u"PriceID"_s, u"M1"_s, u"PriceName"_s}, rows), 1000);
    tx.commit();
    QCOMPARE(TestDb::rows(u"Select Count(*),Sum(M1),Count(PriceName) From RptAllSum Where UserCode='op'"_s),
             QStringList{u"1000 499500 666"_s});
    QCOMPARE(TestDb::rows(u"Select PriceID,M1 From RptAllSum Where ID=(Select Max(ID) From RptAllSum)"_s), QStringList{u"C0999 999"_s});
    QCOMPARE(s.insertRows({u"PriceID"_s}, {}), 0);
}

void TstStagingInsertRows::computedAmountsKeptAsMoney()
{
    Staging s(u"RptAllSum"_s);
    Transaction tx;
    s.insertRows({u"PriceID"_s, u"M1"_s, u"M2"_s}, {{u"A"_s, 0.1, 3}, {u"A"_s, 0.2, 3}, {u"B"_s, 1, 3}});
    QCOMPARE(s.insertFrom({u"PriceID"_s, u"M3"_s, u"M4"_s},
                          u"Select PriceID,Sum(M1),Sum(M1)/Sum(M2) From RptAllSum Where UserCode=? Group By PriceID"_s,
                          {u"op"_s}),
             2);
    tx.commit();
    const Database::EmbeddedOnly stored;   // as held, not as a recordset rounds it on reading
    QCOMPARE(TestDb::rows(u"Select PriceID,M3,M4,M3=0.3 From RptAllSum Where M3 Is Not Null Order By PriceID"_s),
             QStringList({u"A 0.3 0.05 1"_s, u"B 1 0.3333 0"_s}));
}

QB_TEST_MAIN(TstStagingInsertRows)
#include "tst_staginginsertrows.moc"
