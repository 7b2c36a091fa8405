#pragma once
#include <QString>
#include <QVariant>

// The checkout text of the checkout detail window, built section by section from what the
// cashier wrote: price mode, cashier, contract customer, payments, tips, card use, card items
// and hand-tag deposits. Lines are separated by CRLF.
QString BuildBillDetailText(const QVariant &billId);

