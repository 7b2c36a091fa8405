#include "clockstats/ClockStatsRun.h"

#include "clockstats/StatConditions.h"
#include "clockstats/StatFormula.h"
#include "clockstats/StatTemplate.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/FormulaFigures.h"
#include "core/data/Globals.h"
#include "core/data/MoneyRange.h"
#include "core/data/Settings.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"
#include "core/ui/Messages.h"

#include <QHash>
#include <map>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <optional>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

void ClockStatsState::clearColumns()
{
    captions = {};
    printed = {};
    isFormula = {};
    counts = {};
    conditions = {};
    formulas = {};
}

QStringList ClockStatsState::zeroDivisorNotes() const
{
    QStringList out;
    for (auto it = zeroDivisors.cbegin(); it != zeroDivisors.cend(); ++it)
        out << u"“%1”（M%2）：%3 名技师的除数为零，已按 0 计算（%4）"_s.arg(captions[size_t(it.key())])
                   .arg(it.key())
                   .arg(it->size())
                   .arg(FormulaFigures::listed(*it));
    return out;
}

namespace {

constexpr qint64 kNone = -999 * Money::unitsPerYuan;   // no start position

// One template row as the run reads it.
struct TemplateRow {
    QString itemValue;
    QString definition;
    bool item = true;   // layout "A"
};

// An item column's parameters.
struct ItemColumn {
    int n = 0;
    QString name;
    QString items;      // empty: none
    QString kinds;      // empty: every clock kind
    QString guest;
    int valueKind = 0;  // <= 0 clocks, 1 amount due, else amount received
    Money x, y;
    bool starred = false;
};

// A row of the period, the texts interned.
struct SourceRow {
    int emp;
    int hand;
    int price;
    qint64 source;
    qint64 workSele;
    bool workSeleNull;
    bool walkIn;
    bool groupGuest;
    Money clocks, due, received;
    double hourNum;
    int past = -1;   // the line's figures past what money holds (Run::pastFigures), where it has any
};

// a line's clocks, due and received amounts, each where it is past what money holds
using PastFigures = std::array<std::optional<double>, 3>;

// The texts of a column, each once (by its UTF-8 bytes), and their places in the collation's order.
struct Interned {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view t) const { return std::hash<std::string_view>()(t); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> index;
    QStringList texts;
    std::vector<std::string> bytes;
    int of(QByteArrayView utf8)
    {
        const std::string_view key(utf8.data(), size_t(utf8.size()));
        const auto it = index.find(key);
        if (it != index.end())
            return it->second;
        texts << QString::fromUtf8(utf8);
        bytes.emplace_back(key);
        return index.emplace(std::string(key), int(texts.size()) - 1).first->second;
    }
    // f(k) for each text k equal to t as the database compares (found by the collation's hash)
    template <typename F>
    void forEqual(const std::string &t, F f) const
    {
        const auto hash = [](const std::string &x) { return Collation::hashUtf8(x.data(), int(x.size())); };
        if (buckets.size() != bytes.size()) {
            buckets.clear();
            for (size_t k = 0; k < bytes.size(); ++k)
                buckets.emplace(hash(bytes[k]), int(k));
        }
        const auto [from, to] = buckets.equal_range(hash(t));
        for (auto it = from; it != to; ++it)
            if (Collation::compareUtf8(bytes[size_t(it->second)].data(), int(bytes[size_t(it->second)].size()), t.data(),
                                       int(t.size()))
                == 0)
                f(it->second);
    }
    mutable std::unordered_multimap<size_t, int> buckets;
    // each text's rank in the database's order of the texts (equal texts share a rank)
    std::vector<int> ranks() const { return Collation::ranksUtf8({bytes.begin(), bytes.end()}); }
};

// codes compared as the database does: letter case and trailing blanks do not count
bool sameCode(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    QStringView x(a), y(b);
    while (x.endsWith(u' '))
        x.chop(1);
    while (y.endsWith(u' '))
        y.chop(1);
    return x.size() == y.size() && x.compare(y, Qt::CaseInsensitive) == 0;
}

// a whole number as the run takes it: rounded, halves to the even one
int wholeNumber(double v)
{
    return int(std::nearbyint(v));
}

QString field(const StatTemplate::StatDefinitionFields &f, int i)
{
    const QString v = i < f.fields.size() ? f.fields.at(i) : QString();
    return v == u"Null"_s ? QString() : v;
}

ItemColumn readItemColumn(int n, const QString &definition)
{
    const StatTemplate::StatDefinitionFields f = StatTemplate::SplitColumnDefinition(definition);
    ItemColumn c;
    c.n = n;
    c.name = f.name;
    c.items = field(f, 0);
    c.kinds = field(f, 1);
    const QString rule = field(f, 2);
    c.guest = field(f, 3);
    c.valueKind = wholeNumber(TextUtil::leadingNumber(field(f, 4)));
    if (rule.contains(u'-')) {
        QString r = rule;
        if (r.startsWith(u'*')) {
            c.starred = true;
            r.remove(0, 1);
        }
        const int dash = r.indexOf(u'-');
        c.x = Money::fromDouble(TextUtil::leadingNumber(r.left(dash)));
        c.y = Money::fromDouble(TextUtil::leadingNumber(r.mid(dash + 1)));
    }
    return c;
}

// The figures of one bill group.
class GroupWalk {
public:
    void reset()
    {
        L = W = P = O = Money();
        S = R = Money::fromUnits(kNone);
    }
    void listed(Money clocks, Money amount)
    {
        W += amount;
        L += clocks;
        if (S.units() == kNone)
            S = P;
        if (L <= Money())
            S = Money::fromUnits(kNone);
        P += clocks;
    }
    void other(Money clocks)
    {
        if (R.units() == kNone)
            R = P;
        O += clocks;
        if (O <= Money()) {
            if (S >= R)
                S = Money();
            R = Money::fromUnits(kNone);
        }
        P += clocks;
    }
    Money figure(const ItemColumn &c) const
    {
        if (c.valueKind > 0)
            return W;
        Money l = L;
        if (c.x < c.y) {
            const Money a = c.starred ? S : Money();
            const Money hi = std::min(a + l, c.y), lo = std::max(a, c.x);
            l = hi > lo ? hi - lo : Money();
        }
        return l;
    }

private:
    Money L, W, P, O, S, R;
};

const QStringList &kPlaceholders = StatFormula::amountFields();

// the sums a placeholder stands for, by technician code, or by code + two blanks + name
QHash<QString, Money> placeholderSums(Database &db, const QString &name, const QString &start, const QString &end)
{
    QString sql;
    if (name == kPlaceholders.at(0) || name == kPlaceholders.at(1))
        sql = u"Select Sum(Penalty_Money) As S,EmpCode As K From Emp_Penalty Where Penalty_Date>=? And Penalty_Date<=?"
              " And PenaltyType=%1 And Cancel_ModiTime Is Null Group By EmpCode"_s.arg(name == kPlaceholders.at(0) ? 1 : 0);
    else
        sql = u"Select Sum(TcModi) As S,TcUser As K From %1 Where %2>=? And %2<=? And Coalesce(TcGroup,0)=1 Group By TcUser"_s
                  .arg(name == kPlaceholders.at(2) ? u"Servfee_Detail"_s : u"ServFee_CardTcList"_s,
                       name == kPlaceholders.at(2) ? u"OrderTime"_s : u"AcTime"_s);
    QHash<QString, Money> sums;
    Recordset r = db.query(sql, {start, end});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        if (!sums.contains(r.text(u"K"_s)))
            sums.insert(r.text(u"K"_s), Money::fromVariant(r.value(u"S"_s)));
    return sums;
}

// Before a formula column's statement over the operator's rows `where` picks: refused when a figure is
// past what a money column holds; the technicians whose figure met a zero divisor are added to `zero`.
void checkFigures(Database &db, const QString &caption, const SqlPiece &f, const SqlPiece &wide, const QString &where,
                  const QVariantList &keys, QStringList &zero)
{
    const FormulaFigures::Rows rows = FormulaFigures::check(
        db, u"RptAllSum.PriceID,RptAllSum.PriceName"_s,
        u" From RptAllSum LEFT OUTER JOIN Employee ON RptAllSum.PriceID = Employee.EmpCode Where "_s + where, keys, f, wide);
    if (!rows.pastMoney.isEmpty())
        throw StatFigureError(u"“%1”的计算结果过大，超出金额能存放的范围（技师 %2），本次统计的结果已全部撤消。"_s
                                      .arg(caption, FormulaFigures::listed(rows.pastMoney)));
    for (const QString &who : rows.zeroDivisor)
        if (!zero.contains(who))
            zero << who;
}

// One formula column over the operator's rows; the technicians whose figure met a zero divisor (taken
// as 0) are added to `zero`. Throws DbError or StatDefinitionError (a figure past money's range too,
// before anything of the column is written).
void computeFormula(int n, const QString &caption, const QString &formula, const QString &start, const QString &end,
                    QStringList &zero, bool placeholdersZero = false)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    const SqlPiece whole = StatFormula::ToSql(formula, d);   // a refused formula sends nothing
    const QString op = loginUser();
    const QString column = u"M%1"_s.arg(n);
    const QString join = u"RptAllSum.PriceID = Employee.EmpCode"_s;
    QStringList named;
    for (const QString &ph : kPlaceholders)
        if (!placeholdersZero && formula.contains(ph))
            named << ph;
    if (named.isEmpty()) {
        checkFigures(db, caption, whole, StatFormula::ToSql(formula, d, {}, true), u"RptAllSum.UserCode=?"_s, {op}, zero);
        // the figure is kept as the server's money column keeps it: 4 decimals a row
        db.exec(d.updateFromLeftJoin(u"RptAllSum"_s, column, d.moneyRound(whole.text), u"Employee"_s, join, u"RptAllSum.UserCode=?"_s),
                whole.params + QVariantList{op});
    } else {
        QList<QHash<QString, Money>> sums;
        for (const QString &ph : named)
            sums << placeholderSums(db, ph, start, end);
        Recordset rows = db.query(u"Select PriceID,PriceName From RptAllSum Where UserCode=?"_s, {op});
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            const QString code = rows.text(u"PriceID"_s);
            const auto amount = [&](const QString &field) -> QVariant {
                const qsizetype i = named.indexOf(field);
                if (i < 0)
                    return {};
                const bool byCode = field == kPlaceholders.at(0) || field == kPlaceholders.at(1);
                const QString key = byCode ? code : code + u"  "_s + rows.text(u"PriceName"_s);
                const auto it = sums.at(i).constFind(key);
                return it == sums.at(i).cend() ? QVariant(0) : it->toVariant();
            };
            const SqlPiece e = StatFormula::ToSql(formula, d, amount);
            const QString where = u"RptAllSum.UserCode=? And RptAllSum.PriceID=?"_s;
            checkFigures(db, caption, e, StatFormula::ToSql(formula, d, amount, true), where, {op, code}, zero);
            db.exec(d.updateFromLeftJoin(u"RptAllSum"_s, column, d.moneyRound(e.text), u"Employee"_s, join, where),
                    e.params + QVariantList{op, code});
        }
    }
}

