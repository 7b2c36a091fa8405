#include "core/data/CodeKeys.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/RecordSource.h"
#include "core/data/References.h"
#include "core/data/SqlGuard.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace CodeKeys {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// every catalogue whose rows a code names, those keyed by their code first
const QList<Code> &described()
{
    static const QList<Code> c{
        {u"Prices"_s, {u"PriceID"_s}, u"项目"_s, u"项目代码"_s, u"PriceName"_s},
        {u"CardTypes"_s, {u"CardType"_s}, u"卡类型"_s, u"卡类型编号"_s, u"CardName"_s},
        {u"PayMents"_s, {u"PayMentCode"_s}, u"付款方式"_s, u"付款方式代码"_s, u"PayMentName"_s},
        {u"JobKind"_s, {u"JobCode"_s}, u"工种"_s, u"工种代码"_s, u"JobName"_s},
        {u"TimeKind"_s, {u"TimeType"_s}, u"上钟类别"_s, u"类别代码"_s, u"TimeName"_s},
        {u"Roles"_s, {u"RoleId"_s}, u"角色"_s, u"角色代码"_s, u"RoleName"_s},
        {u"Users"_s, {u"UserCode"_s}, u"操作员"_s, u"工号"_s, u"ChineseName"_s},
        {u"Currencies"_s, {u"CurrencyId"_s}, u"币种"_s, u"币种代码"_s, u"CurrencyName"_s},
        {u"Cards"_s, {u"CardNo"_s}, u"贵宾卡"_s, u"卡号"_s, u"ClientName"_s},
        {u"Coupons"_s, {u"CouponNo"_s}, u"优惠券"_s, u"优惠券号"_s, {}},
        {u"C_RollType"_s, {u"TypeId"_s}, u"班别"_s, u"班别代码"_s, u"TypeName"_s},
        {u"C_RollType_K"_s, {u"TypeId"_s}, u"班别"_s, u"班别代码"_s, u"TypeName"_s},
        {u"CardShare_Client_WorkstationList"_s, {u"WorkStationID"_s}, u"工作站"_s, u"工作站编号"_s,
         u"WorkStationName"_s},
        {u"CardShare_Client_CardType"_s, {u"WKID"_s, u"CardType"_s}, u"共享卡类型"_s, u"工作站及卡类型"_s,
         u"CardTypeName"_s},
        // keyed by a row id: the program keeps their codes apart
        {u"Houses"_s, {u"HouseCode"_s}, u"房间"_s, u"房号"_s, {}},
        {u"HouseTypes"_s, {u"HouseType"_s}, u"房间类型"_s, u"房间类型代码"_s, u"TypeName"_s},
        {u"Group_Guest"_s, {u"GroupCode"_s}, u"团体"_s, u"团体编号"_s, u"GroupName"_s},
        {u"HandKeys"_s, {u"HandCode"_s}, u"手牌"_s, u"手牌号"_s, {}},
        {u"HandTypes"_s, {u"HandType"_s}, u"手牌类型"_s, u"手牌类型代码"_s, u"TypeName"_s},
        {u"Prices_MethodType"_s, {u"TypeCode"_s}, u"做法类别"_s, u"做法类别代码"_s, u"TypeName"_s},
        // main classes and their sub-classes share one list of codes
        {u"Price_SetType"_s, {u"TypeCode"_s}, u"项目分类"_s, u"分类代码"_s, u"TypeName"_s},
        {u"CouponTypes"_s, {u"TypeCode"_s}, u"优惠券类型"_s, u"优惠券类型编号"_s, u"TypeName"_s},
        {u"Employee"_s, {u"EmpCode"_s}, u"技师"_s, u"技师号"_s, u"EmpName"_s},
        {u"S_Employee"_s, {u"CODE"_s}, u"员工"_s, u"员工编号"_s, u"Name"_s, u"Leave_Date"_s},
        {u"Contracts"_s, {u"ContractNo"_s}, u"合约单位"_s, u"合约号"_s, u"ContractName"_s},
        {u"Coupon_SellTemplate"_s, {u"Tno"_s}, u"优惠券出售模板"_s, u"模板编号"_s, u"TemplateName"_s},
        // a top-level department (an information-code kind) is its kind with an empty code
        {u"S_Depart"_s, {u"Kind"_s, u"Code"_s}, u"部门"_s, u"部门代码"_s, u"Name"_s, {}, true},
        {u"MS_Code"_s, {u"Kind"_s, u"Code"_s}, u"信息代码"_s, u"代码"_s, u"Name"_s, {}, true},
    };
    return c;
}

