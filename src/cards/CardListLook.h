#pragma once
// What the card lists share: the type box with the grid's type and operator texts, and the card
// number coloured by the card's state.
#include <QStringList>

class DataGrid;
class FunctionWindow;
class QComboBox;

namespace CardListLook {

// fills `typeBox` with "(全部)" and every card type (their codes in `typeCodes`, "" for the first
// entry), and the grid's 卡类型 and 操作员 value lists; a failed read is shown by `window`
void loadTypesAndOperators(FunctionWindow *window, DataGrid *grid, QComboBox *typeBox, QStringList &typeCodes);

// the 卡号 cell: red when the card has expired, (235, 191, 148) when it is reported lost
void colourCardNumbers(DataGrid *grid);

}