void failRun(const ClockStatsParams &p, int current, const QString &caption, const QString &text, bool dataFault)
{
    // a figure past what money holds is the data's fault, named by its row, not the template's, under
    // the caption the window shows its column by
    const QString msg = current < 0 ? u"统计报表时出错，原因：\r\n"_s + text
                        : dataFault  ? (caption.isEmpty() ? u"统计项目 M%1 时出错，原因：\r\n"_s.arg(current)
                                                          : u"统计项目“%1”时出错，原因：\r\n"_s.arg(caption))
                                + text
                                     : u"统计项目 M%1 时出错，可能是模板定义有误。原因：\r\n"_s.arg(current) + text;
    Messages::show(p.parent, msg, p.title, Messages::Critical);
    try {
        Staging(u"RptAllSum"_s).clear();
    } catch (const DbError &) {
        // the run's message has been shown; rows that cannot be deleted are cleared by the next run
    }
}

// a figure past what money holds, met in the rows or computed from them
bool isDataFault(const std::exception &e)
{
    return dynamic_cast<const MoneyOverflow *>(&e) || dynamic_cast<const StatFigureError *>(&e);
}

// the caption the window shows the column by
QString captionOf(const ClockStatsState &state, int n)
{
    return n >= 0 && n < ClockStatsState::kColumns ? state.captions[size_t(n)] : QString();
}

