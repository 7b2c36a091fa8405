#pragma once
// A census over every menu window run in parts side by side, so that no part comes near its time
// budget however many windows the menu grows to (tests/allwindows/CMakeLists.txt makes the entries).
// BACKOFFICE_CENSUS_PART ("k/n") gives a part every n-th window from the k-th; the part writes down the
// windows it went over and what it counted into BACKOFFICE_CENSUS_DIR under BACKOFFICE_CENSUS_NAME, and
// the census's last entry (wholeFaults) holds the parts together to every menu window and to what the
// census needs. Without a part a run is the whole census and checks what it counted itself.
//
//   CensusParts::Part part;
//   const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(part.of(WindowRuns::menuTargets()), hooks);
//   part.reached(u"presses"_s, run.pressed);          // each part presses some button
//   part.needs(u"boxes typed into"_s, typed, 50);    // the whole census types into more than 50
//   faults << part.done();
#include "allwindows/WindowRuns.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace CensusParts {

class Part {
public:
    // this run's part (the whole census where BACKOFFICE_CENSUS_PART is unset), for the test function
    // and data row that runs
    Part();
    int index() const { return m_index; }
    int count() const { return m_count; }
    // this part's share of the items (every n-th from the k-th)
    template <class T>
    QList<T> share(const QList<T> &all) const
    {
        QList<T> out;
        for (qsizetype i = m_index; i < all.size(); i += m_count)
            out << all.at(i);
        return out;
    }
    // this part's share of the windows, each counted as gone over
    QList<WindowRuns::Target> of(const QList<WindowRuns::Target> &all);
    // a window this part goes over (one of a job it took)
    void wentOver(const QString &window) { m_windows.insert(window); }
    bool holds(const QString &window) const { return m_windows.contains(window); }
    // what shows that the part reached its windows (the presses made): a part that counts none fails
    void reached(const QString &what, qint64 counted) { m_reached.append({what, counted}); }
    // what the census counts and needs more than `moreThan` of over all its parts
    void needs(const QString &what, qint64 counted, qint64 moreThan);
    // the same of things that count once however many parts meet them (the lists read)
    void needs(const QString &what, const QSet<QString> &distinct, qint64 moreThan);
    // what this part lacks: a window or what shows it reached them, or the whole census's need where it
    // is not parted; a part holding more windows than a part is planned for (BACKOFFICE_CENSUS_WINDOWS)
    // is listed too. Writes down what the part went over for the census's last entry.
    QStringList done();

private:
    QString m_run;   // the test function and its data row
    int m_index = 0, m_count = 1;
    QSet<QString> m_windows;
    struct Need {
        QString what;
        qint64 counted, moreThan;
        QSet<QString> distinct;
    };
    QList<Need> m_needs;
    QList<std::pair<QString, qint64>> m_reached;
};

// The census's last entry: what its parts (BACKOFFICE_CENSUS_PART "k/n" gives their number) together
// left out of each run they wrote down: a part that did not write the run down (it failed, timed out
// or did not run), a menu window no part went over, a count the census needs more of.
QStringList wholeFaults();

}
