#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class Database;
class ReferenceRefused;

// The references the schema declares (a column of one table holding a code of another table's key,
// "references Table.Column", in the table files or added by the start-up upgrade) and what the manager
// is told when one of them refuses a delete or a change of a code.
//
// The rows that hold a code are found again after the refusal, with the refused statement's own
// condition and values: one query per reference of the table, each reading only the holding rows.
namespace References {

struct Reference {
    QString table, column;         // the holding column
    QString refTable, refColumn;   // the key it holds a code of
    // the constraint's name on SQL Server ("FK_Prices_XiuXiFei_Prices")
    QString constraint() const;
};

// A catalogue whose rows are held: what its row is called ("项目") and the column that names it
struct Catalogue {
    QString table;
    QString kind;
    QString nameColumn;
};

// Where a holding column's rows are met: the window ("设置休息费"), what such a row makes of the code
// ("休息费项目"), and the column (with its caption) that tells its rows apart there; rows without
// one are counted
struct Holder {
    QString table, column;
    QString place;
    QString role;
    QString rowColumn, rowCaption;
};

// every reference of the schema, in the order its tables are declared
QList<Reference> declared();
// the description of a held catalogue / a holding column; nullptr when there is none
const Catalogue *catalogue(const QString &table);
const Holder *holder(const QString &table, const QString &column);

// The references the program keeps itself where the shared database declares none (an operator's
// role): a delete or a change of the code of a row they hold is refused before it is written, in the
// words a declared reference's refusal gets
const QList<Reference> &kept();
// The refusal of deleting (`update`: changing the code of) the row of `table` whose `column` holds
// `value`, where rows hold it through a kept reference; read inside the write's transaction, the holding
// rows locked until it ends. Nothing when no row holds it. A change of the code names it by `codeWord`
// (the caption it was typed under) where given.
std::optional<ReferenceRefused> keptRefusal(Database &db, const QString &table, const QString &column,
                                            const QVariant &value, bool update = false,
                                            const QString &codeWord = QString());

// The refusal `text` of statement `sql` (run with `params` on `db`) in the manager's words, naming the
// row refused and the rows that hold it; nothing when it is no delete or code change refused by a
// declared reference (the text is then told as it stands). A refusal is known by the server's error
// number among `codes` (DbError::codes), by the name of the reference it names (the program's own, or
// any other the server's catalogue holds for a declared reference) or by its words in any language.
std::optional<ReferenceRefused> refusal(Database &db, const QString &text, const QString &codes, const QString &sql,
                                        const QVariantList &params);

// whether a database's words name `name` whole (quoted, or beside words of any language), not as a part
// of a longer name ("dbo.Prices", not "dbo.Prices_Log")
bool namedIn(const QString &text, const QString &name);

}
