#pragma once
#include "core/data/Recordset.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

class OtherStation;
class QPushButton;
class QWidget;

// Every window that saves a record it read earlier, and how a census drives its save: the row of its
// own it edits, the window opened on it, the box typed into and its field, the save pressed with its
// questions answered. The save census (another station's change meanwhile) and the fault census (a
// statement failing inside the save) go over the same list.
namespace SaveCases {

struct SaveCase {
    QString table, key;
    std::function<QVariant()> rows;                          // rows of its own: the key of the row edited
    std::function<QWidget *(const QVariant &key)> open;      // the window on that row, shown
    std::function<void(QWidget *)> edit;                     // what comes before typing (an edit panel opened)
    std::function<QWidget *(QWidget *)> box;                 // the box typed into
    QString field;                                           // its column
    QString shownField;                                      // a field the window shows, changed meanwhile
                                                             // (none where the record is one value)
    QVariant shownValue = u"O1"_s;
    QString hiddenField;                                     // a field it does not show, changed meanwhile
                                                             // (none where it shows every field)
    QVariant hiddenValue;
    QStringList stamps;                                      // fields every save writes (operator, time, derived)
    QStringList typed{u"T1"_s, u"T2"_s};                     // what the operator types, the first time and then
    QVariant theirs = u"O2"_s;                               // what the other station writes where the operator types
    std::function<QVariant(const QVariant &)> storedAs;      // a typed value as the field stores it (none: as typed)
    std::function<void(QWidget *)> save;                     // presses the save, answering its questions
    QString refusal = Recordset::conflictText();             // the window's words for a row changed meanwhile
    QString vanished = Recordset::vanishedText();            // its words for a row deleted meanwhile
    QString afterConflict;                                   // what the box shows after the refusal where the
                                                             // typing collided (none: what is stored)
};

// what a box shows: a line's text, a drop-down's code, a list's chosen codes joined by ","
QString boxText(QWidget *box);
// types the text into the box as an operator does (a drop-down: the line of that code; a list: exactly
// the entries of the codes, joined by ",")
void typeInto(QWidget *box, const QString &text);
// the text box of the accessible name
QWidget *named(QWidget *w, const QString &name);
QPushButton *button(QWidget *w, const QString &caption);
// a value as the window shows it: Null and an empty text alike, a date without a midnight time,
// numbers by value
QString asShown(const QVariant &v);
// the case's row as stored now, by lower-case field
QHash<QString, QString> storedRow(const SaveCase &c, const QVariant &key);
// the fields that differ, other than those the save may write
QStringList changedBeyond(const QHash<QString, QString> &before, const QHash<QString, QString> &after,
                          const QStringList &allowed);
// whether a message shown holds the text
bool refusedAsChanged(const QString &refusal);
// every message shown, joined
QString messages();

// every window that saves a record it read earlier, and how the censuses drive it (none: not reached)
QList<std::pair<QString, std::function<SaveCase()>>> windows();
// the rows of a census over windows(): each window's name and its place in the list
void addWindowRows();

// Every window that saves a list line by line (LineSave), and how the save census drives it: the list
// stored with the lines of keys a and b, the window on it, and what an operator does to its lines.
struct ListCase {
    QString module;                      // the source that saves the list (a caller of LineSave::write)
    QString table, lineKey;              // the list's table and the field a line is known by
    std::function<QString()> scope;      // the list's rows: a condition on the table, "?" its name where it has one
    QString name, nameField;             // the list's name and the field holding it (none: the list of a record)
    QString field;                       // a field of a line another station changes
    QVariant theirs;
    QString a, b, c;                     // keys: a and b stored, c another
    std::function<void()> rows;
    std::function<QWidget *(const QString &name)> open;   // the window on the list of that name (new where not stored)
    std::function<void(QWidget *, const QString &from, const QString &to)> turn;   // a line turned to another key
    QString noTurn;                      // why it has none
    std::function<void(QWidget *, const QString &key)> add;
    std::function<void(QWidget *, const QString &key)> clear;
    std::function<void(QWidget *, const QString &key)> change;   // a value of the line other than its key (none: it has none)
    std::function<bool(OtherStation &, const QString &name, const QString &key)> theirLine;   // another station adds a line
    std::function<void(QWidget *)> save;                 // pressed, its questions answered
    QString saved;                                       // its words of a save done
};
QList<std::pair<QString, std::function<ListCase()>>> listWindows();

// A case's window on the case's own row. prepare() opens it again on the row where a save closed it,
// then does what comes before typing; `shown` follows the window (the test's cleanup deletes it).
struct OpenCase {
    OpenCase(const SaveCase &c, QPointer<QWidget> &shown);
    void prepare();
    const SaveCase &c;
    QPointer<QWidget> &shown;
    QVariant key;
    QWidget *win = nullptr;
};

}
