#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/DbWords.h"
#include "core/ui/Messages.h"
#include "support/RecordingDriver.h"
#include "support/TestDb.h"

#include <QDir>
#include <QSqlDatabase>
#include <QtTest>

using namespace Qt::StringLiterals;

// The database's refusals as the manager reads them: SQL Server's sentences (from an English-language and a
// Chinese-language server, bare and with the driver's tags), FreeTDS's and the embedded database's, each worded
// by the server's error number in its own meaning; the text only a second hint, which words them alike where
// the driver gives no number (QODBC before Qt 6.5 gives the last record's only: 3621, "The statement has been
// terminated", for most refusals).
class TstDbWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void serverRefusals_data();
    void serverRefusals();
    void numberDecides_data();
    void numberDecides();
    void moneyPastItsRange_data();
    void moneyPastItsRange();
    void textsOutsideTheDatabase_data();
    void textsOutsideTheDatabase();
    void embeddedRefusals_data();
    void embeddedRefusals();
    void embeddedFileThatCannotOpen();
    void serverUnreachableThroughTheRealDriver();
};

namespace {

// one refusal: its numbers as QODBC gives them from Qt 6.5 on (every record's), the server's records in
// either language, and what the manager reads
struct ServerRefusal {
    const char *name;
    QString codes;
    QStringList english;
    QStringList chinese;
    QString words;
    // FreeTDS's bare words that mean the link only in a database's failure ("Unknown error" is also an
    // image reader's): outside one they are left as they are unless the driver's tags come with them
    bool linkOnlyInAFailure = false;
};

const QString kTerminated = u"The statement has been terminated."_s;
const QString kTerminatedZh = u"语句已终止。"_s;
const QString kNoSource = u"Unable to connect to data source"_s;

const QList<ServerRefusal> &refusalTable()
{
    static const QList<ServerRefusal> all{
        {"1205 deadlock", u"1205"_s,
         {u"Transaction (Process ID 57) was deadlocked on lock resources with another process and has been chosen as "
          "the deadlock victim. Rerun the transaction."_s},
         {u"事务(进程 ID 57)与另一个进程被死锁在 锁 资源上，并且已被选作死锁牺牲品。请重新运行该事务。"_s},
         u"这项操作与另一台工作站的操作互相等待，已被撤销，请再试一次。"_s},
        {"1222 lock time-out", u"1222;3621"_s, {u"Lock request time out period exceeded."_s, kTerminated},
         {u"已超过了锁请求超时时段。"_s, kTerminatedZh}, u"另一台工作站正在使用这些数据，等候超时，请稍后再试。"_s},
        {"2627 primary key", u"2627;3621"_s,
         {u"Violation of PRIMARY KEY constraint 'PK_Prices'. Cannot insert duplicate key in object 'dbo.Prices'. The "
          "duplicate key value is (000123)."_s,
          kTerminated},
         {u"违反了 PRIMARY KEY 约束“PK_Prices”。不能在对象“dbo.Prices”中插入重复键。重复键值为 (000123)。"_s, kTerminatedZh},
         u"项目中已有相同的记录，重复的值为 (000123)，数据库不接受重复的内容。"_s},
        {"2627 a key value holding a stop", u"2627;3621"_s,
         {u"Violation of UNIQUE KEY constraint 'UQ_Cards_No'. Cannot insert duplicate key in object 'dbo.Cards'. The "
          "duplicate key value is (A. 01, 7)."_s,
          kTerminated},
         {u"违反了 UNIQUE KEY 约束“UQ_Cards_No”。不能在对象“dbo.Cards”中插入重复键。重复键值为 (A. 01, 7)。"_s, kTerminatedZh},
         u"贵宾卡中已有相同的记录，重复的值为 (A. 01, 7)，数据库不接受重复的内容。"_s},
        {"2601 unique index", u"2601;3621"_s,
         {u"Cannot insert duplicate key row in object 'dbo.Houses' with unique index 'UX_Houses_HouseCode'. The "
          "duplicate key value is (102)."_s,
          kTerminated},
         {u"不能在具有唯一索引“UX_Houses_HouseCode”的对象“dbo.Houses”中插入重复键的行。重复键值为 (102)。"_s, kTerminatedZh},
         u"房间中已有相同的记录，重复的值为 (102)，数据库不接受重复的内容。"_s},
        {"2601 a table the program does not know", u"2601;3621"_s,
         {u"Cannot insert duplicate key row in object 'dbo.Prices_Log' with unique index 'UX_Log'. The duplicate key "
          "value is (7)."_s,
          kTerminated},
         {u"不能在具有唯一索引“UX_Log”的对象“dbo.Prices_Log”中插入重复键的行。重复键值为 (7)。"_s, kTerminatedZh},
         u"已有相同的记录，重复的值为 (7)，数据库不接受重复的内容。"_s},
        {"547 a row other rows refer to", u"547;3621"_s,
         {u"The DELETE statement conflicted with the REFERENCE constraint \"FK_Prices_XiuXiFei_Prices\". The conflict "
          "occurred in database \"spa\", table \"dbo.Prices_XiuXiFei\", column 'PriceID'."_s,
          kTerminated},
         {u"DELETE 语句与 REFERENCE 约束\"FK_Prices_XiuXiFei_Prices\"冲突。该冲突发生于数据库\"spa\"，表\"dbo.Prices_XiuXiFei\", "
          "column 'PriceID'。"_s,
          kTerminatedZh},
         u"这条记录与“设置休息费”中的数据相关联，数据库拒绝了这项操作。"_s},
        {"547 a row referring to one not there", u"547;3621"_s,
         {u"The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_Prices_XiuXiFei_Prices\". The conflict "
          "occurred in database \"spa\", table \"dbo.Prices\", column 'PriceID'."_s,
          kTerminated},
         {u"INSERT 语句与 FOREIGN KEY 约束\"FK_Prices_XiuXiFei_Prices\"冲突。该冲突发生于数据库\"spa\"，表\"dbo.Prices\", "
          "column 'PriceID'。"_s,
          kTerminatedZh},
         u"这条记录用到的项目不存在（可能已被其他工作站删除），数据库拒绝了这项操作。"_s},
        {"547 a value the database does not take", u"547;3621"_s,
         {u"The UPDATE statement conflicted with the CHECK constraint \"CK_PayMents_ExchangeRate\". The conflict "
          "occurred in database \"spa\", table \"dbo.PayMents\", column 'ExchangeRate'."_s,
          kTerminated},
         {u"UPDATE 语句与 CHECK 约束\"CK_PayMents_ExchangeRate\"冲突。该冲突发生于数据库\"spa\"，表\"dbo.PayMents\", "
          "column 'ExchangeRate'。"_s,
          kTerminatedZh},
         u"“PayMents.ExchangeRate”的值不符合数据库的规定，数据库不接受这个值。"_s},
        {"547 a row rows of its own table refer to", u"547;3621"_s,
         {u"The DELETE statement conflicted with the SAME TABLE REFERENCE constraint \"FK_Tree_Parent\". The conflict "
          "occurred in database \"spa\", table \"dbo.Tree\", column 'ParentCode'."_s,
          kTerminated},
         {u"DELETE 语句与 SAME TABLE REFERENCE 约束\"FK_Tree_Parent\"冲突。该冲突发生于数据库\"spa\"，表\"dbo.Tree\", "
          "column 'ParentCode'。"_s,
          kTerminatedZh},
         u"这条记录与同一张表中的其他记录相关联，数据库拒绝了这项操作。"_s},
        {"547 a row referring to one of its own table not there", u"547;3621"_s,
         {u"The INSERT statement conflicted with the FOREIGN KEY SAME TABLE constraint \"FK_Tree_Parent\". The conflict "
          "occurred in database \"spa\", table \"dbo.Tree\", column 'Code'."_s,
          kTerminated},
         {u"INSERT 语句与 FOREIGN KEY SAME TABLE 约束\"FK_Tree_Parent\"冲突。该冲突发生于数据库\"spa\"，表\"dbo.Tree\", "
          "column 'Code'。"_s,
          kTerminatedZh},
         u"这条记录的上级记录不存在（可能已被其他工作站删除），数据库拒绝了这项操作。"_s},
        {"515 a value missing", u"515;3621"_s,
         {u"Cannot insert the value NULL into column 'TypeName', table 'centre.dbo.Prices_MethodType'; column does not "
          "allow nulls. INSERT fails."_s,
          kTerminated},
         {u"不能将值 NULL 插入列 'TypeName'，表 'centre.dbo.Prices_MethodType'；列不允许有 Null 值。INSERT 失败。"_s,
          kTerminatedZh},
         u"TypeName不能为空，请输入TypeName！"_s},
        {"8152 a text too long", u"8152;3621"_s, {u"String or binary data would be truncated."_s, kTerminated},
         {u"将截断字符串或二进制数据。"_s, kTerminatedZh}, u"输入的文字超出了数据库能保存的长度。"_s},
        {"2628 a text too long for its column", u"2628;3621"_s,
         {u"String or binary data would be truncated in table 'centre.dbo.PayMents', column 'PayMentName'. Truncated "
          "value: 'Visa. 国际'."_s,
          kTerminated},
         {u"字符串或二进制数据将在表“centre.dbo.PayMents”，列“PayMentName”中被截断。截断值:“Visa. 国际”。"_s, kTerminatedZh},
         u"“PayMents.PayMentName”中输入的文字超出了数据库能保存的长度。"_s},
        {"8115 a number too large", u"8115;3621"_s,
         {u"Arithmetic overflow error converting expression to data type int."_s, kTerminated},
         {u"将 expression 转换为数据类型 int 时出现算术溢出错误。"_s, kTerminatedZh}, u"数值超出了数据库能保存的范围。"_s},
        {"245 a text that is no number", u"245"_s,
         {u"Conversion failed when converting the varchar value 'abc' to data type int."_s},
         {u"在将 varchar 值 'abc' 转换成数据类型 int 时失败。"_s}, u"输入的“abc”不是数字，数据库不接受这个值。"_s},
        {"8114 a text that is no number", u"8114"_s, {u"Error converting data type varchar to numeric."_s},
         {u"从数据类型 varchar 转换为 numeric 时出错。"_s}, u"输入的值不是数字，数据库不接受这个值。"_s},
        {"229 a permission", u"229"_s,
         {u"The SELECT permission was denied on the object 'Prices', database 'centre', schema 'dbo'."_s},
         {u"拒绝了对对象 'Prices' (数据库 'centre'，架构 'dbo')的 SELECT 权限。"_s},
         u"登录数据库的用户没有读取项目的权限，请联系数据库管理员。"_s},
        {"18456 a login", u"18456;0"_s, {u"Login failed for user 'sa'."_s, kNoSource}, {u"用户 'sa' 登录失败。"_s, kNoSource},
         u"登录数据库失败，请检查数据库的用户名和密码。"_s},
        {"1105 a filegroup full", u"1105"_s,
         {u"Could not allocate space for object 'dbo.Orders'.'PK_Orders' in database 'centre' because the 'PRIMARY' "
          "filegroup is full. Create disk space by deleting unneeded files, dropping objects in the filegroup, adding "
          "additional files to the filegroup, or setting autogrowth on for existing files in the filegroup."_s},
         {u"无法为数据库 'centre' 中的对象 'dbo.Orders'.'PK_Orders' 分配空间，因为 'PRIMARY' 文件组已满。请删除不需要的文件、"
          "删除文件组中的对象、将其他文件添加到文件组或为文件组中的现有文件启用自动增长，以便增加可用磁盘空间。"_s},
         u"数据库的存储空间已满，数据没有写入，请联系数据库管理员。"_s},
        {"9002 a log full", u"9002"_s, {u"The transaction log for database 'centre' is full due to 'LOG_BACKUP'."_s},
         {u"数据库 'centre' 的事务日志已满，原因为“LOG_BACKUP”。"_s}, u"数据库的事务日志已满，数据没有写入，请联系数据库管理员。"_s},
        {"3906 a read-only database", u"3906;3621"_s,
         {u"Failed to update database \"centre\" because the database is read-only."_s, kTerminated},
         {u"无法更新数据库 \"centre\"，因为数据库是只读的。"_s, kTerminatedZh}, u"数据库现在只能读，不能写入，请联系数据库管理员。"_s},
        {"824 a damaged page", u"824"_s,
         {u"SQL Server detected a logical consistency-based I/O error: incorrect checksum (expected: 0x9a3e399c; actual: "
          "0x9a14b99c). It occurred during a read of page (1:184) in database ID 5 at offset 0x00000000170000 in file "
          "'D:\\Data\\centre.mdf'. Additional messages in the SQL Server error log or system event log may provide more "
          "detail. This is a severe error condition that threatens database integrity and must be corrected immediately. "
          "Complete a full database consistency check (DBCC CHECKDB). This error can be caused by many factors; for more "
          "information, see SQL Server Books Online."_s},
         {u"SQL Server 检测到基于一致性的逻辑 I/O 错误: 校验和不正确(应为: 0x9a3e399c，但实际为: 0x9a14b99c)。在文件 "
          "'D:\\Data\\centre.mdf' 中、偏移量为 0x00000000170000 的位置对数据库 ID 5 中的页 (1:184) 执行 读取 期间，发生了该错误。"
          "SQL Server 错误日志或系统事件日志中的其他消息可能提供了更详细信息。这是一个威胁数据库完整性的错误条件，必须立即纠正。"
          "请执行完整的数据库一致性检查(DBCC CHECKDB)。此错误可以由很多因素导致；有关详细信息，请参阅 SQL Server 联机丛书。"_s},
         u"数据库中的数据已损坏，读写失败，请立即联系数据库管理员检查数据库。"_s},
        // FreeTDS's own words, English with a server of either language
        {"20017 the link dropped", u"20017"_s, {u"Unexpected EOF from the server"_s}, {u"Unexpected EOF from the server"_s},
         u"与数据库服务器的连接中断了，请检查网络后再试。"_s},
        {"08S01 the next statement on a dropped link", u"0"_s, {u"Communication link failure"_s},
         {u"Communication link failure"_s}, u"与数据库服务器的连接中断了，请检查网络后再试。"_s},
        {"a link the other side reset", u"0"_s, {u"Unknown error"_s}, {u"Unknown error"_s},
         u"与数据库服务器的连接中断了，请检查网络后再试。"_s, true},
        {"20009 a server not reached", u"20009;0"_s,
         {u"Unable to connect: Adaptive Server is unavailable or does not exist"_s, kNoSource},
         {u"Unable to connect: Adaptive Server is unavailable or does not exist"_s, kNoSource},
         u"无法连接数据库服务器，请检查服务器是否开启、网络是否连通。"_s},
        {"a connection busy with another command", u"0"_s, {u"Connection is busy with results for another command"_s},
         {u"Connection is busy with results for another command"_s}, u"与数据库的连接正忙于上一项操作，请稍后再试。"_s},
    };
    return all;
}

// the records as the driver joins them, each with its tags where `tagged`
QString recordsText(const QStringList &records, bool tagged)
{
    QStringList out;
    for (const QString &r : records)
        out << (tagged ? u"[FreeTDS][SQL Server]"_s + r : r);
    return out.join(u' ');
}

// what is wrong with a text the manager reads: a driver's tag, the driver's or the server's name, or an
// English word outside a quoted name (“PayMents.PayMentName”) and a key value; empty when nothing
QString unworded(const QString &text)
{
    for (const QString &noise : {u"[FreeTDS]"_s, u"QODBC"_s, u"SQL Server"_s, u"QSQLITE"_s})
        if (text.contains(noise))
            return u"holds "_s + noise;
    // a column named by its name where the program knows no caption (ValueRequired), as the schema spells it
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (const BaseSchema::Table &t : BaseSchema::tables())
            for (const BaseSchema::Column &c : t.columns)
                n.insert(c.name);
        return n;
    }();
    QString rest = text;
    rest.remove(QRegularExpression(u"“[^”]*”|\\([^)]*\\)"_s));
    for (auto it = QRegularExpression(u"[A-Za-z_]\\w*"_s).globalMatch(QString(rest)); it.hasNext();)
        if (const QString w = it.next().captured(); names.contains(w))
            rest.replace(w, QString());
    if (const auto m = QRegularExpression(u"[A-Za-z]{2,}"_s).match(rest); m.hasMatch())
        return u"holds the English word "_s + m.captured();
    return QString();
}

