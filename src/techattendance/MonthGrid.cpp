/*
 * Lays out one report month as a grid of day cells, one staged row per technician. BuildMonthGrid
 * works out the period, reads the records sorted by code and collects the records of one code in a
 * Cells object, which it writes when the code changes. SpreadLeave fills the cells of a leave grid
 * and addPenalty those of a penalty grid. Both place text by day of month, which works because a
 * period is shorter than a calendar month and so holds no day number twice.
 */
#include "techattendance/MonthGrid.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ProgressReport.h"
#include "core/data/Staging.h"

#include <QHash>
#include <cmath>

using namespace Qt::StringLiterals;

namespace MonthGrid {

Fixed toFixed(const QVariant &v)
{
    // Rounding to an integer keeps later sums exact: 0.1 becomes 1000, and ten of them make
    // exactly One. A null value gives 0, so a caller that must tell null from zero has to test for
    // it first.
    return Fixed(std::llround(v.toDouble() * double(One)));
}

QString shortest(Fixed v)
{
    // The sign is taken off first because division and remainder of a negative number would put a
    // minus into the fraction too.
    const bool negative = v < 0;
    const Fixed a = negative ? -v : v;
    QString text = QString::number(a / One);
    Fixed frac = a % One;
    if (frac) {
        // Padding to four digits keeps leading zeros. For 2.05 the remainder 500 becomes "0500",
        // then "05" once the trailing zeros are cut.
        QString digits = u"%1"_s.arg(frac, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

QString oneDecimal(Fixed v)
{
    const bool negative = v < 0;
    // A tenth is 1000 units, so adding 500 rounds half up on the absolute value: 24500 gives 25
    // tenths, or "2.5".
    const Fixed tenths = ((negative ? -v : v) + 500) / 1000;
    const QString text = u"%1.%2"_s.arg(tenths / 10).arg(tenths % 10);
    // A value that rounds to nothing loses its sign, so -400 reads "0.0" and not "-0.0".
    return negative && tenths ? u'-' + text : text;
}

QList<QDateTime> Period::days() const
{
    QList<QDateTime> out;
    for (QDateTime d = start; d <= lastDay; d = d.addDays(1))
        out << d;
    return out;
}

std::optional<Period> ReportPeriod(const QString &monthText, int day, const QTime &time)
{
    bool yearOk = false, monthOk = false;
    const int year = monthText.mid(0, 4).toInt(&yearOk);
    const int month = monthText.mid(5, 2).toInt(&monthOk);
    const QDate first(year, month, 1);
    // A failed conversion, an impossible month or an invalid time ends here, before the day is
    // clamped against the month's length.
    if (!yearOk || !monthOk || !first.isValid() || !time.isValid() || day < 1)
        return std::nullopt;
    Period p;
    // a start day the month lacks is its last day
    p.start = QDateTime(QDate(year, month, std::min(day, first.daysInMonth())), QTime(time.hour(), time.minute()));
    // QDate::addMonths clamps to the end of a shorter month
    p.lastDay = p.start.addMonths(1).addDays(-1);
    return p;
}

void Cells::append(int dayOfMonth, const QString &text)
{
    // The day number is the index, so slot 0 stays unused. A second entry on the same day goes on
    // a new line of the same cell.
    QString &c = day[dayOfMonth];
    c = c.isEmpty() ? text : c + kLine + text;
}

QString Cells::leaveTotal() const
{
    QString out;
    if (leave > 0)
        out = u"假"_s + oneDecimal(leave);
    // The line break is written even when there is no leave part, so the rest total stays on the
    // second line.
    if (rest > 0)
        out += kLine + u"休"_s + oneDecimal(rest);
    return out;
}

namespace {
// a wall-clock moment in minutes, without time-zone lookups (the records' times are local texts)
qint64 minutes(const QDateTime &t)
{
    // The Julian day number makes moments comparable across months. Each day counts 1440 minutes,
    // so a daylight-saving change cannot shift the spread.
    return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
}
constexpr qint64 kDay = 1440;
}

void SpreadLeave(const LeaveRecord &r, const Period &period, const QString &birthday, bool markBirthdays, Cells &cells)
{
    if (!r.start.isValid() || !r.end.isValid())
        return;
    const qint64 start = minutes(r.start);   // seconds dropped
    const qint64 periodStart = minutes(period.start);
    const qint64 lastDay = minutes(period.lastDay);
    // The cursor keeps the time of day it starts with and moves on by whole days. A leave from
    // before the period enters at the period's start.
    qint64 cursor = std::max(start, periodStart);
    // a return before the end stops the spread there; the share keeps the planned length
    const QDateTime stopAt = r.back.isValid() && r.back < r.end ? r.back : r.end;
    const qint64 endSecs = minutes(stopAt) * 60 + stopAt.time().second();
    const qint64 endMidnight = stopAt.date().toJulianDay() * kDay;
    const bool endsBeforeNoon = stopAt.time().hour() < 12;
    // the hours part of the length beyond its whole days
    const qint64 lengthSecs = (minutes(r.end) - minutes(r.start)) * 60 + r.end.time().second() - r.start.time().second();
    // Only the whole hours beyond full days count here: 3 or 4 hours over give a share of one half
    // per day, 5 or more give a full one. The share applies when the record has no day count of
    // its own.
    const qint64 hoursPart = (lengthSecs % 86400) / 3600;
    const Fixed lengthShare = hoursPart > 4 ? One : One / 2;
    // Rest takes precedence, so a kind that contains both characters is handled as rest.
    const bool rest = r.kind.contains(u'休');
    const bool leave = !rest && r.kind.contains(u'假');
    Fixed count = 0;
    do {
        if (cursor * 60 > endSecs)
            break;
        // A cursor at midnight of the final day does not count that day when the leave ends before
        // noon. A leave from 00:00 on the 3rd to 08:00 on the 5th covers the 3rd and the 4th.
        if (cursor == endMidnight && endsBeforeNoon)
            break;
        Fixed share = lengthShare;
        if (r.days) {
            const Fixed left = *r.days - count;
            // A stored day count is handed out in full days until less than one is left: 2.5 days
            // give shares of 1, 1 and 0.5.
            share = left > One ? One : left;
        }
        // Ends the spread once the day count is used up, and gives no cell at all to a count of
        // zero or less.
        if (share <= 0)
            break;
        count += share;
        if (r.days && count > *r.days)
            break;
        const QDate date = QDate::fromJulianDay(cursor / kDay);
        const int dom = date.day();
        const bool birthdayHere = markBirthdays && !birthday.isEmpty() && date.toString(u"MM-dd"_s) == birthday;
        const QString shareText = u'(' + shortest(share) + u')';
        if (rest) {
            const bool birth = markBirthdays && (birthdayHere || r.explain.contains(u"生日"_s));
            // Rest on a birthday is marked differently in the cell but still adds to the rest
            // total.
            cells.rest += share;
            cells.append(dom, (birth ? u"生"_s : u"休"_s) + shareText);
        } else if (!leave) {
            // Any other kind shows its own text without a share and adds to neither total.
            cells.append(dom, r.kind);
        } else if (birthdayHere) {
            // A birthday within a leave shows its share in the cell but is not added to the leave
            // total. It still uses up part of the record's day count.
            cells.append(dom, u"生"_s + shareText);
        } else {
            cells.leave += share;
            cells.append(dom, (r.kind.contains(u'病') ? u"病"_s : u"假"_s) + shareText);
        }
        // The limit is tested after the body, so a leave that begins on the last day at a later
        // hour than the period's still gets its cell.
        cursor += kDay;
    } while (cursor <= lastDay);
}

int penaltyDay(const QDateTime &date, const Period &period)
{
    if (!date.isValid())
        return 0;
    // Report days run from the period's start hour, not from midnight. With a start at 08:00, an
    // entry at 07:30 on the 10th belongs to the 9th. Negative offsets are refused before the
    // division, which would otherwise round those of less than a day to index 0.
    const qint64 offset = minutes(date) * 60 + date.time().second() - minutes(period.start) * 60;
    if (offset < 0)
        return 0;
    const qint64 index = offset / 86400;
    const QDate day = period.start.date().addDays(index);
    if (day > period.lastDay.date())
        return 0;
    return day.day();
}

QString penaltyText(const QString &reason, Fixed amount)
{
    return reason.left(8) + kLine + oneDecimal(amount);
}

void addPenalty(Cells &cells, const QDateTime &date, const QString &reason, Fixed amount, const Period &period)
{
    const int dom = penaltyDay(date, period);
    if (!dom)
        return;
    cells.append(dom, penaltyText(reason, amount));
    // The penalty grid reuses the leave total for its sum of money.
    cells.leave += amount;
}

QString empName(const QString &code, const QString &name)
{
    // A code longer than four characters is kept whole.
    return code.rightJustified(4, u' ') + kLine + name;
}

const Source &technicianSource()
{
    static const Source s{u"Emp_Penalty"_s, u"EmpCode"_s, u"SELECT EmpCode,EmpName,BirthDay FROM Employee ORDER BY EmpCode"_s,
                          u"技师"_s, false};
    return s;
}

QString ownerSuffix(const State &state)
{
    // The suffix becomes part of the rows' UserCode, which keeps an operator's leave, penalty and
    // reward grids apart in the shared table.
    if (state.mode == Leave)
        return u"_H"_s;
    return state.penaltyKind == 1 ? u"_R"_s : u"_P"_s;
}

namespace {

struct Technician {
    QString name;
    QString birthday;   // "MM-dd"
};

QHash<QString, Technician> technicians(const Source &source)
{
    QHash<QString, Technician> out;
    Recordset rs = DBConn().query(source.names);
    // Columns are read by position: code, name, then an optional birthday. A source with two
    // columns simply yields no birthdays.
    const bool birthdays = rs.fieldCount() > 2;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString code = rs.value(0).toString();
        // If a code occurs twice, its first row is the one used.
        if (out.contains(code))
            continue;
        const QDateTime birth = birthdays ? rs.value(2).toDateTime() : QDateTime();
        out.insert(code, {rs.value(1).toString(), birth.isValid() ? birth.toString(u"MM-dd"_s) : QString()});
    }
    return out;
}

Recordset leaveRecords(const State &state, const Period &p)
{
    // every record overlapping the period, the end being the return when that came earlier
    QString sql = u"SELECT EmpCode,EmpName,StartTime,EndTime,ReturnTime,Holiday_Days,KindType,ExPlain"
                  " FROM PersonHoliday WHERE COALESCE(Status,0)=0 AND (KindType IS NULL OR KindType NOT LIKE ?)"
                  " AND StartTime<? AND (CASE WHEN ReturnTime<EndTime THEN ReturnTime ELSE EndTime END)>=?"_s;
    if (state.inServiceOnly)
        sql += u" AND EmpCode IN (SELECT EmpCode FROM Employee WHERE OutJobDate IS NULL)"_s;
    // BuildMonthGrid closes a row when the code changes, so the records of one technician must
    // arrive together.
    sql += u" ORDER BY EmpCode,StartTime"_s;
    return DBConn().query(sql, {u"%报停%"_s, p.lastDay.addDays(1), p.start});
}

Recordset penaltyRecords(const State &state, const Period &p, const Source &source)
{
    const QDateTime end = source.toPeriodEnd ? p.start.addMonths(1) : QDateTime(p.lastDay.date().addDays(1), QTime(0, 0));
    // Only entries that are affirmed and not cancelled are read. The code column is renamed to
    // EmpCode so that the build loop can read both kinds of record alike.
    return DBConn().query(u"SELECT "_s + source.code + u" AS EmpCode,Penalty_Money,Penalty_Date,Penalty_Reason FROM "_s
                              + source.table
                              + u" WHERE Penalty_Date>=? AND Penalty_Date<? AND PenaltyType=?"
                                " AND Affirm_ModiTime IS NOT NULL AND Cancel_ModiTime IS NULL"
                                " ORDER BY "_s + source.code + u",Penalty_Date"_s,
                          {QDateTime(p.start.date(), QTime(0, 0)), end, state.penaltyKind == 1 ? 1 : 0});
}

// a stored time as wall-clock time: read without the time zone, whose lookups cost more than the build
QDateTime wallClock(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString)
        return v.toDateTime();
    const QString t = v.toString();
    const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd"_s);
    // Text of 19 characters or more gives hours, minutes and seconds, 16 to 18 only hours and
    // minutes, and shorter text means midnight.
    const QTime time = t.size() >= 19 ? QTime::fromString(t.mid(11, 8), u"hh:mm:ss"_s)
                                      : (t.size() >= 16 ? QTime::fromString(t.mid(11, 5), u"hh:mm"_s) : QTime(0, 0));
    if (!d.isValid() || !time.isValid())
        return v.toDateTime();
    // UTC serves only as a label that avoids zone lookups. The spread uses the date and time
    // fields as they stand, so nothing is converted.
    return QDateTime(d, time, Qt::UTC);
}

} // namespace

Check BuildMonthGrid(State &state, ProgressReport *progress, const std::function<void(const QString &)> &caption,
                     int *rowsWritten)
{
    const QString monthText = state.monthText;
    const QDate first = QDate::fromString(monthText.mid(0, 4) + u'-' + monthText.mid(5, 2) + u"-01"_s, u"yyyy-MM-dd"_s);
    const std::optional<Period> period =
        first.isValid() ? ReportPeriod(monthText, state.picker.date().day(), state.picker.time()) : std::nullopt;
    // The refusal comes before the staging table is touched, so the rows of an earlier build
    // remain.
    if (!period) {
        const QDate today = state.today.isValid() ? state.today : QDate::currentDate();
        state.monthText = today.toString(u"yyyy-MM"_s);
        return Refusal{kNoMonth, u"cboMonth"_s};
    }
    const Period &p = *period;
    const QList<QDateTime> days = p.days();
    const bool leaveGrid = state.mode == Leave;
    auto setCaption = [&](const QString &text) {
        if (caption)
            caption(text);
    };
    ProgressScope scope(progress);
    // The destructor hands back the empty caption on each way out from here, including a thrown
    // DbError.
    struct CaptionBack {
        const std::function<void(const QString &)> &fn;
        ~CaptionBack()
        {
            if (fn)
                fn(QString());
        }
    } captionBack{caption};

    const Source &source = state.source ? *state.source : technicianSource();
    const QHash<QString, Technician> list = technicians(source);
    Staging staging(u"C_Mon_Report"_s,
                    {{u"Depart_Name"_s, source.department}, {u"UserCode"_s, loginUser() + ownerSuffix(state)}});
    Transaction tx;
    // Runs inside the transaction, so a failed build brings the operator's earlier rows back.
    staging.clear();
    Recordset rs = leaveGrid ? leaveRecords(state, p) : penaltyRecords(state, p, source);
    const int total = rs.recordCount();
    if (total > 0)
        scope.begin(total);

    QString code;
    QString rowName;
    Cells cells;
    int rows = 0;
    // every row writes the same columns: the days the period lacks and an unset total as Null
    QStringList columns{u"EmpName"_s, u"StartDay"_s, u"EndDay"_s, u"累计"_s};
    for (int d = 1; d <= 31; ++d)
        columns << u"D%1"_s.arg(d, 2, 10, QLatin1Char('0'));
    // Marks the day numbers the period contains, so that an empty day can be told from one that
    // does not exist, such as the 31st in a period from 1 to 30 April.
    bool inPeriod[32] = {};
    for (const QDateTime &d : days)
        inPeriod[d.date().day()] = true;
    Staging::Inserter inserter(staging, columns);
    auto save = [&] {
        // The values must follow the order of columns: name, start, last day, total, then D01 to
        // D31.
        QVariantList row{empName(code, rowName), p.start, p.lastDay};
        if (leaveGrid)
            row << (cells.leave != 0 || cells.rest != 0 ? QVariant(cells.leaveTotal()) : QVariant());
        else
            row << oneDecimal(cells.leave);
        for (int d = 1; d <= 31; ++d)
            row << (inPeriod[d] ? QVariant(cells.day[d]) : QVariant());
        inserter.insert(row);
        ++rows;
    };
    bool open = false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString recordCode = rs.text(u"EmpCode"_s);
        // The flag open marks the first record, so a first code that is empty still starts a row.
        if (!open || recordCode != code) {
            if (open)
                save();
            open = true;
            code = recordCode;
            cells = Cells();
            const auto tech = list.constFind(code);
            if (leaveGrid) {
                rowName = rs.text(u"EmpName"_s);
                setCaption(u"正在处理"_s + code + u' ' + rowName + u"的请假记录，请稍候..."_s);
            } else {
                // The penalty query returns no name, so it comes from the list. A code missing
                // there gets an empty name.
                rowName = tech == list.constEnd() ? QString() : tech->name;
                setCaption(u"正在处理"_s + code + u"的罚款/奖励记录，请稍候..."_s);
            }
        }
        if (leaveGrid) {
            const auto tech = list.constFind(code);
            LeaveRecord r;
            r.start = wallClock(rs.value(u"StartTime"_s));
            r.end = wallClock(rs.value(u"EndTime"_s));
            r.back = wallClock(rs.value(u"ReturnTime"_s));
            // A null count leaves days unset, and SpreadLeave then uses the share from the leave's
            // length. Converted to 0, it would produce no cells.
            if (!rs.isNull(u"Holiday_Days"_s))
                r.days = toFixed(rs.value(u"Holiday_Days"_s));
            r.kind = rs.text(u"KindType"_s);
            r.explain = rs.text(u"ExPlain"_s);
            SpreadLeave(r, p, tech == list.constEnd() ? QString() : tech->birthday, state.markBirthdays, cells);
        } else {
            addPenalty(cells, wallClock(rs.value(u"Penalty_Date"_s)), rs.text(u"Penalty_Reason"_s),
                       toFixed(rs.value(u"Penalty_Money"_s)), p);
        }
        if (progress)
            progress->step();
    }
    // Writes the last technician, whom no change of code follows. Without records nothing is open
    // and no row is written.
    if (open)
        save();
    tx.commit();
    // Set only after the commit, so a failed build leaves the caller's number unchanged.
    if (rowsWritten)
        *rowsWritten = rows;
    return std::nullopt;
}

}
