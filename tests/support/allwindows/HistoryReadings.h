#pragma once
// What the windows show of a month's history, read so that two runs over the month can be compared:
// each list's rows and the sum of each of its number columns after each press, each print's rows and
// sums, and what each job's presses said. The deletion census reads the month as it is, then with the
// catalogue rows the month uses most deleted, and holds the two to the same rows and totals.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class QTableView;
class QWidget;
class Recordset;

namespace HistoryReadings {

struct Reading {
    qint64 rows = 0;
    QMap<QString, double> sums;   // by field: the number fields that are no key
    QMap<QString, int> blanks;   // a list's: by the caption of a column of names, its blank cells
    QMap<QString, QStringList> texts;   // a list's: by the caption of a column a window labels, its texts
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
    // what the run did beside the presses, by what it is: "deleted" (the rows deleted before it),
    // "deleted mid-run" and "kept from a mid-run deletion" (jobs), "pay files" and "pay lines
    // without a staff code" (what the files written held)
    QMap<QString, QStringList> noted;

private:
    void keep(const QString &key, const Reading &r);
    // the blank cells of a list's columns of names, and the texts of a column its window labels
    void readShown(const QTableView *v, Reading &r) const;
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
// window deletes it: the row alone, no other table asked; and every item of the department
// departmentDeletedWhole names. Answers what was deleted, "项目 060".
QStringList deleteBusiestRows(Database &db, const QString &loginUser);

// The item department the run deletes whole: of those the month's checkout lines are booked to, the
// one with the fewest items (a centre's smallest department, as a manager deletes it with its items),
// found before any deletion; the busiest item department is 足疗部-like and would leave little
QString departmentDeletedWhole(Database &db);
// the department (入帐部门) the run deletes: the one the month's lines name most
QString departmentDeleted(Database &db);

// The condition lists of the windows, by the window's class and the list's name. A list of a window
// that reads history offers every value its history holds (`held`, a selection of one column of
// history, written apart from the program's own reads), whatever catalogue row is gone; a list that
// keeps to its catalogue or to entries of its own says why (`kept`). A department list names the
// menu item the run opens to choose in it the department deleted (`choose`), and presses the
// window's query: the rows and totals of the run without the deletion. A choice list a button opens
// over its window (a pick panel, the button named "<list>...") names the menu item too (`Panel`):
// the run opens the window, presses that button and looks at the list.
struct ConditionList {
    enum Choice { None, ItemDepartment, Department, Panel };
    QString window = {};   // the window's class
    QString list = {};     // the list's name
    QString held = {};
    QString kept = {};
    Choice choose = None;
    QString menu = {};
};
const QList<ConditionList> &conditionLists();

// Holds the lists of the windows shown to conditionLists(): what each list's history holds is read
// as the check is made (before the run's statements are watched); check() looks at every list of a
// window as it stands, each time: a condition list (ConditionBox) the table does not name is a fault,
// the lists of the table met are reached; faults() adds each value a list's history holds that the
// list offered at none of its looks
class ListCheck {
public:
    explicit ListCheck(Database &db);
    void check(QWidget *window);
    // whether a list's history holds the value ("<window> / <list>")
    bool holds(const QString &list, const QString &value) const;
    QStringList faults() const;
    QStringList reached() const { return m_offered.keys(); }

private:
    QMap<QString, QStringList> m_held;   // "<window> / <list>": the values its history holds
    QMap<QString, QSet<QString>> m_offered;   // what it offered, case-folded
    QSet<QString> m_unknown;
};

// where the readings after the deletion differ from those before (rows, a sum, a reading not made)
// in a job that did not tell the manager which catalogue row was gone ("项目 060 已被删除，其 …")
QStringList differences(const Book &before, const Book &after);

// The labels a window names for the rows of a code without a catalogue row (its Part's own word in
// place of the code): the job (menu item), the caption of the list's column, the catalogue, the label
struct Label {
    QString job;
    QString column;
    int kind;   // CatalogueCodes::Kind
    QString label;
};
const QList<Label> &labels();
// where the lists of the run with rows deleted (`deleted`: "房间类型 01") show a deleted row's code
// in place of its window's label, or not the label at all where the row's name was shown before;
// and where a column of names shows more blank cells than before the deletion
QStringList labelsAndNames(const Book &before, const Book &after, const QStringList &deleted);

// Sets salary rows without a staff code in each salary sheet of the month (one with its code null,
// one blank), as an older station may leave them; answers the id they follow, by which removePlanted
// takes them away again
qint64 plantStafflessSalaries(Database &db);
void removePlanted(Database &db, qint64 after);
// the pay files written into the folder, each taken away once read: each file's name, and those of
// its lines that name no staff member ("<file>: <line>")
struct PayFiles {
    QStringList files;
    QStringList stafflessLines;
};
PayFiles payFilesWritten(const QString &folder);

// Another station deleting the month's next busiest item while a job's run reads: just before the
// first statement that reads history sent after one that read the item catalogue (a run's reads
// that belong together), once a job; the row is put back when the job ends
class MidRunDeletion {
public:
    // on the embedded database file the program has open
    explicit MidRunDeletion(Database &db);
    ~MidRunDeletion();
    MidRunDeletion(const MidRunDeletion &) = delete;
    MidRunDeletion &operator=(const MidRunDeletion &) = delete;
    QString code() const { return m_code; }
    // watches the job's statements; answers after it what happened: "deleted mid-run", "kept from a
    // mid-run deletion" (the run held its lock) or nothing
    void beginJob();
    QString endJob();

private:
    struct Station;
    Station *m_station;
    QString m_code;
    bool m_catalogueRead = false, m_deleted = false, m_locked = false;
};

}
