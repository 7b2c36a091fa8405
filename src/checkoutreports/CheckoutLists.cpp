/*
 * Supplies value lists and a print menu entry for checkout report windows. The lists pair a stored
 * value with the text shown for it, so a window can display names and still filter by code or
 * number.
 */
#include "checkoutreports/CheckoutLists.h"

#include "core/ui/FunctionWindow.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace CheckoutLists {

QList<GridValueItem> operatorItems(const QString &open)
{
    QList<GridValueItem> items = GridValues::fromQuery(u"select UserCode, ChineseName from Users order by UserCode"_s);
    // Only the shown text is rewritten; the value stays the bare code. The closing bracket is
    // fixed, so `open` has to bring the opening one.
    for (GridValueItem &item : items)
        item.text = item.value.toString() + open + item.text + u')';
    return items;
}

QList<GridValueItem> priceModeItems()
{
    return {{0, u"标准价"_s}, {1, u"会员价"_s}, {2, u"团体价"_s}, {3, u"套票价"_s}};
}

QAction *addPrintTableEntry(FunctionWindow *w, const QString &exportKey, std::function<void()> handler)
{
    auto *menu = new QMenu(w);
    QAction *entry = menu->addAction(u"打印表格"_s);
    entry->setObjectName(u"PrintTable"_s);
    // The window owns the menu and is also the connection's context, so the handler is not called
    // once the window is gone.
    QObject::connect(entry, &QAction::triggered, w, std::move(handler));
    // exportKey must name a tool the window already has.
    w->toolAction(exportKey)->setMenu(menu);
    // This mode keeps the button's own click for the export; only the arrow beside it opens the
    // menu.
    if (QToolButton *b = w->toolButton(exportKey))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    return entry;
}

}