QString shown(const QVariantList &code)
{
    QStringList parts;
    for (const QVariant &v : code)
        parts << v.toString();
    return parts.join(u" / "_s);
}

// the code as typed is the one held, spelled alike (a number alike as a number)
bool spelledAlike(const QVariantList &typed, const QVariantList &held)
{
    if (typed.size() != held.size())
        return false;
    for (qsizetype k = 0; k < typed.size(); ++k) {
        const QVariant &a = typed.at(k), &b = held.at(k);
        const bool numbers = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
        if (numbers ? a != b : a.toString() != b.toString())
            return false;
    }
    return true;
}

QString words(const Code &code, const QVariantList &typed, const std::optional<Holder> &held, const QString &caption)
{
    const QString word = caption.isEmpty() ? code.word : caption;
    const QString advice = u"%1不能重复，请输入其他%1！"_s.arg(word);
    if (!held)
        return u"已有相同%1的%2，"_s.arg(word, code.kind) + advice;
    const QString name = held->name.trimmed();
    const QString row = u"已有%1为 %2 的%3%4"_s.arg(word, shown(held->code), code.kind,
                                                   name.isEmpty() ? QString() : u"“"_s + name + u"”"_s);
    if (typed.isEmpty() || spelledAlike(typed, held->code))
        return row + u"，"_s + advice;
    return row + u"，与输入的“%1”相同（%2不区分大小写和全半角，末尾的空格不计），"_s.arg(shown(typed), word) + advice;
}

// the schema's key columns of a table (none for a row id) and its unique columns
QStringList keptApart(const BaseSchema::Table &t, bool *isKey = nullptr)
{
    QStringList key, unique;
    for (const BaseSchema::Column &c : t.columns) {
        if (c.key && c.type != u"id"_s)
            key << c.name;
        if (c.unique)
            unique << c.name;
    }
    if (isKey)
        *isKey = !key.isEmpty();
    return key.isEmpty() ? unique : key;
}

} // namespace

