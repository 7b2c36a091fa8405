#pragma once
// What the card lists share: the type box with the grid's type and operator texts, and the card
// number coloured by the card's state.
#include <QStringList>

class ConditionBox;
class DataGrid;
class FunctionWindow;

namespace CardListLook {

// fills `typeBox` with "(全部)", every card type and each type the cards hold that the catalogue no
// longer has (by its code), and the grid's 卡类型 and 操作员 value lists; a failed read is shown by
// `window`
void loadTypesAndOperators(FunctionWindow *window, DataGrid *grid, ConditionBox *typeBox);

// the 卡号 cell: red when the card has expired, (235, 191, 148) when it is reported lost
void colourCardNumbers(DataGrid *grid);

}