// A figure past what money holds that the run met: named by the caption of the column it was to be
// written into ("M8"), else of the column being computed; answers that caption
QString namePast(MoneyOverflow &e, const ClockStatsState &state, int current)
{
    static const QRegularExpression written(u"^M(\\d+)$"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = written.match(e.field());
    const QString caption = captionOf(state, m.hasMatch() ? m.captured(1).toInt() : current);
    e.named(QString(), caption);
    return caption;
}

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->text();
    if (const auto *def = dynamic_cast<const StatDefinitionError *>(&e))
        return def->text();
    return QString::fromLocal8Bit(e.what());
}

// the formula columns of the state in the text order of their numbers
std::vector<int> formulaOrder(const ClockStatsState &state)
{
    std::vector<int> order;
    for (int n = 0; n < ClockStatsState::kColumns; ++n)
        if (state.isFormula[size_t(n)])
            order.push_back(n);
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return StatTemplate::itemValueText(a) < StatTemplate::itemValueText(b); });
    return order;
}

class Run {
public:
    Run(const ClockStatsParams &p, const QString &start, const QString &end, const QString &stamp, ClockStatsState &s,
        bool grouped = false)
        : p(p), start(start), end(end), stamp(stamp), state(s), db(DBConn()), grouped(grouped)
    {
    }
    bool exec();

private:
    const ClockStatsParams &p;
    const QString start, end, stamp;
    ClockStatsState &state;
    Database &db;
    const bool grouped;   // the form that counts from the sums of each bill group
    int current = -1;   // the column being computed
    bool handGroup = true;
    int threshold = 0;
    std::vector<SourceRow> rows;
    std::vector<PastFigures> pastFigures;
    QString readSql;   // the statement the lines were read with
    Interned emps, hands, prices;
    QStringList empOrder;
    QHash<QString, std::array<qint64, ClockStatsState::kColumns>> figures;
    std::vector<int> written;   // item columns counted
    QList<CatalogueCodes::Missing> goneItems;   // the item codes of the lines read that the catalogue lacks

    void info(const QString &text) { Messages::info(p.parent, text, p.title); }
    QString summary() const;
    std::vector<TemplateRow> readTemplate();
    void technicianFilters(const QString &t, QString &sql, QVariantList &params) const;
    bool filtersByEmployee() const;
    void readRows();
    void count(const ItemColumn &c);
    void refusePast(const SourceRow &row, const ItemColumn &c, bool listed) const;
    void countGrouped(const ItemColumn &c);
    void addFigure(const QString &code, int n, Money total);
    void write();
    SqlPiece drillDown(const ItemColumn &c) const;
};

QString Run::summary() const
{
    const QString f = u"yyyy-MM-dd HH:mm:ss"_s;
    QString s = u"统计时间:"_s + p.periodStart.toString(f) + u" 至 "_s + p.periodEnd.toString(f)
        + (p.basis == 1 ? u"(按结帐时间统计)"_s : u"(按开单时间统计)"_s);
    if (p.inService > 0)
        s += u"，在/离职="_s + p.inServiceText;
    if (!p.jobCode.isEmpty())
        s += u"，技师工种="_s + p.jobText;
    if (!p.department.isEmpty())
        s += u"，技师部门="_s + p.departmentText;
    if (!p.sex.isEmpty())
        s += u"，技师性别="_s + p.sexText;
    return s;
}

std::vector<TemplateRow> Run::readTemplate()
{
    Recordset r = db.query(u"Select Item_Value,Item_Remark From System_Setup Where Main_Item=? And Sub_Item=? And %1<>''"
                           " And (Item_Remark Like 'A%' Or Item_Remark Like 'B%')"_s
                               .arg(db.dialect().blank(u"Item_Value"_s)),
                           {StatTemplate::kMainItem, p.templateName});
    std::vector<TemplateRow> out;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        const QString def = r.text(u"Item_Remark"_s);
        out.push_back({r.text(u"Item_Value"_s), def, def.at(0).toUpper() == u'A'});
    }
    std::stable_sort(out.begin(), out.end(), [](const TemplateRow &a, const TemplateRow &b) {
        return a.itemValue < b.itemValue;
    });
    return out;
}

