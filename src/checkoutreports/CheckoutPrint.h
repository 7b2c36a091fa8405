#pragma once
#include "core/report/GridPrintPreview.h"

// The grid previews of the checkout reports: the header, and page margins of 240 or 630 twips. The
// 240-twip margins go to the top first, then to the bottom; the sides keep 630.
GridPrintSettings CheckoutGridPrint(const QString &header, int marginsOf240);
