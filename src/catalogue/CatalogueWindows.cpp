/*
 * Registers the three item catalogue windows with Windows, each as its class name paired with a
 * function that makes a new instance.
 */
#include "CatalogueWindows.h"

#include "frmSet_Price.h"
#include "frmSet_PriceSort.h"
#include "frmSet_PriceSortAdd.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCatalogueWindows()
{
    Windows::registerWindow(u"frmSet_Price"_s, [] { return new frmSet_Price; });
    Windows::registerWindow(u"frmSet_PriceSort"_s, [] { return new frmSet_PriceSort; });
    Windows::registerWindow(u"frmSet_PriceSortAdd"_s, [] { return new frmSet_PriceSortAdd; });
}
