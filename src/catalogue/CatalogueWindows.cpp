#include "CatalogueWindows.h"

#include "frmSet_Price.h"
#include "frmSet_PriceSort.h"
#include "frmSet_PriceSortAdd.h"

#include "core/ui/Windows.h"

void registerCatalogueWindows()
{
    Windows::registerWindow(QStringLiteral("frmSet_Price"), [] { return new frmSet_Price; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceSort"), [] { return new frmSet_PriceSort; });
    Windows::registerWindow(QStringLiteral("frmSet_PriceSortAdd"), [] { return new frmSet_PriceSortAdd; });
}
