#include "main/TestMain.h"
// Reliability of the data layer under hostile input, failing disks and other stations.
#include "core/ui/BusyWait.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/DbInit.h"
#include "core/data/Dialect.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/data/PrivateProfile.h"
#include "core/data/Recordset.h"
#include "core/report/ReportFormula.h"
#include "core/data/SchemaUpgrade.h"
#include "core/data/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// a compiler that counts the fields it resolves in *resolved: each one named once, a formula walked once
FormulaCompiler compiler(int *resolved = nullptr)
{
    static const Dialect d(Dialect::Sqlite);
    FormulaCompiler::Resolver r;
    r.field = [resolved](const QString &t, const QString &f) {
        if (resolved)
            ++*resolved;
        return SqlPiece{t + u'.' + f, {}, true};
    };
    r.expressionField = [](const QString &) { return SqlPiece{u"X.S"_s, {}, true}; };
    r.formula = [](const QString &) { return SqlPiece{u"?"_s, {u"G"_s}, false}; };
    return FormulaCompiler(d, r);
}

QString repeated(const QString &part, int n)
{
    QString s;
    s.reserve(part.size() * n);
    for (int k = 0; k < n; ++k)
        s += part;
    return s;
}

} // namespace

class TstReliability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formulaLimits_data();
    void formulaLimits();
    void longFormulaChains();
    void criteriaLimits_data();
    void criteriaLimits();
    void profileOnFullDisk();
    void failedMigrationLeavesNothing();
    void createOnFullDiskLeavesNothing();
    void stationsAddingAtOnce();
    void readOnlyDatabaseSaysWhich();
    void lockHeldByAnotherStation();
};

void TstReliability::formulaLimits_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("error");
    QTest::newRow("3000 brackets") << repeated("(", 3000) + "1" + repeated(")", 3000) << "nested more than 100";
    QTest::newRow("isnull 6 KB") << repeated("isnull(", 900) + "{T.A}" + repeated(")", 900) << "nested more than 100";
    QTest::newRow("10000 not") << repeated("not ", 10000) + "{T.A}=1" << "nested more than 100";
    QTest::newRow("unary minus") << repeated("-", 5000) + "1" << "nested more than 100";
    QTest::newRow("100000 and") << "{T.A}=1" + repeated(" and {T.A}=1", 100000) << "at most 65536";
}

void TstReliability::formulaLimits()
{
    QFETCH(QString, formula);
    QFETCH(QString, error);
    int resolved = 0;
    try {
        compiler(&resolved).compile(formula);
        QFAIL("the formula was accepted");
    } catch (const ReportError &e) {
        QVERIFY2(e.text().startsWith("Formula error: ") && e.text().contains(error), qPrintable(e.text()));
        QVERIFY(e.text().size() < 400);   // the message does not carry the whole formula
    }
    QCOMPARE(resolved, 0);   // refused before any of it is walked
    // 100 levels are still fine
    const SqlPiece p = compiler().compile(repeated("(", 100) + "{T.A}=1" + repeated(")", 100));
    QCOMPARE(p.text, "(T.A = ?)");
}

void TstReliability::longFormulaChains()
{
    // the longest formula allowed: 5000 terms, still compiled in linear time with the usual brackets
    const QString formula = "{T.A}=1" + repeated(" and {T.A}=1", 4999);
    QVERIFY(formula.size() <= 65536);
    int resolved = 0;
    const SqlPiece p = compiler(&resolved).compile(formula);
    QCOMPARE(resolved, 5000);   // each term once: none walked again for the terms after it
    QCOMPARE(p.params.size(), 5000);
    QVERIFY(p.text.startsWith(repeated("(", 4999) + "(T.A = ?) AND (T.A = ?))"));
    QCOMPARE(compiler().compile("1+2-3&'a'&'b'").text, "(CAST((CAST(((? + ?) - ?) AS TEXT) || CAST(? AS TEXT)) AS TEXT) || CAST(? AS TEXT))");
    QCOMPARE(compiler().compile("{T.A} in [1,2,3] or {T.B}=2 or {T.C}=3").text,
             "(((T.A IN (?,?,?)) OR (T.B = ?)) OR (T.C = ?))");
}