const QString kSaving = u"保存时出错，原因：\n"_s;

// the refusal a statement on a stand-in server gets, as the data layer throws it
std::optional<DbError> refusedOnTheServer(const QString &text, const QString &codes, const QString &statement)
{
    auto *server = new RecordingDriver;
    server->answer = [&](const QString &, const QVariantList &) -> QList<QVariantList> {
        throw DbError(text, QString(), codes);
    };
    std::optional<DbError> got;
    {
        Database onServer(u"words server"_s);
        onServer.openServerDriver(server);
        try {
            onServer.exec(statement, {u"x"_s, 1});
        } catch (const DbError &e) {
            got = e;
            got->text();   // worded while the connection is open
        }
    }
    return got;
}

}

void TstDbWords::init()
{
    Messages::setScripted(true);
    Messages::clear();
}

void TstDbWords::cleanup()
{
    Messages::setScripted(false);
}

void TstDbWords::serverRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("alone");   // the text alone, outside a failure, is worded too
    for (const ServerRefusal &r : refusalTable())
        for (const bool chinese : {false, true})
            for (const bool tagged : {false, true})
                QTest::addRow("%s, %s%s", r.name, chinese ? "Chinese" : "English", tagged ? ", through the driver" : "")
                    << recordsText(chinese ? r.chinese : r.english, tagged) << r.codes << r.words
                    << (tagged || !r.linkOnlyInAFailure);
}

