#include "core/data/References.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace References {

namespace {

// rows named one by one up to this many a holder, codes up to this many a refusal
constexpr int kRowsNamed = 10;
constexpr int kCodesNamed = 5;

const QList<Catalogue> &heldCatalogues()
{
    static const QList<Catalogue> c{
        {u"Prices"_s, u"项目"_s, u"PriceName"_s},
        {u"CardTypes"_s, u"卡类型"_s, u"CardName"_s},
        {u"Roles"_s, u"角色"_s, u"RoleName"_s},
    };
    return c;
}

// in the order a refusal names them
const QList<Holder> &holdingColumns()
{
    static const QList<Holder> h{
        {u"Prices_XiuXiFei"_s, u"PriceID"_s, u"设置休息费"_s, u"休息费项目"_s, u"Tno"_s, u"排序号"_s},
        {u"Prices_FreePackSet"_s, u"AddPriceID"_s, u"设置减免项目套餐"_s, u"附加项目"_s, u"Tno"_s, u"序号"_s},
        {u"CardTypes_Item_GiftPayRate"_s, u"CardType"_s, u"贵宾卡类型明细定义"_s, u"赠送金额自动支付项目明细定义"_s, {}, {}},
        {u"CardTypes_PayRate"_s, u"CardType"_s, u"卡类型按项目付款比率"_s, {}, {}, {}},
        {u"Users"_s, u"RoleID"_s, u"操作员表维护"_s, u"角色"_s, u"UserCode"_s, u"工号"_s},
    };
    return h;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// the server's error number of a statement that conflicts with a constraint
constexpr int kReferenceConflict = 547;

// The refused statement: a delete or an update of one table, and, where its shape is the plain one
// ("delete from T where …", "update T set … where …"), its condition with the values bound to it.
struct RefusedWrite {
    bool update = false;
    QString table;             // empty: not read from the statement
    bool conditionKnown = false;
    QString condition;         // empty: every row
    QVariantList values;
};

bool partOfName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// where `word` stands in `sql` outside quotes and parentheses, from `from` on; -1 when nowhere
qsizetype topLevelWord(const QString &sql, const QString &word, qsizetype from = 0)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[') {
            quote = c == u'[' ? QChar(u']') : c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0
                   && (i == 0 || !partOfName(sql.at(i - 1)))
                   && (i + word.size() == sql.size() || !partOfName(sql.at(i + word.size())))) {
            return i;
        }
    }
    return -1;
}

// the parameters ("?") of a part of a statement, outside quotes
int parametersIn(QStringView part)
{
    int n = 0;
    QChar quote;
    for (const QChar c : part) {
        if (!quote.isNull())
            quote = c == quote ? QChar() : quote;
        else if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'?')
            ++n;
    }
    return n;
}

