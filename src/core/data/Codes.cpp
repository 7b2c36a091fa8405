#include "core/data/Codes.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

using TextUtil::ansiChar;
using TextUtil::ansiCode;

QString NextNumCode(const QString &code)
{
    const QString t = code.trimmed();
    if (t.isEmpty())
        return u"001"_s;
    if (!TextUtil::isNumeric(code))
        return QString();
    QString next;
    bool whole = false;
    const qlonglong n = t.toLongLong(&whole);
    if (whole && n < std::numeric_limits<qlonglong>::max())
        next = QString::number(n + 1);
    else
        next = TextUtil::numberText(t.toDouble() + 1);
    while (next.size() < code.size())
        next.prepend(u'0');
    return next;
}

QString NextCode(const QString &code)
{
    const qsizetype n = code.size();
    if (n == 0)
        return u"001"_s;
    if (n == 1)
        return ansiChar(ansiCode(code.at(0)) + 1);
    enum Mode { Unset, DigitLed, LetterLed } mode = Unset;
    QString prefix, digits;
    bool seen = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        if (c >= u'0' && c <= u'9') {
            digits += c;
            seen = true;
            if (mode == Unset)
                mode = DigitLed;
        } else if (!seen) {
            prefix += c;
            if (mode == Unset)
                mode = LetterLed;
        } else if (i == n - 1 && qAbs(ansiCode(c)) > 90 && TextUtil::leadingNumber(code.left(i)) > 0) {
            // digits followed by one final lower-case letter or double-byte character
            prefix += c;
            mode = DigitLed;
            break;
        } else {
            prefix = code.left(i + 1);
            digits.clear();
            seen = false;
            mode = LetterLed;
        }
    }
    if (mode == DigitLed)
        return NextNumCode(digits) + prefix;
    if (!digits.isEmpty())
        return prefix + NextNumCode(digits);
    const int last = ansiCode(code.at(n - 1));
    if (qAbs(last) < 90)
        return code.left(n - 1) + ansiChar(last + 1);
    return code;
}

QString GetNextCode(const QString &table, const QString &column)
{
    if (!Database::isPlainIdentifier(table) || !Database::isPlainIdentifier(column))
        throw DbError(u"Invalid object name: %1.%2"_s.arg(table, column));
    Database &db = DBConn();
    Globals &G = g();
    G.SqlText = u"SELECT Max(%1) FROM %2"_s.arg(column, table);
    G.SharedRecordset = db.query(G.SqlText.toString());
    const QVariant max = G.SharedRecordset.isEmpty() ? QVariant() : G.SharedRecordset.value(0);
    if (max.isNull())
        return u"001"_s;
    if (TextUtil::isNumeric(max.toString())) {
        // numeric codes go by value: in text order 9 would come after 10 and give a taken 10
        G.SqlText = u"SELECT %1 FROM %2"_s.arg(column, table);
        G.SharedRecordset = db.query(G.SqlText.toString());
        QString best;
        double bestValue = 0;
        for (int r = 0; r < G.SharedRecordset.recordCount(); ++r) {
            const QString code = G.SharedRecordset.valueAt(r, 0).toString().trimmed();
            if (!TextUtil::isNumeric(code))
                continue;
            const double v = code.toDouble();
            if (best.isEmpty() || v > bestValue || (v == bestValue && code.size() > best.size())) {
                best = code;
                bestValue = v;
            }
        }
        return NextNumCode(best);
    }
    // the last value in column order is the first in reverse order
    G.SqlText = u"SELECT %1%2 FROM %3 order by %2 desc%4"_s
                    .arg(db.dialect().topPrefix(1), column, table, db.dialect().limitSuffix(1));
    G.SharedRecordset = db.query(G.SqlText.toString());
    const bool any = !G.SharedRecordset.isEmpty();
    const QString last = any ? G.SharedRecordset.value(0).toString() : QString();
    if (!any)
        return u"001"_s;
    return NextCode(last.trimmed());
}
