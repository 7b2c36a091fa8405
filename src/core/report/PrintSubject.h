#pragma once
#include <QString>
#include <QStringList>
#include <qnamespace.h>

class QWidget;

// What a print covers, as its header names it: the title of its window and the period or conditions
// of the query its rows come from. Reports and grid prints take it from the window they print for.
struct PrintSubject {
    PrintSubject() = default;
    PrintSubject(const QString &title, const QString &conditions = QString(), const QString &part = QString())
        : title(title), conditions(conditions), part(part)
    {
    }
    QString title;
    QString conditions;   // "结帐时间：2025-11-01 08:00:00至2025-12-01 07:59:59"; empty: none to name
    // the part of what the window shows that it prints, named after the title: the node chosen in
    // its tree ("子表：上半月 2025-11-01 08:00:00至2025-11-16 07:59:59"); empty: all of it
    QString part;
    // a tree node's data in this role: the part of what the window prints that the node stands for,
    // as a print names it (a sub-table with its period whole); a node without it is no part
    static constexpr int PartRole = Qt::UserRole + 0x5f50;
    bool isEmpty() const { return title.isEmpty() && conditions.isEmpty() && part.isEmpty(); }
    // the title line: the title and the part printed
    QString heading() const;
};

// The window's: its caption; the part chosen in each of its trees shown (a node's PartRole text),
// after the tree's name; and
// its conditions as it set them (setPrintConditions), else the period of its query's date boxes (in
// pairs "from至to", named by their range's label), else none (its caption names its period itself)
PrintSubject printSubject(const QWidget *window);
// the conditions of the window's last query, for a window whose query is set in a dialog that has
// closed by the time it prints; an empty text: the window's date boxes again
void setPrintConditions(QWidget *window, const QString &conditions);
// the dates ("yyyy-MM-dd") a text names
QStringList namedDates(const QString &text);
// the parts of the conditions (two blanks or more between them) the texts do not name yet, each named by
// its whole text or by every date of it; joined as they stand
QString unnamedConditions(const QStringList &texts, const QString &conditions);
// whether the texts already name every part of the conditions
bool namesConditions(const QStringList &texts, const QString &conditions);

namespace PrintFooter {
// the one form of a page's number: "第 3 页 共 3 页"
QString pageOf(int page, int count);
}