std::optional<RefusedWrite> refusedWrite(const QString &sql, const QVariantList &params)
{
    static const QRegularExpression head(u"^\\s*(delete|update)\\b\\s*(?:from\\b\\s*)?(?:\\[?dbo\\]?\\.)?\\[?(\\w+)\\]?\\s*"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    RefusedWrite w;
    w.update = m.captured(1).compare(u"update"_s, Qt::CaseInsensitive) == 0;
    QString rest = sql.mid(m.capturedEnd()).trimmed();
    if (rest.endsWith(u';'))
        rest.chop(1);
    int skipped = 0;   // the values of the update's SET
    if (w.update) {
        if (!rest.startsWith(u"set"_s, Qt::CaseInsensitive) || topLevelWord(rest, u"set"_s) != 0)
            return w;
        const qsizetype where = topLevelWord(rest, u"where"_s);
        const QString set = rest.left(where < 0 ? rest.size() : where);
        if (topLevelWord(set, u"from"_s) >= 0)   // an update joining other tables
            return w;
        skipped = parametersIn(set);
        rest = where < 0 ? QString() : rest.mid(where);
    }
    w.table = m.captured(2);
    if (!rest.isEmpty() && topLevelWord(rest, u"where"_s) != 0)
        return w;   // another shape (a join): the table is known, not which of its rows
    w.condition = rest.mid(5).trimmed();
    if (skipped + parametersIn(w.condition) != params.size())
        return w;
    w.values = params.mid(skipped);
    w.conditionKnown = true;
    return w;
}

// the rows of one holding column that hold codes of the refused rows
struct HoldingRows {
    Reference ref;
    bool looked = false;   // false: not known which rows hold (read nowhere, or the reading failed)
    struct Row {
        QString code, name, label;
    };
    QList<Row> rows;
};

HoldingRows holdingRows(Database &db, const Reference &r, const RefusedWrite &w)
{
    HoldingRows out{r, false, {}};
    if (!w.conditionKnown)
        return out;
    const Holder *h = holder(r.table, r.column);
    const Catalogue *c = catalogue(r.refTable);
    QStringList fields{u"h.%1 as HeldCode"_s.arg(r.column)};
    QString order = u"h."_s + r.column;
    if (h && !h->rowColumn.isEmpty()) {
        fields << u"h.%1 as HolderRow"_s.arg(h->rowColumn);
        order += u", h."_s + h->rowColumn;
    }
    if (c)
        fields << u"(select t.%1 from %2 t where t.%3=h.%4) as HeldName"_s.arg(c->nameColumn, r.refTable, r.refColumn,
                                                                                r.column);
    const QString sql = u"select %1 from %2 h where h.%3 in (select %4 from %5%6) order by %7"_s.arg(
        fields.join(u", "_s), r.table, r.column, r.refColumn, w.table,
        w.condition.isEmpty() ? QString() : u" where "_s + w.condition, order);
    try {
        const Recordset rs = db.query(sql, w.values);
        const bool numbered = h && !h->rowColumn.isEmpty();
        const int code = 0, row = numbered ? 1 : -1, name = c ? (numbered ? 2 : 1) : -1;
        for (int k = 0; k < rs.recordCount(); ++k)
            out.rows.append({rs.valueAt(k, code).toString().trimmed(),
                             name < 0 ? QString() : rs.valueAt(k, name).toString().trimmed(),
                             row < 0 ? QString() : rs.valueAt(k, row).toString().trimmed()});
        out.looked = true;
    } catch (const DbError &) {
        out.looked = false;   // a table missing on the server: the holder is named without its rows
    }
    return out;
}

// "设置休息费：排序号 1、3 的休息费项目", "贵宾卡类型明细定义：赠送金额自动支付项目明细定义 2 行"
QString holderLine(const Reference &r, const QList<HoldingRows::Row> &rows, bool looked)
{
    const Holder *h = holder(r.table, r.column);
    const QString place = h ? h->place : u"数据表 "_s + r.table;
    const QString role = h ? h->role : QString();
    if (!looked)
        return role.isEmpty() ? place : place + u"中的"_s + role;
    QStringList labels;
    for (const HoldingRows::Row &row : rows)
        if (!row.label.isEmpty())
            labels << row.label;
    if (h && !h->rowColumn.isEmpty() && labels.size() == rows.size()) {
        const QString listed = labels.mid(0, kRowsNamed).join(u'、');
        const QString more = labels.size() > kRowsNamed ? u" 等共 %1 行"_s.arg(labels.size()) : u" "_s;
        return u"%1：%2 %3%4的%5"_s.arg(place, h->rowCaption, listed, more, role);
    }
    return role.isEmpty() ? u"%1：%2 行"_s.arg(place).arg(rows.size())
                          : u"%1：%2 %3 行"_s.arg(place, role).arg(rows.size());
}

QString refusalWords(const QString &table, bool update, const QList<HoldingRows> &found)
{
    const Catalogue *c = catalogue(table);
    const QString kind = c ? c->kind : u"记录"_s;
    const QString refused = update ? u"不能修改代码"_s : u"不能删除"_s;
    QStringList lines;
    QStringList codes;
    QHash<QString, QString> names;
    for (const HoldingRows &f : found)
        for (const HoldingRows::Row &row : f.rows) {
            if (!names.contains(row.code.toUpper()))
                codes << row.code;
            names.insert(row.code.toUpper(), row.name);
        }
    std::sort(codes.begin(), codes.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (codes.isEmpty()) {
        // which rows hold it is not known: the place that does, or the places that may
        lines << u"要%1的%2%3正被下列设置使用，%4："_s.arg(update ? u"修改代码"_s : u"删除"_s, kind,
                                                           found.size() > 1 ? u"可能"_s : QString(), refused);
        for (const HoldingRows &f : found)
            lines << holderLine(f.ref, {}, false);
    }
    for (int k = 0; k < codes.size() && k < kCodesNamed; ++k) {
        const QString &code = codes.at(k);
        const QString name = names.value(code.toUpper());
        lines << u"%1 %2%3 正被下列设置使用，%4："_s.arg(kind, code, name.isEmpty() ? QString() : u' ' + name, refused);
        for (const HoldingRows &f : found) {
            QList<HoldingRows::Row> rows;
            for (const HoldingRows::Row &row : f.rows)
                if (sameName(row.code, code))
                    rows << row;
            if (!rows.isEmpty())
                lines << holderLine(f.ref, rows, true);
        }
    }
    if (codes.size() > kCodesNamed)
        lines << u"……等共 %1 个%2"_s.arg(codes.size()).arg(kind);
    lines << u"请先在这些设置中改用其他%1或删除它们。"_s.arg(kind);
    return lines.join(u'\n');
}

bool nameChar(QChar c)
{
    return c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'@' || c == u'#'
        || c == u'$';
}

} // namespace

bool namedIn(const QString &text, const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(name, at + 1, Qt::CaseInsensitive))
        if ((at == 0 || !nameChar(text.at(at - 1)))
            && (at + name.size() == text.size() || !nameChar(text.at(at + name.size()))))
            return true;
    return false;
}