void TstReliability::criteriaLimits_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("error");   // empty: accepted
    QTest::addColumn<int>("rows");
    QTest::newRow("3000 brackets") << repeated("(", 3000) + "A=1" + repeated(")", 3000) << "nested more than 100" << 0;
    QTest::newRow("10000 not") << repeated("not ", 10000) + "A=1" << "nested more than 100" << 0;
    QTest::newRow("too long") << "A=1" + repeated(" and A=1", 10000) << "at most 65536" << 0;
    QTest::newRow("8000 and") << "A=1" + repeated(" and A=1", 7999) << "" << 2;
    QTest::newRow("8000 or") << "A=5" + repeated(" or A=1", 7999) << "" << 2;
    QTest::newRow("100 levels") << repeated("(", 100) + "A=1" + repeated(")", 100) << "" << 2;
    QTest::newRow("wildcards") << "B like '" + repeated("*", 5000) + "x'" << "" << 2;
    // a lone surrogate makes no pattern; a pair is one character like any other
    QTest::newRow("lone surrogate") << "B like '*" + QString(QChar(0xD800)) + "*'" << "B like" << 0;
    QTest::newRow("surrogate pair") << u"B like '*\U0001F600*' or B like 'a*'"_s << "" << 1;
}

void TstReliability::criteriaLimits()
{
    QFETCH(QString, criteria);
    QFETCH(QString, error);
    QFETCH(int, rows);
    TestDb db;
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    Recordset r = DBConn().query("select 1 as A, 'ax' as B union all select 2, 'b' union all select 1, 'cx'");
    r.setFilter("A=1");
    // (runaway backtracking would never end: the test's watchdog names the row)
    try {
        r.setFilter(criteria);
        QVERIFY2(error.isEmpty(), "the criteria were accepted");
        QCOMPARE(r.recordCount(), rows);
    } catch (const DbError &e) {
        QVERIFY2(!error.isEmpty() && e.text().startsWith("Invalid criteria: ") && e.text().contains(error),
                 qPrintable(e.text()));
        QVERIFY(e.text().size() < 400);
        // refused criteria change nothing
        QCOMPARE(r.filter(), QString("A=1"));
        QCOMPARE(r.recordCount(), 2);
    }
}

void TstReliability::profileOnFullDisk()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("sys.ini");
    QVERIFY(PrivateProfile::writeString("Login", "Server", "host1", ini));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    QString error;
    {
        const FileSizeLimit disk(512);
        QVERIFY(!PrivateProfile::writeString("Login", "Memo", QString(1000, 'x'), ini, &error));
    }
    QCOMPARE(error, QString::fromUtf8("不能写入文件 %1：磁盘已满，原有的文件未改动。").arg(QDir::toNativeSeparators(ini)));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"sys.ini"});
    QCOMPARE(PrivateProfile::getString("Login", "Server", "", ini), "host1");
}

void TstReliability::failedMigrationLeavesNothing()
{
    // the third new type cannot be written: before, two types kept their items and the next start
    // made types named after the new ids
    TestDb t;
    auto &db = DBConn();
    Messages::setScripted(true);
    db.exec("drop table Prices");
    Database::EmbeddedOnly older;   // a table as an older program made it, read through the embedded catalogue
    db.exec("create table Prices (PriceID varchar(8) COLLATE CNCI primary key, PriceName varchar(50) COLLATE CNCI, "
            "PriceType varchar(8) COLLATE CNCI, HelpTxt varchar(100) COLLATE CNCI)");
    db.exec("insert into Prices (PriceID,PriceType) values ('01','足疗'),('02','按摩'),('03','茶水'),('04','足疗'),('05','餐饮')");
    db.exec("create trigger FailThird before insert on PricesType when (select count(*) from PricesType) >= 2 "
            "begin select raise(abort, 'disk I/O error'); end");
    const QStringList before = TestDb::rows("select PriceID,PriceType from Prices order by PriceID");
    QCOMPARE(SchemaUpgrade::UpgradeSchema(db), SchemaUpgrade::Result::Completed);
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.scalar("select count(*) from PricesType").toInt(), 0);
    QCOMPARE(TestDb::rows("select PriceID,PriceType from Prices order by PriceID"), before);

    // the next start migrates every code once
    db.exec("drop trigger FailThird");
    QCOMPARE(SchemaUpgrade::UpgradeSchema(db), SchemaUpgrade::Result::Completed);
    QCOMPARE(TestDb::rows("select p.PriceID,t.PriceTypeName from Prices p join PricesType t on t.PriceType=p.PriceType "
                          "order by p.PriceID"),
             (QStringList{"01 足疗", "02 按摩", "03 茶水", "04 足疗", "05 餐饮"}));
    QCOMPARE(db.scalar("select count(*) from PricesType").toInt(), 4);
}