// Every row of the period that any column may count, in the grouping order, read once.
void Run::technicianFilters(const QString &t, QString &sql, QVariantList &params) const
{
    if (!p.empCode.isEmpty()) {
        sql += u" And %1.EmpCode=?"_s.arg(t);
        params << p.empCode;
    }
    if (p.inService == 1)
        sql += u" And Employee.OutJobDate Is Null And Employee.EmpCode<>''"_s;
    else if (p.inService == 2)
        sql += u" And Employee.OutJobDate Is Not Null"_s;
    else if (p.inService == 3)
        sql += u" And Employee.EmpCode Is Null"_s;
    if (!p.jobCode.isEmpty()) {
        sql += u" And Employee.JobCode=?"_s;
        params << p.jobCode;
    }
    if (!p.department.isEmpty()) {
        sql += u" And Employee.Depart_Name=?"_s;
        params << p.department;
    }
    if (!p.sex.isEmpty())
        sql += p.sex == u"男"_s ? u" And Coalesce(Employee.Sex,0)=1"_s : u" And Coalesce(Employee.Sex,0)=0"_s;
}

bool Run::filtersByEmployee() const
{
    return p.inService != 0 || !p.jobCode.isEmpty() || !p.department.isEmpty() || !p.sex.isEmpty();
}

