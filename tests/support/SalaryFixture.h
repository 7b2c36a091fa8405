#pragma once
#include "core/data/Literals.h"

#include <QStringList>

// A few rows for the salary windows: departments 前台 and 财务, ranks 经理 and 店员, staff 001 (经理,
// 前台, in service), 002 (经理, 财务, leaving in a year), 003 (店员), the staff captions 离职日期 and 工种,
// Q_CheckTotal captions, salary tables with their 60 items and sheet rows.
namespace SalaryFixture {
void addStaff();
void addCaptions(int count = 5);
// a salary table with its 60 unnamed items and its rank rows; answers its number
int addTable(const QString &name = u"管理层"_s, const QStringList &ranks = {u"经理"_s});
// names an item (and gives its formula and carry-over code)
void setItem(int itemFlag, int k, const QString &name, const QString &formula = QString(),
             const QString &carryOver = QString());
// a sheet of the table with a row for each code (item values set afterwards)
void addSheetRows(int year, int month, int itemFlag, const QStringList &codes);
}
