#pragma once
#include "core/ui/GridColumn.h"

class FunctionWindow;
class QAction;

// Lists the checkout reports share.
namespace CheckoutLists {
// the operators as a value list: the code, `open`, the name and ")" ("U01(张三)" or "U01 (张三)")
QList<GridValueItem> operatorItems(const QString &open);
// the price modes 0 标准价 … 3 套票价
QList<GridValueItem> priceModeItems();
// the drop-down entry "打印表格" (key PrintTable) of the window's 导 出 button
QAction *addPrintTableEntry(FunctionWindow *w, const QString &exportKey, std::function<void()> handler);
}