void Run::readRows()
{
    const Dialect &d = db.dialect();
    const bool checkout = p.basis == 1;
    const QString t = checkout ? u"Orders"_s : u"Center_Orders"_s;
    // The lines alone: their item's hours and their technician's rows (a line counts once for each, as
    // the join would count it) are looked up below once for each code, and the grouping order is made
    // once the codes are ranked, rather than compared again for every line. The technician's rows join
    // only where the conditions ask of them.
    const bool byEmployee = filtersByEmployee();
    const QString employee = byEmployee ? u" LEFT OUTER JOIN Employee ON %1.EmpCode=Employee.EmpCode"_s.arg(t) : QString();
    QString sql;
    QVariantList params;
    if (checkout) {
        sql = u"SELECT Orders.PriceID,Orders.ItemNum As WNum,Orders.ShouldMoney,Orders.RecvMoney,Orders.BillID As SourceID,"
              "Orders.EmpCode,Orders.HandCode,Orders.WorkSele,"
              "Case When %1='' Then 1 Else 0 End As WalkIn,Case When Orders.BookingNo<>'' Then 1 Else 0 End As GroupGuest,"
              "Orders.WorkStartTime As StartKey,Orders.OrderID As RowKey FROM Orders"_s.arg(d.blank(u"Orders.BookingNo"_s))
            + employee
            + u" Where Orders.RecvTime>=? And Orders.RecvTime<=? And Orders.EmpCode<>'' And Orders.HandCode<>''"_s;
    } else {
        sql = u"SELECT Center_Orders.PriceID,Center_Orders.ItemNum As WNum,0 As ShouldMoney,0 As RecvMoney,"
              "Center_Orders.SourceID,Center_Orders.EmpCode,Center_Orders.HandCode,Center_Orders.WorkSele,"
              "Case When Center_Orders.OrderID=0 Or (Orders.OrderID Is Not Null And %1='') Then 1 Else 0 End As WalkIn,"
              "Case When Orders.BookingNo<>'' Then 1 Else 0 End As GroupGuest,Null As StartKey,Center_Orders.ID As RowKey"
              " FROM Center_Orders"_s.arg(d.blank(u"Orders.BookingNo"_s))
            + employee
            // the checkout line behind the order tells the guest kind (OrderID is the line's key)
            + u" LEFT OUTER JOIN Orders ON Orders.OrderID=Center_Orders.OrderID"
              " Where Center_Orders.ModiTime>=? And Center_Orders.ModiTime<=? And Center_Orders.EmpCode<>''"
              " And Center_Orders.HandCode<>''"_s;
    }
    params << start << end;
    technicianFilters(t, sql, params);

    struct Keys {
        double source, workSele, row;
        bool sourceNull, workSeleNull, rowNull, startNull;
        quint32 start, startLen;   // in the starts' buffer
    };
    std::vector<Keys> keys;
    std::string starts;
    std::vector<SourceRow> read;
    int cPrice = -1, cNum = 0, cDue = 0, cRecv = 0, cSource = 0, cEmp = 0, cHand = 0, cSele = 0, cWalk = 0, cGroup = 0,
        cStart = 0, cRow = 0;
    // a whole number as a recordset's value gives it (toLongLong)
    const auto whole = [](const RowView &r, int c) {
        return r.kind(c) == SqlValue::Integer ? r.integer(c) : r.kind(c) == SqlValue::Null ? 0 : r.value(c).toLongLong();
    };
    // a figure past what money holds refuses the run only where a column counts it (a count of clocks
    // never reads the line's amounts): kept aside until then
    pastFigures.clear();
    readSql = sql;
    PastFigures past;
    const auto figure = [&](const RowView &r, int c, size_t which) {
        try {
            return r.money(c);
        } catch (const MoneyOverflow &) {
            past[which] = r.number(c);
            return Money();
        }
    };
    db.readRows(sql, params, [&](const RowView &r) {
        if (cPrice < 0) {
            cPrice = r.column(u"PriceID"), cNum = r.column(u"WNum"), cDue = r.column(u"ShouldMoney");
            cRecv = r.column(u"RecvMoney"), cSource = r.column(u"SourceID"), cEmp = r.column(u"EmpCode");
            cHand = r.column(u"HandCode"), cSele = r.column(u"WorkSele"), cWalk = r.column(u"WalkIn");
            cGroup = r.column(u"GroupGuest"), cStart = r.column(u"StartKey"), cRow = r.column(u"RowKey");
        }
        if (r.kind(cPrice) == SqlValue::Null)
            return;   // no item to join
        Keys k{};
        k.sourceNull = r.kind(cSource) == SqlValue::Null;
        k.source = r.number(cSource);
        k.workSeleNull = r.kind(cSele) == SqlValue::Null;
        k.workSele = r.number(cSele);
        k.rowNull = r.kind(cRow) == SqlValue::Null;
        k.row = r.number(cRow);
        k.startNull = r.kind(cStart) == SqlValue::Null;
        if (!k.startNull) {
            const QByteArrayView text = r.utf8(cStart);
            k.start = quint32(starts.size());
            k.startLen = quint32(text.size());
            starts.append(text.data(), size_t(text.size()));
        }
        keys.push_back(k);
        past = {};
        const Money clocks = figure(r, cNum, 0), due = figure(r, cDue, 1), received = figure(r, cRecv, 2);
        int pastAt = -1;
        if (past[0] || past[1] || past[2]) {
            pastAt = int(pastFigures.size());
            pastFigures.push_back(past);
        }
        read.push_back({emps.of(r.utf8(cEmp)), hands.of(r.utf8(cHand)), prices.of(r.utf8(cPrice)), whole(r, cSource),
                        whole(r, cSele), k.workSeleNull, r.integer(cWalk) != 0, r.integer(cGroup) != 0, clocks, due,
                        received, 0, pastAt});
    });

    // each item code's hours (an item no longer in the catalogue has none: its lines count as of no
    // hours, which the manager is told where the template counts by hours), each technician code's
    // rows (a line of a code with none counts once)
    std::vector<std::optional<double>> hours(size_t(prices.texts.size()));
    {
        Interned known;
        std::vector<double> knownHours;
        for (Recordset r = db.query(u"Select PriceID,HourNum From Prices Where PriceID Is Not Null"_s); !r.eof(); r.moveNext()) {
            const QByteArray id = r.value(0).toString().toUtf8();
            known.of(id);
            knownHours.push_back(r.value(1).toDouble());
        }
        // an item code is a key of the catalogue: one row at most
        for (size_t i = 0; i < hours.size(); ++i)
            known.forEqual(prices.bytes[i], [&](int k) { hours[i] = knownHours[size_t(k)]; });
        std::vector<qint64> lines(hours.size());
        for (const SourceRow &row : read)
            ++lines[size_t(row.price)];
        for (size_t i = 0; i < hours.size(); ++i)
            if (!hours[i] && lines[i] > 0)
                goneItems.append({prices.texts.at(int(i)), lines[i]});
        std::sort(goneItems.begin(), goneItems.end(), [](const CatalogueCodes::Missing &a, const CatalogueCodes::Missing &b) {
            return Collation::compare(a.code, b.code) < 0;
        });
    }
    std::vector<int> times(size_t(emps.texts.size()), 1);
    if (!byEmployee) {
        Interned known;
        std::vector<int> count;
        for (Recordset r = db.query(u"Select EmpCode From Employee Where EmpCode Is Not Null"_s); !r.eof(); r.moveNext()) {
            const int k = known.of(r.value(0).toString().toUtf8());
            count.resize(known.texts.size());
            ++count[size_t(k)];
        }
        for (size_t i = 0; i < times.size(); ++i) {
            int n = 0;
            known.forEqual(emps.bytes[i], [&](int k) { n += count[size_t(k)]; });
            times[i] = std::max(1, n);
        }
    }

    // the grouping order, as the database would sort: the technician, the bill, the clock kind, the
    // tag where the template groups by it, then the start and the row (nulls first)
    const std::vector<int> empRank = emps.ranks(), handRank = hands.ranks();
    struct Sorted {
        int emp, hand;
        const Keys *k;
        int row;
    };
    std::vector<Sorted> order;
    order.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i)
        order.push_back({empRank[size_t(read[i].emp)], handGroup ? handRank[size_t(read[i].hand)] : 0, &keys[i], int(i)});
    const auto nullsFirst = [](bool aNull, double a, bool bNull, double b) {
        return aNull != bNull ? (aNull ? -1 : 1) : aNull || a == b ? 0 : a < b ? -1 : 1;
    };
    const std::string_view text(starts);
    std::sort(order.begin(), order.end(), [&](const Sorted &x, const Sorted &y) {
        if (x.emp != y.emp)
            return x.emp < y.emp;
        const Keys &p = *x.k, &q = *y.k;
        if (const int c = nullsFirst(p.sourceNull, p.source, q.sourceNull, q.source))
            return c < 0;
        if (const int c = nullsFirst(p.workSeleNull, p.workSele, q.workSeleNull, q.workSele))
            return c < 0;
        if (x.hand != y.hand)
            return x.hand < y.hand;
        if (p.startNull != q.startNull)
            return p.startNull;
        if (!p.startNull)
            if (const int c = text.substr(p.start, p.startLen).compare(text.substr(q.start, q.startLen)))
                return c < 0;
        return nullsFirst(p.rowNull, p.row, q.rowNull, q.row) < 0;
    });
    rows.clear();
    rows.reserve(order.size());
    for (const Sorted &o : order) {
        SourceRow row = read[size_t(o.row)];
        row.hourNum = hours[size_t(row.price)].value_or(0);
        for (int n = times[size_t(row.emp)]; n > 0; --n)
            rows.push_back(row);
    }
}

