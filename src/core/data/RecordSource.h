#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Recordset;

// What a recordset reads again from and writes back to: the connection it came from. Database
// implements it; a recordset knows no more of the database than this.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    virtual Recordset reread(const QString &sql, const QVariantList &params) = 0;
    virtual int write(const QString &sql, const QVariantList &params) = 0;   // rows affected
    virtual qint64 writeIdentity(const QString &insertSql, const QVariantList &params) = 0;
    virtual QStringList columnsOf(const QString &table) = 0;
    // the SQL that rounds a money expression as the database stores it
    virtual QString moneyRound(const QString &expr) const = 0;
    // the condition that a time column (of `type`: datetime, smalldatetime) still holds the time bound to
    // it as read (Dialect::timeAsRead)
    virtual QString timeAsRead(const QString &column, const QString &type) const
    {
        (void)type;
        return column + QStringLiteral("=?");
    }
    // a write just made: inside a transaction, `undo` puts the rows back as they were before it when the
    // transaction rolls back (outside one the write stands, and nothing is kept)
    virtual void afterWrite(std::function<void()> undo) { (void)undo; }
    // runs `work` in one write transaction (joined to one already open), rolled back when it throws
    virtual void inTransaction(const std::function<void()> &work) { work(); }
    // a table read inside a write transaction whose rows read, and rows that would match, stay locked
    // until it ends
    virtual QString lockedTable(const QString &table) const { return table; }

    // the source itself, or the program's database for rows built by hand (throws DbError when
    // there is none)
    static RecordSource &of(RecordSource *source);
    static void setProgramSource(RecordSource *source);
};