// Each refusal, from a server of either language, with and without the driver's tags: told in its own words,
// by its number (every record's, Qt 6.5 on), by its words where the driver gives the last record's number only,
// and by its words where a box is given the text alone
void TstDbWords::serverRefusals()
{
    QFETCH(QString, text);
    QFETCH(QString, codes);
    QFETCH(QString, words);
    QFETCH(bool, alone);
    const QString statement = u"update Neutral set Name=? where ID=?"_s;
    for (const QString &given : {codes, codes.section(u';', -1)}) {
        const std::optional<DbError> e = refusedOnTheServer(text, given, statement);
        QVERIFY(e);
        Messages::critical(nullptr, kSaving + e->text(), u"设置"_s);
        QCOMPARE(Messages::lastText(), kSaving + words);
        QVERIFY2(unworded(Messages::lastText()).isEmpty(), qPrintable(unworded(Messages::lastText())));
    }
    Messages::critical(nullptr, kSaving + text + u" QODBC: Unable to execute statement"_s, u"设置"_s);
    QCOMPARE(Messages::lastText(), kSaving + (alone ? words : text + u" QODBC: Unable to execute statement"_s));
}

void TstDbWords::numberDecides_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("words");
    const QString busy = u"另一台工作站正在使用这些数据，等候超时，请稍后再试。"_s;
    // the number, not the words: a sentence of another meaning, or of a language not known here
    QTest::newRow("a deadlock whose words say a lock time-out")
        << u"[FreeTDS][SQL Server]Lock request time out period exceeded."_s << u"1205"_s << QString()
        << u"这项操作与另一台工作站的操作互相等待，已被撤销，请再试一次。"_s;
    QTest::newRow("a lock time-out in German")
        << u"[FreeTDS][SQL Server]Das Timeout für die Sperranforderung wurde überschritten. [FreeTDS][SQL Server]Die "
           "Anweisung wurde beendet."_s
        << u"1222;3621"_s << QString() << busy;
    QTest::newRow("a primary key in German")
        << u"Verletzung der PRIMARY KEY-Einschränkung 'PK_Prices'. Ein doppelter Schlüssel kann in das Objekt "
           "'dbo.Prices' nicht eingefügt werden."_s
        << u"2627;3621"_s << QString() << u"已有相同的记录，数据库不接受重复的内容。"_s;
    QTest::newRow("a reference in German, a delete")
        << u"Die DELETE-Anweisung steht in Konflikt mit der REFERENCE-Einschränkung."_s << u"547;3621"_s << QString()
        << u"这条记录与其他数据相关联，数据库拒绝了这项操作。"_s;
    // the SQLSTATE where no number has a meaning: given, or as the driver appends it (Qt 6.7 on)
    QTest::newRow("a link failure by its state")
        << u"[FreeTDS][SQL Server]Verbindungsfehler"_s << u"0"_s << u"08S01"_s
        << u"与数据库服务器的连接中断了，请检查网络后再试。"_s;
    QTest::newRow("a link failure by the state the driver appends")
        << u"[FreeTDS][SQL Server]Verbindungsfehler, 08S01 QODBC: Unable to execute statement"_s << u"0"_s << QString()
        << u"与数据库服务器的连接中断了，请检查网络后再试。"_s;
    QTest::newRow("a time-out by its state") << u"[FreeTDS][SQL Server]Zeitlimit"_s << u"0"_s << u"HYT00"_s
                                             << u"数据库服务器没有及时回应，请稍后再试。"_s;
    // a number of no meaning of its own (the statement's end, a changed context) leaves it to the words
    QTest::newRow("the last record's number only")
        << u"[FreeTDS][SQL Server]已超过了锁请求超时时段。 [FreeTDS][SQL Server]语句已终止。 QODBC: Unable to execute statement"_s
        << u"3621"_s << QString() << busy;
    QTest::newRow("a changed context before")
        << u"[FreeTDS][SQL Server]Changed database context to 'centre'. [FreeTDS][SQL Server]Lock request time out "
           "period exceeded."_s
        << u"5701;1222"_s << QString() << busy;
    // a sentence not known, of no number known: told as it is
    QTest::newRow("not known") << u"Something else went wrong."_s << u"50000"_s << QString()
                               << u"Something else went wrong."_s;
}

