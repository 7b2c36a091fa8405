#include "core/data/MoneyRange.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Notify.h"
#include "core/data/Recordset.h"
#include "core/data/Staging.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace MoneyRange {

namespace {

constexpr double kHighest = 922337203685477.5807;
// how a list that names only some of its rows says how many there are (someOf)
QString more()
{
    return u"……等共 "_s;
}
constexpr double kNear = kHighest / 1000;   // no centre's figure comes near it
const double kFactor = std::sqrt(kHighest);   // a figure that a product of two passes the range from

// the fields a row is known by, in the order they name it, and what a manager calls them
struct Code {
    QString field;
    QString label;
};
const QList<Code> &codes()
{
    static const QList<Code> list{
        {u"CardNo"_s, u"卡号"_s},         {u"BillCode"_s, u"单号"_s},      {u"BookingNo"_s, u"团号"_s},
        {u"EmpCode"_s, u"技师"_s},        {u"Code"_s, QString()},          {u"PriceID"_s, u"项目"_s},       {u"ContractNo"_s, u"合同"_s},
        {u"PayMentCode"_s, u"付款方式"_s}, {u"CardType"_s, u"卡类型"_s},    {u"HandCode"_s, u"手牌"_s},
        {u"HandType"_s, u"手牌类型"_s},    {u"HouseType"_s, u"房型"_s},     {u"JobCode"_s, u"工种"_s},
        {u"RoleId"_s, u"角色"_s},          {u"TypeCode"_s, u"优惠券类型"_s}, {u"TempLate_Name"_s, u"模板"_s},
        {u"TemplateName"_s, u"模板"_s},    {u"GroupName"_s, u"团体"_s},     {u"ID"_s, u"序号"_s}};
    return list;
}

void tablesOf(const QString &sql, QStringList &out, int depth = 0);

// the staff's tables know a person by the same code as the technicians' do; a view by the tables it reads
QString labelOf(const Code &c, const QString &table)
{
    // a staff table's own code column ("Code") names its staff member; elsewhere it names nothing known
    if ((c.field != u"EmpCode"_s && c.field != u"Code"_s) || table.isEmpty())
        return c.label;
    auto staff = [](const QString &t) {
        return t.startsWith(u"S_"_s, Qt::CaseInsensitive) || t.startsWith(u"Person"_s, Qt::CaseInsensitive);
    };
    if (staff(table))
        return u"员工"_s;
    if (const BaseSchema::Table *t = BaseSchema::find(table); t && t->isView()) {
        QStringList read;
        tablesOf(t->select, read);
        if (std::any_of(read.cbegin(), read.cend(), staff))
            return u"员工"_s;
    }
    return c.label;
}

bool isMoneyType(const QString &type)
{
    return type == u"money"_s || type == u"smallmoney"_s;
}

// the tables of the base schema a statement names, a view's by its query
void tablesOf(const QString &sql, QStringList &out, int depth)
{
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_]*"_s);
    for (auto it = word.globalMatch(sql); it.hasNext();) {
        const BaseSchema::Table *t = BaseSchema::find(it.next().captured());
        if (!t || out.contains(t->name))
            continue;
        if (!t->isView())
            out << t->name;
        else if (depth < 3)
            tablesOf(t->select, out, depth + 1);
    }
}

struct Held {
    double figure;
    QString text;
};

