#include "core/data/DbWords.h"

#include "core/data/BaseSchema.h"
#include "core/data/CodeKeys.h"
#include "core/data/References.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace DbWords {

namespace {

// What a sentence means, each told in its own words
enum class Kind {
    None,
    Noise,            // the driver's or the server's closing words: they go with the sentence they follow
    WeakUnreachable,  // "Unable to connect to data source": the link's failure where nothing else is said
    Deadlock,
    LockTimeout,
    Duplicate,
    Constraint,       // a refusal of a constraint whose kind is not known (547 without its words)
    Referenced,       // a row other rows refer to (REFERENCE)
    SameTable,        // a row other rows of its own table refer to (SAME TABLE REFERENCE)
    MissingReferent,  // a row that refers to one not there (FOREIGN KEY)
    MissingParent,    // a row that refers to one of its own table not there (FOREIGN KEY SAME TABLE)
    Check,            // a value the database does not take (CHECK)
    Null,
    Truncated,
    Overflow,
    Conversion,
    Permission,
    Login,
    NoDatabase,
    FilegroupFull,
    LogFull,
    DiskFull,
    ReadOnlyServer,
    ReadOnlyFile,
    DamagedPage,
    DamagedFile,
    DiskIo,
    CannotOpenFile,
    LinkLost,
    Unreachable,
    Timeout,
    ConnectionBusy,
    FilePermission,
    NoDriver,
    NotOpen,
};

// the kinds one error number stands for (547: every kind of constraint)
Kind family(Kind k)
{
    switch (k) {
    case Kind::Referenced:
    case Kind::SameTable:
    case Kind::MissingReferent:
    case Kind::MissingParent:
    case Kind::Check:
        return Kind::Constraint;
    case Kind::WeakUnreachable:
        return Kind::Unreachable;
    default:
        return k;
    }
}

// What the manager is told, and what of the sentence it keeps
struct Said {
    Kind kind = Kind::None;
    QString value;    // "(000123)", "abc"
    QString table;    // as the database names it ("centre.dbo.PayMents")
    QString column;
    QString type;     // the data type a conversion aimed at
    QString action;   // the permission refused (SELECT, INSERT, …)
    QString form;     // a constraint's kind (REFERENCE, FOREIGN KEY, CHECK, …)
    QString verb;     // the statement refused (DELETE, INSERT, …)
};

struct Sentence {
    QRegularExpression re;
    Kind kind;
};

// "…" stands for the rest of a sentence up to its full stop (a stop inside a name, "dbo.Prices", goes on),
// never into the driver's next record; 〈 〉 for a quote of either language around a name, ⟦⟧ for the name
QRegularExpression sentence(QString pattern)
{
    pattern.replace(u'…', u"(?:[^.。\\[]|\\.(?=\\S)|\\[(?!FreeTDS\\]|Microsoft\\]|unixODBC\\]|SQL Server\\]|ODBC))*"_s);
    pattern.replace(u'〈', u"[“\"'‘]"_s);
    pattern.replace(u'〉', u"[”\"'’]"_s);
    pattern.replace(u"⟦⟧"_s, u"[^”\"'’]*"_s);
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// the rest of a long message of several sentences, up to the driver's next record or the end
const QString kRest = u"[^\\[]*?(?:Books Online\\.|联机丛书。|(?=\\s*\\[|\\s*QODBC|$))"_s;

// The sentences the database says, in SQL Server's English and Chinese messages, FreeTDS's, the drivers'
// and SQLite's words; a longer form of a sentence before its shorter one
const QList<Sentence> &sentences()
{
    static const QList<Sentence> all{
        // closing words of the sentences before them
        {sentence(u"The statement has been terminated\\."_s), Kind::Noise},
        {sentence(u"语句已终止。"_s), Kind::Noise},
        {sentence(u"Changed database context to '⟦⟧'\\."_s), Kind::Noise},
        {sentence(u"已将数据库上下文更改为\\s*〈⟦⟧〉。"_s), Kind::Noise},
        {sentence(u"Changed language setting to …\\."_s), Kind::Noise},
        {sentence(u"已将语言设置更改为[^。]*。"_s), Kind::Noise},
        {sentence(u"Unable to connect to data source\\.?"_s), Kind::WeakUnreachable},

        {sentence(u"Transaction \\(Process ID \\d+\\) was deadlocked…\\.(?:\\s*Rerun the transaction\\.)?"_s), Kind::Deadlock},
        {sentence(u"事务\\s*[(（]进程 ID \\d+[)）][^。]*死锁[^。]*。(?:\\s*请重新运行该事务。)?"_s), Kind::Deadlock},
        {sentence(u"Lock request time out period exceeded\\.?"_s), Kind::LockTimeout},
        {sentence(u"已超过了?锁请求超时时段。?"_s), Kind::LockTimeout},
        {sentence(u"database (?:table )?is locked"_s), Kind::LockTimeout},

        {sentence(u"Violation of (?:PRIMARY|UNIQUE) KEY constraint…\\.(?:\\s*Cannot insert duplicate key in object "
                  "'(?<table>[^']*)'\\.)?(?:\\s*The duplicate key value is (?<value>\\(.*?\\))\\.(?=\\s|\\[|$))?"_s),
         Kind::Duplicate},
        {sentence(u"Cannot insert duplicate key row in object '(?<table>[^']*)' with unique index '[^']*'\\."
                  "(?:\\s*The duplicate key value is (?<value>\\(.*?\\))\\.(?=\\s|\\[|$))?"_s),
         Kind::Duplicate},
        {sentence(u"违反了\\s*(?:PRIMARY|UNIQUE)\\s*KEY\\s*约束[^。]*。(?:\\s*不能在对象\\s*〈(?<table>⟦⟧)〉\\s*中插入重复键。)?"
                  "(?:\\s*重复键值为\\s*(?<value>\\(.*?\\))。)?"_s),
         Kind::Duplicate},
        {sentence(u"不能在具有唯一索引\\s*〈⟦⟧〉\\s*的对象\\s*〈(?<table>⟦⟧)〉\\s*中插入重复键的行。"
                  "(?:\\s*重复键值为\\s*(?<value>\\(.*?\\))。)?"_s),
         Kind::Duplicate},
        {sentence(u"UNIQUE constraint failed: (?<table>\\w+)\\.(?<column>\\w+)(?:, \\w+\\.\\w+)*"_s), Kind::Duplicate},

        {sentence(u"The (?<verb>DELETE|UPDATE|INSERT|MERGE) statement conflicted with the (?<form>SAME TABLE REFERENCE|"
                  "FOREIGN KEY SAME TABLE|REFERENCE|FOREIGN KEY|CHECK) constraint…\\.(?:\\s*The conflict occurred in "
                  "database \"[^\"]*\", table \"(?<table>[^\"]*)\"(?:, column '(?<column>[^']*)')?\\.)?"_s),
         Kind::Constraint},
        {sentence(u"(?<verb>DELETE|UPDATE|INSERT|MERGE)\\s*语句与\\s*(?<form>SAME TABLE REFERENCE|FOREIGN KEY SAME TABLE|"
                  "REFERENCE|FOREIGN KEY|CHECK)\\s*约束\\s*〈⟦⟧〉\\s*冲突。(?:\\s*该冲突发生于数据库\\s*〈⟦⟧〉\\s*[，,]\\s*表\\s*"
                  "〈(?<table>⟦⟧)〉(?:\\s*[,，]\\s*(?:column|列)\\s*〈(?<column>⟦⟧)〉)?。)?"_s),
         Kind::Constraint},
        {sentence(u"FOREIGN KEY constraint failed"_s), Kind::Referenced},
        {sentence(u"CHECK constraint failed: [\\w.]+"_s), Kind::Check},

        {sentence(u"Cannot insert the value NULL into column '(?<column>[^']*)', table '(?<table>[^']*)'…\\."
                  "(?:\\s*(?:INSERT|UPDATE) fails\\.)?"_s),
         Kind::Null},
        {sentence(u"不能将值\\s*NULL\\s*插入列\\s*〈(?<column>⟦⟧)〉\\s*[,，]\\s*表\\s*〈(?<table>⟦⟧)〉[^。]*。"
                  "(?:\\s*(?:INSERT|UPDATE)\\s*失败。)?"_s),
         Kind::Null},
        {sentence(u"NOT NULL constraint failed: (?<table>\\w+)\\.(?<column>\\w+)"_s), Kind::Null},

        {sentence(u"String or binary data would be truncated in table '(?<table>[^']*)', column '(?<column>[^']*)'\\."
                  "(?:\\s*Truncated value: '.*?'\\.(?=\\s|\\[|$))?"_s),
         Kind::Truncated},
        {sentence(u"String or binary data would be truncated\\.?"_s), Kind::Truncated},
        {sentence(u"(?:字符串或二进制数据)?将?在表\\s*〈(?<table>⟦⟧)〉\\s*[，,的]?\\s*列\\s*〈(?<column>⟦⟧)〉\\s*中(?:被)?截断"
                  "(?:字符串或二进制数据)?。(?:\\s*截断(?:的)?值\\s*[:：]\\s*〈.*?〉。)?"_s),
         Kind::Truncated},
        {sentence(u"(?:将截断字符串或二进制数据|字符串或二进制数据将被截断)。?"_s), Kind::Truncated},

        {sentence(u"Arithmetic overflow error…\\.?"_s), Kind::Overflow},
        {sentence(u"将\\s*\\S+\\s*转换为数据类型\\s*(?<type>\\w+)\\s*时出现算术溢出错误。?"_s), Kind::Overflow},
        {sentence(u"算术溢出错误。?"_s), Kind::Overflow},

        {sentence(u"Conversion failed when converting the [\\w ]+? value '(?<value>.*?)' to data type (?<type>\\w+)\\."_s),
         Kind::Conversion},
        {sentence(u"Conversion failed when converting date and/or time from character string\\."_s), Kind::Conversion},
        {sentence(u"(?:Conversion failed when converting|Error converting data type \\w+ to (?<type>\\w+))…\\.?"_s),
         Kind::Conversion},
        {sentence(u"在将\\s*\\w+\\s*值\\s*〈(?<value>.*?)〉\\s*转换成数据类型\\s*(?<type>\\w+)\\s*时失败。"_s), Kind::Conversion},
        {sentence(u"从数据类型\\s*\\w+\\s*转换为\\s*(?<type>\\w+)\\s*时出错。"_s), Kind::Conversion},
        {sentence(u"从字符串转换日期和/或时间时，转换失败。"_s), Kind::Conversion},

        {sentence(u"The (?<action>\\w+) permission was denied on the (?:column '[^']*' of the )?object '(?<table>[^']*)'…\\."_s),
         Kind::Permission},
        {sentence(u"The (?<action>\\w+) permission was denied…\\."_s), Kind::Permission},
        {sentence(u"拒绝了对对象\\s*〈(?<table>⟦⟧)〉\\s*[(（][^)）]*[)）]\\s*的\\s*(?<action>\\w+)\\s*权限。"_s), Kind::Permission},

        {sentence(u"Login failed for user '[^']*'\\.(?:\\s*Reason:…\\.)?"_s), Kind::Login},
        {sentence(u"用户\\s*〈⟦⟧〉\\s*登录失败。(?:\\s*原因[:：][^。]*。)?"_s), Kind::Login},
        {sentence(u"Cannot open database \"[^\"]*\" requested by the login\\.(?:\\s*The login failed\\.)?"_s), Kind::NoDatabase},
        {sentence(u"无法打开登录所请求的数据库\\s*〈⟦⟧〉。(?:\\s*登录失败。)?"_s), Kind::NoDatabase},

        {sentence(u"Could not allocate (?:space|a new page) for…\\.(?:\\s*Create (?:disk|the necessary) space…\\.)?"_s),
         Kind::FilegroupFull},
        {sentence(u"无法为[^。]*分配[^。]*(?:文件组已满|磁盘空间不足)[^。]*。(?:\\s*请删除[^。]*。)?"_s), Kind::FilegroupFull},
        {sentence(u"The transaction log for database '[^']*' is full…\\.(?:\\s*To find out why space in the log cannot be "
                  "reused, see the log_reuse_wait_desc column in sys\\.databases\\.?)?"_s),
         Kind::LogFull},
        {sentence(u"数据库\\s*〈⟦⟧〉\\s*的事务日志已满[^。]*。(?:\\s*若要查明[^。]*。?)?"_s), Kind::LogFull},
        {sentence(u"Failed to update database \"[^\"]*\" because the database is read-only\\."_s), Kind::ReadOnlyServer},
        {sentence(u"无法更新数据库\\s*〈⟦⟧〉\\s*[，,]\\s*因为数据库是只读的。"_s), Kind::ReadOnlyServer},
        {sentence(u"SQL Server detected a logical consistency-based I/O error"_s + kRest), Kind::DamagedPage},
        {sentence(u"SQL Server\\s*检测到基于一致性的逻辑\\s*I/O\\s*错误"_s + kRest), Kind::DamagedPage},
        {sentence(u"The operating system returned error"_s + kRest), Kind::DamagedPage},

        {sentence(u"Connection is busy with results for another (?:command|hstmt)\\.?"_s), Kind::ConnectionBusy},
        {sentence(u"Unable to connect: Adaptive Server is unavailable or does not exist"_s), Kind::Unreachable},
        {sentence(u"Adaptive Server connection failed"_s), Kind::Unreachable},
        {sentence(u"(?:SQL Server|Server) does not exist or access denied\\.?"_s), Kind::Unreachable},
        {sentence(u"Adaptive Server connection timed out"_s), Kind::Timeout},
        {sentence(u"(?:Query |Login )?timeout expired"_s), Kind::Timeout},
        {sentence(u"Unexpected EOF from the server"_s), Kind::LinkLost},
        {sentence(u"(?:Read from|Write to) the server failed"_s), Kind::LinkLost},
        {sentence(u"Communication link failure"_s), Kind::LinkLost},
        {sentence(u"General network error…\\.?"_s), Kind::LinkLost},
        {sentence(u"TCP Provider:…\\.?"_s), Kind::LinkLost},
        {sentence(u"\\[FreeTDS\\](?:\\[SQL Server\\])?Unknown error"_s), Kind::LinkLost},

        {sentence(u"disk I/O error"_s), Kind::DiskIo},
        {sentence(u"database or disk is full"_s), Kind::DiskFull},
        {sentence(u"attempt to write a readonly database"_s), Kind::ReadOnlyFile},
        {sentence(u"(?:database disk image is malformed|file is not a database)"_s), Kind::DamagedFile},
        {sentence(u"unable to open database file"_s), Kind::CannotOpenFile},
        {sentence(u"Driver not loaded"_s), Kind::NoDriver},
        {sentence(u"The connection is not open\\."_s), Kind::NotOpen},
        // a file the system does not let the program read or write (the database's words are others)
        {sentence(u"\\bPermission denied\\b"_s), Kind::FilePermission},
    };
    return all;
}

// sentences a database failure alone says: in another text these words mean something else
const QList<Sentence> &failureSentences()
{
    static const QList<Sentence> only{
        // FreeTDS's words for a link the other side reset
        {sentence(u"^\\s*Unknown error\\.?\\s*$"_s), Kind::LinkLost},
    };
    return only;
}

// the driver's tags before a record, its own closing words, the error numbers and SQLSTATEs it adds
const QRegularExpression &tags()
{
    static const QRegularExpression re(u"(?:\\[(?:Microsoft|unixODBC|Driver Manager|FreeTDS|SQL Server|DBNETLIB|"
                                       "ODBC[^\\]]*|SQL (?:Server )?Native Client[^\\]]*)\\])+"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &driverWords()
{
    static const QRegularExpression re(
        u"\\s*(?:QODBC3?|QSQLITE)?:?\\s*(?:Unable to (?:execute statement|fetch row|fetch|fetch first|fetch next|"
        "fetch last|fetch previous|execute query|prepare statement|begin transaction|commit transaction|rollback "
        "transaction|bind value|bind variable|bind parameters|reset statement|enable autocommit|disable autocommit|"
        "execute multiple statements at a time|connect(?!:| to))|Error opening database|Error closing database|"
        "No query)\\.?"_s,
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &stateTail()
{
    static const QRegularExpression re(u",\\s*(?<states>[0-9A-Z]{5}(?:;[0-9A-Z]{5})*)(?=\\s*(?:QODBC|$))"_s);
    return re;
}

QString withoutNoise(QString text)
{
    static const QRegularExpression numbers(u"\\s*\\(\\d+\\)(?=\\s|$)"_s);
    text.remove(tags());
    text.remove(stateTail());
    text.remove(driverWords());
    text.remove(numbers);
    return text;
}

bool hasLatinLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); });
}

// ---- what a sentence keeps

// a table as the schema spells it ("centre.dbo.PayMents" → "PayMents")
QString tableName(const QString &named)
{
    QString t = named.section(u'.', -1).remove(u'[').remove(u']').trimmed();
    if (const BaseSchema::Table *found = BaseSchema::find(t))
        t = found->name;
    return t;
}

QString columnName(const QString &table, const QString &named)
{
    QString c = named;
    c.remove(u'[').remove(u']');
    if (const BaseSchema::Table *t = BaseSchema::find(table))
        for (const BaseSchema::Column &col : t->columns)
            if (col.name.compare(c, Qt::CaseInsensitive) == 0)
                return col.name;
    return c;
}

// the column as the program's own refusals name it: “PayMents.PayMentName”
QString columnPlace(const QString &table, const QString &column)
{
    if (column.isEmpty())
        return QString();
    const QString t = tableName(table);
    return u"“"_s + (t.isEmpty() ? QString() : t + u'.') + columnName(t, column) + u"”"_s;
}

// the catalogue a table is known by ("项目"); empty where the program knows none
QString catalogueName(const QString &table)
{
    const QString t = tableName(table);
    if (t.isEmpty())
        return QString();
    if (const CodeKeys::Code *c = CodeKeys::of(t))
        return c->kind;
    if (const References::Catalogue *c = References::catalogue(t))
        return c->kind;
    return QString();
}

// where rows of a table that hold a reference are met ("设置休息费"), else its catalogue
QString holderName(const QString &table, const QString &column)
{
    const QString t = tableName(table);
    if (const References::Holder *h = References::holder(t, columnName(t, column)))
        return h->place;
    return catalogueName(table);
}

// a data type as the manager knows what it takes: "数字", "日期和时间"; empty for any other
QString typeWord(const QString &type)
{
    const QString t = type.section(u'(', 0, 0).trimmed().toLower();
    static const QStringList numbers{u"int"_s,   u"bigint"_s, u"smallint"_s, u"tinyint"_s, u"numeric"_s, u"decimal"_s,
                                     u"money"_s, u"smallmoney"_s, u"float"_s, u"real"_s,    u"bit"_s,     u"number"_s};
    static const QStringList times{u"datetime"_s, u"smalldatetime"_s, u"date"_s, u"time"_s, u"datetime2"_s,
                                   u"datetimeoffset"_s};
    if (numbers.contains(t))
        return u"数字"_s;
    if (times.contains(t))
        return u"日期和时间"_s;
    return QString();
}

QString actionWord(const QString &action)
{
    const QString a = action.toUpper();
    if (a == u"SELECT"_s)
        return u"读取"_s;
    if (a == u"INSERT"_s)
        return u"添加"_s;
    if (a == u"UPDATE"_s)
        return u"修改"_s;
    if (a == u"DELETE"_s)
        return u"删除"_s;
    if (a == u"EXECUTE"_s)
        return u"执行"_s;
    return u"使用"_s;
}

Kind constraintKind(const QString &form, const QString &verb)
{
    const QString f = form.toUpper();
    if (f == u"SAME TABLE REFERENCE"_s)
        return Kind::SameTable;
    if (f == u"FOREIGN KEY SAME TABLE"_s)
        return Kind::MissingParent;
    if (f == u"REFERENCE"_s)
        return Kind::Referenced;
    if (f == u"FOREIGN KEY"_s)
        return Kind::MissingReferent;
    if (f == u"CHECK"_s)
        return Kind::Check;
    // not named: a delete is refused by rows that refer to it, a row written by one it refers to
    const QString v = verb.toUpper();
    if (v == u"DELETE"_s)
        return Kind::Referenced;
    if (v == u"INSERT"_s)
        return Kind::MissingReferent;
    return Kind::Constraint;
}

Said saidOf(Kind kind)
{
    Said s;
    s.kind = kind;
    return s;
}

Said saidBy(Kind kind, const QRegularExpressionMatch &m)
{
    Said s;
    s.kind = kind;
    s.value = m.captured(u"value"_s);
    s.table = m.captured(u"table"_s);
    s.column = m.captured(u"column"_s);
    s.type = m.captured(u"type"_s);
    s.action = m.captured(u"action"_s);
    s.form = m.captured(u"form"_s);
    s.verb = m.captured(u"verb"_s);
    if (kind == Kind::Constraint && !s.form.isEmpty())
        s.kind = constraintKind(s.form, s.verb);
    return s;
}

QString words(const Said &s)
{
    switch (s.kind) {
    case Kind::None:
    case Kind::Noise:
        return QString();
    case Kind::Deadlock:
        return u"这项操作与另一台工作站的操作互相等待，已被撤销，请再试一次。"_s;
    case Kind::LockTimeout:
        return u"另一台工作站正在使用这些数据，等候超时，请稍后再试。"_s;
    case Kind::Duplicate: {
        const QString kind = catalogueName(s.table);
        const QString value = s.value.isEmpty() ? QString() : u"，重复的值为 "_s + s.value;
        return kind + (kind.isEmpty() ? QString() : u"中"_s) + u"已有相同的记录"_s + value + u"，数据库不接受重复的内容。"_s;
    }
    case Kind::Constraint:
        return u"这项操作与数据库中的其他数据有冲突，数据库拒绝了这项操作。"_s;
    case Kind::Referenced: {
        const QString holder = s.table.isEmpty() ? QString() : holderName(s.table, s.column);
        if (holder.isEmpty())
            return u"这条记录与其他数据相关联，数据库拒绝了这项操作。"_s;
        return u"这条记录与“%1”中的数据相关联，数据库拒绝了这项操作。"_s.arg(holder);
    }
    case Kind::SameTable: {
        const QString kind = catalogueName(s.table);
        if (kind.isEmpty())
            return u"这条记录与同一张表中的其他记录相关联，数据库拒绝了这项操作。"_s;
        return u"这条记录与其他%1相关联，数据库拒绝了这项操作。"_s.arg(kind);
    }
    case Kind::MissingReferent: {
        const QString kind = catalogueName(s.table);
        return u"这条记录用到的%1不存在（可能已被其他工作站删除），数据库拒绝了这项操作。"_s.arg(kind.isEmpty() ? u"数据"_s : kind);
    }
    case Kind::MissingParent:
        return u"这条记录的上级记录不存在（可能已被其他工作站删除），数据库拒绝了这项操作。"_s;
    case Kind::Check: {
        const QString place = columnPlace(s.table, s.column);
        return (place.isEmpty() ? u"输入的值"_s : place + u"的值"_s) + u"不符合数据库的规定，数据库不接受这个值。"_s;
    }
    case Kind::Null: {
        // as the program's own refusal of a missing value names the column (ValueRequired)
        if (s.column.isEmpty())
            return u"必须填写的内容为空，数据库没有保存。"_s;
        return u"%1不能为空，请输入%1！"_s.arg(columnName(tableName(s.table), s.column));
    }
    case Kind::Truncated: {
        const QString place = columnPlace(s.table, s.column);
        return (place.isEmpty() ? QString() : place + u"中"_s) + u"输入的文字超出了数据库能保存的长度。"_s;
    }
    case Kind::Overflow:
        return u"数值超出了数据库能保存的范围。"_s;
    case Kind::Conversion: {
        const QString what = typeWord(s.type);
        const QString place = columnPlace(s.table, s.column);
        if (!s.value.isEmpty() && !what.isEmpty())
            return u"输入的“%1”不是%2，数据库不接受这个值。"_s.arg(s.value, what);
        if (!place.isEmpty() && !what.isEmpty())
            return u"%1只能填写%2，数据库不接受输入的值。"_s.arg(place, what);
        if (!s.value.isEmpty())
            return u"输入的“%1”不是数据库要求的类型，数据库不接受这个值。"_s.arg(s.value);
        if (!what.isEmpty())
            return u"输入的值不是%1，数据库不接受这个值。"_s.arg(what);
        return u"输入的值不是数据库要求的类型。"_s;
    }
    case Kind::Permission: {
        const QString kind = catalogueName(s.table);
        const QString what = s.action.isEmpty() ? u"进行这项操作"_s
                                                : actionWord(s.action) + (kind.isEmpty() ? u"这些数据"_s : kind);
        return u"登录数据库的用户没有%1的权限，请联系数据库管理员。"_s.arg(what);
    }
    case Kind::Login:
        return u"登录数据库失败，请检查数据库的用户名和密码。"_s;
    case Kind::NoDatabase:
        return u"无法打开数据库，请检查数据库的名称和登录数据库的用户的权限。"_s;
    case Kind::FilegroupFull:
        return u"数据库的存储空间已满，数据没有写入，请联系数据库管理员。"_s;
    case Kind::LogFull:
        return u"数据库的事务日志已满，数据没有写入，请联系数据库管理员。"_s;
    case Kind::DiskFull:
        return u"磁盘已满，数据没有写入。"_s;
    case Kind::ReadOnlyServer:
        return u"数据库现在只能读，不能写入，请联系数据库管理员。"_s;
    case Kind::ReadOnlyFile:
        return u"数据库文件只能读，不能写入。"_s;
    case Kind::DamagedPage:
        return u"数据库中的数据已损坏，读写失败，请立即联系数据库管理员检查数据库。"_s;
    case Kind::DamagedFile:
        return u"数据库文件已损坏，或者不是数据库文件。"_s;
    case Kind::DiskIo:
        return u"读写数据库文件时出错。"_s;
    case Kind::CannotOpenFile:
        return u"无法打开数据库文件。"_s;
    case Kind::LinkLost:
        return u"与数据库服务器的连接中断了，请检查网络后再试。"_s;
    case Kind::WeakUnreachable:
    case Kind::Unreachable:
        return u"无法连接数据库服务器，请检查服务器是否开启、网络是否连通。"_s;
    case Kind::Timeout:
        return u"数据库服务器没有及时回应，请稍后再试。"_s;
    case Kind::ConnectionBusy:
        return u"与数据库的连接正忙于上一项操作，请稍后再试。"_s;
    case Kind::FilePermission:
        return u"没有权限读写这个文件。"_s;
    case Kind::NoDriver:
        return u"数据库驱动程序没有安装。"_s;
    case Kind::NotOpen:
        return u"没有连接数据库。"_s;
    }
    return QString();
}

// ---- known by number

Kind byNumber(int n)
{
    switch (n) {
    case 1205: return Kind::Deadlock;
    case 1222: return Kind::LockTimeout;
    case 2601:
    case 2627: return Kind::Duplicate;
    case 547: return Kind::Constraint;
    case 515: return Kind::Null;
    case 8152:
    case 2628: return Kind::Truncated;
    case 8115:
    case 220:
    case 232: return Kind::Overflow;
    case 241:
    case 245:
    case 8114: return Kind::Conversion;
    case 229:
    case 230:
    case 262:
    case 300: return Kind::Permission;
    case 18452:
    case 18456:
    case 18470:
    case 18486:
    case 18487:
    case 18488:
    case 20014: return Kind::Login;
    case 4060: return Kind::NoDatabase;
    case 1101:
    case 1105: return Kind::FilegroupFull;
    case 9002: return Kind::LogFull;
    case 3906: return Kind::ReadOnlyServer;
    case 823:
    case 824: return Kind::DamagedPage;
    // FreeTDS's own: the link (20004 read, 20006 write, 20017 unexpected EOF, 20020 bad token), the server
    // not reached (20002 connection failed, 20009 unavailable, 20012 server name, 20013 unknown host), the
    // server's silence (20003)
    case 20004:
    case 20006:
    case 20017:
    case 20020: return Kind::LinkLost;
    case 20002:
    case 20009:
    case 20012:
    case 20013: return Kind::Unreachable;
    case 20003: return Kind::Timeout;
    default: return Kind::None;
    }
}

Kind byState(const QString &state)
{
    const QString s = state.trimmed().toUpper();
    if (s == u"40001"_s)
        return Kind::Deadlock;
    if (s == u"08S01"_s)
        return Kind::LinkLost;
    if (s == u"08001"_s || s == u"08004"_s)
        return Kind::Unreachable;
    if (s == u"HYT00"_s || s == u"S1T00"_s || s == u"HYT01"_s)
        return Kind::Timeout;
    if (s == u"28000"_s)
        return Kind::Login;
    if (s == u"22001"_s)
        return Kind::Truncated;
    if (s == u"22003"_s)
        return Kind::Overflow;
    if (s == u"22018"_s || s == u"22007"_s || s == u"22008"_s)
        return Kind::Conversion;
    return Kind::None;
}

struct Found {
    Said said;
    qsizetype at = -1;
};

// the first sentence of `text` (by where it stands) whose kind is of `wanted`'s family (any kind but noise
// when None)
Found firstSentence(const QString &text, Kind wanted, bool failure)
{
    Found best;
    const auto look = [&](const QList<Sentence> &list) {
        for (const Sentence &s : list) {
            if (s.kind == Kind::Noise)
                continue;
            if (wanted != Kind::None && family(s.kind) != family(wanted))
                continue;
            const auto m = s.re.match(text);
            if (!m.hasMatch())
                continue;
            // a weak sentence only where nothing else is said
            const bool weak = s.kind == Kind::WeakUnreachable;
            const bool bestWeak = best.said.kind == Kind::WeakUnreachable;
            if (best.at < 0 || (bestWeak && !weak) || (weak == bestWeak && m.capturedStart() < best.at))
                best = {saidBy(s.kind, m), m.capturedStart()};
        }
    };
    look(sentences());
    if (failure)
        look(failureSentences());
    return best;
}

QString statementVerb(const QString &sql)
{
    static const QRegularExpression verb(u"^\\s*(?:with\\b.*?\\)\\s*)?(delete|update|insert|merge)\\b"_s,
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    return verb.match(sql).captured(1).toUpper();
}

// collapses the same words told twice in a row (a link failure FreeTDS reports in two records)
QString once(QString text, const QStringList &told)
{
    for (const QString &w : told) {
        if (w.isEmpty())
            continue;
        const QString twice = w + w;
        const QString spaced = w + u' ' + w;
        while (text.contains(twice) || text.contains(spaced)) {
            text.replace(spaced, w);
            text.replace(twice, w);
        }
    }
    return text;
}

}

QString said(const QString &text)
{
    // most texts hold no Latin letters at all
    if (!hasLatinLetter(text))
        return text;
    QString out = text;
    QStringList told;
    bool worded = false;   // a sentence with a meaning (not only closing words)
    bool weak = false;
    for (const Sentence &s : sentences()) {
        if (s.kind == Kind::WeakUnreachable) {
            weak = weak || s.re.match(out).hasMatch();
            continue;
        }
        QString next;
        qsizetype from = 0;
        for (auto it = s.re.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            const QString w = words(saidBy(s.kind, m));
            next += QStringView(out).mid(from, m.capturedStart() - from);
            next += w;
            from = m.capturedEnd();
            if (s.kind != Kind::Noise) {
                worded = true;
                told << w;
            }
        }
        if (from > 0) {
            next += QStringView(out).mid(from);
            out = next;
        }
    }
    if (!worded && !weak)
        return text;
    for (const Sentence &s : sentences())
        if (s.kind == Kind::WeakUnreachable) {
            const QString w = worded ? QString() : words(saidOf(Kind::Unreachable));
            out.replace(s.re, w);
            told << w;
        }
    out = withoutNoise(out);
    return once(out, told).trimmed();
}

QString failure(const QString &text, const QString &codes, const QString &statesGiven, const QString &sql)
{
    const QString plain = withoutNoise(text);
    Kind decided = Kind::None;
    for (const QString &c : codes.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = c.trimmed().toInt(&ok);
        if (ok && (decided = byNumber(n)) != Kind::None)
            break;
    }
    if (decided == Kind::None) {
        QStringList states = statesGiven.split(u';', Qt::SkipEmptyParts);
        states += stateTail().match(text).captured(u"states"_s).split(u';', Qt::SkipEmptyParts);
        for (const QString &s : std::as_const(states))
            if ((decided = byState(s)) != Kind::None)
                break;
    }
    Said s;
    if (decided != Kind::None) {
        // the number decides; its sentence, where the text holds it, gives what the words keep
        const Found f = firstSentence(plain, decided, true);
        s = f.at >= 0 ? f.said : saidOf(decided);
        if (family(s.kind) != family(decided))
            s = saidOf(decided);
    } else {
        const Found f = firstSentence(plain, Kind::None, true);
        if (f.at < 0) {
            // a sentence not known is told as the database says it, without the driver's tags and words
            const QString w = said(text);
            return w != text ? w : QString(text).remove(tags()).remove(driverWords()).trimmed();
        }
        s = f.said;
        // the embedded database's one refusal of a reference, either way
        if (s.kind == Kind::Referenced && s.form.isEmpty())
            s.kind = constraintKind(QString(), statementVerb(sql)) == Kind::MissingReferent ? Kind::MissingReferent
                                                                                              : Kind::Referenced;
    }
    if (s.kind == Kind::Constraint && s.form.isEmpty())
        s.kind = constraintKind(QString(), s.verb.isEmpty() ? statementVerb(sql) : s.verb);
    if (s.kind == Kind::WeakUnreachable)
        s.kind = Kind::Unreachable;
    return words(s);
}

QString columnRefusal(const QString &table, const QString &column, const QString &kind)
{
    Said s;
    s.table = table;
    s.column = column;
    if (kind == u"text"_s) {
        s.kind = Kind::Truncated;
    } else {
        s.kind = Kind::Conversion;
        s.type = kind;
    }
    return words(s);
}

}
