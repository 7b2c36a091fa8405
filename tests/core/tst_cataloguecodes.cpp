#include "main/TestMain.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Recordset.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Messages.h"
#include "support/OtherStation.h"
#include "support/PlanCheck.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// History rows whose code has no catalogue row: joined, named, counted and told by one mechanism.
class TstCatalogueCodes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

    // lines of items P1 (twice, once spelled as a station may write it) and P9, which the catalogue lacks
    static void lines()
    {
        Database &db = DBConn();
        db.exec(u"insert into Prices (PriceID, PriceName, Depart_Name) values ('P1','足浴','足疗部'), ('P2','推拿','按摩部')"_s);
        for (const char *code : {"P1", "p1 ", "P9", "P9", "P2"})
            db.exec(u"insert into Orders (BillID, PriceID, ItemNum, RecvMoney, RecvTime) values (1,?,1,10,'2025-03-02 10:00:00')"_s,
                    {QString::fromLatin1(code)});
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        Messages::setScripted(true);
        Messages::clear();
    }
    void cleanup() { m_db.reset(); }

    // every line once, its name the catalogue's or its code, a number code as text
    void joinedLinesKeepTheirCodes()
    {
        lines();
        Database &db = DBConn();
        const Dialect &d = db.dialect();
        using namespace CatalogueCodes;
        QCOMPARE(TestDb::rows(u"SELECT o.PriceID, "_s + nameOf(d, Item, u"p"_s, u"o.PriceID"_s) + u" FROM Orders o"_s
                              + join(Item, u"p"_s, u"o.PriceID"_s) + u" ORDER BY o.OrderID"_s),
                 (QStringList{"P1 足浴", "p1  足浴", "P9 P9", "P9 P9", "P2 推拿"}));
        db.exec(u"insert into Currencies (CurrencyId, CurrencyName) values (2,'港币')"_s);
        db.exec(u"insert into Bills_Currency (BillID, PayMentCode, CurrencyId, Cy_Money) values (1,'A',1,5), (1,'A',2,6)"_s);
        QCOMPARE(TestDb::rows(u"SELECT "_s + nameOf(d, Currency, u"c"_s, u"bc.CurrencyId"_s) + u" FROM Bills_Currency bc"_s
                              + join(Currency, u"c"_s, u"bc.CurrencyId"_s) + u" ORDER BY bc.CurrencyId"_s),
                 (QStringList{"1", "港币"}));
        // a condition on the catalogue leaves the gone code out only where it is asked for
        QCOMPARE(TestDb::rows(u"SELECT COUNT(*) FROM Orders o"_s + join(Item, u"p"_s, u"o.PriceID"_s) + u" WHERE p.Depart_Name=?"_s,
                              {u"足疗部"_s}),
                 QStringList{"2"});
    }

    // the codes gone from the catalogue, compared as the database compares; the read driven by the
    // catalogue, and the gone codes' rows read by their codes in the same statement: every line once,
    // grouped by item without a sort of the lines
    void goneCodesAndTheDrive()
    {
        lines();
        Database &db = DBConn();
        using namespace CatalogueCodes;
        QCOMPARE(goneCodes(db, Item, u"Orders"_s, u"PriceID"_s), QStringList{"P9"});
        const auto read = [&] {
            const Statement s = unionOf(drive(db.dialect(), Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s),
                                        u"SELECT {key}, COUNT(*), SUM(o.RecvMoney){from} WHERE {on} AND o.RecvTime>=?"
                                        " GROUP BY {key}"_s,
                                        {u"2025-03-01 00:00:00"_s});
            Database::setStatementLog(true);
            const QStringList rows = TestDb::rows(s.sql + u" ORDER BY 1"_s, s.params);
            const PlanCheck::Statements sent = Database::loggedStatements();
            Database::setStatementLog(false);
            return std::tuple{rows, PlanCheck::groupingSorts(db, sent, {u"Orders"_s}), PlanCheck::fullScans(db, sent)};
        };
        const auto [all, sorts, scans] = read();
        QCOMPARE(all, (QStringList{"P1 2 20", "P2 1 10", "P9 2 20"}));
        QVERIFY2(sorts.isEmpty(), qPrintable(sorts.join(u'\n')));
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(u'\n')));
        db.exec(u"delete from Orders where PriceID='P9'"_s);
        QCOMPARE(std::get<0>(read()), (QStringList{"P1 2 20", "P2 1 10"}));
    }

    // A catalogue row another station deletes after the read is planned, before it runs (between a
    // run's statements): its lines are read once all the same, through the gone codes' part
    void deletionBetweenTheReads()
    {
        lines();
        Database &db = DBConn();
        using namespace CatalogueCodes;
        const Statement s = unionOf(drive(db.dialect(), Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s),
                                    u"SELECT {key}, COUNT(*), SUM(o.RecvMoney){from} WHERE {on} GROUP BY {key}"_s, {});
        OtherStation other(m_db->path());
        QCOMPARE(other.exec(u"delete from Prices where PriceID='P1'"_s), 1);
        QCOMPARE(TestDb::rows(s.sql + u" ORDER BY 1"_s, s.params), (QStringList{"P1 2 20", "P2 1 10", "P9 2 20"}));
    }

    // However many codes are gone, no code is sent as a value (the server takes 2,100 values a
    // statement at most): the read binds only its own values, and reads every line
    void manyGoneCodes()
    {
        Database &db = DBConn();
        {
            Transaction tx;
            PreparedStatement add(db, u"insert into Orders (BillID, PriceID, ItemNum, RecvMoney, RecvTime) values (1,?,1,10,'2025-03-02 10:00:00')"_s);
            for (int i = 0; i < 2200; ++i)
                add.run({u"G%1"_s.arg(i, 4, 10, QChar(u'0'))});
            tx.commit();
        }
        using namespace CatalogueCodes;
        QCOMPARE(goneCodes(db, Item, u"Orders"_s, u"PriceID"_s).size(), 2200);
        const Statement s = unionOf(drive(db.dialect(), Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s),
                                    u"SELECT COUNT(*) AS n, SUM(o.RecvMoney) AS m{from} WHERE {on} AND o.RecvTime>=?"_s,
                                    {u"2025-03-01 00:00:00"_s});
        qsizetype bound = 0;
        Database::setStatementWatch([&](const QString &, const QVariantList &params) { bound = std::max(bound, params.size()); });
        // read as a run reads (the statement watched), not as a test looks
        const Recordset sums = db.query(u"SELECT SUM(n), SUM(m) FROM ("_s + s.sql + u") x"_s, s.params);
        Database::setStatementWatch({});
        QCOMPARE(sums.valueAt(0, 0).toLongLong(), 2200);
        QCOMPARE(sums.valueAt(0, 1).toDouble(), 22000.0);
        QVERIFY2(bound < 100, qPrintable(QString::number(bound)));
    }

    // on SQL Server the gone codes are a DISTINCT in the statement, the catalogue read with its locks
    // held to the statement's end: no code bound, nothing read twice
    void serverForm()
    {
        using namespace CatalogueCodes;
        const QList<Part> parts = drive(Dialect(Dialect::SqlServer), Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).from, u" FROM Prices p WITH (HOLDLOCK) CROSS JOIN Orders o"_s);
        QCOMPARE(parts.at(1).condition,
                 u"o.PriceID IN (SELECT g.k FROM (SELECT DISTINCT PriceID AS k FROM Orders WHERE PriceID IS NOT NULL) g"
                 " WHERE NOT EXISTS (SELECT 1 FROM Prices WITH (HOLDLOCK) WHERE Prices.PriceID=g.k))"_s);
    }

    // one rule for a name read apart from its row and for a code shown with its name; a column the
    // line records itself read from the line where its catalogue row is gone
    void namesAndLabels()
    {
        using namespace CatalogueCodes;
        QCOMPARE(shown(u"01"_s, u"普通房"_s), u"普通房"_s);
        QCOMPARE(shown(u"01"_s, std::nullopt), u"01"_s);
        QCOMPARE(shown(u"01"_s, std::nullopt, u"未定义房间"_s), u"未定义房间"_s);
        // a row without a name is the catalogue's own: its code, not the label of a row gone
        QCOMPARE(shown(u"01"_s, QString(), u"未定义房间"_s), u"01"_s);
        QCOMPARE(codeWithName(u"104"_s, u"王五"_s), u"104(王五)"_s);
        QCOMPARE(codeWithName(u"104"_s, u"104"_s), u"104"_s);
        QCOMPARE(codeWithName(u"104"_s, QString()), u"104"_s);
        lines();
        DBConn().exec(u"update Orders set Depart_Name='前厅部'"_s);
        QCOMPARE(TestDb::rows(u"SELECT o.PriceID, "_s + recorded(Item, u"p"_s, u"Depart_Name"_s, u"o.Depart_Name"_s)
                              + u" FROM Orders o"_s + join(Item, u"p"_s, u"o.PriceID"_s) + u" ORDER BY o.OrderID"_s),
                 (QStringList{"P1 足疗部", "p1  足疗部", "P9 前厅部", "P9 前厅部", "P2 按摩部"}));
    }

    // A condition list of a window that reads history offers the catalogue's entries and, in the
    // list's order, what the lines hold that the catalogue no longer has: a gone item by its code alone
    // (a code the catalogue has in another spelling is the catalogue's), a department whose items are
    // all gone as its lines record it and once, a number code in number order; read through the
    // lines' indexes, and chosen by its code
    void listsOfferWhatHistoryHolds()
    {
        lines();
        Database &db = DBConn();
        const Dialect &d = db.dialect();
        using namespace CatalogueCodes;
        db.exec(u"update Orders set Depart_Name='前厅部', WorkSele=10 where PriceID='P9'"_s);
        db.exec(u"update Orders set Depart_Name='足疗部', WorkSele=2 where PriceID<>'P9'"_s);
        db.exec(u"insert into Orders (BillID, PriceID, Depart_Name, WorkSele) values (2,'P8','足疗部 ',1), (2,'',null,null),"
                " (2,null,'客房部',null)"_s);
        db.exec(u"insert into TimeKind (TimeType, TimeName) values (2,'点钟')"_s);
        const auto entries = [](ConditionBox &box) {
            QStringList out;
            for (int i = 0; i < box.count(); ++i)
                out << box.itemText(i) + u'=' + box.itemData(i).toString();
            return out;
        };
        Database::setStatementLog(true);
        ConditionBox items, departments, kinds;
        items.fillOffered(offer(Item, true, {heldIn(d, u"Orders"_s, u"PriceID"_s)}), u" "_s);
        departments.fillOffered({u"Prices"_s, u"Depart_Name"_s, {}, u"Depart_Name IS NOT NULL"_s, {}, {goneItemsRecorded(d)}});
        kinds.fillOffered({u"TimeKind"_s, u"TimeType"_s, u"TimeName"_s, {}, {}, {heldIn(d, u"Orders"_s, u"WorkSele"_s)}, true},
                          u" "_s);
        const PlanCheck::Statements sent = Database::loggedStatements();
        Database::setStatementLog(false);
        QCOMPARE(entries(items), (QStringList{"(全部)=", "P1 足浴=P1", "P2 推拿=P2", "P8=P8", "P9=P9"}));
        QCOMPARE(entries(departments), (QStringList{"(全部)=", "按摩部=按摩部", "前厅部=前厅部", "足疗部=足疗部"}));
        QCOMPARE(entries(kinds), (QStringList{"(全部)=", "1=1", "2 点钟=2", "10=10"}));
        const QStringList scans = PlanCheck::fullScans(db, sent);
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(u'\n')));
        items.setCurrentIndex(items.findText(u"P9"_s));
        QCOMPARE(items.code(), u"P9"_s);
        // the form the server reads: the catalogue's rows, the history's values it lacks, one order
        QCOMPARE(offered(Dialect(Dialect::SqlServer), offer(Operator, true, {u"SELECT 'x' AS k"_s})).sql,
                 u"SELECT x.c, x.n FROM (SELECT DISTINCT Users.UserCode AS c, COALESCE(Users.ChineseName,'') AS n FROM Users"
                 " UNION ALL SELECT DISTINCT g.k, NULL FROM (SELECT h.k FROM (SELECT 'x' AS k) h) g WHERE g.k IS NOT NULL AND g.k<>''"
                 " AND NOT EXISTS (SELECT 1 FROM Users WHERE Users.UserCode=g.k)) x ORDER BY x.c"_s);
    }

    // Values already read, however many (none; past the 500 terms of a compound SELECT the embedded
    // file takes; past the 2,100 values a statement the server takes), are compared with the
    // catalogue's read, not written into the statement: the server reads the catalogue's column as it
    // is typed (no untyped column in a union to make a number of "T01" or "007"), nothing bound; each
    // code a text as it was read, once (the catalogue's in another spelling is the catalogue's), in
    // the list's order
    void valuesAlreadyRead_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("600") << 600;
        QTest::newRow("3000") << 3000;
    }
    void valuesAlreadyRead()
    {
        QFETCH(int, count);
        Database &db = DBConn();
        db.exec(u"insert into Employee (EmpCode, EmpName) values ('007','张三'), ('T01','李四')"_s);
        QStringList values;
        for (int i = count; i-- > 0;)
            values << u"X%1"_s.arg(i, 4, 10, QChar(u'0'));
        if (count > 0)
            values << u"008"_s << u"t01 "_s << u"007"_s << u"X0000"_s << u" "_s;
        using namespace CatalogueCodes;
        Offer o = offer(Technician, true, {heldIn(db.dialect(), u"EmpGongZi_OrderList"_s, u"EmpCode"_s)});
        holdValues(o, values);
        qsizetype bound = -1;
        Database::setStatementWatch([&](const QString &, const QVariantList &params) { bound = std::max(bound, params.size()); });
        QList<GridValueItem> entries;
        try {
            entries = ConditionBox::offeredEntries(o, u" "_s);
        } catch (const DbError &e) {
            Database::setStatementWatch({});
            QFAIL(qPrintable(e.text()));
        }
        Database::setStatementWatch({});
        QCOMPARE(bound, 0);
        QStringList shown;
        for (const GridValueItem &e : entries) {
            QCOMPARE(e.value.typeId(), QMetaType::QString);
            shown << e.text + u'=' + e.value.toString();
        }
        QStringList expected{u"007 张三=007"_s};
        if (count > 0)
            expected << u"008=008"_s;
        expected << u"T01 李四=T01"_s;
        for (int i = 0; i < count; ++i)
            expected << u"X%1=X%1"_s.arg(i, 4, 10, QChar(u'0'));
        QCOMPARE(shown, expected);
        const Statement server = offered(Dialect(Dialect::SqlServer), o);
        QCOMPARE(server.sql, u"SELECT x.c, x.n FROM (SELECT DISTINCT Employee.EmpCode AS c, COALESCE(Employee.EmpName,'') AS n"
                             " FROM Employee) x ORDER BY x.c"_s);
        QCOMPARE(server.params, QVariantList());
    }

    // the rows of each gone code a selection reads, told once in the manager's words
    void missingCodesAreTold()
    {
        lines();
        using namespace CatalogueCodes;
        const QList<Missing> gone = missing(DBConn(), Item, u"o.PriceID"_s, u" FROM Orders o WHERE o.RecvTime>=?"_s,
                                            {u"2025-03-01 00:00:00"_s});
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone.first().code, u"P9"_s);
        QCOMPARE(gone.first().rows, 2);
        QCOMPARE(notice(Item, gone, u"提成方案中该项目的设置"_s), u"项目 P9 已被删除，其 2 条记录按提成方案中该项目的设置计算"_s);
        tell(Item, {}, u"0钟"_s);
        QVERIFY(Messages::shown().isEmpty());
        tell(Item, gone, u"0钟"_s, u"统计"_s);
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastText(), u"项目 P9 已被删除，其 2 条记录按0钟计算"_s);
    }

    // a field looked up where a row's key is missing: refused (the join would drop the row), empty
    // (a left join), or the key itself (a name shown by its code)
    void lookupOfAMissingKey_data()
    {
        QTest::addColumn<int>("unmatched");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("refused") << int(Recordset::Unmatched::Refuse) << false << QStringList();
        QTest::newRow("empty") << int(Recordset::Unmatched::Null) << true << QStringList{"足浴", "足浴", "", "", "推拿"};
        QTest::newRow("its code") << int(Recordset::Unmatched::Key) << true << QStringList{"足浴", "足浴", "P9", "P9", "推拿"};
    }
    void lookupOfAMissingKey()
    {
        QFETCH(int, unmatched);
        QFETCH(bool, added);
        QFETCH(QStringList, names);
        lines();
        Recordset rows = DBConn().query(u"SELECT OrderID, PriceID FROM Orders ORDER BY OrderID"_s);
        QCOMPARE(rows.addLookupField(u"PriceName"_s, u"PriceID"_s, DBConn().query(u"SELECT PriceID, PriceName FROM Prices"_s),
                                     QString(), -1, Recordset::Unmatched(unmatched)),
                 added);
        QStringList shown;
        for (int r = 0; added && r < rows.recordCount(); ++r)
            shown << rows.valueAt(r, rows.fieldIndex(u"PriceName"_s)).toString();
        QCOMPARE(shown, names);
    }
};

QB_TEST_MAIN(TstCatalogueCodes)
#include "tst_cataloguecodes.moc"