bool isBlank(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

const Code *of(const QString &table)
{
    for (const Code &c : described())
        if (sameName(c.table, table))
            return &c;
    return nullptr;
}

QString typed(const QString &text, const QStringList &held)
{
    if (text.isEmpty() || !(text.front().isSpace() || text.back().isSpace()) || held.contains(text))
        return text;
    return text.trimmed();
}

const QList<Code> &all()
{
    return described();
}

QString missing(const Code &code, const QVariantList &values)
{
    for (qsizetype k = 0; k < code.columns.size() && k < values.size(); ++k)
        if (isBlank(values.at(k)) && !(code.topEmpty && k == code.columns.size() - 1))
            return code.columns.at(k);
    return {};
}

QStringList undescribed()
{
    QStringList out;
    for (const BaseSchema::Table &t : BaseSchema::tables()) {
        if (t.isView())
            continue;
        const QStringList apart = keptApart(t);
        if (apart.isEmpty())
            continue;
        const Code *c = of(t.name);
        bool same = c && c->columns.size() == apart.size();
        for (qsizetype k = 0; same && k < apart.size(); ++k)
            same = sameName(c->columns.at(k), apart.at(k));
        if (!same)
            out << t.name + u'.' + apart.join(u'+');
    }
    return out;
}

std::optional<Holder> holder(RecordSource &db, const Code &code, const QVariantList &values,
                             const QString &ownCondition, const QVariantList &ownValues)
{
    if (values.size() != code.columns.size() || std::all_of(values.cbegin(), values.cend(), isBlank))
        return std::nullopt;
    QStringList fields = code.columns, same;
    for (const QString &c : code.columns)
        same << c + u"=?"_s;
    if (!code.nameColumn.isEmpty())
        fields << code.nameColumn;
    QVariantList params = values;
    if (!code.whileNull.isEmpty())
        same << code.whileNull + u" IS NULL"_s;
    if (!ownCondition.isEmpty()) {
        same << u"NOT ("_s + ownCondition + u')';
        params += ownValues;
    }
    const Recordset rs = db.reread(u"SELECT %1 FROM %2 WHERE %3"_s.arg(fields.join(u','), db.lockedTable(code.table),
                                                                      same.join(u" AND "_s)),
                                   params);
    if (rs.isEmpty())
        return std::nullopt;
    Holder h;
    for (qsizetype k = 0; k < code.columns.size(); ++k)
        h.code << rs.valueAt(0, int(k));
    if (!code.nameColumn.isEmpty())
        h.name = rs.valueAt(0, int(code.columns.size())).toString();
    return h;
}

std::optional<CodeTaken> refusal(Database &db, const QString &text, const QString &sql, const QVariantList &params)
{
    // the embedded database names the columns, the server the table (in any language of its messages)
    static const QRegularExpression embedded(u"^UNIQUE constraint failed: ((?:\\w+\\.\\w+(?:, )?)+)$"_s);
    static const QRegularExpression server(u"duplicate key|重复键"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression head(u"^\\s*(?:insert\\s+into|update)\\s+(?:\\[?dbo\\]?\\.)?\\[?(\\w+)\\]?"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const auto written = head.match(sql);
    if (!written.hasMatch())
        return std::nullopt;
    const Code *code = of(written.captured(1));
    const BaseSchema::Table *table = code ? BaseSchema::find(code->table) : nullptr;
    if (!code || !table)
        return std::nullopt;
    bool keyed = false;
    const QStringList apart = keptApart(*table, &keyed);
    const auto m = embedded.match(text.trimmed());
    bool named = false;   // the refusal names the code itself
    if (m.hasMatch()) {
        QStringList columns;
        for (const QString &tc : m.captured(1).split(u", "_s))
            columns << tc.section(u'.', 1);
        if (columns.size() != code->columns.size() || !sameName(m.captured(1).section(u'.', 0, 0), code->table))
            return std::nullopt;
        for (qsizetype k = 0; k < columns.size(); ++k)
            if (!code->columns.contains(columns.at(k), Qt::CaseInsensitive))
                return std::nullopt;
        named = true;
    } else if (server.match(text).hasMatch() && References::namedIn(text, code->table)) {
        named = keyed && apart.size() == code->columns.size() && text.contains(u"PRIMARY KEY"_s, Qt::CaseInsensitive);
    } else {
        return std::nullopt;
    }
    // the codes the statement writes, a row of values at a time (values past the statement's own are
    // further rows of it: the rows of a batch)
    const SqlGuard::Shape &shape = SqlGuard::shape(sql);
    QList<QVariantList> byColumn(code->columns.size());
    for (qsizetype i = 0; !shape.params.isEmpty() && i < params.size(); ++i) {
        const SqlGuard::Param &p = shape.params.at(i % shape.params.size());
        if (!p.assigned || !p.column || !sameName(p.table, code->table))
            continue;
        for (qsizetype c = 0; c < code->columns.size(); ++c)
            if (sameName(code->columns.at(c), p.column->name))
                byColumn[c] << params.at(i);
    }
    std::optional<Holder> held;
    QVariantList typed;
    for (qsizetype r = 0; !held && !byColumn.isEmpty() && r < byColumn.first().size(); ++r) {
        QVariantList values;
        for (const QVariantList &col : std::as_const(byColumn))
            if (r < col.size())
                values << col.at(r);
        if (values.size() != code->columns.size())
            break;
        try {
            held = holder(db, *code, values);
        } catch (const DbError &) {
            break;   // the holding row is not read again: the refusal is told without it
        }
        if (held)
            typed = values;
    }
    if (!held && !named)
        return std::nullopt;   // another of the table's keys refused it
    return CodeTaken(*code, typed, held, sql);
}

}

CodeTaken::CodeTaken(const CodeKeys::Code &code, const QVariantList &typed, const std::optional<CodeKeys::Holder> &held,
                     const QString &sql)
    : DbError(CodeKeys::words(code, typed, held, QString()), sql), m_code(code), m_typed(typed), m_held(held)
{
}

QString CodeTaken::message(const QString &caption) const
{
    return CodeKeys::words(m_code, m_typed, m_held, caption);
}