void TstDbWords::numberDecides()
{
    QFETCH(QString, text);
    QFETCH(QString, codes);
    QFETCH(QString, states);
    QFETCH(QString, words);
    const QString statement = u"delete from Neutral where Name=? and ID=?"_s;
    QCOMPARE(DbError(text, statement, codes, states).text(), words);
    if (states.isEmpty()) {
        const std::optional<DbError> e = refusedOnTheServer(text, codes, statement);
        QVERIFY(e);
        QCOMPARE(e->text(), words);
    }
}

void TstDbWords::moneyPastItsRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codes");
    const QString english = u"[FreeTDS][SQL Server]Arithmetic overflow error converting expression to data type money. "
                            "[FreeTDS][SQL Server]The statement has been terminated."_s;
    const QString chinese = u"[FreeTDS][SQL Server]将 expression 转换为数据类型 money 时出现算术溢出错误。 "
                            "[FreeTDS][SQL Server]语句已终止。"_s;
    QTest::newRow("English, by its number") << english << u"8115;3621"_s;
    QTest::newRow("English, the last record's number") << english << u"3621"_s;
    QTest::newRow("Chinese, by its number") << chinese << u"8115;3621"_s;
    QTest::newRow("Chinese, the last record's number") << chinese << u"3621"_s;
}

