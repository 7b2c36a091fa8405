#pragma once
#include <QString>
#include <QVariant>

// The checkout text of the checkout detail window, built section by section from what the
// cashier wrote: price mode, cashier, contract customer, payments, tips, card use, card items
// and hand-tag deposits. Lines are separated by CRLF.
struct BillTextLines {
    bool priceMode = true;   // the 计价方式 line (the detail window)
    bool contract = true;    // the 合约单位 line
};
QString BuildBillDetailText(const QVariant &billId, BillTextLines lines = {});
// The same into `text`, which keeps what was built when a database error (DbError) stops the build.
void BuildBillDetailText(QString &text, const QVariant &billId, BillTextLines lines);

