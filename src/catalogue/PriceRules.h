#pragma once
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

struct Outcome {
    enum Kind {
        Accept,     // commit the edited cell (the row was stamped)
        Refuse,     // keep the old text and show `message`
        WriteNull   // write Null into `field` with the stamp at once, and keep the old text
    } kind = Accept;
    QString message;
    QString field;
};

struct Context {
    QString operatorCode;
    std::function<QString()> serverTime;
    std::function<QString(const QString &)> initials;
};

// The before-cell-update rules of the item grid, in their order.
Outcome beforeCellUpdate(Cells &row, int editedColumn, const Context &ctx);

}