// an amount past what money holds is the program's own refusal, which names the rows holding such figures
void TstDbWords::moneyPastItsRange()
{
    QFETCH(QString, text);
    QFETCH(QString, codes);
    auto *server = new RecordingDriver;
    server->answer = [&](const QString &sql, const QVariantList &) -> QList<QVariantList> {
        if (sql.startsWith(u"update"_s))
            throw DbError(text, QString(), codes);
        return {};
    };
    Database onServer(u"money server"_s);
    onServer.openServerDriver(server);
    bool overflow = false;
    try {
        onServer.exec(u"update Neutral set Amount=Amount*? where ID=?"_s, {2, 1});
    } catch (const MoneyOverflow &) {
        overflow = true;
    } catch (const DbError &e) {
        QFAIL(qPrintable(u"told as: "_s + e.text()));
    }
    QVERIFY(overflow);
}

void TstDbWords::textsOutsideTheDatabase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // a file the system does not let the program read: the file's, not the database's
    QTest::newRow("a file's permission") << u"出错，原因：\nPermission denied"_s << u"出错，原因：\n没有权限读写这个文件。"_s;
    // an image reader's words are no link's
    QTest::newRow("an image reader's unknown error") << u"出错，原因：\nUnknown error"_s << u"出错，原因：\nUnknown error"_s;
    // a login refused at the start: nothing of FreeTDS's closing words left
    QTest::newRow("a login, as the login window says it")
        << u"连接数据库时出错,原因：\n\n[FreeTDS][SQL Server]Login failed for user 'sa'. [FreeTDS][SQL Server]Unable to "
           "connect to data source QODBC: Unable to connect"_s
        << u"连接数据库时出错,原因：\n\n登录数据库失败，请检查数据库的用户名和密码。"_s;
    QTest::newRow("a server not reached, as the login window says it")
        << u"连接数据库时出错,原因：\n\n[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does "
           "not exist [FreeTDS][SQL Server]Unable to connect to data source QODBC: Unable to connect"_s
        << u"连接数据库时出错,原因：\n\n无法连接数据库服务器，请检查服务器是否开启、网络是否连通。"_s;
    QTest::newRow("FreeTDS's closing words alone")
        << u"[FreeTDS][SQL Server]Unable to connect to data source QODBC: Unable to connect"_s
        << u"无法连接数据库服务器，请检查服务器是否开启、网络是否连通。"_s;
    QTest::newRow("a link reported in two records")
        << u"[FreeTDS][SQL Server]Unexpected EOF from the server [FreeTDS][SQL Server]Communication link failure"_s
        << u"与数据库服务器的连接中断了，请检查网络后再试。"_s;
    QTest::newRow("the embedded driver's closing words")
        << u"unable to open database file Error opening database"_s << u"无法打开数据库文件。"_s;
    QTest::newRow("a numbered record of Microsoft's driver")
        << u"[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Lock request time out period exceeded. (1222) "
           "QODBC: Unable to execute statement"_s
        << u"另一台工作站正在使用这些数据，等候超时，请稍后再试。"_s;
    // the program's own words stay as they are
    QTest::newRow("own words") << u"已有代码为 A 的付款方式“现金”"_s << u"已有代码为 A 的付款方式“现金”"_s;
    QTest::newRow("a path") << u"未找到报表文件：/srv/report/Cards.rpt"_s << u"未找到报表文件：/srv/report/Cards.rpt"_s;
}

