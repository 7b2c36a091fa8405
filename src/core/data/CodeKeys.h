#pragma once
#include "core/data/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class Database;
class RecordSource;

// A code is a row's name in its catalogue: one row per code, codes compared as the database compares
// them (letter case, full or half width and trailing blanks aside). A table keyed by a code has the
// database keep its codes apart, in its own words; a table keyed by an id does not, so the program keeps
// them apart itself. Either way a second row of a code is refused before it is written (Recordset), in the
// manager's words naming the row that holds the code, and the database's own refusal of one is told in
// the same words.
namespace CodeKeys {

// A catalogue whose rows have a code: its columns, what a row is called ("房间"), what its code is called
// ("房号"), the column that names a row beside its code (none: the code alone names it), and the column
// whose null marks the rows among which codes are kept apart (none: all rows; a staff member who has
// left gives the number up)
struct Code {
    QString table;
    QStringList columns;
    QString kind;
    QString word;
    QString nameColumn;
    QString whileNull = {};
    // the last column may be empty: the row is the top of its kind (a department kind)
    bool topEmpty = false;
};

// the code of a table's rows; null for a table whose rows have none
const Code *of(const QString &table);
// A code as it is typed: without the blanks at its ends, where nobody sees them. One typed as it is held
// (`held`: as the box or cell showed it, as it was read; a code another station stored with blanks) stays
// as it is, so that a code not changed is never written anew.
QString typed(const QString &text, const QStringList &held = {});
// every catalogue whose rows have a code
const QList<Code> &all();
// no value: Null, or a text of blanks alone (a tab, a full-width blank)
bool isBlank(const QVariant &v);
// the column of `values` (the code's columns in order) that is empty or only blanks where the code needs
// a value; empty when the code is whole
QString missing(const Code &code, const QVariantList &values);
// the columns the schema keeps apart (a key that is no row id, a unique column) with no code described
QStringList undescribed();

// The row that holds a code already, other than the row itself: its code as stored and its name
struct Holder {
    QVariantList code;
    QString name;
};
// Reads the row holding `values` (the code's columns in order) other than the one `ownCondition` (with
// `ownValues`) selects (none: a new row), among the rows that keep codes apart; inside a write
// transaction the rows read, and rows that would match, stay locked until it ends. Nothing for a code
// of blanks.
std::optional<Holder> holder(RecordSource &db, const Code &code, const QVariantList &values,
                             const QString &ownCondition = QString(), const QVariantList &ownValues = {});

}

// A row's code that another row of its catalogue holds: nothing was written. The text names the row
// that holds it; message() names the code by the caption of the box or column it was typed into.
class CodeTaken : public DbError {
public:
    // typed: the code as written (empty when not known); held: the holding row, when it was found
    CodeTaken(const CodeKeys::Code &code, const QVariantList &typed, const std::optional<CodeKeys::Holder> &held,
              const QString &sql = QString());
    QString message(const QString &caption) const;
    const QString &table() const { return m_code.table; }
    // the code's column (its last where it has several)
    const QString &column() const { return m_code.columns.last(); }
    const QVariantList &typed() const { return m_typed; }
    const std::optional<CodeKeys::Holder> &held() const { return m_held; }

private:
    CodeKeys::Code m_code;
    QVariantList m_typed;
    std::optional<CodeKeys::Holder> m_held;
};

namespace CodeKeys {
// The database's refusal `text` of statement `sql` (run with `params` on `db`; the values of several rows
// of it one after another, as a batch runs them) as a second row of a code, in the manager's words;
// nothing when it is no such refusal (the text is then told as it stands)
std::optional<CodeTaken> refusal(Database &db, const QString &text, const QString &sql, const QVariantList &params);
}