// the rows of one table holding figures of `least` and more, each by the codes a list shows it by (a
// row known by its number alone is none a manager finds) and its figure by `caption`
void rowsOf(const BaseSchema::Table &t, QList<Held> &out, double least, const QStringList &statements, const QString &caption)
{
    // the money columns the statements read: a table joined for its names adds up none of its own
    static const QRegularExpression everyColumn(u"(select\\s+(top\\s+\\d+\\s+)?(distinct\\s+)?\\*|\\.\\*)"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    const bool all = std::any_of(statements.cbegin(), statements.cend(), [](const QString &s) { return everyColumn.match(s).hasMatch(); });
    QStringList money, named;
    for (const BaseSchema::Column &c : t.columns) {
        if (!isMoneyType(c.type))
            continue;
        const QRegularExpression word(u"(?<![A-Za-z0-9_])"_s + QRegularExpression::escape(c.name) + u"(?![A-Za-z0-9_])"_s,
                                      QRegularExpression::CaseInsensitiveOption);
        if (all || std::any_of(statements.cbegin(), statements.cend(), [&](const QString &s) { return word.match(s).hasMatch(); }))
            money << c.name;
    }
    if (money.isEmpty())
        return;
    for (const Code &code : codes())
        for (const BaseSchema::Column &c : t.columns)
            if (c.name.compare(code.field, Qt::CaseInsensitive) == 0 && !named.contains(c.name))
                named << c.name;
    QStringList near;
    QVariantList params;
    for (const QString &m : money) {
        near << u"abs(%1)>=?"_s.arg(m);
        params << least;
    }
    Database &db = DBConn();
    const Recordset rs = db.query(u"SELECT %1 FROM %2 WHERE %3"_s.arg((named + money).join(u','), t.name, near.join(u" OR "_s)),
                                  params);
    for (int r = 0; r < rs.recordCount(); ++r) {
        double figure = 0;
        for (const QString &m : money)
            if (const double v = rs.valueAt(r, rs.fieldIndex(m)).toDouble(); std::fabs(v) > std::fabs(figure))
                figure = v;
        const QString name = rowName(named, [&](int i) { return rs.valueAt(r, rs.fieldIndex(named.at(i))); }, t.name);
        if (name.isEmpty() || name.startsWith(u"序号 "_s))
            continue;
        out << Held{figure, u"%1 的%2 %3"_s.arg(name, caption, figureText(figure))};
    }
}

struct Told {
    QStringList lines;
    QStringList rows;    // the rows behind the totals told, as the lists name them
    QStringList found;   // those the statements that added totals up read, where no list named any
    bool due = false;
};
Told &told()
{
    static Told t;
    return t;
}

void note(const QString &line, const QStringList &rows, bool fromList)
{
    Told &t = told();
    if (!t.lines.contains(line))
        t.lines << line;
    QStringList &kept = fromList ? t.rows : t.found;
    for (const QString &r : rows)
        if (!kept.contains(r))
            kept << r;
    if (t.due)
        return;
    t.due = true;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &tellNow, Qt::QueuedConnection);
    else
        tellNow();
}

// rows of the tables `statements` read holding figures of `least` and more, the largest first
QStringList holding(const QStringList &statements, double least, int most, const QString &caption)
{
    QList<Held> held;
    try {
        Database &db = DBConn();
        if (!db.isOpen())
            return {};
        QStringList tables;
        for (const QString &sql : statements)
            tablesOf(sql, tables);
        // a staging table's rows are the program's own, made from rows of the tables a run read
        for (const QString &t : std::as_const(tables))
            if (!Staging::isStagingTable(t))
                rowsOf(*BaseSchema::find(t), held, least, statements, caption);
    } catch (const DbError &) {
        // the failure is told without them
    }
    std::stable_sort(held.begin(), held.end(), [](const Held &a, const Held &b) { return std::fabs(a.figure) > std::fabs(b.figure); });
    QStringList out;
    for (const Held &h : std::as_const(held))
        if (!out.contains(h.text))
            out << h.text;
    return someOf(out, most, caption);
}

}

bool fits(double figure)
{
    if (!std::isfinite(figure))
        return false;
    // far inside the range at once: a list asks for every cell it paints
    return std::fabs(figure) < 9e14 || Money::fromNumber(figure).has_value();
}

bool nearRange(double figure)
{
    return !(std::fabs(figure) < kNear);
}

QString figureText(double figure)
{
    return std::isfinite(figure) ? QString::number(figure, 'f', 2) : QString::number(figure);
}

QString unshown()
{
    return u"超出范围"_s;
}

QString rowName(const QStringList &fields, const std::function<QVariant(int)> &value, const QString &table)
{
    // a second code where the first names many rows (a card's ledger: its bill; a bill: its item)
    static const QStringList seconds{u"BillCode"_s, u"EmpCode"_s, u"PriceID"_s};
    QStringList parts;
    QString first;   // the first code's value: a second holding it is the same code joined again (a card's
                     // number staged where an item's code stands), no code of another kind
    for (const Code &c : codes()) {
        if (parts.size() == 2 || (c.field == u"ID"_s && !parts.isEmpty()))
            break;
        if (!parts.isEmpty() && !seconds.contains(c.field))
            continue;
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(c.field, Qt::CaseInsensitive) == 0) {
                const QString v = value(i).toString().trimmed();
                if (const QString label = labelOf(c, table); !v.isEmpty() && !label.isEmpty() && v != first) {
                    parts << label + u' ' + v;
                    if (first.isEmpty())
                        first = v;
                }
                break;
            }
    }
    return parts.join(u' ');
}

bool isCode(const QString &field)
{
    return field.compare(u"ID"_s, Qt::CaseInsensitive) != 0
        && std::any_of(codes().cbegin(), codes().cend(), [&](const Code &c) { return c.field.compare(field, Qt::CaseInsensitive) == 0; });
}

