#include "core/data/DbWords.h"

#include <QList>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace DbWords {

namespace {

struct Sentence {
    QRegularExpression english;
    QString words;
};

// a pattern whose "…" stands for the rest of a sentence up to its full stop (a stop inside a name,
// "dbo.Prices", goes on)
QRegularExpression sentence(QString pattern)
{
    pattern.replace(u'…', u"(?:[^.]|\\.(?=\\S))*"_s);
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// what the database says in a few dozen sentences, each up to its full stop
const QList<Sentence> &sentences()
{
    const QString busy = u"另一台工作站正在使用这些数据，等候超时，请稍后再试。"_s;
    const QString linked = u"这条记录与其他数据相关联，数据库拒绝了这项操作。"_s;
    const QString twice = u"已有相同的记录，数据库不接受重复的内容。"_s;
    const QString empty = u"必须填写的内容为空，数据库没有保存。"_s;
    static const QList<Sentence> all{
        {sentence(u"Lock request time out period exceeded\\.?"_s), busy},
        {sentence(u"database (table )?is locked"_s), busy},
        {sentence(u"Transaction \\(Process ID \\d+\\) was deadlocked…\\.(\\s*Rerun the transaction\\.)?"_s),
         u"这项操作与另一台工作站的操作互相等待，已被撤销，请再试一次。"_s},
        {sentence(u"(Communication link failure|General network error…|TCP Provider:…|Connection is busy…)\\.?"_s),
         u"与数据库服务器的连接中断了，请检查网络后再试。"_s},
        {sentence(u"String or binary data would be truncated…\\.?"_s), u"输入的文字超出了数据库能保存的长度。"_s},
        {sentence(u"Arithmetic overflow error…\\.?"_s), u"数值超出了数据库能保存的范围。"_s},
        {sentence(u"(Conversion failed when converting|Error converting data type)…\\.?"_s),
         u"输入的值不是数据库要求的类型。"_s},
        {sentence(u"The (DELETE|UPDATE|INSERT|MERGE) statement conflicted with the (REFERENCE|FOREIGN KEY|CHECK) constraint…\\."
                  "(\\s*The conflict occurred in database…\\.)?(\\s*The statement has been terminated\\.)?"_s),
         linked},
        {sentence(u"FOREIGN KEY constraint failed"_s), linked},
        {sentence(u"Violation of (PRIMARY|UNIQUE) KEY constraint…\\.(\\s*Cannot insert duplicate key…\\.)?"
                  "(\\s*The duplicate key value is…\\.)?(\\s*The statement has been terminated\\.)?"_s),
         twice},
        {sentence(u"UNIQUE constraint failed: [\\w.]+(, [\\w.]+)*"_s), twice},
        {sentence(u"Cannot insert the value NULL into column…\\.(\\s*(INSERT|UPDATE) fails\\.)?"
                  "(\\s*The statement has been terminated\\.)?"_s),
         empty},
        {sentence(u"NOT NULL constraint failed: [\\w.]+"_s), empty},
        {sentence(u"CHECK constraint failed: [\\w.]+"_s), u"输入的值不符合数据库的规定。"_s},
        {sentence(u"Login failed for user…\\.?"_s), u"登录数据库失败，请检查数据库的用户名和密码。"_s},
        {sentence(u"(The \\w+ permission was denied|permission denied)…\\.?"_s), u"没有权限进行这项数据库操作。"_s},
        {sentence(u"disk I/O error"_s), u"读写数据库文件时出错。"_s},
        {sentence(u"database or disk is full"_s), u"磁盘已满，数据没有写入。"_s},
        {sentence(u"attempt to write a readonly database"_s), u"数据库文件只能读，不能写入。"_s},
        {sentence(u"(database disk image is malformed|file is not a database)"_s), u"数据库文件已损坏，或者不是数据库文件。"_s},
        {sentence(u"unable to open database file"_s), u"无法打开数据库文件。"_s},
        {sentence(u"Driver not loaded"_s), u"数据库驱动程序没有安装。"_s},
        {sentence(u"The statement has been terminated\\."_s), QString()},
    };
    return all;
}

}

QString said(const QString &text)
{
    // most texts hold no Latin letters at all
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); }))
        return text;
    QString out = text;
    for (const Sentence &s : sentences())
        out.replace(s.english, s.words);
    if (out == text)
        return text;
    // the driver's tags before a sentence and its own closing words go with it
    static const QRegularExpression tags(u"(\\[(Microsoft|unixODBC|FreeTDS|ODBC[^\\]]*|SQL Server|SQL Native Client[^\\]]*)\\])+"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression driver(
        u"\\s*(QODBC3?|QSQLITE)?:?\\s*Unable to (execute statement|fetch row|execute query|prepare statement|begin "
        "transaction|commit transaction|rollback transaction|bind value|connect)\\.?"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression codes(u"\\s*\\(\\d+\\)(?=\\s|$)"_s);
    out.remove(tags);
    out.remove(driver);
    out.remove(codes);
    return out.trimmed();
}

}
