/*
 * Moves templates between System_Setup rows, one per named column, and the columns of a
 * StatTemplateModel. Loading keeps the rows it read in model.stored and parses their definition
 * strings; saving validates the model, asks the user, serializes the columns and writes them
 * against those same rows, so that a change made elsewhere can be noticed. Parser and serializer
 * must stay in step, because after a conflict the serialized text also decides which columns the
 * editor has changed.
 */
#include "clockstats/StatTemplate.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/LineSave.h"
#include "core/data/DbError.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"
#include "core/ui/Messages.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

bool StatColumn::isFormula() const
{
    return TextUtil::leadingNumber(kind) != 0;
}

namespace StatTemplate {

namespace {

// the next field: every "/" in front skipped, then up to the next "/" (or the whole rest)
QString takeField(QString &rest)
{
    // "//a/b" gives "a" and leaves "b". Since a run of slashes is skipped as one, an empty field
    // cannot be read back: the field after it would take its place.
    int from = 0;
    while (from < rest.size() && rest.at(from) == u'/')
        ++from;
    const int slash = rest.indexOf(u'/', from);
    QString field;
    if (slash < 0) {
        field = rest.mid(from);
        rest.clear();
    } else {
        field = rest.mid(from, slash - from);
        rest = rest.mid(slash + 1);
    }
    return field;
}

bool hasQuote(const QString &s)
{
    return s.contains(u'\'') || s.contains(u'"');
}

QString ruleMessage(int n, const QString &fault)
{
    return u"项目%1的钟数规则设置有误，%2正确格式应为“X-Y”，例如：“1-2”代表统计出该技师在同一单里的第1个钟至第2个钟的钟数"_s
        .arg(n)
        .arg(fault);
}

// the clock window's fault, empty when it passes
QString checkClockRule(int n, QString rule)
{
    // The star is dropped from this copy only; the column keeps it.
    if (rule.startsWith(u'*'))
        rule.remove(0, 1);
    // Splits at the first dash, so a sign after it stays with the second value: "1--2" gives "1"
    // and "-2".
    const int dash = rule.indexOf(u'-');
    if (dash < 0)
        return ruleMessage(n, QString());
    const QString xs = rule.left(dash), ys = rule.mid(dash + 1);
    if (!TextUtil::isNumeric(xs))
        return ruleMessage(n, u"前面的值应为数字格式。"_s);
    if (!TextUtil::isNumeric(ys))
        return ruleMessage(n, u"后面的值应为数字格式。"_s);
    const double x = xs.trimmed().toDouble(), y = ys.trimmed().toDouble();
    if (x < 0)
        return ruleMessage(n, u"前面的值应该为大于零的数。"_s);
    if (y < 0)
        return ruleMessage(n, u"后面的值应该为大于零的数。"_s);
    // Equal ends are refused too: "0-1" passes, "2-2" does not.
    if (y <= x)
        return ruleMessage(n, u"后面的值应该为大于前面的值。"_s);
    return {};
}

QString trimBlanks(const QString &s)
{
    // Only the plain space is cut, unlike QString::trimmed, which also takes tabs and line ends. A
    // text of nothing but spaces ends with a equal to b and comes back empty.
    int a = 0, b = int(s.size());
    while (a < b && s.at(a) == u' ')
        ++a;
    while (b > a && s.at(b - 1) == u' ')
        --b;
    return s.mid(a, b - a);
}

} // namespace

QString itemValueText(int n)
{
    // Loading and saving match rows by this exact text. A stored "7" is therefore not column 7,
    // whose text is "07": loading passes it over and saving deletes it.
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}

StatDefinitionFields SplitColumnDefinition(const QString &definition)
{
    StatDefinitionFields f;
    f.letter = definition.isEmpty() ? QChar() : definition.at(0);
    // Skips the letter and the one character after it without looking at that character.
    QString rest = definition.mid(2);
    const int slash = rest.indexOf(u'/');
    if (slash < 0)
        throw StatDefinitionError(u"定义“%1”的名称后面缺少“/”"_s.arg(definition));
    // Cut directly and not with takeField, so an empty name stays empty and does not swallow the
    // print flag.
    f.name = rest.left(slash);
    rest = rest.mid(slash + 1);
    f.print = takeField(rest);
    // Taken before the loop uses rest up, because a formula may itself hold slashes:
    // "B/Rate/Y/[M1]/[M2]" keeps "[M1]/[M2]" here, while fields gets "[M1]" and "[M2]".
    f.rest = rest;
    while (!rest.isEmpty())
        f.fields << takeField(rest);
    return f;
}

StatColumn ParseColumnDefinition(const QString &definition, const std::function<QString(const QString &)> &clean)
{
    StatColumn c;
    // An empty definition is an unnamed column, not an error; passed on to the split it would
    // throw for the missing slash.
    if (definition.isEmpty())
        return c;
    const StatDefinitionFields f = SplitColumnDefinition(definition);
    // Any letter other than B makes a counting column.
    c.kind = f.letter == u'B' ? u"1"_s : u"0"_s;
    c.name = f.name;
    c.print = f.print == u"Y"_s ? u"1"_s : u"0"_s;
    if (c.kind == u"1"_s) {
        c.formula = f.rest;
        return c;
    }
    // A definition with fewer fields still loads, the absent ones reading as empty.
    const auto field = [&f](int i) { return i < f.fields.size() ? f.fields.at(i) : QString(); };
    // The word Null stands for an empty field, here and in the next two, and must not reach the
    // column as text.
    if (field(0) != u"Null"_s)
        c.items = clean ? clean(field(0)) : field(0);
    if (field(1) != u"Null"_s)
        c.clockKinds = field(1);
    if (field(2) != u"Null"_s)
        c.clockRule = field(2);
    c.guestKind = TextUtil::numberText(TextUtil::leadingNumber(field(3)));
    const double value = TextUtil::leadingNumber(field(4));
    // Every number other than 0 and 1 ends up as "2", so a stored 7 loads as "2".
    c.valueKind = value == 0 ? u"0"_s : value == 1 ? u"1"_s : u"2"_s;
    return c;
}

QString SerializeColumnDefinition(const StatColumn &c)
{
    // SaveTemplate takes an empty definition as a column without a row, so clearing the name is
    // enough to have its row deleted.
    if (c.name.isEmpty())
        return {};
    const QString flag = c.print == u"1"_s ? u"Y"_s : u"N"_s;
    if (c.isFormula())
        return u"B/"_s + c.name + u'/' + flag + u'/' + c.formula;
    // Null holds the place of an empty field. Written as "A/x/Y/,001,//1-2/0/0", the empty kinds
    // would be skipped on reading and "1-2" would load as the clock kinds.
    return u"A/"_s + c.name + u'/' + flag + u'/' + c.items + u'/'
        + (c.clockKinds.isEmpty() ? u"Null"_s : c.clockKinds) + u'/'
        + (c.clockRule.isEmpty() ? u"Null"_s : c.clockRule) + u'/'
        + TextUtil::numberText(TextUtil::leadingNumber(c.guestKind)) + u'/'
        + TextUtil::numberText(TextUtil::leadingNumber(c.valueKind));
}

QString ValidateTemplate(const StatTemplateModel &model)
{
    const auto &cols = model.columns;
    if (cols[0].name.isEmpty())
        return u"项目0的名称不能为空"_s;
    // Unnamed columns are allowed only at the end. The message names the gap nearest to the next
    // named column: with 0, 1 and 4 named, it is 3.
    int lastUnnamed = -1;
    for (int n = 1; n < StatTemplateModel::kColumns; ++n) {
        if (cols[size_t(n)].name.isEmpty())
            lastUnnamed = n;
        else if (lastUnnamed >= 0)
            return u"项目%1 的名称不能为空"_s.arg(lastUnnamed);
    }
    for (int n = 0; n < StatTemplateModel::kColumns; ++n) {
        const StatColumn &c = cols[size_t(n)];
        // The contents of an unnamed column are not checked, since none of them is stored.
        if (c.name.isEmpty())
            continue;
        if (hasQuote(c.name))
            return u"项目%1的名称不可以包含有引号"_s.arg(n);
        // The parser ends the name at its first slash, so the remainder would be read as the print
        // flag and shift every later field.
        if (c.name.contains(u'/'))
            return u"项目%1的名称不可以包含有字符“/”"_s.arg(n);
        if (!c.isFormula()) {
            if (c.items.isEmpty())
                return u"项目%1的统计项目列表不可以为空"_s.arg(n);
            if (!c.clockRule.isEmpty()) {
                const QString fault = checkClockRule(n, c.clockRule);
                if (!fault.isEmpty())
                    return fault;
            }
        } else if (c.formula.isEmpty()) {
            return u"项目%1的计算公式不能为空不可以为空"_s.arg(n);
        }
    }
    return {};
}

QStringList CountableItems()
{
    QStringList codes;
    // A null TCEnable counts as 0, which leaves the item out.
    Recordset r = DBConn().query(u"Select PriceID From Prices Where Coalesce(TCEnable,0)<>0"_s);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        codes << r.text(u"PriceID"_s);
    return codes;
}

QString CleanItemList(const QString &list, const QStringList &countable)
{
    // The set answers for codes spelled exactly alike; only the others need the slower walk with
    // the database's comparison.
    const QSet<QString> exact(countable.begin(), countable.end());
    QString out;
    for (const QString &piece : list.split(u',')) {
        if (piece.isEmpty() || hasQuote(piece))
            continue;
        bool found = exact.contains(piece);
        for (int i = 0; !found && i < countable.size(); ++i)
            found = Collation::equal(countable.at(i), piece);   // the database's comparison
        // The list's own spelling, order and repeats are kept, not the spelling of the countable
        // code.
        if (found)
            out += piece + u',';
    }
    // With both codes countable, "001,,007" becomes ",001,007,": the comma in front completes the
    // form in which each code has one on both sides.
    return out.isEmpty() ? QString() : u","_s + out;
}

QString CleanItemList(const QString &list)
{
    return CleanItemList(list, CountableItems());
}

QString CodeListNames(const QString &list, const QString &query, const QString &keyColumn, const QString &keyKind)
{
    if (list.isEmpty())
        return {};
    Recordset r = DBConn().query(query);
    const int key = r.fieldIndex(keyColumn);
    const bool numeric = keyKind == u"Num"_s;
    QString out;
    for (const QString &code : list.split(u',')) {
        if (code.isEmpty())
            continue;
        // A code that no row matches, or any code when the key column is missing, is shown as
        // itself.
        QString name = code;
        for (r.moveFirst(); key >= 0 && !r.eof(); r.moveNext()) {
            const QVariant v = r.value(key);
            // Compared as numbers, "01" finds a stored 1. A null key is ruled out first because it
            // would convert to 0 and match the code "0".
            const bool hit = numeric ? !v.isNull() && v.toDouble() == TextUtil::leadingNumber(code)
                                     : Collation::equal(v.toString(), code);
            if (hit) {
                // The name is whatever column follows the key, so the query must select the two
                // side by side in that order.
                name = r.value(key + 1).toString();
                break;
            }
        }
        if (!out.isEmpty())
            out += u',';
        out += name;
    }
    return out;
}

namespace {

// item lists cleaned against the countable items, read once when first needed
std::function<QString(const QString &)> itemCleaner()
{
    // Shared so that copies of the returned function use the same single read. The optional tells
    // a list not yet read from one read and found empty.
    auto countable = std::make_shared<std::optional<QStringList>>();
    return [countable](const QString &list) {
        if (!*countable)
            *countable = CountableItems();
        return CleanItemList(list, **countable);
    };
}

// the columns the rows hold: each column number's first row with a definition
std::array<StatColumn, StatTemplateModel::kColumns> columnsOf(const Recordset &rows,
                                                             const std::function<QString(const QString &)> &clean)
{
    Recordset r = rows.clone();
    QHash<QString, QString> byValue;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        const QString value = r.text(u"Item_Value"_s);
        // A row with a blank definition does not claim its number, so a later row with the same
        // number can still supply the column.
        if (!byValue.contains(value) && !value.trimmed().isEmpty() && !r.text(u"Item_Remark"_s).trimmed().isEmpty())
            byValue.insert(value, r.text(u"Item_Remark"_s));
    }
    std::array<StatColumn, StatTemplateModel::kColumns> out{};
    for (int n = 0; n < StatTemplateModel::kColumns; ++n) {
        const auto it = byValue.constFind(itemValueText(n));
        if (it == byValue.cend())
            continue;
        try {
            // Assigned only when parsing succeeds, so a definition that throws leaves the slot as
            // the empty column it started as.
            out[size_t(n)] = ParseColumnDefinition(*it, clean);
        } catch (const StatDefinitionError &) {
            // a row this program never writes: the column loads empty, the others load
        }
    }
    return out;
}

// every row of the template, in the order written: the save writes over them
Recordset storedRows(const QString &name)
{
    return DBConn().queryEditable(u"Select * From System_Setup Where Main_Item=? And Sub_Item=? Order By ID"_s,
                                  u"System_Setup"_s, u"ID"_s, {kMainItem, name});
}

// After a save refused as changed meanwhile: the rows read anew, and each column the editor holds as it
// was loaded takes what is stored now; a column changed in the editor keeps the change. A template no
// longer stored under its name (renamed or deleted meanwhile) keeps every column, to be saved anew.
void readAnew(const QString &name, StatTemplateModel &model)
{
    // One cleaner serves both readings. With two, an item made countable in between could make an
    // untouched column look changed.
    const auto clean = itemCleaner();
    // Must come before model.stored is replaced, as it rebuilds from the old rows what the editor
    // first showed.
    const auto loaded = columnsOf(model.stored, clean);
    const bool wasStored = !model.stored.isEmpty();
    model.stored = storedRows(name);
    // By now model.stored is the empty new read, so the next save finds no rows to write over and
    // adds every named column.
    if (wasStored && model.stored.isEmpty())
        return;
    const auto now = columnsOf(model.stored, clean);
    // Serialized texts are compared, so a difference that is not stored, such as leftover text in
    // an unnamed column, does not count as a change.
    for (size_t n = 0; n < loaded.size(); ++n)
        if (SerializeColumnDefinition(model.columns[n]) == SerializeColumnDefinition(loaded[n]))
            model.columns[n] = now[n];
}

} // namespace