SqlPiece Run::drillDown(const ItemColumn &c) const
{
    const bool checkout = p.basis == 1;
    SqlPiece piece;
    piece.text = checkout ? u" Orders.RecvTime>=? and Orders.RecvTime<=?"_s
                          : u" Center_Orders.ModiTime>=? and Center_Orders.ModiTime<=?"_s;
    piece.params << start << end;
    const QString t = checkout ? u"Orders"_s : u"Center_Orders"_s;
    for (const SqlPiece &part : {StatConditions::MakeListCondition(c.items, t + u".PriceID"_s, u"Char"_s),
                                 StatConditions::MakeListCondition(c.kinds, t + u".WorkSele"_s, u"Num"_s)}) {
        piece.text += part.text;
        piece.params += part.params;
    }
    return piece;
}

// The column's figures over the rows read: the rows its conditions keep, bill group by bill group.
void Run::count(const ItemColumn &c)
{
    const int nPrices = int(prices.texts.size());
    std::vector<char> passes(static_cast<size_t>(nPrices)), listed(static_cast<size_t>(nPrices));
    const QString slashes = StatConditions::MakeSlashList(c.items);
    QStringList codes;
    for (const QString &code : c.items.split(u',', Qt::SkipEmptyParts))
        codes << code;
    for (int i = 0; i < nPrices; ++i) {
        const QString &price = prices.texts.at(i);
        listed[size_t(i)] = !slashes.isEmpty() && slashes.contains(u'/' + price + u'/');
        bool pass = c.starred || codes.isEmpty();
        for (int k = 0; !pass && k < codes.size(); ++k)
            pass = sameCode(codes.at(k), price);
        passes[size_t(i)] = pass;
    }
    QList<double> kinds;
    for (const QString &k : c.kinds.split(u',', Qt::SkipEmptyParts))
        kinds << TextUtil::leadingNumber(k);
    const bool walkInOnly = c.guest == u"1"_s, groupOnly = c.guest == u"2"_s;

    GroupWalk group;
    const SourceRow *last = nullptr;
    Money total;
    const auto endGroup = [&] {
        if (last)
            total += group.figure(c);
    };
    const auto endTechnician = [&] {
        if (last)
            addFigure(emps.texts.at(last->emp), c.n, total);
        total = Money();
    };
    for (const SourceRow &row : rows) {
        if (!passes[size_t(row.price)])
            continue;
        if (!kinds.isEmpty() && (row.workSeleNull || !kinds.contains(double(row.workSele))))
            continue;
        if ((walkInOnly && !row.walkIn) || (groupOnly && !row.groupGuest))
            continue;
        if (!last || last->emp != row.emp) {
            endGroup();
            endTechnician();
            group.reset();
        } else if (last->source != row.source || last->workSele != row.workSele || last->workSeleNull != row.workSeleNull
                   || (handGroup && last->hand != row.hand)) {
            endGroup();
            group.reset();
        }
        last = &row;
        if (listed[size_t(row.price)]) {
            if (row.past >= 0)
                refusePast(row, c, true);
            group.listed(row.clocks, c.valueKind == 1 ? row.due : row.received);
        } else if (row.hourNum >= threshold) {
            if (row.past >= 0)
                refusePast(row, c, false);
            group.other(row.clocks);
        }
    }
    endGroup();
    endTechnician();
}

// A line the column counts holding a figure past what money holds that the column takes (its clocks; the
// amount a column of amounts counts where the line is of its items): refused under the column's caption,
// the lines holding such figures listed
void Run::refusePast(const SourceRow &row, const ItemColumn &c, bool listed) const
{
    const PastFigures &f = pastFigures[size_t(row.past)];
    std::optional<double> figure = f[0];
    if (!figure && listed && c.valueKind > 0)
        figure = f[c.valueKind == 1 ? 1 : 2];
    if (!figure)
        return;
    MoneyOverflow past(MoneyRange::figureText(*figure), readSql);
    past.named(QString(), c.name);
    throw past;
}