QString Reference::constraint() const
{
    return u"FK_%1_%2"_s.arg(table, refTable);
}

QList<Reference> declared()
{
    static const QList<Reference> all = [] {
        QList<Reference> out;
        for (const BaseSchema::Table &t : BaseSchema::tables())
            for (const BaseSchema::Column &c : t.columns)
                if (!t.isView() && !c.refTable.isEmpty())
                    out.append({t.name, c.name, c.refTable, c.refColumn});
        return out;
    }();
    return all;
}

const Catalogue *catalogue(const QString &table)
{
    for (const Catalogue &c : heldCatalogues())
        if (sameName(c.table, table))
            return &c;
    return nullptr;
}

const Holder *holder(const QString &table, const QString &column)
{
    for (const Holder &h : holdingColumns())
        if (sameName(h.table, table) && sameName(h.column, column))
            return &h;
    return nullptr;
}

std::optional<ReferenceRefused> refusal(Database &db, const QString &text, const QString &codes, const QString &sql,
                                        const QVariantList &params)
{
    const std::optional<RefusedWrite> w = refusedWrite(sql, params);
    if (!w)
        return std::nullopt;
    // the references that may have refused it, as the description lists them
    QList<Reference> refs;
    for (const Holder &h : holdingColumns())
        for (const Reference &r : declared())
            if (sameName(r.table, h.table) && sameName(r.column, h.column))
                refs << r;
    for (const Reference &r : declared())
        if (!holder(r.table, r.column))
            refs << r;
    QList<Reference> ofTable;   // the references to the written table
    for (const Reference &r : refs)
        if (sameName(r.refTable, w->table))
            ofTable << r;
    // the constraint the server names: by the program's own name, or by the name the server's catalogue
    // holds for a reference to the written table (one made by hand or by another tool)
    std::optional<Reference> named;
    for (const Reference &r : refs)
        if (namedIn(text, r.constraint()) && (!named || r.constraint().size() > named->constraint().size()))
            named = r;
    if (!named && db.dialect().isSqlServer() && !ofTable.isEmpty()) {
        try {
            const Recordset rs = db.query(db.dialect().referencesProbe(), {u"dbo."_s + w->table});
            for (int k = 0; k < rs.recordCount() && !named; ++k) {
                if (!namedIn(text, rs.valueAt(k, 0).toString().trimmed()))
                    continue;
                for (const Reference &r : ofTable)
                    if (sameName(r.table, rs.valueAt(k, 1).toString()) && sameName(r.column, rs.valueAt(k, 2).toString()))
                        named = r;
                if (!named)
                    return std::nullopt;   // a reference the schema does not declare: told as the server tells it
            }
        } catch (const DbError &) {
            // a catalogue that cannot be read: the refusal is known by its number and words
        }
    }
    QList<Reference> refusing;
    bool fromServer = false;
    if (named) {
        if (!w->table.isEmpty() && !sameName(w->table, named->refTable))
            return std::nullopt;   // a write of the holding rows themselves (a code the catalogue lacks)
        refusing << *named;
        fromServer = true;
    } else {
        // the server's error number (a delete conflicts with nothing but a reference), or its words in
        // any language: the statement's and the constraint kind's keywords stand untranslated
        static const QRegularExpression serverForm(
            u"(?<![A-Za-z_])(?:DELETE|UPDATE)(?![A-Za-z_]).*(?<![A-Za-z_])REFERENCE(?![A-Za-z_])"_s,
            QRegularExpression::DotMatchesEverythingOption);
        const bool embedded = text.trimmed() == u"FOREIGN KEY constraint failed"_s;
        const bool numbered = db.dialect().isSqlServer() && !w->update
            && codes.split(u';').contains(QString::number(kReferenceConflict));
        const bool server = numbered || serverForm.match(text).hasMatch();
        if ((!embedded && !server) || w->table.isEmpty())
            return std::nullopt;
        // the holding table where the server's words name it
        for (const Reference &r : ofTable)
            if (server && namedIn(text, r.table))
                refusing << r;
        fromServer = !refusing.isEmpty();
        if (refusing.isEmpty())
            refusing = ofTable;
    }
    if (refusing.isEmpty())
        return std::nullopt;
    RefusedWrite write = *w;
    if (write.table.isEmpty())
        write.table = refusing.first().refTable;
    QList<HoldingRows> holding, unknown;
    for (const Reference &r : refusing) {
        HoldingRows rows = holdingRows(db, r, write);
        if (!rows.looked)
            unknown << rows;
        else if (!rows.rows.isEmpty())
            holding << rows;
        else if (fromServer)   // the server said so; its rows were not found again
            unknown << HoldingRows{r, false, {}};
    }
    if (holding.isEmpty())
        holding = unknown;
    if (holding.isEmpty())
        return std::nullopt;   // nothing holds the rows: another fault, told as it stands
    QStringList tables;
    for (const HoldingRows &h : holding)
        tables << h.ref.table;
    return ReferenceRefused(refusalWords(write.table, write.update, holding), sql, write.table, tables);
}

