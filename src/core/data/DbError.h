#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>
#include "core/data/DbWords.h"
#include "core/data/Literals.h"
#include "core/data/NumberRule.h"

// A database failure. It carries the database's own text (said()), the statement, and the server's error
// numbers and SQLSTATEs; the manager is told it in words (text()), known by those numbers first and by its
// words in either language of the server's messages second (DbWords::failure), the moment it is first told.
// A refusal the program words itself (the subclasses, a text of its own) is told as it is written.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, const QString &sql = QString(), const QString &codes = QString(),
                     const QString &states = QString())
        : std::runtime_error(std::string()), m_said(text), m_sql(sql), m_codes(codes), m_states(states) {}
    // what the manager is told
    virtual const QString &text() const
    {
        if (!m_worded) {
            m_text = DbWords::failure(m_said, m_codes, m_states, m_sql);
            m_worded = true;
        }
        return m_text;
    }
    // the words as this class makes them (a subclass's text() may read the database)
    const char *what() const noexcept override
    {
        if (m_what.empty())
            m_what = DbError::text().toStdString();
        return m_what.c_str();
    }
    // the database's own text, as the driver gave it
    const QString &said() const { return m_said; }
    const QString &sql() const { return m_sql; }
    // the server's error numbers as the driver gives them ("547;3621"; before Qt 6.5 the last one only)
    const QString &codes() const { return m_codes; }
    // the SQLSTATEs of the driver's records where they are known ("23000;01000")
    const QString &states() const { return m_states; }

private:
    QString m_said;
    QString m_sql;
    QString m_codes;
    QString m_states;
    mutable QString m_text;
    mutable bool m_worded = false;
    mutable std::string m_what;
};

// An amount past what a money column holds (-922337203685477.5808 to 922337203685477.5807), met in
// reading a figure, in arithmetic, in a figure about to be written, or by the database in a statement:
// never taken as another amount. Every path that tells a database failure tells it, and a write under
// way is rolled back with it. Its text names the row that holds the figure and the column, as the list
// the manager reads them in calls them ("单号 0002 的实收金额 10000000000000000.00 超出…"): the one a
// reader names (named()), else the rows of the tables the failing statement reads that hold figures past
// the range, or near it (MoneyRange::rowsHolding); the figure is always written in full.
class MoneyOverflow : public DbError {
public:
    // figure: the amount that did not fit, in full ("10000000000000000.00"); empty when computed
    explicit MoneyOverflow(const QString &figure = QString(), const QString &sql = QString());
    const QString &text() const override;
    // the row that holds the figure ("卡号 100001") and the column's caption ("余额"; the amount's
    // where none is known); the first name given stays, a caption given later fills a missing one
    MoneyOverflow &named(const QString &row, const QString &column = QString());
    const QString &row() const { return m_row; }
    const QString &column() const { return m_column; }
    // the column of the schema the figure was to be written into ("RptAllSum.M2"), where it was one
    MoneyOverflow &writtenTo(const QString &table, const QString &field);
    const QString &table() const { return m_table; }
    const QString &field() const { return m_field; }
    // a total past the range ("有效金额合计 1200000000001600.00") and the rows whose figures took it there
    MoneyOverflow &totalOf(const QString &total, const QStringList &rows);
    const QString &figure() const { return m_figure; }
    // the figure, where the one who met it did not know it (a statement's sum, found again)
    MoneyOverflow &figured(const QString &figure);
    // "金额超出金额能存放的范围（-922337203685477.5808 至 922337203685477.5807）"
    static QString rangeText();

private:
    QString m_figure;
    QString m_row;
    QString m_column;
    QString m_table, m_field;
    QString m_total;
    QStringList m_rows;
    mutable QString m_told;   // the text, made when it is first asked for
    mutable QStringList m_holding;   // the rows found holding such figures, when the text is made
    mutable bool m_looked = false;
    bool m_written = false;          // the figure is the statement's own, held by no row it reads
};

// A row read or written where the list has no current row (an empty list, or the cursor past its
// ends): told in the manager's words, as information, wherever it is met.
class NoCurrentRow : public DbError {
public:
    NoCurrentRow() : DbError(QStringLiteral("当前没有选中的记录！")) {}
};

// Another station changed or deleted the row after it was read: nothing was written and the
// row shows what is stored now.
class DbConflict : public DbError {
public:
    using DbError::DbError;
};

