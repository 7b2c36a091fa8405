#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

class Database;
struct sqlite3;
struct sqlite3_stmt;

namespace DemoData {

// A "yyyy-mm-dd hh:mm:ss" time as UTF-8, made without a QString
struct Stamp {
    char text[19];
    std::string_view view() const { return {text, sizeof text}; }
    std::string_view day() const { return {text, 10}; }
};

// One value of a row: a number, a text (QString, or UTF-8 as char*, std::string_view, QByteArray or
// Stamp), nullptr or an empty std::optional for NULL. It refers to its text, which outlives the row's
// add({…}) as every temporary of the call does.
class Cell {
public:
    Cell(std::nullptr_t) {}
    template <std::integral T> Cell(T v) : m_type(Integer), m_i(qint64(v)) {}
    Cell(double v) : m_type(Real), m_d(v) {}
    Cell(std::string_view utf8) : m_type(Utf8), m_utf8(utf8) {}
    Cell(const char *utf8) : Cell(std::string_view(utf8)) {}
    Cell(const QByteArray &utf8) : Cell(std::string_view(utf8.constData(), size_t(utf8.size()))) {}
    Cell(const Stamp &s) : Cell(s.view()) {}
    Cell(const QString &text) : m_type(Utf16), m_utf16(text) {}
    template <class T> Cell(const std::optional<T> &v) : Cell(v ? Cell(*v) : Cell(nullptr)) {}

private:
    friend class Rows;
    enum Type : unsigned char { Null, Integer, Real, Utf8, Utf16 };
    Type m_type = Null;
    qint64 m_i = 0;
    double m_d = 0;
    std::string_view m_utf8;
    QStringView m_utf16;
};

// The rows of one table as the month makes them, bound straight from the generator's numbers and
// texts (no QVariant in between) and written many to an INSERT through SQLite's own calls, each
// table's rows kept apart so that rows of several tables made in turn still go in full statements.
// The embedded database only; the schema's checks refuse as they do for any insert. Rows are kept
// until a statement is full or flush() runs: flush before anything reads the table.
class Rows {
public:
    Rows(Database &db, const QString &table, const QStringList &columns);
    ~Rows();
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // one row, a value for each column in order (a braced list: its values are made left to right)
    void add(std::initializer_list<Cell> row);
    void flush();

private:
    enum Type : unsigned char { Null, Integer, Real, Text };
    struct Value {
        Type type = Null;
        int size = 0;       // of a text
        qint64 i = 0;       // a number, or where a text starts in m_text
        double d = 0;
    };
    void bindRow(sqlite3_stmt *st, int row, int first);
    void step(sqlite3_stmt *st);

    sqlite3 *m_db = nullptr;
    QString m_sql;                   // the one-row statement, as a refusal names it
    sqlite3_stmt *m_one = nullptr;
    sqlite3_stmt *m_many = nullptr;  // m_rowsPer rows a statement
    int m_perRow = 0;
    int m_rowsPer = 1;
    int m_kept = 0;
    bool m_begun = false;            // a row written
    std::vector<Value> m_values;
    QByteArray m_text;               // the kept rows' texts
};

// a value, or NULL when the condition does not hold
template <class T> std::optional<T> orNull(bool given, const T &v)
{
    return given ? std::optional<T>(v) : std::nullopt;
}

}
