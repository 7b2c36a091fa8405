#pragma once
// The clock around a piece of work, to the second as the program writes its times: a time the work took
// from the clock (a stamp, a proposed period) lies between the span's start and the check, however long a
// busy machine made the work take.
#include <QDateTime>
#include <QString>

class WorkSpan {
public:
    WorkSpan() : m_from(QDateTime::currentDateTime()) {}
    // empty when the time, less `offsetSecs`, lies between the span's start (cut to `unitSecs` as the work
    // cuts its times: seconds, or whole minutes) and now; else the time against the span
    QString misses(const QDateTime &t, qint64 offsetSecs = 0, int unitSecs = 1) const
    {
        const QDateTime to = QDateTime::currentDateTime();
        const qint64 from = m_from.toSecsSinceEpoch() / unitSecs * unitSecs;
        if (t.isValid() && t.toSecsSinceEpoch() - offsetSecs >= from && t.toSecsSinceEpoch() - offsetSecs <= to.toSecsSinceEpoch())
            return {};
        return QStringLiteral("%1 (less %2 s) is not between %3 and %4")
            .arg(t.toString(Qt::ISODate))
            .arg(offsetSecs)
            .arg(m_from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    }

private:
    QDateTime m_from;
};