void LoadTemplate(const QString &name, StatTemplateModel &model)
{
    if (name.isEmpty())
        return;
    model.stored = storedRows(name);
    model.columns = columnsOf(model.stored, itemCleaner());
    // The options live under a key made from the template's name, which is why a rename has to
    // move them as well.
    const QString option = kOptionPrefix + name;
    model.handGroup = GetSysSetup(option, kHandGroupOption, u"是"_s).toString() == u"是"_s;
    model.minutes = TextUtil::numberText(TextUtil::leadingNumber(GetSysSetup(option, kMinutesOption, u"0"_s).toString()));
}

bool SaveTemplate(QWidget *parent, const QString &title, QString &name, const QString &oldName,
                  StatTemplateModel &model)
{
    // name belongs to the caller, so the trimmed text goes back even when the save is refused
    // further down.
    name = trimBlanks(name);
    if (name.isEmpty()) {
        Messages::info(parent, u"模板名称不可以为空"_s, title);
        return false;
    }
    if (hasQuote(name)) {
        Messages::info(parent, u"模板名称不可以包含有引号"_s, title);
        return false;
    }
    const QString fault = ValidateTemplate(model);
    if (!fault.isEmpty()) {
        Messages::info(parent, fault, title);
        return false;
    }
    // An exact comparison: a change of case alone also counts as a rename and is asked about,
    // though it skips the search for a name clash below.
    const bool renamed = !oldName.isEmpty() && name != oldName;
    if (renamed
        && !Messages::question(parent, u"该模板之前的名称为：%1,是否要更改该模板的名称？"_s.arg(oldName), title)) {
        // Declining the rename restores the old name for the caller and stores nothing, not even
        // the changed columns.
        name = oldName;
        return false;
    }
    if (!Messages::question(parent, u"是否要保存当前的设置"_s, title))
        return false;
    Database &db = DBConn();
    try {
        // a new spelling of the same name (case, trailing blanks) is the template's own rows
        if (oldName.isEmpty() || (renamed && !Collation::equal(name, oldName))) {
            // Searched with the database's collation, so a name differing from an existing one
            // only in what the collation ignores is refused too.
            const Recordset found = db.query(
                u"Select ID From System_Setup Where Main_Item=? And %1=?"_s.arg(db.dialect().collated(u"Sub_Item"_s)),
                {kMainItem, name});
            if (!found.isEmpty()) {
                Messages::info(parent, u"该模板名称已经存在，请改名后再保存"_s, title);
                return false;
            }
        }
        // The query matches no row but gives the record set its fields, which the lookups below
        // and the write rely on.
        if (oldName.isEmpty() || !model.stored.isOpen())   // a new template: no rows read
            model.stored = db.queryEditable(u"Select * From System_Setup Where ID Is Null"_s, u"System_Setup"_s, u"ID"_s);
        // each column over the first row read for it; the other rows read go
        QHash<QString, QVariant> rowOf;
        QList<LineSave::Line> lines;
        const int idField = model.stored.fieldIndex(u"ID"_s), valueField = model.stored.fieldIndex(u"Item_Value"_s);
        for (int v = 0; v < model.stored.recordCount(); ++v) {
            const QString value = model.stored.valueAt(v, valueField).toString();
            // A second row for the same number goes in with its ID and no fields, which marks it
            // for deletion.
            if (rowOf.contains(value))
                lines << LineSave::Line{model.stored.valueAt(v, idField), {}};
            else
                rowOf.insert(value, model.stored.valueAt(v, idField));
        }
        for (int n = 0; n < StatTemplateModel::kColumns; ++n) {
            const QString definition = SerializeColumnDefinition(model.columns[size_t(n)]);
            // take removes the entry, so after this loop rowOf holds only rows whose number
            // belongs to no column.
            const QVariant row = rowOf.take(itemValueText(n));
            if (definition.isEmpty()) {
                // A null ID means that the column had no row, so there is nothing to delete.
                if (!row.isNull())
                    lines << LineSave::Line{row, {}};
                continue;
            }
            // With a null ID the line becomes a new row; otherwise it goes over the row first read
            // for this number.
            lines << LineSave::Line{row, {{u"Item_Value"_s, itemValueText(n)}, {u"Item_Remark"_s, definition}}};
        }
        // These are the rows left over, for example one stored under "200", past the last column.
        for (const QVariant &row : std::as_const(rowOf))
            lines << LineSave::Line{row, {}};
        // a column is known by its number, the template by its name (renamed here: the rows follow it)
        const LineSave::List list{{{u"Main_Item"_s, kMainItem}, {u"Sub_Item"_s, name}}, {u"Item_Value"_s}, true};
        LineSave::write(model.stored, list, lines, [&] {
            // The old options go before the new ones are written. After a mere change of spelling
            // the two keys may compare equal, and a later delete would then take the new values
            // too.
            if (renamed)
                db.exec(u"Delete From System_Setup Where Main_Item=?"_s, {kOptionPrefix + oldName});
            SaveSysSetup(kOptionPrefix + name, kHandGroupOption, model.handGroup ? u"是"_s : u"否"_s);
            SaveSysSetup(kOptionPrefix + name, kMinutesOption,
                         TextUtil::numberText(TextUtil::leadingNumber(model.minutes)));
        });
    } catch (const DbError &e) {
        // Only a conflict on a template that was already stored calls for a new read. It uses
        // oldName because the refused save did not rename anything.
        if (dynamic_cast<const DbConflict *>(&e) && !oldName.isEmpty()) {
            try {
                readAnew(oldName, model);
            } catch (const DbError &) {
                // the refusal below is what the manager reads; the rows stay as read
            }
        }
        // Shown after the new read, so on this path false can come with a model whose columns have
        // changed, and the caller has to show them again.
        Messages::show(parent, u"未能完成保存操作,原因:\r\n"_s + e.text(), title, Messages::Critical);
        return false;
    }
    Messages::info(parent, u"保存成功"_s, title);
    return true;
}

} // namespace StatTemplate
