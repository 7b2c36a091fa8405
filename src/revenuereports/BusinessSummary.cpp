#include "BusinessSummary.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/Staging.h"

#include <QDateTime>
#include <QHash>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// up to three figures of a key in each window (period, month, year), and the windows it has rows in
struct Figures {
    std::array<std::array<Money, 3>, 3> w{};
    std::array<bool, 3> seen{};
    Money at(int window, int figure) const { return w[size_t(window)][size_t(figure)]; }
    // a figure above 0 in any window
    bool anyAbove0(int figure) const { return at(0, figure) > Money() || at(1, figure) > Money() || at(2, figure) > Money(); }
    // the figures of more rows of the same key
    void add(const Figures &o)
    {
        for (size_t k = 0; k < 3; ++k) {
            for (size_t i = 0; i < 3; ++i)
                w[k][i] += o.w[k][i];
            seen[k] = seen[k] || o.seen[k];
        }
    }
};
// keys of several columns are joined by a NUL
using FigureMap = std::map<QString, Figures, Collation::Less>;

// One grouped query over the year window gives every window's figures: the windows share their end
// and each starts at or after the one before, so a row lies in the period or the month when its time
// is at or after that window's start. figures are the summed expressions; keys the grouping ones. A
// period that starts with its month (a month asked for) is summed once for both.
// The read is one statement, or where parts are given (CatalogueCodes::drive) one statement of the
// parts joined by UNION ALL, "{from}", "{on}" and "{key}" in from, extraWhere and keys taking each
// part's pieces.
// `staged` names the staged column each window's figure goes into (period, month, year; a figure each),
// by whose caption a figure past what money holds is named.
FigureMap readWindows(const QString &timeColumn, const QStringList &keys, const QStringList &figures, const QString &from,
                      const BusinessSummary::Windows &ws, const Staging &st, const QList<QStringList> &staged,
                      const QString &extraWhere = QString(), const QList<CatalogueCodes::Part> &parts = {})
{
    const bool monthIsPeriod = ws.month == ws.period;
    const int perFigure = monthIsPeriod ? 2 : 3;
    // each row's time compared as it is stored with the windows' starts
    const QString stored = DBConn().dialect().asStored(timeColumn);
    QStringList cols = keys;
    QVariantList params;
    for (const QString &f : figures) {
        cols << u"Sum(Case When %1>=? Then %2 Else 0 End)"_s.arg(stored, f);
        params << ws.period;
        if (!monthIsPeriod) {
            cols << u"Sum(Case When %1>=? Then %2 Else 0 End)"_s.arg(stored, f);
            params << ws.month;
        }
        cols << u"Sum(%1)"_s.arg(f);
    }
    cols << u"Sum(Case When %1>=? Then 1 Else 0 End)"_s.arg(stored);
    params << ws.period << ws.year << ws.end;
    const QString sql = u"Select "_s + cols.join(u',') + from + u" Where "_s + timeColumn + u">=? And "_s + timeColumn + u"<=?"_s
                        + extraWhere + u" Group By "_s + keys.join(u',');
    const CatalogueCodes::Statement read = parts.isEmpty() ? CatalogueCodes::Statement{sql, params}
                                                           : CatalogueCodes::unionOf(parts, sql, params);
    Recordset r = DBConn().query(read.sql, read.params);
    FigureMap out;
    const int n = int(keys.size());
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        QStringList key;
        for (int c = 0; c < n; ++c)
            key << r.value(c).toString();
        Figures &f = out[key.join(QChar(0))];
        for (int i = 0; i < figures.size(); ++i) {
            const int at = n + perFigure * i;
            f.w[0][size_t(i)] = st.figure(staged.at(0).at(i), r.value(at));
            f.w[1][size_t(i)] = st.figure(staged.at(1).at(i), r.value(monthIsPeriod ? at : at + 1));
            f.w[2][size_t(i)] = st.figure(staged.at(2).at(i), r.value(at + perFigure - 1));
        }
        f.seen = {r.value(n + perFigure * int(figures.size())).toInt() > 0, true, true};
    }
    return out;
}

// the keys a section lists: those with rows in the key window
QStringList keysOf(const FigureMap &m, bool periodKeysOnly)
{
    QStringList out;
    for (const auto &[key, f] : m)
        if (f.seen[periodKeysOnly ? 0 : 2])
            out << key;
    return out;
}

// hashes a tag's bytes, found by a view of them
struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct PayMethod {
    QString name, kind;
};

}

