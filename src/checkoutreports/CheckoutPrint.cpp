/*
 * Prepares the header and page margins of a grid print: 31.5 points all round, with the top cut to
 * 12 when marginsOf240 is 1, and the bottom as well from 2 up.
 */
#include "checkoutreports/CheckoutPrint.h"

GridPrintSettings CheckoutGridPrint(const QString &header, int marginsOf240)
{
    constexpr double narrow = 240 / 20.0, wide = 630 / 20.0;   // points
    GridPrintSettings s;
    s.header = header;
    s.margins = QMarginsF(wide, marginsOf240 >= 1 ? narrow : wide, wide, marginsOf240 >= 2 ? narrow : wide);
    return s;
}
