#pragma once
#include <QString>
#include <QStringList>

// The few SQL pieces that differ between the shared SQL Server database and the embedded SQLite one.
class Dialect {
public:
    enum Kind { Sqlite, SqlServer };
    explicit Dialect(Kind kind = Sqlite) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    bool isSqlite() const { return m_kind == Sqlite; }
    bool isSqlServer() const { return m_kind == SqlServer; }

    // current server time as a "yyyy-mm-dd hh:mm:ss" text
    QString now() const;
    // the first ten characters of a date column ("yyyy-mm-dd")
    QString dateOf(const QString &expr) const;
    // "select <top> ... <limit>"
    QString topPrefix(int n) const;
    QString limitSuffix(int n) const;
    QString concat(const QStringList &parts) const;
    QString length(const QString &expr) const;
    QString toText(const QString &expr) const;
    QString moneyRound(const QString &expr) const;
    // DDL pieces
    QString identityColumn() const;
    QString moneyType() const;
    QString textType(int width) const;   // varchar(n) with the embedded collation where needed
    QString ntextType() const;           // long text
    QString dateTimeType() const;
    // identity of the row just inserted on this connection
    QString lastIdentity() const;

private:
    Kind m_kind;
};
