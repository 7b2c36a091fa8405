#pragma once
#include "core/data/Money.h"

#include <QString>
#include <functional>
#include <optional>

// Paying out a group leader's counted commission, and reversing such a payment: each one row of
// Group_TC_PayMoney, and Group_TC.Pay_Money raised by its amount in the same transaction.
namespace GroupTcPayment {

// a booking's commission header as stored (null amounts as 0)
struct Figures {
    bool found = false;
    Money should, tc, sub, free, paid;
    Money payable() const { return tc - paid; }
};
Figures read(const QString &bookingNo);

// the amount as typed, in plain decimal form ("30", "-12.5"); nothing for any other text
std::optional<Money> parseAmount(const QString &text);

// what one operator paid a booking with one method and currency, net of reversals; null when none
std::optional<Money> operatorSum(const QString &bookingNo, const QString &user, const QString &payMentCode,
                                 int currencyId);
// a reversal takes back no more than the operator's own payments of that method and currency
bool reversalCovered(const std::optional<Money> &sum, Money amount);

struct Entry {
    QString bookingNo;
    QString payee;
    Money amount;              // above 0 a payment, below 0 a reversal
    QString payMentCode;
    int currencyId = 0;
    QString user;
    QString time;              // the server's, "yyyy-mm-dd hh:mm:ss"
    Money shownTc, shownPaid;  // the figures the operator saw
};

enum class Outcome {
    Saved,
    Stale,           // the header changed (or went) since it was shown
    ShortReversal    // the operator's own payments no longer cover the reversal
};
struct Result {
    Outcome outcome = Outcome::Saved;
    qint64 id = 0;     // the new row's ID when saved
};

// Saves the entry in one transaction. The checks made before are made again under the write lock:
// a payment raises Pay_Money only while the header still holds the figures shown; a reversal
// reads the operator's sum again. Otherwise nothing is written. Throws DbError (rolled back).
Result save(const Entry &e);

// tests: runs just before the transaction begins (another station's write between check and save)
void setBeforeSaveHook(std::function<void()> hook);

}
