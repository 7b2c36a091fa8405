#pragma once
// The prints of the windows found by what they do, whatever their captions: every button and drop-down
// entry of each window pressed over the small demo month (those a press enables too, each choice of the
// window in turn), and of the list windows and dialogs a press opens; a press during which the one
// print path was asked for its window (printAsked) is a print. The censuses of prints go over what it
// found.
//
//   PrintFinder finder;
//   faults << finder.learn(targets);            // a button or entry it could not press, with the reason
//   for (const auto &[caption, target] : finder.prints(window)) ...
//
// Each window is learned over a copy of the month of its own, in a working folder of its own, so that
// what it finds does not hang on the windows learned before it. Where the run is parted
// (BACKOFFICE_CENSUS_DIR), a window learned once in a test run is read back by the other parts and
// censuses of the run (the month made for the run names the folder).
#include "allwindows/WindowRuns.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

class QObject;
class QWidget;

class PrintFinder {
public:
    // what the presses of a window do over the demo month
    struct Window {
        QString title;         // its caption
        QStringList prints;    // a press during which the print path was asked for the window
        QStringList runs;      // a press that staged rows and asked no print
        QStringList opens;     // a press that opened a window of prints
        QSet<QString> pressed;
        QSet<QString> shown;   // every button and entry the window showed, enabled or not
    };

    // learns the targets (those not learned yet); answers what it could not press or reach
    QStringList learn(const QList<WindowRuns::Target> &targets);
    // by window (keyOf), over every target learned
    const QHash<QString, Window> &windows() const { return m_windows; }
    Window window(const QWidget *w) const;
    // the windows a target's presses reached, by window: the target's own and those its presses opened
    QHash<QString, Window> reachedFrom(const QString &target) const { return m_byTarget.value(target); }
    // the window's presses that print, as an operator presses them (a button or a drop-down entry)
    QList<std::pair<QString, QObject *>> prints(QWidget *w) const;
    bool isPrint(const QWidget *w, const QString &caption) const;

    // a window by its class (its caption may name what it shows: a salary sheet's name), else its caption
    static QString keyOf(const QWidget *w);
    // a press that closes or leaves what it is on
    static bool isBack(const QString &caption);
    // the staging tables of the schema
    static QStringList stagingTables();
    // the rows staged in each of the tables (count and row ids), to see whether a press staged any
    static QStringList staged(const QStringList &tables);

private:
    QHash<QString, Window> learnOne(const WindowRuns::Target &target, QStringList &failures);
    void merge(const QHash<QString, Window> &learned);

    QHash<QString, Window> m_windows;
    QHash<QString, QHash<QString, Window>> m_byTarget;
};
