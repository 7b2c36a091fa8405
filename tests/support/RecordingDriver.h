#pragma once
#include <QSqlDriver>
#include <QStringList>
#include <QVariantList>
#include <functional>

// A stand-in for SQL Server behind Qt's driver interface: it records every statement the data layer
// sends with the values bound to it, as QODBC would receive them, and answers from a test's rows.
// Database::openServerDriver takes it (and deletes it when the connection closes).
class RecordingDriver : public QSqlDriver {
public:
    struct Sent {
        QString sql;
        QVariantList values;
        // the values as T-SQL literals of their bound type: datetime '2026-03-04 00:00:00', 'text', 5, NULL
        // (a datetime with its milliseconds when it has any)
        QString rendered() const;
    };
    QList<Sent> sent;
    QStringList units;   // begin, commit and rollback as the driver is asked for them
    // the rows a selection answers (none without it); a statement it throws DbError for is refused as
    // QODBC refuses it: the DbError's own text (said()) before the driver's words, its codes as the
    // native error code
    std::function<QList<QVariantList>(const QString &sql, const QVariantList &values)> answer;
    // the names of the columns a selection answers (c1, c2, … where not given)
    std::function<QStringList(const QString &sql)> names;
    // the rows a write reaches (1 without it): a stand-in that judges the statement's condition
    std::function<int(const QString &sql, const QVariantList &values)> affected;
    // the catalogue holds the base schema's tables (the data layer's probe of a table's columns is
    // answered from it), so that code which checks its names against the database runs
    bool withSchema = false;

    RecordingDriver();
    bool hasFeature(DriverFeature f) const override;
    bool open(const QString &, const QString &, const QString &, const QString &, int, const QString &) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    static QString literal(const QVariant &v);
    // the rows of a selection read from the embedded database (DBConn), as the server would answer them
    static QList<QVariantList> answeredFromTheFile(const QString &sql, const QVariantList &values);
};
