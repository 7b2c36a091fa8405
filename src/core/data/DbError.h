#pragma once
#include <QString>
#include <stdexcept>

// A database failure, carrying the server's own text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, const QString &sql = QString())
        : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql) {}
    const QString &text() const { return m_text; }
    const QString &sql() const { return m_sql; }

private:
    QString m_text;
    QString m_sql;
};

// Another station changed or deleted the row after it was read: nothing was written and the
// row shows what is stored now.
class DbConflict : public DbError {
public:
    using DbError::DbError;
};
