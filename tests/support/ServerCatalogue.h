#pragma once
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/SchemaUpgrade.h"

#include <QMap>
#include <QStringList>
#include <optional>

// A model of a SQL Server database's catalogue, for the start-up upgrade in tests (there is no
// server here): tables with their columns (type, width in bytes, nullability, the default bound to
// it), constraints and indexes. It runs the schema statements the upgrade sends as the server does,
// refusing what the server refuses with its error number and words (an object or column that is
// there already, a table or column that is not, a second default, a column change an index or a
// default depends on, a foreign key without its table or key, a second cascade path), answers the
// catalogue probes from what it holds, words a reference's refusal of a delete as the server does, and keeps a unit whole or undoes it. It holds no rows: the migration's data
// statements are taken as long as their table is there and they compare no text or ntext column of it
// (nor make one distinct), which the server refuses; such a column changes type only to a (max) one.
class ServerCatalogue : public SchemaUpgrade::Target {
public:
    ServerCatalogue();
    // the database as the program declares it: every table of the base schema, with its indexes
    static ServerCatalogue declared();

    // every statement sent to the model, and the server's words where it refused it (empty: done)
    struct Sent {
        QString sql;
        QString error;
    };
    QList<Sent> sent;
    // "statement\n    error" of each statement refused
    QStringList failures() const;
    // the warnings of the statements taken (an index key that may exceed 900 bytes)
    QStringList warnings;

    // the catalogue as a test sets it up or reads it
    struct Column {
        QString name;
        QString type;              // as declared, lower case: varchar(20), money, int
        bool nullable = true;
        QString defaultName;       // the default constraint bound to it
    };
    bool hasTable(const QString &table) const;
    std::optional<Column> column(const QString &table, const QString &column) const;
    bool hasObject(const QString &name) const;
    QStringList tables() const;
    void dropTable(const QString &table);
    void dropColumn(const QString &table, const QString &column);
    void setType(const QString &table, const QString &column, const QString &type, bool nullable = true);
    void dropDefault(const QString &table, const QString &column);

    // The server's refusal of a statement ("DELETE", "UPDATE") of rows that the foreign key
    // `constraint` holds, in its English or Chinese words (the login's language), with its error
    // numbers as QODBC gives them: every diagnostic record's ("547;3621", Qt 6.5 on) or the last
    // one's ("3621", before)
    enum class Language { English, Chinese };
    enum class Codes { Every, Last };
    DbError conflict(const QString &verb, const QString &constraint, Language language, Codes codes) const;

    const Dialect &dialect() const override { return m_dialect; }
    void exec(const QString &sql, const QVariantList &params = {}) override;
    Recordset query(const QString &sql, const QVariantList &params = {}) override;
    void begin() override;
    void commit() override;
    void rollback() override;

    struct Index {
        QString name;
        bool unique = false;
        bool primary = false;
        QStringList columns;
        QStringList included;
    };
    struct Table {
        QString name;
        QList<Column> columns;
        QList<Index> indexes;
    };

private:
    // a default, key or foreign key, known by its name
    struct Constraint {
        QString table;
        QString column;
        QString refTable, refColumn;   // a foreign key's
        QString name;                  // as it was given (a foreign key's)
        bool cascadeUpdate = false, cascadeDelete = false;
    };
    // whether the cascades of a change of `from`'s rows reach `to`
    bool cascades(const QString &from, const QString &to, bool update) const;
    struct State {
        QMap<QString, Table> tables;              // by lower-case name
        QMap<QString, Constraint> constraints;    // by lower-case name
    };
    void run(const QString &sql);
    Table &existing(const QString &table);
    Column *find(Table &t, const QString &column);

    Dialect m_dialect{Dialect::SqlServer};
    State m_state;
    std::optional<State> m_unit;   // the state when the open unit began
    int m_identity = 0;
    int m_systemNames = 0;
};
