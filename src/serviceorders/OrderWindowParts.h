#pragma once
#include <QString>

class DataGrid;
class FunctionWindow;
class QBoxLayout;
class QDateTimeEdit;
class QWidget;

// What the service-order windows share of their panels and keys.
namespace OrderWindowParts {
// the two pickers of the current business day, "yyyy-MM-dd HH:mm:ss", labelled `first` and "至"
void addPeriodPickers(FunctionWindow *window, const QString &first, QDateTimeEdit *(&pickers)[2]);
// a labelled box in a row of the panel (named by its label); a list box keeps a narrow width
// whatever the length of its entries
void addField(QBoxLayout *row, const QString &label, QWidget *box);
void keepNarrow(QWidget *box);
// the checkout of the grid's current row when it is settled, else "该记录未结帐！"
void showSettledCheckout(FunctionWindow *window, DataGrid *grid);
}
