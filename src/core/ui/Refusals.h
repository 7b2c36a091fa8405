#pragma once
#include "core/data/Refusal.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowRun.h"

#include <QHash>
#include <QString>
#include <functional>

class DataGrid;
class QWidget;
class TextRefused;
class NumberRefused;
class MoneyOverflow;
class CodeTaken;

// A text the database cannot hold (TextRefused) is told in the program's own words, naming the box
// that holds it (found by its text; the column when none does), and the cursor goes there.
QWidget *boxHolding(QWidget *window, const QString &value);
QString boxCaption(QWidget *box);
bool showTextRefused(QWidget *window, const TextRefused &e);
// the same for a number its column cannot hold (NumberRefused)
bool showNumberRefused(QWidget *window, const NumberRefused &e);
// A figure past what money holds: "<fixedText>\n<its text>", which names the row that holds it; one about
// to be written that a box holds was typed there and is refused in the box's words
bool showMoneyOverflow(QWidget *window, const QString &fixedText, const MoneyOverflow &e);

// A code another row holds (CodeTaken), naming the box it was typed into by its caption
bool showCodeTaken(QWidget *window, const CodeTaken &e);

// Runs a database action; on a database error shows "<fixedText>\n<the database's text>" over
// `window` and answers false. For windows on neither FunctionWindow nor FormWindow.
bool attempt(QWidget *window, const QString &fixedText, const std::function<void()> &action);

// Where a window puts the cursor for a refusal's focus name, and the two ways a window answers a
// failed input or write. FunctionWindow and FormWindow hold one each and forward to it.
class RefusalTargets {
public:
    explicit RefusalTargets(QWidget *window) : m_window(window) {}
    // the focus name moves the cursor into `box`
    void add(const QString &name, QWidget *box);
    // the focus name moves the grid's cursor to `column` of its current row
    void add(const QString &name, DataGrid *grid, int column);
    // moves the cursor for `name`: a registered target, else the child named so (object name, then
    // accessible name); false when nothing answers to the name
    bool focus(const QString &name) const;

    // the message titled with the window's caption (or `title`), then the cursor moved
    void refuse(const Refusal &r, Messages::Icon icon = Messages::Information, const QString &title = QString()) const;
    // runs a database write; on a database error shows "<fixedText>\n<the database's text>" and
    // answers false
    bool attempt(const QString &fixedText, const std::function<void()> &write) const;
    // the window's run (WindowRun): attempt(), after which the run has finished or stopped
    bool attemptRun(const QString &fixedText, const std::function<void()> &run) const;

private:
    QWidget *m_window;
    QHash<QString, std::function<void()>> m_targets;
};