namespace BusinessSummary {

Windows windowsOf(const Input &input)
{
    Windows w;
    const QDateTime s = QDateTime::fromString(input.start, u"yyyy-MM-dd HH:mm:ss"_s);
    const QString time = s.time().toString(u"HH:mm:ss"_s);
    w.period = input.start;
    w.month = s.date().toString(u"yyyy-MM-01 "_s) + time;
    w.year = s.date().toString(u"yyyy-01-01 "_s) + time;
    w.keys = input.periodKeysOnly ? w.period : w.year;
    w.end = input.end;
    w.label = input.start + u" 至 "_s + input.end;
    return w;
}

std::optional<Refusal> check(const Input &input)
{
    if (QDateTime::fromString(input.end, u"yyyy-MM-dd HH:mm:ss"_s) < QDateTime::fromString(input.start, u"yyyy-MM-dd HH:mm:ss"_s))
        return Refusal{u"开始日期不能大于结束日期！"_s, u"start"_s};
    return std::nullopt;
}

Staging staging()
{
    return Staging(u"RptAllSum"_s, {{u"UserCode"_s, g().LoginUserCode}, {u"BillCode"_s, u"BillSumRecv"_s}});
}

Recordset rows()
{
    return staging().rows(u"PMode,Depart_Name,PriceID,PayMentCode,CurrencyID"_s);
}

int run(const Input &input, ProgressReport *progress)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    const Windows ws = windowsOf(input);
    Staging st = staging();
    // the receipts of the period, the month and the year
    const QList<QStringList> receipts{{u"M20"_s}, {u"M22"_s}, {u"M24"_s}};
    ProgressScope bar(progress);
    const QStringList columns{u"ItemName"_s, u"PriceID"_s, u"PriceName"_s, u"Depart_Name"_s, u"PayMentCode"_s, u"PayMentName"_s,
                              u"CurrencyId"_s, u"CurrencyName"_s, u"M1"_s, u"M2"_s, u"M3"_s, u"M5"_s, u"M6"_s, u"M7"_s,
                              u"M9"_s, u"M10"_s, u"M11"_s, u"M20"_s, u"M22"_s, u"M24"_s, u"M26"_s, u"M27"_s, u"M28"_s,
                              u"UserName"_s, u"ModiTime"_s, u"PMode"_s};
    QList<QVariantList> rows;
    auto newRow = [&](int pmode) {
        QVariantList r(columns.size());
        r[0] = ws.label;
        r[columns.indexOf(u"UserName"_s)] = g().LoginUserName;
        r[columns.indexOf(u"ModiTime"_s)] = input.stamp;
        r[columns.indexOf(u"PMode"_s)] = pmode;
        return r;
    };
    auto set = [&columns](QVariantList &r, const QString &column, const QVariant &v) { r[columns.indexOf(column)] = v; };
    auto keysStepped = [&](const FigureMap &m) {
        const QStringList keys = keysOf(m, input.periodKeysOnly);
        bar.begin(int(keys.size()));
        return keys;
    };

    // the year window's lines, which both the items and the guests check their reach against
    const qint64 yearLines =
        db.scalar(u"Select Count(*) From Orders Where RecvTime>=? And RecvTime<=?"_s, {ws.year, ws.end}).toLongLong();

