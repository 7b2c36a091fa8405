#pragma once
#include "core/data/SqlArithmetic.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

class Dialect;

// A piece of SQL with its bound values, in the order of its "?" placeholders.
struct SqlPiece {
    QString text;
    QVariantList params;
    bool rowDependent = false;   // reads a column of the row
    // the server's type of the value, where the language keeps the server's money arithmetic:
    // a whole number (int, bigint), money, a text, a date-time; Untyped is any other (decimal, float,
    // a truth value) or unknown
    enum Type : unsigned char { Untyped, Integer, Money, Text, DateTime };
    Type type = Untyped;
    // where the language takes a zero divisor as a quotient of 0: a condition, true for a row on which
    // computing the value met one (empty: it never can), with its bound values
    QString zeroDivisor = {};
    QVariantList zeroParams = {};
    // a number written in the formula, or computed from written numbers alone, as the server types it
    // (where numbers are not bound): the embedded database is sent its exact value
    std::optional<SqlArithmetic::Written> written = {};
};

// Every text an operator types that becomes SQL (report selection formulas, statistics formulas,
// query conditions) goes through this one grammar: it is parsed, never pasted. Text literals are
// bound; names reach SQL only through the language's resolvers, which answer checked SQL; the
// only functions are those of the one allow-list below. Anything else is refused before any SQL
// is built.
//
// The grammar, loosest binding first:
//   or | and | not | = <> < > <= >= (like, startswith, in [..], in a to b; is [not] null, [not] in (..),
//   [not] between a and b) | + - & | MOD | \ | * / | unary - | primary
// primary: number, 'text' ("text"), {Table.Field} {%Name} {@Name}, [Name], true, false,
//   Case When c Then x [When ..] [Else y] End, function(args), ( expression )
namespace Expression {

// The spellings a language takes beside the common core (numbers, 'text', + - * /, comparisons,
// and, or, not, parentheses).
struct Syntax {
    bool braceFields = false;       // {Table.Field} {%Name} {@Name}
    bool bracketNames = false;      // [Name]
    bool doubleQuotedText = false;  // "text" as well as 'text'
    bool textJoin = false;          // a & b: both as text, joined
    bool wholeDivision = false;     // a \ b (whole numbers, no remainder), a MOD b
    bool caseWhen = false;          // Case When .. Then .. Else .. End
    bool matching = false;          // like 'pat*?', startswith, in [a, b], in a to b, true, false
    bool bindNumbers = true;        // numbers as bound values; otherwise their checked digits in the text,
                                    // and under moneyArithmetic a step of two written numbers computed as
                                    // the server types it (SqlPiece::written)
    bool bareNames = false;         // a word that is no keyword or function names a column (the name resolver)
    bool sqlPredicates = false;     // x IS [NOT] NULL, x [NOT] IN (a, b), x [NOT] BETWEEN a AND b, NULL,
                                    // Case x When .. (the simple form)
    bool moneyArithmetic = false;   // + - * / of money (names typed Money) and whole numbers as the server's
                                    // money type does them: each product and quotient kept at 4 decimals;
                                    // isnull(), abs(), round() and Case keep their operands' type
    bool zeroDivisorIsZero = false; // a / b, a \ b and a MOD b by a zero b are 0 on both databases (the server
                                    // meets no division error), and the piece tells where (zeroDivisor)
    bool moneyLiterals = false;     // a number no money column can hold is refused
    bool typedDates = false;        // a text compared with a date-time names one as managers type dates, or
                                    // is refused; the embedded file compares both in one spelling; a typed
                                    // fraction of a second there is refused (the server keeps 1/300 s)
    bool numbersOnly = false;       // the figure is a number: a text or a date-time in arithmetic (+ - * /,
                                    // whole division, MOD, a sign, abs, round), compared with a number, among
                                    // numbers as a Case's or IsNull's result, or as the whole figure is
                                    // refused (TextOperand)
    bool approximate = false;       // the names are floats (a run's check of its figures): a remainder is
                                    // taken as the server takes floats
};

// the piece type of a value of a base-schema column type (money, int, varchar(20), datetime, ...)
SqlPiece::Type columnType(const QString &schemaType);

// The allow-list: every function any language knows, by name and argument count.
//   isnull(x)      x IS NULL
//   isnull(x, y)   x, or y where x is null (COALESCE)
//   date(y, m, d)  the day, bound as a date (as a date-time text is: see compile)
//   round(x, n)    x rounded to n decimals
//   abs(x)         x without its sign
//   year(x)        the year of a date-time, a number
//   month(x)       its month, 1 to 12
//   day(x)         its day of the month, 1 to 31
struct Function {
    const char *name;
    int arguments;
};
const QList<Function> &functions();

struct Language {
    Syntax syntax;
    QStringList functions;   // "name/arguments" entries of the allow-list the language takes
    std::function<SqlPiece(const QString &table, const QString &field)> field;   // {Table.Field}
    std::function<SqlPiece(const QString &name)> expressionField;                // {%Name}
    std::function<SqlPiece(const QString &name)> formula;                        // {@Name}
    std::function<SqlPiece(const QString &name)> name;                           // [Name]; throws Error(UnknownName) to refuse
};

// Why a text was refused; `why` is the plain English reason, the language's owner words its message.
class Error : public std::runtime_error {
public:
    enum Kind {
        TooLong,         // detail: the length
        TooDeep,
        BadCharacter,    // detail: the character
        Unexpected,      // detail: the token
        UnexpectedEnd,
        Expected,        // detail: what was expected
        Unterminated,    // a text or a brace without its end
        BadNumber,       // detail: the number
        TooLarge,        // detail: the number (beyond the server's decimals, or a money column where it must fit one)
        UnknownWord,     // detail: the word (no keyword, no function of the language)
        UnknownName,     // detail: the name (refused by the resolver)
        BadDate,         // detail: the text compared with a date-time, where it names none
        TextOperand,     // detail: the text or the name taken as a number (numbersOnly)
        SecondFraction,  // detail: the date-time text with a fraction of a second (typedDates)
    };
    Error(Kind kind, const QString &detail, int position, const QString &why)
        : std::runtime_error(why.toStdString()), m_kind(kind), m_detail(detail), m_position(position), m_why(why)
    {
    }
    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    int position() const { return m_position; }   // 0-based, -1 unknown
    const QString &why() const { return m_why; }

private:
    Kind m_kind;
    QString m_detail;
    int m_position;
    QString m_why;
};

inline constexpr int MaxLength = 65536;
inline constexpr int MaxDepth = 100;

// The text parsed into SQL for `dialect`; throws Error (and whatever the resolvers throw).
// A text in the form of a date or a date-time ("2026-03-05", "2026-03-05 08:30[:00[.5]]") is bound as
// the date-time it names, so SQL Server never reads it by the login's date format; compared with a
// piece typed Text (a text column, a date turned into text) it stays a text. A text compared with a
// piece typed DateTime (or beside one among a Case's or Coalesce's results) that names a date in another
// spelling ("2026-3-5", "2026/03/05 8:30", "20260305") is bound as that date-time too, as the server
// reads it, so that the embedded file does not compare it as a text; one in a date's form that names no
// date the server holds is refused (BadDate). Where the language takes typedDates, any other text
// there is refused as well, as the server could only read it by the login's date format.
// Round's places may be negative (tens, hundreds), on both databases; the round of a number written in
// the formula that needs a digit more than the number has (round(0.95, 0)) is refused (TooLarge), as
// the server's decimal of that number cannot hold it. A whole number written past int is a decimal, as
// the server takes it, and one of more than 38 digits written into the statement is refused. A / b,
// a \ b and a MOD b compute as the server does on both databases: MOD the remainder of the exact
// operands, its sign the dividend's; money quotients and products end at the 4th decimal exactly. A + - * /
// of two numbers written in the formula (not bound) is the server's decimal (2/3.0 is decimal(8,6),
// 0.666666): the server is sent the step, the embedded database its exact value; a step past its type,
// and the round of such a step that needs a digit more than its type has, are refused (TooLarge). A
// date's year runs from 1753 to 9999 and a typed fraction of a second is taken to the server's 1/300 s;
// a text in a date's form compared with a date-time that names no such date is refused (BadDate).
SqlPiece compile(const QString &text, const Dialect &dialect, const Language &language);

}