QString rowName(const Recordset &rs, int viewRow)
{
    const QStringList fields = rs.fieldNames();
    return rowName(fields, [&](int i) { return rs.valueAt(viewRow, i); }, rs.baseTable());
}

QStringList rowsHolding(const QString &sql, int most, const QString &caption)
{
    const QStringList statements = sql.isEmpty() ? Database::latestStatements() : QStringList{sql};
    // no caption known: the amount
    const QString as = caption.trimmed().isEmpty() ? u"金额"_s : caption.trimmed();
    QStringList out = holding(statements, kNear, most, as);
    // none near the range: a product of two figures passed it, one of which is past its square root
    if (out.isEmpty())
        out = holding(statements, kFactor, most, as);
    return out;
}

namespace {
QList<std::function<QString(const QString &)>> &captionScopes()
{
    thread_local QList<std::function<QString(const QString &)>> scopes;
    return scopes;
}
}

Captions::Captions(std::function<QString(const QString &field)> caption)
{
    captionScopes().append(std::move(caption));
}

Captions::~Captions()
{
    captionScopes().removeLast();
}

QString caption(const QString &field)
{
    const auto &scopes = captionScopes();
    for (auto it = scopes.crbegin(); it != scopes.crend(); ++it)
        if (const QString c = (*it)(field).trimmed(); !c.isEmpty())
            return c;
    return QString();
}

QStringList rowsBehind(const QList<std::pair<double, QString>> &figures, const QString &caption, int most, bool factors)
{
    QList<std::pair<double, QString>> near;
    for (const auto &f : figures)
        if ((factors ? !(std::fabs(f.first) < kFactor) : nearRange(f.first)) && !f.second.isEmpty())
            near << f;
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return std::fabs(a.first) > std::fabs(b.first); });
    const QString as = caption.trimmed().isEmpty() ? u"金额"_s : caption.trimmed();
    QStringList out;
    for (const auto &f : std::as_const(near)) {
        const QString line = u"%1 的%2 %3"_s.arg(f.second, as, figureText(f.first));
        if (!out.contains(line))
            out << line;
    }
    return someOf(out, most, as);
}

QStringList someOf(const QStringList &rows, int most, const QString &caption)
{
    if (rows.size() <= most)
        return rows;
    return rows.mid(0, most) << more() + u"%1 行的%2"_s.arg(rows.size()).arg(caption.trimmed().isEmpty() ? u"金额"_s : caption.trimmed());
}

void tellUnshown(const QString &what)
{
    note(what, {}, true);
}

void tellUnshownTotal(const QString &what)
{
    // the rows behind it, of the tables the statement that added it up read: looked for at once, as
    // the statements run from here on read other tables
    const QString last = Database::lastStatement();
    note(what, last.isEmpty() ? QStringList() : rowsHolding(last), false);
}

void tellUnshownTotal(const QString &what, const QStringList &rows)
{
    note(what, rows, true);
}

void tellNow()
{
    Told t = std::exchange(told(), Told());
    if (t.lines.isEmpty())
        return;
    QString text = u"以下金额超出金额能存放的范围（-922337203685477.5808 至 922337203685477.5807），不能显示：\n"_s
        + t.lines.join(u'\n');
    // the rows behind the totals that no line above names already; a list's count of its rows
    // (someOf) only after rows of it that remain
    QStringList rows;
    bool listed = false;
    for (const QString &r : std::as_const(t.rows.isEmpty() ? t.found : t.rows)) {
        if (r.startsWith(more())) {
            if (listed)
                rows << r;
            listed = false;
        } else if (std::none_of(t.lines.cbegin(), t.lines.cend(), [&](const QString &l) { return r.startsWith(l + u' '); })) {
            rows << r;
            listed = true;
        }
    }
    if (!rows.isEmpty())
        text += u"\n请修改：\n"_s + rows.join(u'\n');
    Notify::inform(text, QString());
}

std::optional<Money> read(const QVariant &amount)
{
    try {
        return Money::fromVariant(amount);
    } catch (const MoneyOverflow &) {
        return std::nullopt;
    }
}

std::optional<Money> sum(std::optional<Money> a, std::optional<Money> b)
{
    if (!a || !b)
        return std::nullopt;
    try {
        return *a + *b;
    } catch (const MoneyOverflow &) {
        return std::nullopt;
    }
}

QString text(std::optional<Money> amount, const QString &what, const std::function<QString(Money)> &form)
{
    if (amount)
        return form ? form(*amount) : amount->toText(2);
    tellUnshownTotal(what);
    return unshown();
}

QString shown(const QVariant &amount, const QString &what, const std::function<QString(Money)> &form)
{
    return text(read(amount), what, form);
}

}