// The row written is gone: another station deleted it after it was read. Nothing was written.
class DbVanished : public DbConflict {
public:
    using DbConflict::DbConflict;
};

// A delete or a change of a code that rows of other tables refuse: they hold the row through a
// reference the schema declares (References). Nothing was changed; the text names, in the manager's
// words, the row and what holds it.
class ReferenceRefused : public DbError {
public:
    ReferenceRefused(const QString &text, const QString &sql, const QString &table, const QStringList &holders)
        : DbError(text, sql), m_table(table), m_holders(holders) {}
    // the table whose row is held, and the tables found holding it
    const QString &table() const { return m_table; }
    const QStringList &holders() const { return m_holders; }

private:
    QString m_table;
    QStringList m_holders;
};

// A text that a text column of the shared database cannot hold, refused by the program before the
// statement is sent: a character code page 936 lacks (character set), or more bytes than the
// column's width.
class TextRefused : public DbError {
public:
    TextRefused(const QString &table, const QString &column, int width, const QString &character,
                const QString &value)
        : DbError(messageFor(place(table, column, value), width, character)), m_table(table), m_column(column),
          m_width(width), m_character(character), m_value(value) {}
    // the refusal naming the box the text was typed into (the column, or the text itself, when no
    // box is known)
    QString message(const QString &box) const
    {
        return messageFor(box.isEmpty() ? place(m_table, m_column, m_value) : box, m_width, m_character);
    }
    const QString &table() const { return m_table; }
    const QString &column() const { return m_column; }
    int width() const { return m_width; }
    const QString &character() const { return m_character; }
    const QString &value() const { return m_value; }

private:
    // a text of no known column (a value a query selects) is named by itself
    static QString place(const QString &table, const QString &column, const QString &value)
    {
        return column.isEmpty() ? value : table + u'.' + column;
    }
    static QString messageFor(const QString &box, int width, const QString &character)
    {
        using namespace Qt::StringLiterals;
        if (!character.isEmpty())
            return u"“%1”中的字符“%2”不能存入数据库，请修改！"_s.arg(box, character);
        return u"“%1”最多只能输入%2个字节（一个汉字占两个字节），请修改！"_s.arg(box).arg(width);
    }
    QString m_table;
    QString m_column;
    int m_width;
    QString m_character;
    QString m_value;
};

// A number that its number column cannot hold (beyond the type's range, a fraction in a whole-number
// column, a text that is no number), refused by the program before the statement is sent.
class NumberRefused : public DbError {
public:
    NumberRefused(const QString &table, const QString &column, const QString &type, const QString &value,
                  const NumberRule::Fit &fit)
        : DbError(NumberRule::message(place(table, column, value), fit)), m_table(table), m_column(column), m_type(type),
          m_value(value), m_fit(fit) {}
    // the refusal naming the box the number was typed into (the number itself when no box is known)
    QString message(const QString &box) const
    {
        return NumberRule::message(box.isEmpty() ? place(m_table, m_column, m_value) : box, m_fit);
    }
    const QString &table() const { return m_table; }
    const QString &column() const { return m_column; }
    const QString &type() const { return m_type; }
    const QString &value() const { return m_value; }
    const NumberRule::Fit &fit() const { return m_fit; }

private:
    // without a box, the number is named by itself: a manager never reads a table's or column's name
    static QString place(const QString &, const QString &, const QString &value)
    {
        return u"“"_s + value + u"”"_s;
    }
    QString m_table;
    QString m_column;
    QString m_type;
    QString m_value;
    NumberRule::Fit m_fit;
};

// A row the database refuses because a column that must hold a value holds none: nothing was written.
class ValueRequired : public DbError {
public:
    // named: what the manager calls the column, where no caption names it (the column's name else)
    ValueRequired(const QString &table, const QString &column, const QString &sql = QString(),
                  const QString &named = QString())
        : DbError(messageFor(named.isEmpty() ? column : named), sql), m_table(table), m_column(column) {}
    // the refusal naming the column by the caption it is shown under (its name when none is known)
    QString message(const QString &caption) const { return messageFor(caption.isEmpty() ? m_column : caption); }
    const QString &table() const { return m_table; }
    const QString &column() const { return m_column; }

private:
    static QString messageFor(const QString &name)
    {
        using namespace Qt::StringLiterals;
        return u"%1不能为空，请输入%1！"_s.arg(name);
    }
    QString m_table;
    QString m_column;
};