void TstReliability::createOnFullDiskLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("centre.db");
    QString error;
    try {
        const FileSizeLimit disk(16 * 1024);
        DbInit::create(path);
    } catch (const DbError &e) {
        error = e.text();
    }
    DBConn().close();
    QVERIFY2(!error.isEmpty(), "the create did not fail");
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // the next create is not refused, and its database is whole
    DbInit::create(path);
    DBConn().close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"centre.db"});
    DbInit::addOperator(path, "001", "pw", "张三");
    QCOMPARE(DBConn().scalar("select count(*) from Users").toInt(), 1);
    DBConn().close();
}

void TstReliability::stationsAddingAtOnce()
{
    // six stations (processes) add the same missing settings, clock kinds and bed prices at once:
    // every one must end up once
    TestDb t;
    const QString path = t.path();
    DBConn().close();
    constexpr int stations = 6, keys = 30;
    QList<pid_t> children;
    for (int s = 0; s < stations; ++s) {
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            int rc = 0;
            try {
                DBConn().openSqlite(path);
                for (int k = 0; k < keys; ++k) {
                    GetSysSetup("Race", QString::number(k), "v", "");
                    DBConn().insertIfMissing("TimeKind", {"TimeType", "TimeName"}, {k + 10, "x"});
                    DBConn().updateOrInsert("HouseType_Bed_Prices", {"HouseType"}, {QString::number(k)}, {"PriceID"},
                                            {QString::number(s)});
                }
                DBConn().close();
            } catch (const DbError &e) {
                std::fprintf(stderr, "station %d: %s\n", s, qPrintable(e.text()));
                rc = 1;
            }
            _exit(rc);
        }
        children << pid;
    }
    for (const pid_t pid : children) {
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    t.reopen();
    auto &db = DBConn();
    QCOMPARE(db.scalar("select count(*) from System_Setup where Main_Item='Race'").toInt(), keys);
    QCOMPARE(db.scalar("select count(distinct Sub_Item) from System_Setup where Main_Item='Race'").toInt(), keys);
    QCOMPARE(db.scalar("select count(*) from TimeKind where TimeType>=10").toInt(), keys);
    QCOMPARE(db.scalar("select count(*) from HouseType_Bed_Prices").toInt(), keys);
    QCOMPARE(db.scalar("select count(distinct HouseType) from HouseType_Bed_Prices").toInt(), keys);
    // both forms again change nothing twice
    QCOMPARE(db.insertIfMissing("TimeKind", {"TimeType", "TimeName"}, {10, "y"}), 0);
    QCOMPARE(db.updateOrInsert("HouseType_Bed_Prices", {"HouseType"}, {"0"}, {"PriceID"}, {"P"}), 1);
    QCOMPARE(db.scalar("select PriceID from HouseType_Bed_Prices where HouseType='0'").toString(), "P");
    // the SQL Server form locks what it looks at
    QCOMPARE(Dialect(Dialect::SqlServer).lockedTable("Prices"), "Prices WITH (UPDLOCK, HOLDLOCK)");
    QCOMPARE(Dialect(Dialect::Sqlite).lockedTable("Prices"), "Prices");
}

