#pragma once
#include <optional>
#include "core/data/Money.h"
#include "core/data/Recordset.h"
#include "core/report/ReportFormula.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// The grouping of the service-order query: the nodes of a query's groups, what a node keeps of the
// grid, of the totals and of the report, and the totals line.
namespace OrderTree {

enum class Kind { Root, Status, Group, Item };

struct Node {
    Kind kind = Kind::Root;
    QString key;        // "root", "'value'" or "P_" + item id
    QString text;
    QVariant value;     // the group's value (null for a null group), the item id, the status word
    QString picture;    // "View", "ok", "lt" or none
};

inline const QString kNoCategory = u"无类别项目"_s;
inline const QString kNoDepartment = u"无部门项目"_s;

// the root's text before and after the groups are read
QString rootText(int option);
QString countedRootText(int option, int groups);

// The nodes under the root in order (under options 5 and 6 each group followed by its items; the
// five status nodes under option 9) and the number of groups read: the groups of the order's own
// columns are those of the rows the query read, those of the item's department and category are
// read with the query's condition. A failing query leaves its nodes out; a key already given is
// not given again.
struct Built {
    QList<Node> nodes;
    int groups = 0;
};
Built BuildOrderTree(int option, const SqlPiece &orderFromWhere, const Recordset &rows);

// What a node keeps: the grid's rows (a view row of the query's recordset) and the report
// selection (without the leading " And "); the totals are those of the rows kept.
struct Rule {
    QString field;                                   // the grid's field the rule reads
    std::function<bool(const QVariant &)> keep;      // empty: every row
    QString selection;
};
Rule nodeRule(int option, const Node &node);
// the grid's recordset narrowed to the rows the rule keeps (its order kept); every row for none
void applyFilter(Recordset &rs, const Rule &rule);

// the clocks as money holds them: none where a figure or a sum is past its range, which the text says
// and tells with the rows behind it
struct Totals {
    std::optional<Money> clocks = Money();
    qint64 settled = 0;
    std::optional<Money> settledClocks = Money();
    qint64 unsettled = 0;
    QStringList rowsBehind;   // the rows whose clocks took a sum past the range
    QString text() const;
};
// the totals of the rows in view (the node's rows of the query's rows)
Totals ShowOrderTotals(const Recordset &rows);

}
