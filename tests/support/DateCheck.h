#pragma once
// Dates as a manager reads them: every date a screen, a caption or a print names is in the program's
// one form ("2025-11-01", "2025-11-01 08:00:00", a four-digit year, or the Chinese "2025年11月01日").
#include "core/report/PrintPages.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace DateCheck {

// the dates a text names in another form, each as written: a two-digit year ("25-10-02 11:00"),
// slashes ("2025/11/1"), a month or day or hour without its leading zero ("2025-11-1", "2025-11-01
// 8:00:00"); and, unless `yearless` allows them, a month and day with a time but without their year
// ("11-01 18:03", "11月01日 08:00:00")
QStringList otherForms(const QString &text, bool yearless = false);
// "page n: <what>" for every date a print names in another form, and a date-time outside its table (a
// period, a title) to the minute without its seconds; a value of a table may leave out its year (a column
// whose window keeps a time of day with its month and day)
QStringList printFaults(const QList<PrintPage> &pages);

}
