#pragma once
#include "core/ui/GridColumn.h"

#include <QString>
#include <QStringList>

class DataGrid;

// What the surcharge and minimum-charge windows share.
namespace SurchargeRules {

// Adds the declared columns to a table one statement per column, each with its errors ignored, so
// that a column that is there already does not keep the others out.
void addColumnsEach(const QString &table, const QStringList &columns);

// The items offered by an item drop-down: every item whose code and name are both non-empty, shown
// as code, one blank, name, in code order.
QList<GridValueItem> itemChoices();


inline const char *kSqlHandTypeName = "Select TypeName From HandTypes Where HandType=?";
inline const char *kSqlPriceName = "Select PriceName From Prices Where PriceID=?";
inline const char *kSqlHandTypes = "Select HandType,TypeName From HandTypes Order By HandType";
inline const char *kSqlItems = "Select PriceID,PriceName From Prices Order By PriceID";

// the minimum-charge windows' note on their two item lists
QString leastMoneyNote();

}

class PickListPanel;
class QWidget;
namespace SurchargeRules {
// The hand-tag type panel of a HandTypeList column: names listed, read anew at every opening.
PickListPanel *makeHandTypePanel(QWidget *window, DataGrid *grid, const QString &column);
void openHandTypePanel(PickListPanel *panel, DataGrid *grid, const QString &column);
}

namespace SurchargeRules {
// Writes the current row at once with its errors ignored (a refused row stays edited and is
// reported when it is left).
void writeRowQuietly(DataGrid *grid);
}

class QStatusBar;
namespace SurchargeRules {
// The item panel of the minimum-charge windows: one list of items (code, three blanks, name, read
// anew at every opening) with "全选", editing the counted-items or the excluded-items list; the
// heading shows the caption of the column being edited.
PickListPanel *makeItemListPanel(QWidget *window, DataGrid *grid, const QStringList &columns);
void openItemListPanel(PickListPanel *panel, DataGrid *grid, const QString &column);
// the status-bar note of the minimum-charge windows (also its tool tip)
void addLeastMoneyNote(QStatusBar *bar);
}

namespace SurchargeRules {
// the number a cell holds: a stored number as it is, a text by its leading number (0 for none)
double numberOf(const QVariant &v);
}