// The figures into the operator's rows: added to a technician's row, or a new row.
void Run::write()
{
    if (figures.isEmpty() || written.empty())
        return;
    const QString op = loginUser();
    QHash<QString, qint64> existing;
    Recordset mine = db.query(u"Select ID,PriceID From RptAllSum Where UserCode=?"_s, {op});
    for (mine.moveFirst(); !mine.eof(); mine.moveNext())
        if (!existing.contains(mine.text(u"PriceID"_s)))
            existing.insert(mine.text(u"PriceID"_s), mine.value(u"ID"_s).toLongLong());
    // the technicians' names, a code found as the database compares codes
    std::map<QString, QString, Collation::Less> names;
    Recordset emp = db.query(u"Select EmpCode,EmpName From Employee"_s);
    for (emp.moveFirst(); !emp.eof(); emp.moveNext())
        names.emplace(emp.text(u"EmpCode"_s), emp.text(u"EmpName"_s));

    QStringList cols{u"UserCode"_s, u"UserName"_s, u"PriceID"_s, u"PriceName"_s, u"ModiTime"_s};
    QStringList sets;
    for (int n : written) {
        cols << u"M%1"_s.arg(n);
        sets << u"M%1=M%1+?"_s.arg(n);
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << u"?"_s;
    for (const QString &m : NoDefaultMoneyColumns()) {
        if (!cols.contains(m)) {
            cols << m;
            marks << u"0"_s;
        }
    }
    Transaction tx;
    PreparedStatement insert(db, u"Insert Into RptAllSum (%1) Values (%2)"_s.arg(cols.join(u','), marks.join(u',')));
    PreparedStatement update(db, u"Update RptAllSum Set %1 Where ID=?"_s.arg(sets.join(u',')));
    for (const QString &code : empOrder) {
        const auto &f = figures[code];
        QVariantList values;
        for (int n : written)
            values << Money::fromUnits(f[size_t(n)]).toVariant();
        const auto it = existing.constFind(code);
        if (it != existing.cend()) {
            values << *it;
            update.run(values);
        } else {
            // a technician gone from the catalogue is named by the code
            const auto name = names.find(code);
            values = QVariantList{op, g().LoginUserName, code,
                                  CatalogueCodes::shown(code, name == names.end() ? std::nullopt : std::optional<QString>(name->second)),
                                  stamp}
                + values;
            insert.run(values);
        }
    }
    tx.commit();
}

void Run::addFigure(const QString &code, int n, Money total)
{
    if (total <= Money())
        return;
    auto it = figures.find(code);
    if (it == figures.end()) {
        it = figures.insert(code, {});
        empOrder << code;
    }
    (*it)[size_t(n)] += total.units();
}

// The grouped form: the database sums each bill group (technician, bill, clock kind, hand tag); a
// starred window starts where the clocks before the column's items in the bill end.
void Run::countGrouped(const ItemColumn &c)
{
    if (c.items.isEmpty())
        return;   // no item list: nothing is listed, as in the row-by-row form
    const Dialect &d = db.dialect();
    const bool checkout = p.basis == 1;
    const QString t = checkout ? u"Orders"_s : u"Center_Orders"_s;
    const QString source = checkout ? u"Orders.BillID"_s : u"Center_Orders.SourceID"_s;
    QString where = u" FROM %1 LEFT OUTER JOIN Employee ON %1.EmpCode=Employee.EmpCode Where %2>=? And %2<=?"
                    " And %1.EmpCode<>'' And %1.HandCode<>''"_s.arg(t, checkout ? u"Orders.RecvTime"_s : u"Center_Orders.ModiTime"_s);
    QVariantList params{start, end};
    technicianFilters(t, where, params);
    for (const SqlPiece &part : {StatConditions::MakeListCondition(c.items, u"PriceID"_s, u"Char"_s),
                                 StatConditions::MakeListCondition(c.kinds, u"WorkSele"_s, u"Num"_s)}) {
        where += part.text;
        params += part.params;
    }
    if (c.guest == u"1"_s)
        where += checkout ? u" And %1=''"_s.arg(d.blank(u"Orders.BookingNo"_s))
                          : u" And (Center_Orders.OrderID=0 Or Center_Orders.OrderID In (SELECT Orders.OrderID FROM Orders"
                            " WHERE %1=''))"_s.arg(d.blank(u"Orders.BookingNo"_s));
    else if (c.guest == u"2"_s)
        where += checkout ? u" And Orders.BookingNo<>''"_s
                          : u" And Center_Orders.OrderID In (SELECT Orders.OrderID FROM Orders WHERE Orders.BookingNo<>'')"_s;
    const QString keys = u"%1.EmpCode,%2,%1.WorkSele,%1.HandCode"_s.arg(t, source);
    Recordset r = db.query(u"SELECT Sum(%1.ItemNum) As WNum,%2,%3,%4 As SourceID,%1.EmpCode,%1.HandCode,%1.WorkSele%5"
                           " Group By %6 Order By %6"_s
                               .arg(t, checkout ? u"Sum(Orders.ShouldMoney) As ShouldMoney"_s : u"0 As ShouldMoney"_s,
                                    checkout ? u"Sum(Orders.RecvMoney) As RecvMoney"_s : u"0 As RecvMoney"_s, source, where, keys),
                           params);
    std::optional<StatConditions::BillClockIndex> before;
    if (c.starred && c.valueKind <= 0 && c.x < c.y) {
        const QString detail = checkout
            ? u"Select Orders.BillID As SourceID,Orders.EmpCode,Orders.PriceID,Orders.ItemNum From Orders"
              " Where Orders.EmpCode<>'' And Orders.BillID In (Select Distinct Orders.BillID%1)"
              " Order By Orders.WorkStartTime,Orders.OrderID"_s.arg(where)
            : u"Select Center_Orders.SourceID As SourceID,Center_Orders.EmpCode,Center_Orders.PriceID,Center_Orders.ItemNum"
              " From Center_Orders Where Center_Orders.EmpCode<>'' And Center_Orders.SourceID In"
              " (Select Distinct Center_Orders.SourceID%1) Order By Center_Orders.OperateTime,Center_Orders.ID"_s.arg(where);
        before.emplace(db.query(detail, params));
    }
    QString emp;
    Money total;
    int done = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        const QString code = r.text(u"EmpCode"_s);
        if (done > 0 && code != emp) {
            addFigure(emp, c.n, total);
            total = Money();
        }
        emp = code;
        ++done;
        if (c.valueKind > 0) {
            total += Money::fromVariant(r.value(c.valueKind == 1 ? u"ShouldMoney"_s : u"RecvMoney"_s));
            continue;
        }
        const Money clocks = Money::fromVariant(r.value(u"WNum"_s));
        if (clocks <= Money())
            continue;
        if (!(c.x < c.y)) {
            total += clocks;
            continue;
        }
        const Money a = before ? before->count(r.value(u"SourceID"_s).toLongLong(), code, c.items) : Money();
        const Money hi = std::min(a + clocks, c.y), lo = std::max(a, c.x);
        if (hi > lo)
            total += hi - lo;
    }
    if (done > 0)
        addFigure(emp, c.n, total);
}

