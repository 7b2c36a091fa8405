#include "support/DateCheck.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace DateCheck {

QStringList otherForms(const QString &text, bool yearless)
{
    static const QRegularExpression shortYear(u"(?<![\\d/.:-])\\d{2}-\\d{2}-\\d{2}(?![\\d-])"_s);
    static const QRegularExpression slashes(u"(?<![\\d/])(\\d{4}/\\d{1,2}/\\d{1,2}|\\d{1,2}/\\d{1,2}/\\d{4})(?![\\d/])"_s);
    static const QRegularExpression unpadded(
        u"(?<!\\d)(\\d{4}-\\d-\\d{1,2}|\\d{4}-\\d{1,2}-\\d(?!\\d)|\\d{4}-\\d{2}-\\d{2}\\s+\\d:\\d{2})"_s);
    static const QRegularExpression monthDay(u"(?<![\\d-])\\d{2}-\\d{2}\\s+\\d{1,2}:\\d{2}|(?<![年\\d])\\d{1,2}月\\d{1,2}日"_s);
    QStringList out;
    for (const QRegularExpression *re : {&shortYear, &slashes, &unpadded})
        for (auto it = re->globalMatch(text); it.hasNext();)
            out << it.next().captured(0);
    if (!yearless)
        for (auto it = monthDay.globalMatch(text); it.hasNext();)
            out << it.next().captured(0);
    out.removeDuplicates();
    return out;
}

QStringList printFaults(const QList<PrintPage> &pages)
{
    // a period's date-time to the minute: the one form names its seconds
    static const QRegularExpression minutes(u"(?<!\\d)\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(?![:\\d])"_s);
    QStringList out;
    QSet<QString> seen;
    for (int p = 0; p < pages.size(); ++p)
        for (const PrintText &t : pages.at(p).texts) {
            const bool cell = t.kind == PrintText::Value || t.kind == PrintText::RowLabel;
            QStringList found = otherForms(t.text, cell);
            if (!cell)
                for (auto it = minutes.globalMatch(t.text); it.hasNext();)
                    found << it.next().captured(0);
            for (const QString &d : std::as_const(found))
                if (!seen.contains(d)) {
                    seen.insert(d);
                    out << u"page %1: the date \"%2\" in another form (\"%3\")"_s.arg(p + 1).arg(d, t.text.simplified().left(60));
                }
        }
    return out;
}

}