void TstDbWords::textsOutsideTheDatabase()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Messages::critical(nullptr, text, u"t"_s);
    QCOMPARE(Messages::lastText(), shown);
}

void TstDbWords::embeddedRefusals_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("words");
    // the program's own refusals of a value its column does not take, in the server's words for them
    QTest::newRow("a text for a rate")
        << u"insert into PayMents (PayMentCode,PayMentName,ExchangeRate) values (?,?,?)"_s
        << QVariantList{u"Z"_s, u"甲"_s, u"abc"_s} << u"“PayMents.ExchangeRate”只能填写数字，数据库不接受输入的值。"_s;
    QTest::newRow("a text for a time")
        << u"insert into Logs (LoginTime,UserCode) values (?,?)"_s << QVariantList{u"noon"_s, u"001"_s}
        << u"“Logs.LoginTime”只能填写日期和时间，数据库不接受输入的值。"_s;
    // a row referring to an item not there (the embedded database says "FOREIGN KEY" either way)
    QTest::newRow("a row referring to an item not there")
        << u"insert into Prices_FreePackSet (Tno,FreePriceList,FreeNum,AddPriceID) values (?,?,?,?)"_s
        << QVariantList{1, u"A01"_s, 1, u"NONE"_s}
        << u"这条记录用到的数据不存在（可能已被其他工作站删除），数据库拒绝了这项操作。"_s;
}