bool Run::exec()
{
    state.clearColumns();
    state.timeBasis = p.basis;
    state.summaryText = summary();
    try {
        const QString option = StatTemplate::kOptionPrefix + p.templateName;
        if (!grouped) {
            handGroup = GetSysSetup(option, StatTemplate::kHandGroupOption, u"是"_s).toString() == u"是"_s;
            threshold = wholeNumber(TextUtil::leadingNumber(GetSysSetup(option, StatTemplate::kMinutesOption, u"0"_s).toString()));
        } else if (p.progress) {
            p.progress(u"正在统计：%1 至 %2"_s.arg(start, end), 0, 0);
        }
        const std::vector<TemplateRow> tpl = readTemplate();
        if (tpl.empty()) {
            info(u"没有找到该模板的统计项目，请重新定义模板！"_s);
            return false;
        }
        bool read = false;
        bool stopped = false;
        for (int pass = 0; pass < 2 && !stopped; ++pass) {
            for (const TemplateRow &t : tpl) {
                if (t.item != (pass == 0))
                    continue;
                const QString v = t.itemValue.trimmed();
                const double value = TextUtil::isNumeric(v) ? v.toDouble() : -1;
                if (!TextUtil::isNumeric(v) || value < 0 || value > 161) {
                    info(u"该统计模板的设置有误，请在定义模板中点击“保存”按钮重新保存！"_s);
                    stopped = true;
                    break;
                }
                current = wholeNumber(value);
                const size_t n = size_t(current);
                if (!t.item) {
                    const StatTemplate::StatDefinitionFields f = StatTemplate::SplitColumnDefinition(t.definition);
                    state.captions[n] = f.name;
                    state.printed[n] = f.print == u"Y"_s;
                    state.isFormula[n] = true;
                    state.conditions[n] = {};
                    state.formulas[n] = f.rest;
                    continue;
                }
                ItemColumn c = readItemColumn(current, t.definition);
                state.captions[n] = c.name;
                state.printed[n] = StatTemplate::SplitColumnDefinition(t.definition).print == u"Y"_s;
                state.isFormula[n] = false;
                state.counts[n] = c.valueKind == 0;
                state.conditions[n] = {};
                if (c.valueKind > 0) {
                    c.x = c.y = Money();
                    c.starred = false;
                    if (p.basis == 0) {
                        info(u"项目：%1 设置了按金额统计，时间类别必须选择“按结帐时间”方可统计"_s.arg(c.name));
                        stopped = true;
                        break;
                    }
                }
                state.conditions[n] = drillDown(c);
                if (grouped) {
                    countGrouped(c);
                    written.push_back(current);
                    continue;
                }
                if (p.progress)
                    p.progress(u"正在统计：%1 至 %2    M%3：%4"_s.arg(start, end).arg(current).arg(c.name), 0, int(rows.size()));
                if (!read) {
                    readRows();
                    read = true;
                }
                count(c);
                written.push_back(current);
                if (p.progress)
                    p.progress(QString(), int(rows.size()), int(rows.size()));
            }
        }
        write();
        if (stopped)
            return false;
        // an item's minutes a clock decide whether its lines count with the others' head clocks
        if (threshold > 0)
            CatalogueCodes::tell(CatalogueCodes::Item, goneItems, u"每钟 0 分钟"_s, p.title);
        const std::vector<int> formulas = formulaOrder(state);
        for (size_t i = 0; i < formulas.size(); ++i) {
            current = formulas[i];
            QStringList zero = state.zeroDivisors.value(current);
            computeFormula(current, state.captions[size_t(current)], state.formulas[size_t(current)], start, end, zero, grouped);
            if (!zero.isEmpty())
                state.zeroDivisors.insert(current, zero);
            if (p.progress)
                p.progress(QString(), int(i + 1), int(formulas.size()));
        }
    } catch (MoneyOverflow &e) {
        failRun(p, current, namePast(e, state, current), e.text(), true);
        return false;
    } catch (const std::exception &e) {
        failRun(p, current, captionOf(state, current), errorText(e), isDataFault(e));
        return false;
    }
    if (p.progress)
        p.progress(QString(), 0, 0);
    return true;
}

} // namespace

bool RunClockStatsFormulas(const ClockStatsParams &params, const QString &start, const QString &end,
                           ClockStatsState &state)
{
    int current = -1;
    try {
        const std::vector<int> formulas = formulaOrder(state);
        for (size_t i = 0; i < formulas.size(); ++i) {
            current = formulas[i];
            QStringList zero = state.zeroDivisors.value(current);
            computeFormula(current, state.captions[size_t(current)], state.formulas[size_t(current)], start, end, zero);
            if (!zero.isEmpty())
                state.zeroDivisors.insert(current, zero);
            if (params.progress)
                params.progress(QString(), int(i + 1), int(formulas.size()));
        }
    } catch (MoneyOverflow &e) {
        failRun(params, current, namePast(e, state, current), e.text(), true);
        return false;
    } catch (const std::exception &e) {
        failRun(params, current, captionOf(state, current), errorText(e), isDataFault(e));
        return false;
    }
    return true;
}

bool RunClockStats(const ClockStatsParams &params, const QString &start, const QString &end, const QString &stamp,
                   ClockStatsState &state)
{
    return Run(params, start, end, stamp, state).exec();
}

bool RunClockStatsGrouped(const ClockStatsParams &params, const QString &start, const QString &end, const QString &stamp,
                          ClockStatsState &state)
{
    return Run(params, start, end, stamp, state, true).exec();
}

QStringList NoDefaultMoneyColumns()
{
    QStringList out;
    for (int n = 0; n <= 40; ++n)
        out << u"M%1"_s.arg(n);
    return out;
}

void TrialFormula(const QString &formula)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    const SqlPiece e = StatFormula::ToSql(formula, d);
    db.exec(d.updateFromLeftJoin(u"RptAllSum"_s, u"M0"_s, e.text, u"Employee"_s, u"RptAllSum.PriceID = Employee.EmpCode"_s,
                                 u"RptAllSum.ID=0"_s),
            e.params);
}
