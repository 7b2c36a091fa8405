#pragma once
#include "core/data/Refusal.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The code texts of card types that the cashier stations read: the use limit (`TimesLimit`), the
// override roles (`TimesLimitRole`) and the hand-typed card number settings (`InputCardNoRole`).
namespace CardTypeTexts {

// ---- use limit: "" for none, else a period digit ("1" day, "2" week, "3" month), a comma and a count
enum Period { NoLimit = 0, PerDay = 1, PerWeek = 2, PerMonth = 3 };
struct TimesLimit {
    Period period = NoLimit;
    qint64 count = 1;
};
// exactly two comma pieces make a limit (a period other than 2 and 3 reads as per day); else none
TimesLimit readTimesLimit(const QString &text);
QString writeTimesLimit(Period period, qint64 count);
// "每周 5 次"; "" for no limit
QString timesLimitText(const QString &text);
QString periodWord(Period period);
// the count box of the limit panel: a whole number above zero at its start
Check checkCount(const QString &box, qint64 &count);

// ---- role lists (",1,4,")
// the names of the roles a list names, joined by "/" in list order; unknown ids are skipped
QString roleNames(const QString &list, const QHash<qint64, QString> &roles);

// ---- hand-typed card numbers: "SMS/NoPay/NoJiFen/NoBroke/InputRole,2,5," (parts present when set)
struct InputCardNo {
    bool sms = false;
    bool noPay = false;
    bool noJiFen = false;
    bool noBroke = false;
    QStringList roles;   // role ids in order
    bool operator==(const InputCardNo &) const = default;
};
InputCardNo readInputCardNo(const QString &text);
QString writeInputCardNo(const InputCardNo &v);
// the role ids after the first "InputRole" (empty pieces skipped)
QStringList inputRoles(const QString &text);
// "短信、A/B、禁止付款消费、禁止积分、禁止折扣" (the parts that are set)
QString inputCardNoText(const QString &text, const QHash<qint64, QString> &roles);

// ---- use period of an item (`TimesLimit` of top-up template items), same form as the use limit:
// "每周 2 次"; and the expiry ("1" days, "2" months, "3" years, a comma, a count): "3月" (a unit
// other than 2 and 3 reads as days)
QString expiryUnitWord(int unit);
QString expiryText(const QString &text);

} // namespace CardTypeTexts
