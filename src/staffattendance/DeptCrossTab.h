#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class ProgressReport;

// The department cross-tab of the personnel windows: the staff on the job per department (and value
// of item 1) counted by the values of a chosen field of S_Employee, staged in B_CrossTmp as the
// operator's rows (PersonnelReports) and printed ten value columns a page.
namespace DeptCrossTab {

inline constexpr int MaxColumns = 20;
inline constexpr int ColumnsPerPage = 10;

struct Item {
    QString field;     // a column of S_Employee
    QString caption;
};

struct Choice {
    std::optional<Item> item1, item2;
    QString department;   // empty: all departments
    bool any() const { return item1 || item2; }
    bool both() const { return item1 && item2; }
    // the values give the columns: item 2's field when chosen, else item 1's
    const Item &columnItem() const { return item2 ? *item2 : *item1; }
    // the counted field: item 1's when chosen, else item 2's
    const Item &countedItem() const { return item1 ? *item1 : *item2; }
};

// "按部门" + the captions + "统计表" (item 2 before item 1)
QString title(const Choice &c);
// the first field that S_Employee lacks, or that is no plain column name; empty when all are known
QString unknownField(const Choice &c);

struct Build {
    QStringList columns;   // the values that got a column, in order; NULL as the empty text
    int fieldCount = 0;    // result columns of the department query: 3 with one item, 4 with two
    int rows = 0;          // rows staged; 0: no staff on the job in the department, nothing to print
    int leftOut = 0;       // staff counted under values beyond the last column
};

// Replaces the operator's rows and the ownerless ones by one row per department (and value of
// item 1) in one transaction: V<k> the count of column k where it has one, VSum their sum.
// A department or item-1 value that is NULL forms a row of its own. Throws DbError, nothing changed.
Build BuildCrossTab(const Choice &c, const QString &op, ProgressReport *progress);

struct Print {
    QString sectionFormat;
    QString selection;
    QString templateFile;       // file name in the report folder
    QStringList firstPage;      // formula slots from 0
    QStringList secondPage;     // the slots after the first page's, for a second run; empty: one page
};
// what the print sets: item1Ticked is the box alone, whether or not item 1 is chosen
Print printOf(const Choice &c, const Build &b, bool item1Ticked, const QString &op);

}
