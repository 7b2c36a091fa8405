#pragma once
#include "core/data/Money.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class Recordset;

// Figures past what money holds, as the program meets them in what it reads (a file another program
// wrote, an import): whether a figure fits, what a list, a total or a print shows in its place, which
// rows hold such figures, and the manager told once what cannot be shown.
namespace MoneyRange {

// a figure a money column holds: finite, from -922337203685477.5808 to 922337203685477.5807
bool fits(double figure);
// a figure past the range or near it (a thousandth of it and more: no centre's figure comes near it,
// and two of them may pass it)
bool nearRange(double figure);
// a figure as a message names it ("10000000000000000.00")
QString figureText(double figure);
// what a cell, a total or a print shows in place of a figure past the range
QString unshown();

// the row a result row stands for, by the codes it holds ("卡号 100001", "单号 B0012 项目 060"): the
// first two of the known code fields (card, bill, technician or staff, item, group, ...) with a value;
// empty when it holds none. `table` names the table the row is of, where known.
QString rowName(const QStringList &fields, const std::function<QVariant(int field)> &value, const QString &table = QString());
QString rowName(const Recordset &rs, int viewRow);
// a field that holds such a code (CardNo, BillCode, EmpCode, PriceID, ...)
bool isCode(const QString &field);

// The rows of the tables a statement reads (the latest statements where none is given) whose money
// figures are past the range, or near it (a thousandth of it and more, which no centre's figure comes
// near, and two of which may pass it), the largest first, each named with its figure and the caption of
// what it added up to ("单号 0002 项目 050 的实收金额 10000000000000000.00"; "金额" where none is known);
// where none is, those holding a figure a product of two may pass it from (its square root and more).
// Rows known by their number alone, and the program's own staged rows, are none a manager finds and are
// left out.
QStringList rowsHolding(const QString &sql = QString(), int most = 6, const QString &caption = QString());

// The captions a window gives the columns a run of it stages ("M3" -> "本期实收"), while the run goes: a
// figure past the range that the run meets for such a column is named by its caption. Scopes nest, the
// innermost answering first.
class Captions {
public:
    explicit Captions(std::function<QString(const QString &field)> caption);
    ~Captions();
    Captions(const Captions &) = delete;
    Captions &operator=(const Captions &) = delete;
};
// the caption of a column in the scopes open now; empty where none knows it
QString caption(const QString &field);
// Of the rows a total adds up (each a figure and the row's name as its list shows it), those holding a
// figure past the range or near it, the largest first: "单号 0002 的实收金额 600000000000000.00"; with
// `factors`, those holding a figure a product of two may pass the range from (its square root and more)
QStringList rowsBehind(const QList<std::pair<double, QString>> &figures, const QString &caption, int most = 6,
                       bool factors = false);

// the first `most` of the rows a refusal lists, a line each; where there are more, a last line says how
// many there are in all: "……等共 30 行的实收金额" (the caption names the column they hold it in)
QStringList someOf(const QStringList &rows, int most, const QString &caption);

// tells the manager, once and with all else noted until control returns to the event loop, that a
// figure cannot be shown: of a row ("卡号 100001 的余额"), or a total ("余额合计"), which the rows
// holding the figures behind it follow: those given (rowsBehind), else the rows the statement that
// added it up read (rowsHolding of the latest statement, looked for at once)
void tellUnshown(const QString &what);
void tellUnshownTotal(const QString &what);
void tellUnshownTotal(const QString &what, const QStringList &rows);
// tells what is noted now (the event loop does it; tests)
void tellNow();

// An amount read to be shown or added up for a total (a list's rows, a sum the database gave): none
// where it is past the range, never thrown, so that a window shows what it can. A sum with none in it,
// or one that passes the range, is none too.
std::optional<Money> read(const QVariant &amount);
std::optional<Money> sum(std::optional<Money> a, std::optional<Money> b);
// the text of such an amount: `form` of it (Money::toText(2) by default), or unshown() with `what`
// told (tellUnshownTotal)
QString text(std::optional<Money> amount, const QString &what, const std::function<QString(Money)> &form = {});
QString shown(const QVariant &amount, const QString &what, const std::function<QString(Money)> &form = {});

}
