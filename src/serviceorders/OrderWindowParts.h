#pragma once
#include <QString>

class DataGrid;
class FunctionWindow;
class QDateTimeEdit;

// What the service-order windows share of their panels and keys.
namespace OrderWindowParts {
// the two pickers of the current business day, "yyyy-MM-dd HH:mm:ss", labelled `first` and "至"
void addPeriodPickers(FunctionWindow *window, const QString &first, QDateTimeEdit *(&pickers)[2]);
// the checkout of the grid's current row when it is settled, else "该记录未结帐！"
void showSettledCheckout(FunctionWindow *window, DataGrid *grid);
}