void TstReliability::readOnlyDatabaseSaysWhich()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/centre.db";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // root writes everywhere: the check runs as an ordinary user then
    auto problemAs = [&](QFile::Permissions fileMode, QFile::Permissions folderMode) -> QString {
        QFile::setPermissions(file, fileMode);
        QFile::setPermissions(folder, folderMode);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther);
        if (geteuid() != 0)
            return Database::embeddedAccessProblem(file);
        const passwd *nobody = getpwnam("nobody");
        if (!nobody)
            return "<no user nobody>";
        int pipeFd[2];
        if (pipe(pipeFd) != 0)
            return "<no pipe>";
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFd[0]);
            int rc = 1;
            if (setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0) {
                const QByteArray text = Database::embeddedAccessProblem(file).toUtf8();
                rc = write(pipeFd[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 1;
            }
            _exit(rc);
        }
        close(pipeFd[1]);
        QByteArray got;
        char buf[512];
        for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
            got.append(buf, n);
        close(pipeFd[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(got) : "<child failed>";
    };
    const auto rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther;
    const auto ro = QFile::ReadOwner | QFile::ReadOther;
    const auto dirRw = rw | QFile::ExeOwner | QFile::ExeOther;
    const auto dirRo = ro | QFile::ExeOwner | QFile::ExeOther;
    QCOMPARE(problemAs(rw, dirRw), QString());
    QCOMPARE(problemAs(ro, dirRw), u"数据库文件只能读，不能写入："_s + file);
    QCOMPARE(problemAs(rw, dirRo),
             u"数据库文件所在的文件夹只能读，不能写入（数据库要在文件旁边写它的日志）："_s + folder);
    QCOMPARE(problemAs(ro, dirRo), u"数据库文件和它所在的文件夹都只能读，不能写入："_s + file);
    QFile::setPermissions(folder, dirRw);
}

void TstReliability::lockHeldByAnotherStation()
{
    TestDb t;
    Messages::setScripted(true);
    Messages::clear();
    BusyWait::install(300);
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "otherStation");
    other.setDatabaseName(t.path());
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));

    // the window keeps running while the statement waits; a poller that reads meanwhile is told at once
    int ticks = 0, pollerRefused = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        ++ticks;
        try {
            DBConn().scalar("select 1");
        } catch (const DbError &) {
            ++pollerRefused;
        }
    });
    poll.start(20);
    Messages::script({Messages::AnsRetry, Messages::AnsCancel});
    QElapsedTimer waited;
    waited.start();
    QString error, told;
    try {
        DBConn().exec("insert into TimeKind (TimeType,TimeName) values (90,'x')");
    } catch (const DbError &e) {
        error = e.said();
        told = e.text();
    }
    QCOMPARE(error, "database is locked");
    QCOMPARE(told, u"另一台工作站正在使用这些数据，等候超时，请稍后再试。"_s);
    // two waits of 300 ms at least; a busy machine may take far longer and fire the poller seldom
    QVERIFY2(waited.elapsed() >= 550, qPrintable(QString::number(waited.elapsed())));
    QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
    QCOMPARE(pollerRefused, ticks);
    QCOMPARE(Messages::shown().size(), 2);
    QVERIFY(Messages::shown().at(0).text.startsWith("另一个工作站正在使用数据库(写锁定)，已等待 "));
    QCOMPARE(Messages::shown().at(0).title, "数据库忙");
    QCOMPARE(Messages::shown().at(0).icon, Messages::Warning);

    // retry: the other station finishes meanwhile and the write goes through
    poll.stop();
    Messages::clear();
    Messages::script({Messages::AnsRetry});
    QTimer::singleShot(450, this, [&] { QSqlQuery(other).exec("COMMIT"); });
    DBConn().exec("insert into TimeKind (TimeType,TimeName) values (91,'y')");
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(DBConn().scalar("select count(*) from TimeKind where TimeType=91").toInt(), 1);

    Database::setBusyWait({});
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("otherStation");
}

QB_TEST_MAIN(TstReliability)
#include "tst_reliability.moc"

using namespace Qt::StringLiterals;
