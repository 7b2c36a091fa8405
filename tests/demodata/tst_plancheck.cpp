#include "main/TestMain.h"
// The plan check over a small month: the statements the runs send are served by the declared
// indexes, and a removed index shows up as a full scan of its table.
#include "DemoData.h"
#include "cardquery/CardHistory.h"
#include "commissions/CommissionRun.h"
#include "core/data/Database.h"
#include "core/data/DbInit.h"
#include "core/data/Globals.h"
#include "support/PlanCheck.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_PlanCheck : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // what the month's runs send: the card usage summary, the commission run's selections and a few
    // reads of the period
    static void runMonth()
    {
        const QDateTime start(QDate(2025, 3, 1), QTime(8, 0));
        const QDateTime end(QDate(2025, 4, 1), QTime(7, 59, 59));
        CardHistory::BuildCardUsageSummary(CardHistoryFilter{start, end, {}, {}, {}, {}});
        Database &db = DBConn();
        for (int kind : {0, 1})
            for (bool repeat : {false, true})
                for (bool joined : {false, true})
                    db.query(db.dialect().blanks(Commission::selection(kind, repeat, joined)), {start, end});
        db.query(Commission::itemsQuery(2), {u"01"_s, u"02"_s});
        // the period's lines and service orders by their time, as the business summary counts the lines
        // and the repeat-clock option marks the orders
        db.query(u"Select Count(*) From Orders Where RecvTime>=? And RecvTime<=?"_s, {start, end});
        db.exec(u"update Center_Orders set Odditional_2=WorkSele where ModiTime>=? and ModiTime<=?"_s, {start, end});
        db.query(u"select * from Card_ACList where CardNo=? order by ModiTime"_s, {u"00001"_s});
        db.query(u"select * from XiaoFei where BillId=?"_s, {1});
        db.query(u"select * from Bills_Currency where BillID=?"_s, {1});
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_dir.filePath(u"small.db"_s);
        DbInit::create(path);
        DemoData::generate(DBConn(), DemoData::Options{});
        g().LoginUserCode = u"001"_s;
    }
    void cleanupTestCase() { DBConn().close(); }

    void monthIsServedByIndexes()
    {
        Database::setStatementLog(true);
        runMonth();
        const PlanCheck::Statements sent = Database::loggedStatements();
        Database::setStatementLog(false);
        QVERIFY(sent.size() >= 8);
        const QStringList scans = PlanCheck::fullScans(DBConn(), sent);
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(u'\n')));
    }

    void removedIndexIsFound_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("scan");
        QTest::newRow("order lines by business time") << "IX_Orders_RecvTime,IX_Orders_RecvTime_Lines" << "SCAN Orders";
        QTest::newRow("service orders by time") << "IX_Center_Orders_ModiTime" << "SCAN Center_Orders";
        QTest::newRow("top-ups by card") << "IX_Card_ACList_CardNo" << "SCAN Card_ACList";
        QTest::newRow("tips by checkout") << "IX_XiaoFei_BillId" << "SCAN XiaoFei";
    }
    void removedIndexIsFound()
    {
        QFETCH(QString, index);
        QFETCH(QString, scan);
        Database &db = DBConn();
        Database::setStatementLog(true);
        runMonth();
        const PlanCheck::Statements sent = Database::loggedStatements();
        Database::setStatementLog(false);
        db.begin();
        {
            Database::EmbeddedOnly own;
            for (const QString &name : index.split(u','))   // an index and those that serve the same reads
                db.exec(u"DROP INDEX "_s + name);
        }
        const QStringList scans = PlanCheck::fullScans(db, sent);
        db.rollback();
        QVERIFY2(!scans.isEmpty() && scans.join(u'\n').contains(scan), qPrintable(scans.join(u'\n')));
    }
};

QB_TEST_GUILESS_MAIN(tst_PlanCheck)
#include "tst_plancheck.moc"
