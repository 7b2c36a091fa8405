#pragma once
#include <QString>

class QWidget;

// The query-condition dialog (A_Find) over `table` for the salary windows: DialogOK 1 and FindTable
// set, the dialog shown modally; answers whether the operator confirmed (FindFilter, FindFormula,
// FindSortField and FindSortOrder then hold its answers).
bool AskQueryCondition(QWidget *owner, const QString &table);

// a text as a literal of a record-set filter: quoted, a quote inside doubled
QString filterQuoted(const QString &text);
