#pragma once
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"

#include <optional>

class ProgressReport;
class Staging;

// The brief business summary: per item, guest type and payment method the figures of the period, of
// the month to date and of the year to date, staged as the operator's "BillSumRecv" rows of RptAllSum.
namespace BusinessSummary {

struct Input {
    QString start, end;               // "yyyy-mm-dd hh:mm:ss"
    bool periodKeysOnly = true;       // 只统计本期有发生额的项目: else every key of the year
    bool zeroAmountItems = true;      // 统计金额为零的项目
    bool otherReceipts = true;        // 统计其它收款项(贵宾卡/技师小费)
    QString stamp;                    // ModiTime of every row
};

// The windows of a run, each ending at the period end: the month's and the year's start keep the
// start's time of day.
struct Windows {
    QString period, month, year, keys, end;
    QString label;                    // "start 至 end"
};
Windows windowsOf(const Input &input);

// "开始日期不能大于结束日期！" when the end lies before the start
std::optional<Refusal> check(const Input &input);

// The operator's staging rows of the summary.
Staging staging();

// Replaces the operator's summary rows in one transaction; answers the rows staged. Throws DbError.
int run(const Input &input, ProgressReport *progress = nullptr);

// the operator's rows as the window lists them
Recordset rows();

}