const QList<Reference> &kept()
{
    // an operator whose role row is gone is refused at login: nothing tells the manager why
    static const QList<Reference> k{{u"Users"_s, u"RoleID"_s, u"Roles"_s, u"RoleId"_s}};
    return k;
}

std::optional<ReferenceRefused> keptRefusal(Database &db, const QString &table, const QString &column,
                                            const QVariant &value, bool update, const QString &codeWord)
{
    if (value.isNull())
        return std::nullopt;
    QList<HoldingRows> holding;
    for (const Reference &r : kept()) {
        if (!sameName(r.refTable, table) || !sameName(r.refColumn, column))
            continue;
        // the holding rows locked first, so that no other station gives a row the code meanwhile
        if (db.query(u"select %1 from %2 where %1=?"_s.arg(r.column, db.dialect().lockedTable(r.table)), {value}).isEmpty())
            continue;
        RefusedWrite w;
        w.update = update;
        w.table = r.refTable;
        w.conditionKnown = true;
        w.condition = r.refColumn + u"=?"_s;
        w.values = {value};
        HoldingRows rows = holdingRows(db, r, w);
        if (!rows.looked || !rows.rows.isEmpty())   // not read again: the place that holds it is named
            holding << rows;
    }
    if (holding.isEmpty())
        return std::nullopt;
    QStringList tables;
    for (const HoldingRows &h : std::as_const(holding))
        tables << h.ref.table;
    QString words = refusalWords(table, update, holding);
    if (update && !codeWord.isEmpty())
        words.replace(u"修改代码"_s, u"修改"_s + codeWord);
    return ReferenceRefused(words, QString(), table, tables);
}

}
