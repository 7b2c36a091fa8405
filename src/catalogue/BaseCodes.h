#pragma once
#include <QString>

class DataGrid;
class FunctionWindow;

namespace BaseCodes {
// inserts the built-in clock kinds 1 to 4 that TimeKind lacks; answers whether any was inserted
bool insertBuiltInClockKinds();
// the code-table grid of the job-kind and clock-kind windows: each edit written at once, a delete
// only after the question, the record counter in the status bar
void setUpCodeTableGrid(FunctionWindow *window, DataGrid *grid);
// week-day list ",1,3," from the ticked days (index 0 = Monday); "" when none is ticked
QString weekDayList(const bool ticked[7]);
// whether day n (1 = Monday) is in a stored week-day list
bool hasWeekDay(const QString &list, int n);
}
