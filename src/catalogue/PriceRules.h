#pragma once
#include "core/data/Refusal.h"

#include <QString>
#include <QStringList>
#include <functional>

// The service item grid: its columns and the checks every cell edit passes before it is committed.
namespace PriceRules {

struct Column {
    const char *caption;
    const char *field;
};
// the 36 columns of the item grid, in grid order
const QList<Column> &columns();
int columnIndex(const QString &caption);

// The current row's cells, found by caption, as the texts the grid shows (the edited cell with
// its new text).
class Cells {
public:
    virtual ~Cells() = default;
    virtual QString text(const QString &caption) const = 0;
    virtual void setText(const QString &caption, const QString &text) = 0;
};

// What the rules answer: nothing set commits the edited cell (the row was stamped); a refusal
// keeps the old text and is shown; a null field is written Null with the stamp at once, and the
// old text is kept.
struct Outcome {
    Check refusal;
    QString nullField;
};

struct Context {
    QString operatorCode;
    std::function<QString()> serverTime;
    std::function<QString(const QString &)> initials;
};

// The before-cell-update rules of the item grid, in their order.
Outcome beforeCellUpdate(Cells &row, int editedColumn, const Context &ctx);

}