    // 1: items
    {
        // the lines of each catalogue item read through the item index, grouped as they come (the
        // items drive the read), those of codes the catalogue lacks by their codes and those without
        // a code, in one statement
        const QStringList sums{u"o.ItemNum"_s, u"o.ShouldMoney"_s, u"o.RecvMoney"_s};
        QList<CatalogueCodes::Part> parts = CatalogueCodes::drive(d, CatalogueCodes::Item, u"p"_s, u"Orders"_s, u"o"_s, u"PriceID"_s);
        parts.append({u" From Orders o"_s, u"o.PriceID Is Null"_s, u"o.PriceID"_s});   // keyed ""
        FigureMap items = readWindows(u"o.RecvTime"_s, {u"{key}"_s}, sums, u"{from}"_s, ws, st,
                                      {{u"M1"_s, u"M2"_s, u"M3"_s}, {u"M5"_s, u"M6"_s, u"M7"_s}, {u"M9"_s, u"M10"_s, u"M11"_s}},
                                      u" And {on}"_s, parts);
        // the items' names and departments; a code gone from the catalogue named by itself as the read
        // spells it (no name here), under the department its lines are booked to
        std::map<QString, QPair<QString, QString>, Collation::Less> names;
        Recordset p = db.query(u"Select PriceID,PriceName,Depart_Name From Prices Union All Select z.k,NULL,z.D From ("_s
                               + CatalogueCodes::goneItems(d, u"Orders"_s) + u") z"_s);
        for (p.moveFirst(); !p.eof(); p.moveNext())
            names.emplace(p.value(0).toString(), qMakePair(p.value(1).toString(), p.value(2).toString()));
        static const char *const m[3][3] = {{"M1", "M2", "M3"}, {"M5", "M6", "M7"}, {"M9", "M10", "M11"}};
        for (const QString &id : keysStepped(items)) {
            const Figures &f = items.at(id);
            const bool noneDue = f.at(0, 1) == Money() && f.at(1, 1) == Money() && f.at(2, 1) == Money();
            if (f.anyAbove0(0) && (input.zeroAmountItems || !noneDue)) {
                QVariantList r = newRow(0);
                const auto it = names.find(id);
                set(r, u"PriceID"_s, id);
                set(r, u"PriceName"_s, it != names.end() && !it->second.first.isNull() ? it->second.first : id);
                set(r, u"Depart_Name"_s, it != names.end() ? it->second.second : QString());
                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < 3; ++i)
                        set(r, QLatin1String(m[k][i]), f.at(k, i).toVariant());
                rows << r;
            }
            bar.step();
        }
    }

    // 2: guests per hand-tag type: distinct pairs of checkout and tag with a line of positive quantity
    {
        // each pair of checkout and tag once, at its last line of positive quantity: it lies in a
        // window when that line does; a type is listed when it has lines in the key window at all
        const QString counted = u"o.ItemNum>0 And "_s + d.blank(u"o.HandCode"_s) + u"<>''"_s;
        const QString pairFigures = u"Max(Case When "_s + counted + u" Then o.RecvTime End) As R,Max(o.RecvTime) As A"_s;
        // the same where a blank tag is told apart after the pairs are summed by tag
        const QString positiveFigures = u"Max(Case When o.ItemNum>0 Then o.RecvTime End) As R,Max(o.RecvTime) As A"_s;
        const QString figures = u"Sum(Case When x.R>=? Then 1 Else 0 End),Sum(Case When x.R>=? Then 1 Else 0 End),"
                                "Sum(Case When x.R Is Null Then 0 Else 1 End),Max(Case When x.A>=? Then 1 Else 0 End)"_s;
        // The pairs come grouped from the checkouts of the window (a day wider on each side, since a
        // line lies in the business day of its checkout) and their lines by the line index of
        // checkout and tag, never sorted; their figures are summed by tag, grouped by the tag's own
        // bytes, and only then meet the tags' types (a tag of another spelling meets the same type
        // there). When some line of the window is not reached so (its checkout missing or far off;
        // the tags count the lines they reach) the lines are grouped as they are.
        auto at = [](const QString &t) { return QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_s); };
        const QDateTime yearStart = at(ws.year);
        const QDateTime end = at(ws.end);
        const QVariantList reach{yearStart.addDays(-1).toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                 end.addDays(1).toString(u"yyyy-MM-dd HH:mm:ss"_s), ws.year, ws.end};
        // compared with the pairs' derived times, which name no column: bound as date-times
        const QVariantList windows{at(ws.period), at(ws.month), at(ws.keys)};
        FigureMap guests;
        auto add = [&](const QString &type, qint64 period, qint64 month, qint64 year, bool key) {
            Figures &f = guests[type];
            f.w[0][0] += Money::fromUnits(period * Money::unitsPerYuan);
            f.w[1][0] += Money::fromUnits(month * Money::unitsPerYuan);
            f.w[2][0] += Money::fromUnits(year * Money::unitsPerYuan);
            f.seen[0] = f.seen[0] || key;
        };
        // each tag's pairs: the tag (null apart), the pairs in the period, the month and the year, a
        // line in the key window at all, and the lines read
        struct TagPairs {
            QString tag;
            bool null = false;
            qint64 period = 0, month = 0, year = 0, lines = 0;
            bool key = false;
        };
        QList<TagPairs> tags;
        const QString pairs = u"Select o.HandCode As H,"_s + positiveFigures
                              + u",Count(*) As N From Bills b Cross Join Orders o Where b.RecvTime>=? And b.RecvTime<=?"
                                " And o.BillID=b.BillID And o.RecvTime>=? And o.RecvTime<=?"
                                " Group By b.RecvTime,b.BillID,o.HandCode"_s;
        if (d.isSqlite()) {
            // the embedded database would group the pairs by sorting them all: they are summed here by
            // the tag's own bytes, the times compared as stored
            auto stored = [](const QDateTime &t) { return t.toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString(); };
            const std::string period = stored(windows.at(0).toDateTime()), month = stored(windows.at(1).toDateTime()),
                              keys = stored(windows.at(2).toDateTime());
            std::unordered_map<std::string, qsizetype, BytesHash, std::equal_to<>> byTag;
            qsizetype nullTag = -1;
            db.readRows(pairs, reach, [&](const RowView &v) {
                qsizetype i;
                if (v.kind(0) == SqlValue::Null) {
                    if (nullTag < 0) {
                        nullTag = tags.size();
                        tags.append(TagPairs{QString(), true});
                    }
                    i = nullTag;
                } else {
                    const QByteArrayView b = v.utf8(0);
                    const std::string_view tag(b.data(), size_t(b.size()));
                    auto it = byTag.find(tag);
                    if (it == byTag.end()) {
                        it = byTag.emplace(std::string(tag), tags.size()).first;
                        tags.append(TagPairs{QString::fromUtf8(b)});
                    }
                    i = it->second;
                }
                TagPairs &t = tags[i];
                if (v.kind(1) != SqlValue::Null) {
                    const QByteArrayView r = v.utf8(1);
                    const std::string_view last(r.data(), size_t(r.size()));
                    t.period += last >= period;
                    t.month += last >= month;
                    ++t.year;
                }
                const QByteArrayView a = v.utf8(2);
                t.key = t.key || std::string_view(a.data(), size_t(a.size())) >= keys;
                t.lines += v.integer(3);
            });
        } else {
            Recordset r = db.query(u"Select x.H,"_s + figures + u",Sum(x.N) From ("_s + pairs + u") x Group By "_s
                                       + d.bytewise(u"x.H"_s),
                                   windows + reach);
            for (r.moveFirst(); !r.eof(); r.moveNext())
                tags.append(TagPairs{r.value(0).toString(), r.value(0).isNull(), r.value(1).toLongLong(), r.value(2).toLongLong(),
                                     r.value(3).toLongLong(), r.value(5).toLongLong(), r.value(4).toInt() > 0});
        }
        qint64 reached = 0;
        for (const TagPairs &t : std::as_const(tags))
            reached += t.lines;
        if (reached == yearLines) {
            // each tag's types (a tag of several types counts for each), compared as the database compares
            QMultiHash<size_t, std::pair<QString, QString>> typesOf;
            for (Recordset t = db.query(u"Select Distinct k.HandCode,"_s + d.blank(u"t.TypeName"_s)
                                        + u" From HandKeys k Left Join HandTypes t On t.HandType=k.HandType"
                                          " Where k.HandCode Is Not Null"_s);
                 !t.eof(); t.moveNext()) {
                const QString tag = t.value(0).toString();
                const QByteArray bytes = tag.toUtf8();
                typesOf.insert(Collation::hashUtf8(bytes.constData(), int(bytes.size())), {tag, t.value(1).toString()});
            }
            for (const TagPairs &t : std::as_const(tags)) {
                QStringList types;
                // the pairs of a blank tag count no guest; they still tell that the type has lines
                const bool blank = Collation::equal(t.tag, QString());
                if (!t.null) {
                    const QByteArray bytes = t.tag.toUtf8();
                    const size_t h = Collation::hashUtf8(bytes.constData(), int(bytes.size()));
                    for (auto it = typesOf.constFind(h); it != typesOf.constEnd() && it.key() == h; ++it)
                        if (Collation::equal(t.tag, it->first))
                            types << it->second;
                }
                if (types.isEmpty())
                    types << QString();
                for (const QString &type : std::as_const(types))
                    add(type, blank ? 0 : t.period, blank ? 0 : t.month, blank ? 0 : t.year, t.key);
            }
        } else {
            const QString type = d.blank(u"HandTypes.TypeName"_s);
            Recordset r = db.query(u"Select x.T,"_s + figures + u" From (Select o.BillID As B,o.HandCode As H,"_s + type
                                       + u" As T,"_s + pairFigures
                                       + u" From Orders o Left Join HandKeys On HandKeys.HandCode=o.HandCode"
                                         " Left Join HandTypes On HandTypes.HandType=HandKeys.HandType"
                                         " Where o.RecvTime>=? And o.RecvTime<=? Group By o.BillID,o.HandCode,"_s
                                       + type + u") x Group By "_s + d.collated(u"x.T"_s),
                                   windows + QVariantList{ws.year, ws.end});
            for (r.moveFirst(); !r.eof(); r.moveNext())
                add(r.value(0).toString(), r.value(1).toLongLong(), r.value(2).toLongLong(), r.value(3).toLongLong(),
                    r.value(4).toInt() > 0);
        }
        QStringList keys;
        for (const auto &[type, f] : guests)
            if (f.seen[0])
                keys << type;
        bar.begin(int(keys.size()));
        for (const QString &t : std::as_const(keys)) {
            const auto it = guests.find(t);
            if (it != guests.end() && it->second.anyAbove0(0)) {
                QVariantList r = newRow(1);
                set(r, u"Depart_Name"_s, t);
                set(r, u"M26"_s, it->second.at(0, 0).toVariant());
                set(r, u"M27"_s, it->second.at(1, 0).toVariant());
                set(r, u"M28"_s, it->second.at(2, 0).toVariant());
                rows << r;
            }
            bar.step();
        }
    }

    // 3 and 4: receipts per payment method, of checkouts and of the other receipts by type
    std::map<QString, PayMethod, Collation::Less> methods;
    Recordset pm = db.query(u"Select PayMentCode,PayMentName,PayMentType From PayMents"_s);
    for (pm.moveFirst(); !pm.eof(); pm.moveNext())
        methods.emplace(pm.value(0).toString(),
                        PayMethod{pm.value(1).toString(), pm.value(2).isNull() || pm.value(2).toInt() == 0 ? u"收入"_s : u"抵扣"_s});
    auto receiptRow = [&](const QString &code, const QString &group, const Figures &f, int figure, int pmode, const QString &name) {
        QVariantList r = newRow(pmode);
        set(r, u"PayMentCode"_s, code);
        set(r, u"PayMentName"_s, name);
        set(r, u"CurrencyId"_s, 1);
        set(r, u"CurrencyName"_s, QString());
        set(r, u"Depart_Name"_s, group);
        set(r, u"M20"_s, f.at(0, figure).toVariant());
        set(r, u"M22"_s, f.at(1, figure).toVariant());
        set(r, u"M24"_s, f.at(2, figure).toVariant());
        rows << r;
    };
    // a method gone from the catalogue is named by its code
    auto kindOf = [&methods](const QString &code) {
        const auto it = methods.find(code);
        return it != methods.end() ? it->second : PayMethod{code, QString()};
    };
    {
        const FigureMap paid = readWindows(u"b.RecvTime"_s, {d.blank(u"bc.PayMentCode"_s)}, {u"bc.Cy_Money"_s},
                                           u" From Bills b Inner Join Bills_Currency bc On b.BillID=bc.BillID"_s, ws, st, receipts);
        for (const QString &c : keysStepped(paid)) {
            const Figures &f = paid.at(c);
            if (f.anyAbove0(0)) {
                const PayMethod m = kindOf(c);
                receiptRow(c, u"消费收款 "_s + m.kind, f, 0, 2, m.name);
            }
            bar.step();
        }
    }
    if (input.otherReceipts) {
        const FigureMap other = readWindows(u"RecvTime"_s, {d.blank(u"RecvType"_s), d.blank(u"PayMentCode"_s)}, {u"Cy_Money"_s},
                                            u" From Other_RecvList"_s, ws, st, receipts);
        for (const QString &key : keysStepped(other)) {
            const Figures &f = other.at(key);
            if (f.anyAbove0(0)) {
                const QString t = key.section(QChar(0), 0, 0), c = key.section(QChar(0), 1, 1);
                const PayMethod m = kindOf(c);
                receiptRow(c, t + u' ' + m.kind, f, 0, 2, m.name);
            }
            bar.step();
        }
    }

    // 5: all receipts per payment method, when there are two groups or more
    {
        const int mode = columns.indexOf(u"PMode"_s), group = columns.indexOf(u"Depart_Name"_s);
        const int code = columns.indexOf(u"PayMentCode"_s), name = columns.indexOf(u"PayMentName"_s);
        std::map<QString, int, Collation::Less> groups;
        std::map<QString, QPair<Figures, QString>, Collation::Less> totals;
        for (const QVariantList &r : std::as_const(rows)) {
            if (r.at(mode).toInt() != 2)
                continue;
            groups[r.at(group).toString()] = 1;
            auto &t = totals[r.at(code).toString() + QChar(0) + r.at(name).toString()];
            t.second = r.at(name).toString();
            for (int k = 0; k < 3; ++k)
                t.first.w[size_t(k)][0] += Money::fromVariant(r.at(columns.indexOf(QStringList{u"M20"_s, u"M22"_s, u"M24"_s}.at(k))));
        }
        if (groups.size() >= 2)
            for (const auto &[key, t] : totals)
                if (t.first.anyAbove0(0))
                    receiptRow(key.section(QChar(0), 0, 0), u"以上所有收款汇总"_s, t.first, 0, 3, t.second);
    }

    Transaction tx;
    st.clear();
    st.insertRows(columns, rows);
    tx.commit();
    return int(rows.size());
}

}
