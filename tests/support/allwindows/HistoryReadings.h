#pragma once
// What the windows show of a month's history, read so that two runs over the month can be compared:
// each list's rows and the sum of each of its number columns after each press, each print's rows and
// sums, and what each job's presses said. The deletion census reads the month as it is, then with the
// catalogue rows the month uses most deleted, and holds the two to the same rows and totals.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class Recordset;

namespace HistoryReadings {

struct Reading {
    qint64 rows = 0;
    QMap<QString, double> sums;   // by field: the number fields that are no key
};

class Book {
public:
    // the job under way: its readings and what it was told are kept under its name
    void beginJob(const QString &job);
    // every list of the shown windows that reads history, after the press named
    void readLists(const QString &pressing);
    // a print's rows, when they read history
    void readPrint(const QString &pressing, const QString &print, const Recordset &rows);
    // what the job's presses said
    void heard(const QString &text);

    bool save(const QString &path) const;
    static std::optional<Book> load(const QString &path);
    // another part's readings beside these
    void add(const Book &other);

    QMap<QString, Reading> readings;   // "<job> | <press> | <list or print> #n"
    QMap<QString, QStringList> told;   // by job

private:
    void keep(const QString &key, const Reading &r);
    QString m_job;
    QMap<QString, int> m_seen;   // occurrences of a key in the job
};

// whether a selection reads history (the stations' rows, the runs' staging), not only the catalogues
// and the set-up
bool readsHistory(const QString &sql);
// whether a selection names a catalogue table (CatalogueCodes)
bool readsCatalogue(const QString &sql);

// The catalogue row each catalogue table's history uses most in the month (items by checkout lines and
// by service orders, card types by card uses, payment methods and currencies by payments, room types by the lines of
// their rooms, technicians by lines, staff by salaries, operators by lines received other than the
// one logged in, departments by lines, job kinds by their technicians' lines), each deleted as its
// window deletes it: the row alone, no other table asked. Answers what was deleted, "项目 060".
QStringList deleteBusiestRows(Database &db, const QString &loginUser);

// where the readings after the deletion differ from those before (rows, a sum, a reading not made)
// in a job that did not tell the manager which catalogue row was gone ("项目 060 已被删除，其 …")
QStringList differences(const Book &before, const Book &after);

}