void TstDbWords::embeddedRefusals()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(QString, words);
    TestDb db;
    Database::EmbeddedOnly deliberate;   // the guard would name these values first
    try {
        DBConn().exec(statement, values);
        QFAIL("written");
    } catch (const DbError &e) {
        Messages::critical(nullptr, kSaving + e.text(), u"设置"_s);
    }
    QCOMPARE(Messages::lastText(), kSaving + words);
    QVERIFY2(unworded(Messages::lastText()).isEmpty(), qPrintable(Messages::lastText()));
    // the same refusal of a delete of a row that others hold is the other way round
    QCOMPARE(DbError(u"FOREIGN KEY constraint failed"_s, u"delete from Prices where PriceID=?"_s).text(),
             u"这条记录与其他数据相关联，数据库拒绝了这项操作。"_s);
}

void TstDbWords::embeddedFileThatCannotOpen()
{
    QTemporaryDir dir;
    Database db(u"words file"_s);
    QString told;
    try {
        db.openSqlite(dir.path() + u"/missing/folder/x.db"_s);
    } catch (const DbError &e) {
        told = e.text();
    }
    QCOMPARE(told, u"无法打开数据库文件。"_s);
}

// The chain the program ships with (Qt's ODBC plugin, unixODBC, FreeTDS) refused by a port nobody listens on:
// the words of a server that cannot be reached, nothing of the driver's left
void TstDbWords::serverUnreachableThroughTheRealDriver()
{
    const QString freetds = u"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"_s;
    if (!QSqlDatabase::isDriverAvailable(u"QODBC"_s) || !QFile::exists(freetds))
        QSKIP("Qt's ODBC plugin or FreeTDS is not installed");
    OdbcParams p;
    p.driver = freetds;
    p.host = u"127.0.0.1"_s;
    p.port = 9;   // discard: nobody listens
    p.database = u"centre"_s;
    p.user = u"sa"_s;
    p.password = u"x"_s;
    Database db(u"words odbc"_s);
    QString said, told;
    try {
        db.openOdbc(Database::odbcConnectionString(p) + u";LoginTimeout=5"_s);
    } catch (const DbError &e) {
        said = e.said();
        told = e.text();
    }
    QVERIFY2(!said.isEmpty(), "connected");
    QVERIFY2(said.contains(u"Adaptive Server"_s) || said.contains(u"connect"_s, Qt::CaseInsensitive), qPrintable(said));
    QCOMPARE(told, u"无法连接数据库服务器，请检查服务器是否开启、网络是否连通。"_s);
}

QB_TEST_MAIN(TstDbWords)
#include "tst_dbwords.moc"
