#include "core/report/ReportEngine.h"

#include "core/data/MoneyRange.h"
#include "core/data/DateForm.h"
#include "core/ui/GridColumn.h"
#include "core/report/PagePreview.h"
#include "core/report/PrintColumns.h"
#include "core/report/ReportChart.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>
#include <coroutine>
#include <exception>
#include <optional>
#include <unordered_map>

#include "core/data/BaseSchema.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"
#include "core/ui/Messages.h"
#include "core/ui/OwnBoxes.h"
#include "core/ui/WindowRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QRegularExpression>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QString &folderOverride()
{
    static QString f;
    return f;
}

std::function<void(const ReportEngine &)> &previewHook()
{
    static std::function<void(const ReportEngine &)> h;
    return h;
}

std::function<void(const QString &, const QString &, bool)> &cellHook()
{
    static std::function<void(const QString &, const QString &, bool)> h;
    return h;
}

// "Name=value" of a formula slot
QPair<QString, QString> splitFormula(const QString &s)
{
    const int eq = int(s.indexOf(u'='));
    if (eq <= 0)
        throw ReportError(u"Invalid formula setting: %1"_s.arg(s));
    return {s.left(eq).trimmed(), s.mid(eq + 1).trimmed()};
}

QFont fontOf(const QJsonObject &o, int defaultSize, bool italic = false)
{
    QFont f = printFont(o.value(u"size"_s).toInt(defaultSize));   // layout units are points
    f.setBold(o.value(u"bold"_s).toBool());
    f.setItalic(o.value(u"italic"_s).toBool(italic));
    return f;
}

int alignOf(const QJsonValue &v, int def = Qt::AlignLeft)
{
    const QString a = v.toString().toLower();
    const int h = a == u"center"_s ? Qt::AlignHCenter
        : a == u"right"_s          ? Qt::AlignRight
        : a == u"left"_s           ? Qt::AlignLeft
                                                : def;
    return h | Qt::AlignVCenter;
}

// a count (its heading names one: guests, clocks, attendance, quantities) prints as held, its
// decimals only where it has them and its thousands not parted, as the lists show it: "615", "805.5",
// "28189.5", never "615.00" or "28,189.5"
QString countFormat(const QString &fmt, const QString &caption, bool count = false)
{
    if ((!fmt.contains(u'.') && !fmt.contains(u',')) || !(count || GridFormat::namesCount(caption)) || !GridFormat::isNumberFormat(fmt))
        return fmt;
    return u"0.####"_s;
}

QString formatValue(const QVariant &v, const QString &fmt)
{
    if (v.isNull())
        return QString();
    if (fmt.isEmpty()) {
        if (v.typeId() == QMetaType::Double) {
            QString s = QString::number(v.toDouble(), 'f', 4);   // 4 decimals, trailing zeros and dot dropped
            qsizetype n = s.size();
            while (s.at(n - 1) == u'0')
                --n;
            if (s.at(n - 1) == u'.')
                --n;
            s.truncate(n);
            return s;
        }
        // a server's date-time in the one form; a stored text as it is
        return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate ? DateForm::apply(v, fmt) : v.toString();
    }
    // "#,##0", "0.00": digits, separators and fixed decimals
    const qsizetype point = fmt.indexOf(u'.');
    const QStringView whole = QStringView(fmt).left(point < 0 ? fmt.size() : point);
    const QStringView places = point < 0 ? QStringView() : QStringView(fmt).mid(point + 1);
    const bool isNumber = !whole.isEmpty() && std::all_of(whole.begin(), whole.end(), [](QChar c) { return c == u'#' || c == u',' || c == u'0'; })
        && (point < 0 || (!places.isEmpty() && std::all_of(places.begin(), places.end(), [](QChar c) { return c == u'0' || c == u'#'; })));
    if (isNumber) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return v.toString();
        const int dot = int(fmt.indexOf(u'.'));
        const int decimals = dot < 0 ? 0 : int(fmt.size()) - dot - 1;
        QString s = QString::number(d, 'f', decimals);
        // "#" places only where the figure needs them ("0.##": 805.5, 4)
        if (const qsizetype fixed = places.count(u'0'); fixed < decimals) {
            qsizetype n = s.size();
            for (qsizetype k = decimals; k > fixed && s.at(n - 1) == u'0'; --k)
                --n;
            if (s.at(n - 1) == u'.')
                --n;
            s.truncate(n);
        }
        if (fmt.contains(u',')) {
            const int sign = s.startsWith(u'-') ? 1 : 0;
            int i = int(s.indexOf(u'.'));
            if (i < 0)
                i = int(s.size());
            for (i -= 3; i > sign; i -= 3)
                s.insert(i, u',');
        }
        return s;
    }
    // dates in the program's one form, stored stamps read without the locale's parser
    return DateForm::apply(v, fmt);
}

} // namespace

// ---------------------------------------------------------------- template and compilation

namespace {
// a join on one field of each table: "{Orders.PriceID}={Prices.PriceID}"
const QRegularExpression &keyOn()
{
    static const QRegularExpression re(u"^\\s*\\{(\\w+)\\.(\\w+)\\}\\s*=\\s*\\{(\\w+)\\.(\\w+)\\}\\s*$"_s);
    return re;
}
}

struct ReportEngine::Template {
    QJsonObject json;
    QString from;
    struct Join {
        QString table;
        QString on;     // condition formula
        bool left = false;
        bool lookup = false;   // only looks a value up by the table's key (an item's name by its code)
        // a catalogue's row of the rows' code (CatalogueCodes): joined left, so that a row whose code
        // has no catalogue row is kept; its name field shows the code there ({Orders.PriceID})
        const CatalogueCodes::Table *catalogue = nullptr;
        QString code;
    };
    QList<Join> joins;
    QStringList tables;
    QMap<QString, QJsonValue> expressionFields;   // lower-case name
    QMap<QString, QPair<QString, QString>> formulas;   // lower-case name -> name, value

    static Template read(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw ReportError(u"Cannot open report file %1: %2"_s.arg(path, f.errorString()));
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (!doc.isObject())
            throw ReportError(u"Invalid report file %1: %2"_s.arg(path, err.errorString()));
        Template t;
        t.json = doc.object();
        t.from = t.json.value(u"from"_s).toString();
        if (!Database::isPlainIdentifier(t.from))
            throw ReportError(u"Invalid report file %1: no table to read"_s.arg(path));
        t.tables << t.from;
        for (const QJsonValue &j : t.json.value(u"joins"_s).toArray()) {
            const QString table = j.toObject().value(u"table"_s).toString();
            if (!Database::isPlainIdentifier(table))
                throw ReportError(u"Invalid report file %1: bad join"_s.arg(path));
            Join join{table, j.toObject().value(u"on"_s).toString(),
                      j.toObject().value(u"type"_s).toString().compare(u"left"_s, Qt::CaseInsensitive) == 0,
                      j.toObject().value(u"lookup"_s).toBool(), nullptr, QString()};
            if ((join.catalogue = CatalogueCodes::find(table))) {
                join.left = true;
                const auto m = keyOn().match(join.on);
                const bool tableFirst = m.captured(1).compare(table, Qt::CaseInsensitive) == 0;
                if (m.hasMatch() && m.captured(tableFirst ? 2 : 4).compare(join.catalogue->key, Qt::CaseInsensitive) == 0
                    && m.captured(tableFirst ? 3 : 1).compare(table, Qt::CaseInsensitive) != 0)
                    join.code = u"{%1.%2}"_s.arg(m.captured(tableFirst ? 3 : 1), m.captured(tableFirst ? 4 : 2));
            }
            t.joins.append(join);
            t.tables << table;
        }
        const QJsonObject ex = t.json.value(u"expressionFields"_s).toObject();
        for (auto it = ex.begin(); it != ex.end(); ++it)
            t.expressionFields.insert(it.key().toLower(), it.value());
        const QJsonObject fo = t.json.value(u"formulas"_s).toObject();
        for (auto it = fo.begin(); it != fo.end(); ++it)
            t.formulas.insert(it.key().toLower(), {it.key(), it.value().toString()});
        return t;
    }
};

struct ReportEngine::Layout {
    // the select list: each distinct row-dependent expression once
    QStringList exprs;
    QList<SqlPiece> pieces;
    int column(const SqlPiece &p)
    {
        const QString key = p.text + u"\x1f"_s + QVariant(p.params).toStringList().join(u"\x1f"_s);
        const int i = int(exprs.indexOf(key));
        if (i >= 0)
            return i;
        exprs << key;
        pieces << p;
        return int(exprs.size()) - 1;
    }
};

namespace {

// a text that names a figure other than 0 ("有效金额：50"; not "0.00")
bool holdsFigure(const QString &text)
{
    static const QRegularExpression number(u"\\d+(\\.\\d+)?"_s);
    for (auto it = number.globalMatch(text); it.hasNext();)
        if (it.next().captured().toDouble() != 0)
            return true;
    return false;
}

// A text with {…} parts: literal pieces, constant values and row columns.
struct TextTemplate {
    struct Part {
        QString literal;
        int column = -1;      // a row column
        bool page = false;    // {PageNumber}
        bool pages = false;   // {PageCount}
    };
    QList<Part> parts;

    QString render(const Recordset &rows, int row, int page = 0, int pageCount = 0) const
    {
        QString s;
        for (const Part &p : parts) {
            if (p.page)
                s += QString::number(page);
            else if (p.pages)
                s += QString::number(pageCount);
            else if (p.column >= 0)
                s += row >= 0 && row < rows.recordCount() ? formatValue(rows.valueAt(row, p.column), QString()) : QString();
            else
                s += p.literal;
        }
        return s;
    }
    // a line that names what every row holds: each row field's distinct values, in the rows' order
    QString renderEach(const Recordset &rows) const
    {
        QString s;
        for (const Part &p : parts) {
            if (p.column < 0) {
                s += p.literal;
                continue;
            }
            QStringList values;
            for (int r = 0; r < rows.recordCount(); ++r) {
                const QString v = formatValue(rows.valueAt(r, p.column), QString());
                if (!values.contains(v))
                    values << v;
            }
            s += values.join(u"、"_s);
        }
        return s;
    }
};

} // namespace

void ReportEngine::setReportFolder(const QString &dir) { folderOverride() = dir; }

QString ReportEngine::reportFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"report"_s);
}

QString ReportEngine::templatePath(const QString &fileName)
{
    return QDir(reportFolder()).filePath(fileName);
}

QString ReportEngine::resolveTemplate(const QString &path)
{
    QString p = QString(path).replace(u'\\', u'/');
    if (p.isEmpty())
        return QString();
    if (QFileInfo(p).isFile())
        return p;
    // walk the path, matching each part without regard to case
    const bool absolute = p.startsWith(u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    QDir dir(absolute ? u"/"_s : QDir::currentPath());
    for (int i = 0; i < parts.size(); ++i) {
        const QString &want = parts.at(i);
        const bool last = i == parts.size() - 1;
        QString found;
        if (want == u"."_s || want == u".."_s) {
            found = want;
        } else {
            const QStringList entries = dir.entryList(last ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString &e : entries)
                if (e.compare(want, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
        }
        if (found.isEmpty())
            return QString();
        if (last)
            return dir.filePath(found);
        if (!dir.cd(found))
            return QString();
    }
    return QString();
}

void ReportEngine::setFormula(int slot, const QString &nameAndValue) { m_formulas[slot] = nameAndValue; }
void ReportEngine::setSortField(int slot, const QString &field) { m_sorts[slot] = field; }
void ReportEngine::setGroupCondition(int slot, const QString &condition) { m_groupConditions[slot] = condition; }
void ReportEngine::setSectionFormat(int slot, const QString &format) { m_sectionFormats[slot] = format; }

void ReportEngine::clearSettings()
{
    m_selection.clear();
    m_extra = SqlPiece();
    m_formulas.clear();
    m_sorts.clear();
    m_groupConditions.clear();
    m_sectionFormats.clear();
}

QString ReportEngine::formulaValue(const QString &name) const
{
    return m_formulaValues.value(name.toLower());
}

QString ReportEngine::text() const { return pagesText(m_pages); }

void ReportEngine::setPreviewHook(std::function<void(const ReportEngine &)> hook) { previewHook() = std::move(hook); }

void ReportEngine::setCellHook(std::function<void(const QString &, const QString &, bool)> hook)
{
    cellHook() = std::move(hook);
}

// a layout that stops at each page it finishes and goes on when resumed; a failure comes out of the
// resume that met it
class ReportEngine::LayoutTask {
public:
    struct promise_type {
        std::exception_ptr failure;
        LayoutTask get_return_object() { return LayoutTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(bool) noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    explicit LayoutTask(std::coroutine_handle<promise_type> h) : m_h(h) {}
    LayoutTask(LayoutTask &&o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    LayoutTask(const LayoutTask &) = delete;
    LayoutTask &operator=(const LayoutTask &) = delete;
    ~LayoutTask()
    {
        if (m_h)
            m_h.destroy();
    }
    bool done() const { return m_h.done(); }
    void resume()
    {
        if (m_h.done())
            return;
        m_h.resume();
        if (std::exception_ptr failure = std::exchange(m_h.promise().failure, nullptr))
            std::rethrow_exception(failure);
    }

private:
    std::coroutine_handle<promise_type> m_h;
};

// the pages of a run as they are laid out
class ReportEngine::Pages : public PageSource {
public:
    explicit Pages(ReportEngine &report) : m_report(report), m_task(report.layOut()) {}
    const QList<PrintPage> &pages() const override { return m_report.m_pages; }
    bool complete() const override { return m_task.done(); }
    void layOutMore() override { m_task.resume(); }
    void layOutAll() override
    {
        const QScopedValueRollback waited(m_report.m_laying.waited, true);
        PageSource::layOutAll();
    }

private:
    ReportEngine &m_report;
    LayoutTask m_task;
};

ReportEngine::Laying::Laying() = default;
ReportEngine::Laying::Laying(const Laying &) {}
ReportEngine::Laying &ReportEngine::Laying::operator=(const Laying &)
{
    pages.reset();
    return *this;
}
ReportEngine::Laying::~Laying() = default;

PageSource &ReportEngine::runToFirstPage()
{
    m_laying.pages.reset();   // a run before ends first
    m_laying.pages = std::make_unique<Pages>(*this);
    m_laying.pages->layOutMore();
    return *m_laying.pages;
}

void ReportEngine::run()
{
    const auto ended = qScopeGuard([this] { m_laying.pages.reset(); });
    runToFirstPage().layOutAll();
}

// A join that only looks a value up by its table's key (the template's "lookup": an item's name by its
// code) reads that table once and finds each row's value in it, instead of joining row by row, where
// the report asks nothing of the table but its plain columns. A row whose key a left join finds no row
// for takes what the join gives it (nothing, or its code for a catalogue's name); where a key is held
// twice, or an inner join would drop the row, the lookup gives way to the join, which reads the rows.
Recordset ReportEngine::lookedUpRows(const Template &tpl, const FormulaCompiler &compiler, const QList<SqlPiece> &pieces,
                                     const QHash<QString, QString> &catalogueNames, const QList<SqlPiece> &ons,
                                     const SqlPiece &where, const QStringList &sqlOrder, const QString &joinSql,
                                     const QVariantList &joinParams)
{
    struct Lookup {
        QString key;        // the read table's column (as the query names it)
        QString tableKey;   // the looked-up table's key
        QString table;
    };
    struct Value {
        int piece;
        int lookup;
        QString column;   // the looked-up table's column
        Recordset::Unmatched unmatched;
    };
    QList<Lookup> lookups;
    QList<Value> values;
    QList<bool> joined(tpl.joins.size(), true);
    for (qsizetype k = 0; k < tpl.joins.size(); ++k) {
        const auto &j = tpl.joins.at(k);
        const auto m = keyOn().match(j.on);
        if (!j.lookup || !m.hasMatch())
            continue;
        const bool tableFirst = m.captured(1).compare(j.table, Qt::CaseInsensitive) == 0;
        const QString other = m.captured(tableFirst ? 3 : 1);
        if ((!tableFirst && m.captured(3).compare(j.table, Qt::CaseInsensitive) != 0)
            || other.compare(tpl.from, Qt::CaseInsensitive) != 0)
            continue;
        const QString tableKey = compiler.compile(u"{%1.%2}"_s.arg(j.table, m.captured(tableFirst ? 2 : 4))).text;
        const QString key = compiler.compile(u"{%1.%2}"_s.arg(other, m.captured(tableFirst ? 4 : 2))).text;
        // every mention of the table: a plain column of it, nowhere else
        const QRegularExpression named(u"(?<![\\w.])"_s + QRegularExpression::escape(j.table) + u"\\."_s,
                                       QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression plain(u"^"_s + QRegularExpression::escape(j.table) + u"\\.(\\w+)$"_s,
                                       QRegularExpression::CaseInsensitiveOption);
        bool fits = !named.match(where.text).hasMatch();
        for (qsizetype o = 0; o < ons.size() && fits; ++o)
            fits = o == k || !named.match(ons.at(o).text).hasMatch();
        QList<Value> found;
        for (int i = 0; i < pieces.size() && fits; ++i) {
            // a catalogue's name is looked up as its column, the code taking its place where it has none
            const auto name = catalogueNames.constFind(pieces.at(i).text);
            const QString text = name == catalogueNames.cend() ? pieces.at(i).text : *name;
            if (!named.match(text).hasMatch())
                continue;
            const auto column = plain.match(text);
            fits = column.hasMatch() && (pieces.at(i).params.isEmpty() || name != catalogueNames.cend())
                   && !sqlOrder.contains(u"c%1"_s.arg(i)) && !sqlOrder.contains(u"c%1 DESC"_s.arg(i));
            const Recordset::Unmatched unmatched = !j.left ? Recordset::Unmatched::Refuse
                                                   : name != catalogueNames.cend() ? Recordset::Unmatched::Key
                                                                                   : Recordset::Unmatched::Null;
            found.append({i, int(lookups.size()), column.captured(1), unmatched});
        }
        if (!fits || found.isEmpty())
            continue;
        joined[k] = false;
        lookups.append({key, tableKey, j.table});
        values += found;
    }
    if (values.isEmpty())
        return DBConn().query(joinSql, joinParams);
    std::sort(values.begin(), values.end(), [](const Value &a, const Value &b) { return a.piece < b.piece; });

    // the rows without the lookups, each one's keys at the end
    QStringList select;
    QVariantList params;
    for (int i = 0; i < pieces.size(); ++i) {
        if (std::any_of(values.begin(), values.end(), [i](const Value &v) { return v.piece == i; }))
            continue;
        select << u"%1 AS c%2"_s.arg(pieces.at(i).text).arg(i);
        params += pieces.at(i).params;
    }
    for (qsizetype n = 0; n < lookups.size(); ++n)
        select << u"%1 AS k%2"_s.arg(lookups.at(n).key).arg(n);
    QString sql = u"SELECT "_s + select.join(u", "_s) + u" FROM "_s + tpl.from;
    for (qsizetype k = 0; k < tpl.joins.size(); ++k) {
        if (!joined.at(k))
            continue;
        sql += u" %1 JOIN %2 ON %3"_s.arg(tpl.joins.at(k).left ? u"LEFT"_s : u"INNER"_s, tpl.joins.at(k).table, ons.at(k).text);
        params += ons.at(k).params;
    }
    if (!where.text.isEmpty()) {
        sql += u" WHERE "_s + where.text;
        params += where.params;
    }
    if (!sqlOrder.isEmpty())
        sql += u" ORDER BY "_s + sqlOrder.join(u", "_s);
    QList<Database::LookupField> fields;
    for (const Value &v : std::as_const(values)) {
        const Lookup &l = lookups.at(v.lookup);
        // a catalogue's name: its code where the row has none, as where its row is gone
        const CatalogueCodes::Table *catalogue = v.unmatched == Recordset::Unmatched::Key ? CatalogueCodes::find(l.table) : nullptr;
        const QString value = catalogue && catalogue->name.compare(v.column, Qt::CaseInsensitive) == 0
                                  ? CatalogueCodes::nameOf(DBConn().dialect(), catalogue->kind, l.table, l.tableKey)
                                  : l.table + u'.' + v.column;
        fields.append({u"c%1"_s.arg(v.piece), u"k%1"_s.arg(v.lookup), u"SELECT %1, %2 FROM %3"_s.arg(l.tableKey, value, l.table),
                       v.piece, v.unmatched});
    }
    return DBConn().queryLookingUp(sql, params, fields, joinSql, joinParams);
}

ReportEngine::LayoutTask ReportEngine::layOut()
{
    // the time spent laying out, not the time suspended between pages
    QElapsedTimer clock;
    clock.start();
    qint64 spent = 0;
    m_pages.clear();
    m_rows = Recordset();
    m_formulaValues.clear();

    const QString path = resolveTemplate(m_template);
    if (path.isEmpty())
        throw ReportError(ReportText::missingTemplate(ReportText::NotFoundColon, m_template));
    Template tpl = Template::read(path);
    Database &db = DBConn();

    // named formulas: the template's, then the slots in order (a later slot wins); a template that
    // leaves out empty columns takes only the formulas it declares, so no column is lost unseen
    const bool omitEmpty = tpl.json.value(u"omitEmptyColumns"_s).toBool();
    for (const QString &s : std::as_const(m_formulas)) {
        if (s.trimmed().isEmpty())
            continue;
        const auto nv = splitFormula(s);
        if (omitEmpty && !tpl.formulas.contains(nv.first.toLower()))
            throw ReportError(u"The report has no formula %1"_s.arg(nv.first));
        tpl.formulas.insert(nv.first.toLower(), nv);
    }

    // names of the template's tables and their columns, checked before they enter SQL
    QStringList depth;
    QHash<QString, QString> catalogueNames;   // a catalogue name's SQL -> its plain column
    const FormulaCompiler *cp = nullptr;
    FormulaCompiler::Resolver res;
    res.field = [&](const QString &table, const QString &field) -> SqlPiece {
        QString t;
        for (const QString &known : std::as_const(tpl.tables))
            if (known.compare(table, Qt::CaseInsensitive) == 0)
                t = known;
        if (t.isEmpty())
            throw ReportError(u"The report does not read table %1"_s.arg(table));
        if (!Database::isWordIdentifier(field) || !db.columnExists(t, field))
            throw ReportError(u"The field name is not known here: {%1.%2}"_s.arg(table, field));
        SqlPiece p{t + u'.' + field, {}, true};
        if (const BaseSchema::Table *declared = BaseSchema::find(t))
            for (const BaseSchema::Column &c : declared->columns)
                if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                    p.type = Expression::columnType(c.type);
        // a catalogue's name of the rows' code: the code itself where its row is gone; a column the rows
        // record themselves (an order line's department): theirs where the catalogue row is gone
        for (const auto &j : std::as_const(tpl.joins)) {
            if (!j.catalogue || j.code.isEmpty() || j.table.compare(t, Qt::CaseInsensitive) != 0)
                continue;
            if (j.catalogue->name.compare(field, Qt::CaseInsensitive) == 0) {
                const SqlPiece code = cp->compile(j.code);
                const QString column = p.text;
                p.text = CatalogueCodes::nameOf(db.dialect(), j.catalogue->kind, t, code.text);
                p.params = code.params;
                p.type = SqlPiece::Text;
                catalogueNames.insert(p.text, column);
            } else if (j.catalogue->recorded.contains(field, Qt::CaseInsensitive)) {
                const QString lines = j.code.mid(1).section(u'.', 0, 0);   // "{Orders.PriceID}"
                if (!lines.isEmpty() && db.columnExists(lines, field)) {
                    p.text = CatalogueCodes::recorded(j.catalogue->kind, t, field, lines + u'.' + field);
                } else if (!lines.isEmpty() && j.catalogue->kind == CatalogueCodes::Item) {
                    // rows that record no department (service orders): the one the item's checkout
                    // lines are booked to
                    const SqlPiece code = cp->compile(j.code);
                    p.text = CatalogueCodes::recorded(j.catalogue->kind, t, field, CatalogueCodes::bookedDepartment(code.text));
                    p.params = code.params;
                }
            }
        }
        return p;
    };
    auto guarded = [&](const QString &key, const std::function<SqlPiece()> &f) {
        if (depth.contains(key) || depth.size() > 20)
            throw ReportError(u"A formula refers to itself: %1"_s.arg(key));
        depth << key;
        SqlPiece p = f();
        depth.removeLast();
        return p;
    };
    {
        FormulaCompiler::Resolver &r = res;
        r.expressionField = [&](const QString &name) {
            return guarded(u'%' + name.toLower(), [&] {
                const auto it = tpl.expressionFields.constFind(name.toLower());
                if (it == tpl.expressionFields.constEnd())
                    throw ReportError(u"The field name is not known here: {%%1}"_s.arg(name));
                const QJsonObject o = it->toObject();
                const QString formula = it->isString() ? it->toString() : o.value(u"formula"_s).toString();
                SqlPiece p = cp->compile(formula);
                const QString as = o.value(u"as"_s).toString().toLower();
                if (as == u"datetime"_s)
                    p.text = db.dialect().dateTimeText(p.text);
                else if (as == u"date"_s)
                    p.text = db.dialect().dateOf(p.text);
                else if (as == u"monthday"_s)
                    p.text = db.dialect().monthDay(p.text);
                if (as == u"datetime"_s || as == u"date"_s || as == u"monthday"_s)
                    p.type = SqlPiece::Text;   // a date compared with it is compared as a text
                return p;
            });
        };
        r.formula = [&](const QString &name) {
            return guarded(u'@' + name.toLower(), [&] {
                const auto it = tpl.formulas.constFind(name.toLower());
                if (it == tpl.formulas.constEnd())
                    throw ReportError(u"The formula is not known here: {@%1}"_s.arg(name));
                const QString value = it->second;
                try {
                    return cp->compile(value);
                } catch (const ReportError &) {
                    // a quoted value holding a quote of its own is taken as the text between the outer quotes
                    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
                        return SqlPiece{u"?"_s, {value.mid(1, value.size() - 2)}, false, SqlPiece::Text};
                    throw;
                }
            });
        };
    }
    const FormulaCompiler compiler(db.dialect(), res);
    cp = &compiler;

    auto constant = [&](const SqlPiece &p) -> QVariant {
        return db.scalar(u"SELECT "_s + p.text, p.params);
    };
    // the values of the formulas that do not depend on a row; a formula the layout does not use may
    // fail here without failing the report (one it uses fails where it is used)
    for (auto it = tpl.formulas.constBegin(); it != tpl.formulas.constEnd(); ++it) {
        try {
            const SqlPiece p = compiler.compile(u"{@"_s + it->first + u'}');
            m_formulaValues.insert(it.key(), p.rowDependent ? QString() : formatValue(constant(p), QString()));
        } catch (const ReportError &) {
            // see above: a formula the layout uses fails where it is used
        } catch (const DbError &) {
            // see above: a formula the layout uses fails where it is used
        }
    }

    Layout lay;
    auto textTemplate = [&](const QString &text) {
        TextTemplate tt;
        static const QRegularExpression token(u"\\{[^{}]*\\}"_s);
        int last = 0;
        auto it = token.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.capturedStart() > last)
                tt.parts.append({text.mid(last, m.capturedStart() - last)});
            const QString inner = m.captured(0).mid(1, m.capturedLength() - 2).trimmed();
            TextTemplate::Part part;
            if (inner.compare(u"PageNumber"_s, Qt::CaseInsensitive) == 0) {
                part.page = true;
            } else if (inner.compare(u"PageCount"_s, Qt::CaseInsensitive) == 0) {
                part.pages = true;
            } else {
                const SqlPiece p = compiler.compile(m.captured(0));
                if (p.rowDependent)
                    part.column = lay.column(p);
                else
                    part.literal = formatValue(constant(p), QString());
            }
            tt.parts.append(part);
            last = int(m.capturedEnd());
        }
        if (last < text.size())
            tt.parts.append({text.mid(last)});
        return tt;
    };

    // how a message names a row where the print shows no code of it (a summary of the staged rows)
    const TextTemplate rowNaming = textTemplate(tpl.json.value(u"rowName"_s).toString());

    // sections shown, changed by the section formats ("GF1;F;X;...")
    QMap<QString, bool> visible;
    for (const QJsonValue &v : tpl.json.value(u"hiddenSections"_s).toArray())   // a summary shows no details
        visible[v.toString().trimmed().toUpper()] = false;
    for (const QString &f : std::as_const(m_sectionFormats)) {
        const QStringList parts = f.split(u';');
        if (parts.size() >= 2 && parts.at(1).trimmed().compare(u"X"_s, Qt::CaseInsensitive) != 0)
            visible[parts.at(0).trimmed().toUpper()] = parts.at(1).trimmed().compare(u"T"_s, Qt::CaseInsensitive) == 0;
    }
    auto shown = [&](const QString &section) { return visible.value(section, true); };

    // groups, changed by the group conditions ("Group1;{Table.Field};ANYCHANGE;Asc")
    QJsonArray groupDefs = tpl.json.value(u"groups"_s).toArray();
    for (const QString &c : std::as_const(m_groupConditions)) {
        if (c.trimmed().isEmpty())
            continue;
        const QStringList parts = c.split(u';');
        static const QRegularExpression name(u"^group(\\d+)$"_s, QRegularExpression::CaseInsensitiveOption);
        const auto m = name.match(parts.at(0).trimmed());
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (n < 1 || n > groupDefs.size() + 1 || parts.size() < 2)
            throw ReportError(u"Invalid group condition: %1"_s.arg(c));
        QJsonObject g = n <= groupDefs.size() ? groupDefs.at(n - 1).toObject() : QJsonObject();
        g.insert(u"by"_s, parts.at(1).trimmed());
        g.insert(u"order"_s, parts.size() > 3 ? parts.at(3).trimmed() : u"Asc"_s);
        g.insert(u"header"_s, parts.at(1).trimmed());   // the group shows its new field
        if (n > groupDefs.size())
            g.insert(u"totals"_s, false);   // a group the template lacks orders the rows: no subtotal of each
        if (n <= groupDefs.size())
            groupDefs[n - 1] = g;
        else
            groupDefs.append(g);
    }

    struct Column {
        QString caption;
        int value = -1;
        double width = 1;
        int align = Qt::AlignLeft | Qt::AlignVCenter;
        QString format;
        QString rawFormat, countFormat;   // the template's, and the same as a count prints
        bool total = false;
        bool totalAsked = false;   // the template totals it (a column named only by its sections' headings too)
        int totalValue = -1;   // what the totals add in place of the value (amounts in the centre's own money)
        bool wrap = false;   // free text: wraps between words and beside Chinese characters
        QHash<QString, QString> values;   // a flag's or a code's text for each value it holds, as its list shows it
    };
    QList<Column> cols;
    for (const QJsonValue &v : tpl.json.value(u"columns"_s).toArray()) {
        const QJsonObject o = v.toObject();
        Column c;
        c.caption = o.value(u"caption"_s).toString();
        if (c.caption.contains(u'{'))   // a caption named by formulas ("{@T00}")
            c.caption = textTemplate(c.caption).render(m_rows, -1);
        c.value = lay.column(compiler.compile(o.value(u"value"_s).toString()));
        c.width = o.value(u"width"_s).toDouble(1);
        c.align = alignOf(o.value(u"align"_s));
        const QString value = o.value(u"value"_s).toString().trimmed();
        const bool counted = value.startsWith(u"{@"_s) && value.endsWith(u'}')
            && m_countFormulas.contains(value.mid(2, value.size() - 3), Qt::CaseInsensitive);
        c.rawFormat = o.value(u"format"_s).toString();
        c.countFormat = countFormat(c.rawFormat, QString(), true);
        c.format = countFormat(c.rawFormat, c.caption, counted);
        c.totalAsked = o.value(u"total"_s).toBool();
        c.total = c.totalAsked && !c.caption.trimmed().isEmpty();   // a spare, unnamed slot has none
        if (c.totalAsked && o.contains(u"totalOf"_s))
            c.totalValue = lay.column(compiler.compile(o.value(u"totalOf"_s).toString()));
        c.wrap = o.value(u"wrap"_s).toBool();
        const QJsonObject values = o.value(u"values"_s).toObject();
        for (auto it = values.begin(); it != values.end(); ++it)
            c.values.insert(it.key(), it.value().toString());
        if (omitEmpty && c.caption.trimmed().isEmpty() && o.value(u"caption"_s).toString().contains(u'{'))
            continue;
        cols << c;
    }
    // a totalled column's figure of each row: each distinct value's number worked out once
    std::vector<std::vector<int>> valueOf;        // by column, each row's value
    std::vector<std::vector<double>> figureOf;    // by column, each value's number
    auto figure = [&](int i, int r) { return figureOf[size_t(i)][size_t(valueOf[size_t(i)][size_t(r)])]; };
    // what a row adds to a column's totals: its value, or the column's total value where the row has one
    auto totalled = [&](int i, int r) {
        if (const Column &c = cols.at(i); c.totalValue >= 0) {
            const QVariant t = m_rows.valueAt(r, c.totalValue);
            if (!t.isNull())
                return t.toDouble();
        }
        return figure(i, r);
    };
    // the chart: one bar per row, its value by its label
    struct Chart {
        int label = -1, value = -1;
        double height = 0;
        QString format;   // of the values
    } chart;
    const QJsonObject chartDef = tpl.json.value(u"chart"_s).toObject();
    if (!chartDef.isEmpty()) {
        chart.label = lay.column(compiler.compile(chartDef.value(u"label"_s).toString()));
        chart.value = lay.column(compiler.compile(chartDef.value(u"value"_s).toString()));
        chart.height = chartDef.value(u"height"_s).toDouble(300);
        chart.format = chartDef.value(u"format"_s).toString();
    }
    struct Group {
        int key = -1;
        bool desc = false;
        TextTemplate header;
        QHash<QString, TextTemplate> headerOf;   // a heading per value of the group's key
        TextTemplate footer;
        QHash<QString, TextTemplate> footerOf;   // a footer per value of the group's key (none for a value not named)
        bool totals = false;
        bool newPage = false;
        QHash<QString, QStringList> headingsOf;   // the columns' headings of the rows of a value of its key
        QHash<QString, QStringList> formatsOf;    // their figures' formats (a count where its heading names one)
    };
    QList<Group> groups;
    QStringList orderBy;
    bool wholeOrder = true;   // every key of the order a whole number
    for (const QJsonValue &v : std::as_const(groupDefs)) {
        const QJsonObject o = v.toObject();
        Group g;
        const SqlPiece key = compiler.compile(o.value(u"by"_s).toString());
        g.key = lay.column(key);
        g.desc = o.value(u"order"_s).toString().startsWith(u'D', Qt::CaseInsensitive);
        // one text for the group, or an object of texts by the key's value
        const auto readTexts = [&](const QJsonValue &v, TextTemplate &one, QHash<QString, TextTemplate> &byValue) {
            if (!v.isObject()) {
                one = textTemplate(v.toString());
                return;
            }
            const QJsonObject byKey = v.toObject();
            for (auto it = byKey.begin(); it != byKey.end(); ++it)
                byValue.insert(it.key(), textTemplate(it.value().toString()));
        };
        readTexts(o.value(u"header"_s), g.header, g.headerOf);
        readTexts(o.value(u"footer"_s), g.footer, g.footerOf);
        const QJsonObject heads = o.value(u"headings"_s).toObject();
        for (auto it = heads.begin(); it != heads.end(); ++it) {
            QStringList captions;
            for (const QJsonValue &c : it.value().toArray())
                captions << c.toString();
            captions.resize(cols.size());
            QStringList formats;
            for (qsizetype i = 0; i < cols.size(); ++i) {
                formats << (captions.at(i).trimmed().isEmpty() ? cols.at(i).format
                                                              : countFormat(cols.at(i).rawFormat, captions.at(i)));
                // a column the page leaves unnamed is totalled where its sections name it
                if (!captions.at(i).trimmed().isEmpty() && cols.at(i).totalAsked)
                    cols[i].total = true;
            }
            g.headingsOf.insert(it.key(), captions);
            g.formatsOf.insert(it.key(), formats);
        }
        g.totals = o.value(u"totals"_s).toBool(true);
        g.newPage = o.value(u"newPage"_s).toBool();
        orderBy << u"c%1%2"_s.arg(g.key).arg(g.desc ? u" DESC"_s : QString());
        wholeOrder = wholeOrder && key.type == SqlPiece::Integer;
        groups << g;
    }
    QStringList sorts;
    for (const QJsonValue &v : tpl.json.value(u"sort"_s).toArray())
        sorts << v.toString();
    if (!m_sorts.isEmpty())
        sorts = m_sorts.values();
    for (const QString &s : std::as_const(sorts)) {
        const QString t = s.trimmed();
        if (t.isEmpty())
            continue;
        const bool desc = t.startsWith(u'-');
        const QString field = (t.startsWith(u'-') || t.startsWith(u'+')) ? t.mid(1) : t;
        const SqlPiece key = compiler.compile(field);
        orderBy << u"c%1%2"_s.arg(lay.column(key)).arg(desc ? u" DESC"_s : QString());
        wholeOrder = wholeOrder && key.type == SqlPiece::Integer;
    }

    auto section = [&](const char *key) {
        QList<QPair<TextTemplate, QJsonObject>> lines;
        for (const QJsonValue &v : tpl.json.value(QLatin1String(key)).toArray()) {
            const QJsonObject o = v.isString() ? QJsonObject{{u"text"_s, v.toString()}} : v.toObject();
            lines.append({textTemplate(o.value(u"text"_s).toString()), o});
        }
        return lines;
    };
    const auto reportHeader = section("reportHeader");
    const auto pageHeader = section("pageHeader");
    const auto reportFooter = section("reportFooter");
    const auto pageFooter = section("pageFooter");
    // a totals line of some of the rows ("of": a formula of the rows it adds; the others, of another
    // kind, stand apart with their groups' subtotals): a column telling each row whether it counts
    QList<int> footerRows(reportFooter.size(), -1);
    for (qsizetype k = 0; k < reportFooter.size(); ++k)
        if (const QString of = reportFooter.at(k).second.value(u"of"_s).toString(); !of.trimmed().isEmpty()) {
            const SqlPiece p = compiler.compile(of);
            footerRows[k] = lay.column({u"CASE WHEN ("_s + p.text + u") THEN 1 ELSE 0 END"_s, p.params, true});
        }

    // A row as a refusal names it: by its codes, else as the template says (rowName), else by the
    // print's column that shows a code (a card, a checkout, a staff member), else by its first column
    // that shows a text
    static const QRegularExpression plainField(u"^[A-Za-z_][A-Za-z0-9_]*\\.([A-Za-z_][A-Za-z0-9_]*)$"_s);
    // the fields of the tables the print reads (a staged row's codes stand for what its report says:
    // its captions name them)
    QStringList storedFields;
    for (const SqlPiece &p : std::as_const(lay.pieces)) {
        const auto m = plainField.match(p.text);
        storedFields << (m.hasMatch() && !Staging::isStagingTable(p.text.section(u'.', 0, 0)) ? m.captured(1) : QString());
    }
    auto rowNameOf = [&](const Recordset &rows, int r) {
        if (const QString row = MoneyRange::rowName(storedFields, [&](int i) { return rows.valueAt(r, i); }, tpl.from);
            !row.isEmpty() && !row.startsWith(u"序号 "_s))
            return row;
        if (const QString row = rowNaming.render(rows, r).trimmed(); !rowNaming.parts.isEmpty() && !row.isEmpty())
            return row;
        for (const bool codesOnly : {true, false})
            for (const Column &c : std::as_const(cols)) {
                const QVariant v = rows.valueAt(r, c.value);
                const QString shown = formatValue(v, QString()).trimmed();
                if (shown.isEmpty() || c.caption.trimmed().isEmpty() || v.typeId() == QMetaType::Double)
                    continue;
                const auto m = plainField.match(lay.pieces.value(c.value).text);
                if (!codesOnly || (m.hasMatch() && MoneyRange::isCode(m.captured(1))))
                    return c.caption.trimmed() + u' ' + shown;
            }
        return QString();
    };
    // The rows as stored, the columns the print computes left out: where a figure it computes (a product
    // of two amounts) is past what money holds, the rows holding its factors, or the figures it adds up
    auto rowsBehindFailure = [&](const QList<SqlPiece> &ons, const SqlPiece &all) {
        QStringList plain;
        QVariantList ps;
        for (int i = 0; i < lay.pieces.size(); ++i)
            plain << (plainField.match(lay.pieces.at(i).text).hasMatch() ? u"%1 AS c%2"_s.arg(lay.pieces.at(i).text).arg(i)
                                                                           : u"NULL AS c%1"_s.arg(i));
        QString stored = u"SELECT "_s + plain.join(u", "_s) + u" FROM "_s + tpl.from;
        for (qsizetype k = 0; k < tpl.joins.size() && k < ons.size(); ++k) {
            stored += u" %1 JOIN %2 ON %3"_s.arg(tpl.joins.at(k).left ? u"LEFT"_s : u"INNER"_s, tpl.joins.at(k).table, ons.at(k).text);
            ps += ons.at(k).params;
        }
        if (!all.text.isEmpty()) {
            stored += u" WHERE "_s + all.text;
            ps += all.params;
        }
        QStringList lines;
        try {
            const Recordset rows = DBConn().query(stored, ps);
            for (const bool factors : {false, true}) {
                for (const Column &c : std::as_const(cols)) {
                    QList<std::pair<double, QString>> figures;
                    for (int r = 0; r < rows.recordCount(); ++r)
                        if (const QVariant v = rows.valueAt(r, c.value); v.typeId() == QMetaType::Double)
                            figures.append({v.toDouble(), rowNameOf(rows, r)});
                    lines += MoneyRange::rowsBehind(figures, c.caption, 6, factors);
                }
                if (!lines.isEmpty())
                    break;
            }
        } catch (const DbError &) {
            // the failure is told without them
        }
        return lines.mid(0, 6);
    };

    // the one query: every expression the layout needs, the selection, the order
    const auto andOf = [](const SqlPiece &a, const SqlPiece &b) {
        if (a.text.isEmpty() || b.text.isEmpty())
            return a.text.isEmpty() ? b : a;
        return SqlPiece{u"("_s + a.text + u") AND ("_s + b.text + u')', a.params + b.params, false};
    };
    SqlPiece where;
    if (!m_selection.trimmed().isEmpty())
        where = compiler.compile(m_selection);
    // the template's own condition of its rows beside the window's selection
    if (const QString own = tpl.json.value(u"where"_s).toString(); !own.trimmed().isEmpty())
        where = andOf(where, compiler.compile(own));
    QStringList select;
    QVariantList params;
    for (int i = 0; i < lay.pieces.size(); ++i) {
        select << u"%1 AS c%2"_s.arg(lay.pieces.at(i).text).arg(i);
        params += lay.pieces.at(i).params;
    }
    if (select.isEmpty())
        select << u"1 AS c0"_s;
    QString sql = u"SELECT "_s + select.join(u", "_s) + u" FROM "_s + tpl.from;
    QList<SqlPiece> ons;
    for (const auto &j : std::as_const(tpl.joins)) {
        ons << compiler.compile(j.on);
        sql += u" %1 JOIN %2 ON %3"_s.arg(j.left ? u"LEFT"_s : u"INNER"_s, j.table, ons.last().text);
        params += ons.last().params;
    }
    const SqlPiece all = andOf(where, m_extra);
    if (!all.text.isEmpty()) {
        sql += u" WHERE "_s + all.text;
        params += all.params;
    }
    // an order of whole numbers alone (a key) is made in memory, as the database would make it, rather
    // than by the database's sort of every value the rows carry
    const bool sqlOrder = !orderBy.isEmpty() && !wholeOrder;
    if (sqlOrder)
        sql += u" ORDER BY "_s + orderBy.join(u", "_s);
    try {
        m_rows = lookedUpRows(tpl, compiler, lay.pieces, catalogueNames, ons, all, sqlOrder ? orderBy : QStringList(), sql,
                              params);
    } catch (MoneyOverflow &e) {
        if (e.row().isEmpty())
            if (const QStringList rows = rowsBehindFailure(ons, all); !rows.isEmpty())
                e.totalOf(QString(), rows);
        throw;
    }
    if (!orderBy.isEmpty() && wholeOrder)
        m_rows.setSort(orderBy.join(u", "_s));

    // a column without a heading (its caption and every section's empty) whose values are all empty
    // or zero tells a reader nothing: it is left out (a salary sheet's unused item slots)
    {
        auto blank = [](const QVariant &v) {
            bool number = false;
            const double d = v.toDouble(&number);
            return v.isNull() || v.toString().trimmed().isEmpty() || (number && d == 0);
        };
        QList<int> keep;
        for (int i = 0; i < cols.size(); ++i) {
            bool headed = !cols.at(i).caption.trimmed().isEmpty();
            for (const Group &g : std::as_const(groups))
                for (const QStringList &h : g.headingsOf)
                    headed = headed || !h.value(i).trimmed().isEmpty();
            bool empty = !headed;
            for (int r = 0; empty && r < m_rows.recordCount(); ++r)
                empty = blank(m_rows.valueAt(r, cols.at(i).value));
            if (!empty)
                keep << i;
        }
        if (keep.size() < cols.size()) {
            QList<Column> kept;
            for (int i : std::as_const(keep))
                kept << cols.at(i);
            cols = kept;
            for (Group &g : groups) {
                for (QStringList &h : g.headingsOf) {
                    QStringList k;
                    for (int i : std::as_const(keep))
                        k << h.value(i);
                    h = k;
                }
                for (QStringList &f : g.formatsOf) {
                    QStringList k;
                    for (int i : std::as_const(keep))
                        k << f.value(i);
                    f = k;
                }
            }
        }
    }

    // a figure past what money holds (a file another program wrote) is never printed as another
    // figure: the print is refused, naming the row that holds it, or the total it passes. A total adds
    // each distinct value's number (the values found once for it and the texts below)
    std::unordered_map<int, Recordset::ValueIds> valueIdsOf;   // by piece
    auto idsOf = [&](int piece) -> const Recordset::ValueIds & {
        auto it = valueIdsOf.find(piece);
        if (it == valueIdsOf.end())
            it = valueIdsOf.emplace(piece, m_rows.valueIds(piece)).first;
        return it->second;
    };
    {
        auto rowNamed = [&](int r) { return rowNameOf(m_rows, r); };
        for (const Column &c : std::as_const(cols)) {
            if (const QList<int> past = m_rows.rowsPastMoneyRange(c.value, 1); !past.isEmpty())
                throw MoneyOverflow(MoneyRange::figureText(m_rows.valueAt(past.first(), c.value).toDouble()))
                    .named(rowNamed(past.first()), c.caption);
            if (!c.total)
                continue;
            const int added = c.totalValue >= 0 ? c.totalValue : c.value;
            const Recordset::ValueIds &addedIds = idsOf(added);
            std::vector<double> numbers;
            numbers.reserve(addedIds.firstRow.size());
            for (const int first : addedIds.firstRow)
                numbers.push_back(m_rows.valueAt(first, added).toDouble());
            double total = 0;
            for (const int id : addedIds.ofRow)
                total += numbers[size_t(id)];
            if (MoneyRange::fits(total))
                continue;
            // the rows whose figures took the total there
            QList<std::pair<double, QString>> figures;
            for (int r = 0; r < m_rows.recordCount(); ++r)
                if (const double v = m_rows.valueAt(r, added).toDouble(); MoneyRange::nearRange(v))
                    figures.append({v, rowNamed(r)});
            throw MoneyOverflow().totalOf(u"%1合计 %2"_s.arg(c.caption.trimmed(), MoneyRange::figureText(total)),
                                          MoneyRange::rowsBehind(figures, c.caption, 3));
        }
    }

    // the figures the print holds: a column of a number format, a line of figures (a register's
    // totals); whether one is other than 0
    QList<bool> figureColumn;
    m_figures = Figures();
    m_figures.zeroIsNothing = tpl.json.value(u"zeroIsNothing"_s).toBool();
    for (const Column &c : std::as_const(cols)) {
        figureColumn << GridFormat::isNumberFormat(c.rawFormat);
        m_figures.columns = m_figures.columns || figureColumn.last();
        for (int r = 0; figureColumn.last() && !m_figures.held && r < m_rows.recordCount(); ++r)
            m_figures.held = m_rows.valueAt(r, c.value).toDouble() != 0;
    }
    auto figuresLine = [](const QJsonObject &line) { return line.value(u"figures"_s).toBool(); };
    for (const auto *lines : {&reportHeader, &pageHeader, &reportFooter, &pageFooter})
        for (const auto &l : *lines)
            if (figuresLine(l.second) && !m_figures.held)
                m_figures.held = holdsFigure(l.first.render(m_rows, m_rows.isEmpty() ? -1 : 0));

    // ---- pages
    const QJsonObject page = tpl.json.value(u"page"_s).toObject();
    const QPageLayout asked = printLayout(page.value(u"orientation"_s).toString().compare(u"landscape"_s, Qt::CaseInsensitive) == 0
                                              ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          page.value(u"margin"_s).toDouble(36));
    const int bodySize = page.value(u"fontSize"_s).toInt(10);
    QFont body = printFont(bodySize);
    QFont bold = body;
    bold.setBold(true);
    const double lineH = bodySize * 1.8;
    const double gap = columnGap(body);
    const int rowCount = m_rows.recordCount();
    const int ncols = int(cols.size());

    // the formats of each row's figures: its section's (its headings name a count or an amount), else
    // its column's
    QList<const QStringList *> rowFormats(rowCount, nullptr);
    for (const Group &g : std::as_const(groups))
        if (!g.formatsOf.isEmpty())
            for (int r = 0; r < rowCount; ++r)
                if (const auto it = g.formatsOf.constFind(formatValue(m_rows.valueAt(r, g.key), QString())); it != g.formatsOf.constEnd())
                    rowFormats[r] = &*it;
    auto formatOf = [&](int r, int i) -> const QString & {
        return rowFormats.at(r) ? rowFormats.at(r)->at(i) : cols.at(i).format;
    };
    // every value as it prints, and each column's widest: what may not wrap, and free text whole. A
    // column's values repeat: each value is printed and measured once (once for each format where
    // sections format their figures apart), and its rows share the text
    std::vector<std::vector<QString>> texts(static_cast<size_t>(ncols));   // by column, its values' texts
    std::vector<std::vector<int>> textOf(static_cast<size_t>(ncols));      // by column, each row's text
    QList<double> widest(ncols, 0.0), whole(ncols, 0.0), magnitude(ncols, 0.0);
    QList<bool> negative(ncols, false);
    {
        const PlainWidths &plain = plainWidths(body);
        const bool sectionFormats = std::any_of(rowFormats.begin(), rowFormats.end(), [](const QStringList *f) { return f; });
        valueOf.resize(size_t(ncols));
        figureOf.resize(size_t(ncols));
        for (int i = 0; i < ncols; ++i) {
            const Column &c = cols.at(i);
            Recordset::ValueIds values = idsOf(c.value);
            if (c.total) {
                for (const int first : values.firstRow)
                    figureOf[size_t(i)].push_back(m_rows.valueAt(first, c.value).toDouble());
                valueOf[size_t(i)] = std::move(values.ofRow);
            }
            const std::vector<int> &valueOfRow = c.total ? valueOf[size_t(i)] : values.ofRow;
            std::vector<QString> &shown = texts[size_t(i)];
            std::vector<int> &of = textOf[size_t(i)];
            of.resize(size_t(rowCount));
            std::vector<int> byValue(values.firstRow.size(), -1);
            QHash<std::pair<int, const QString *>, int> byFormat;
            for (int r = 0; r < rowCount; ++r) {
                const int value = valueOfRow[size_t(r)];
                const QString &format = formatOf(r, i);
                int t = sectionFormats ? byFormat.value({value, &format}, -1) : byValue[size_t(value)];
                if (t < 0) {
                    t = int(shown.size());
                    (sectionFormats ? byFormat[{value, &format}] : byValue[size_t(value)]) = t;
                    QString text = formatValue(m_rows.valueAt(r, c.value), format);
                    if (!c.values.isEmpty())
                        if (const auto mapped = c.values.constFind(text); mapped != c.values.constEnd())
                            text = *mapped;
                    if (text.contains(u'\r'))
                        text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
                    if (!text.isEmpty()) {
                        double w = plainWidth(text, plain);
                        if (w >= 0)
                            w += layoutSlack;
                        double unbroken = w;
                        if (w < 0 || c.wrap) {
                            w = textWidth(text, body);
                            unbroken = c.wrap ? unbreakableWidth(text, body) : w;
                        }
                        widest[i] = std::max(widest.at(i), unbroken);
                        whole[i] = std::max(whole.at(i), w);
                    }
                    shown.push_back(std::move(text));
                }
                of[size_t(r)] = t;
                if (c.total) {
                    const double d = totalled(i, r);
                    magnitude[i] += std::abs(d);
                    negative[i] = negative.at(i) || d < 0;
                }
            }
        }
    }
    // totals are no wider than the sum of the column's magnitudes, in the widest font they print in
    QList<QFont> totalFonts{bold};
    for (const auto &l : reportFooter)
        if (l.second.value(u"totals"_s).toBool())
            totalFonts << fontOf(l.second, bodySize);
    for (int i = 0; i < ncols; ++i)
        if (cols.at(i).total) {
            for (const QString &format : {cols.at(i).format, cols.at(i).rawFormat, cols.at(i).countFormat}) {
                const QString most = formatValue(negative.at(i) ? -magnitude.at(i) : magnitude.at(i), format);
                for (const QFont &f : std::as_const(totalFonts))
                    widest[i] = std::max(widest.at(i), textWidth(most, f));
            }
            whole[i] = std::max(whole.at(i), widest.at(i));
        }

    // a line of column headings: the page's, or a section's (the rows of a group's value)
    struct Headings {
        QStringList captions, split;   // each whole, and in at most two lines
        QList<double> splitWidth, wholeWidth;
        QStringList shown;             // as they print in the columns laid out
        int lines = 0;                 // 0: no heading at all
    };
    auto headingsOf = [&](const QStringList &captions) {
        Headings h;
        h.captions = captions;
        for (const QString &c : captions) {
            double w = 0;
            h.split << twoLineHeading(c, bold, &w);
            h.splitWidth << w;
            h.wholeWidth << textWidth(c, bold);
        }
        return h;
    };
    QStringList captions;
    for (const Column &c : std::as_const(cols))
        captions << c.caption;
    Headings pageHeadings = headingsOf(captions);
    QList<QHash<QString, Headings>> sectionHeadings(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g)
        for (auto it = groups.at(g).headingsOf.constBegin(); it != groups.at(g).headingsOf.constEnd(); ++it)
            sectionHeadings[g].insert(it.key(), headingsOf(*it));
    QList<Headings *> allHeadings{&pageHeadings};
    for (auto &byValue : sectionHeadings)
        for (Headings &h : byValue)
            allHeadings << &h;
    // the columns laid out: each at least its template width (in the body font's size), its widest
    // value and its headings, the page's free width in proportion to the template widths
    QList<PrintColumn> need;
    for (int i = 0; i < ncols; ++i) {
        const Column &c = cols.at(i);
        PrintColumn pc;
        pc.least = c.width * bodySize;
        double split = 0, heading = 0;
        for (const Headings *h : std::as_const(allHeadings)) {
            split = std::max(split, h->splitWidth.at(i));
            heading = std::max(heading, h->wholeWidth.at(i));
        }
        pc.need = std::max(widest.at(i), split) + gap;
        pc.want = std::max({widest.at(i), whole.at(i), heading}) + gap;
        pc.share = c.width;
        need << pc;
    }
    const int rowLabels = tpl.json.value(u"rowLabels"_s).toInt(1);
    const ColumnPlan plan = planColumns(need, asked, rowLabels, tpl.json.value(u"stubs"_s).toBool());
    m_layout = plan.layout;
    const QRectF area(QPointF(0, 0), m_layout.paintRect(QPageLayout::Point).size());
    QList<double> xs;   // each column's left edge on a page as wide as every column together
    double tableWidth = 0;
    for (int i = 0; i < ncols; ++i) {
        xs << tableWidth;
        tableWidth += plan.widths.at(i);
    }
    // the room of a footer's label: the row-label columns when the columns spread over pages across
    const int labelCount = std::clamp(rowLabels, 0, ncols);
    const int labelColumns = plan.spread() ? labelCount : ncols;
    const double labelEdge = labelColumns < ncols ? xs.at(labelColumns) : tableWidth;
    // each row a stub (a pay slip): its headings over its values, its columns that do not fit across
    // the page on further lines of its own, the stub whole on one sheet
    const bool stubs = tpl.json.value(u"stubs"_s).toBool();
    for (Headings *h : std::as_const(allHeadings))
        for (int i = 0; i < ncols; ++i) {
            const bool wholeFits = h->wholeWidth.at(i) + gap <= plan.widths.at(i) + 0.01;
            h->shown << (wholeFits ? h->captions.at(i) : h->split.at(i));
            if (!h->captions.at(i).trimmed().isEmpty())
                h->lines = std::max(h->lines, int(h->shown.at(i).count(u'\n')) + 1);
        }

    double footerH = 0;
    for (const auto &l : pageFooter)
        footerH += l.second.value(u"size"_s).toInt(bodySize) * 1.8;
    const double bottom = area.height() - footerH;

    // the page laid out as if it held every column; each text's column kept beside it (Full: across
    // the page, Label: in the row-label columns) to part the page across once it is finished. A
    // template of stubs parts nothing: each row stacks its pages' columns under each other instead
    constexpr int Full = -1, Label = -2;
    const bool across = plan.spread() && !stubs;
    PrintPage sheet;
    QList<int> sheetColumns;
    // the lines of values on the sheet (rows and totals): a page across shows only those that carry
    // a figure in its columns, closed up, rather than a page of labels for a few figures
    struct Span {
        double top, bottom;
        qsizetype from, to;   // their texts
    };
    QList<Span> spans;
    int sheets = 0;   // begun
    double y = 0;
    auto put = [&](PrintText t, int column) {
        if (column >= 0 && t.kind == PrintText::Other)
            t.kind = column < labelCount ? PrintText::RowLabel : PrintText::Value;
        t.figure = t.figure || (column >= 0 && t.kind != PrintText::Heading && figureColumn.at(column));
        sheet.texts.append(t);
        sheetColumns.append(column);
    };
    // the finished page to the pages: across, each band's texts moved to their place on a page of its
    // own, with the texts across the page and the footers' labels; the rules as wide as the band
    auto finishPage = [&] {
        if (!across) {
            m_pages.append(std::move(sheet));
            sheet = PrintPage();
            sheetColumns.clear();
            spans.clear();
            return;
        }
        for (int b = 0; b < plan.bands.size(); ++b) {
            PrintPage to;
            to.bodyBottom = sheet.bodyBottom;
            QList<double> shift(ncols, 0.0);
            QList<bool> inBand(ncols, false);
            for (int c : plan.bands.at(b)) {
                shift[c] = plan.left(b, c) - xs.at(c);
                inBand[c] = true;
            }
            // beyond the first page across, the lines without a figure in the band are left out
            QList<bool> dropped(sheet.texts.size(), false);
            QList<std::pair<double, double>> closed;
            for (const Span &sp : std::as_const(spans)) {
                if (b == 0)
                    break;
                bool figure = false;
                for (qsizetype t = sp.from; t < sp.to && !figure; ++t) {
                    const int c = sheetColumns.at(t);
                    figure = c >= 0 && inBand.at(c) && sheet.texts.at(t).kind == PrintText::Value
                        && !sheet.texts.at(t).text.trimmed().isEmpty();
                }
                if (figure)
                    continue;
                for (qsizetype t = sp.from; t < sp.to; ++t)
                    dropped[t] = true;
                closed.append({sp.top, sp.bottom});
            }
            auto up = [&](double at) {
                double by = 0;
                for (const auto &[top, end] : std::as_const(closed))
                    if (end <= at + 0.01)
                        by += end - top;
                return by;
            };
            for (qsizetype t = 0; t < sheet.texts.size(); ++t) {
                if (dropped.at(t))
                    continue;
                const int c = sheetColumns.at(t);
                PrintText moved = sheet.texts.at(t);
                if (c == Full || c == Label) {
                } else if (inBand.at(c)) {
                    moved.rect.translate(shift.at(c), 0);
                } else {
                    continue;
                }
                moved.rect.translate(0, -up(moved.rect.top()));
                to.texts.append(moved);
            }
            // a page across whose rows hold nothing in its columns is left out: it would show
            // their labels alone
            if (b > 0 && std::none_of(to.texts.begin(), to.texts.end(), [](const PrintText &t) {
                    return t.kind == PrintText::Value && !t.text.isEmpty();
                }))
                continue;
            const double w = plan.bandWidth(b);
            for (const QLineF &l : std::as_const(sheet.lines))
                if (std::none_of(closed.begin(), closed.end(), [&](const auto &c) { return l.y1() > c.first + 0.01 && l.y1() < c.second - 0.01; }))
                    to.lines.append(QLineF(0, l.y1() - up(l.y1()), w, l.y2() - up(l.y1())));
            if (b == 0)
                to.pictures = sheet.pictures;
            m_pages.append(to);
        }
        sheet = PrintPage();
        sheetColumns.clear();
        spans.clear();
    };
    auto textLine = [&](const QPair<TextTemplate, QJsonObject> &l, int row) {
        const QFont f = fontOf(l.second, bodySize);
        const QString text = wrapText(l.second.value(u"each"_s).toBool() ? l.first.renderEach(m_rows) : l.first.render(m_rows, row),
                                      f, area.width());
        const double h = f.pixelSize() * 1.8 * (text.count(u'\n') + 1);
        put({QRectF(0, y, area.width(), h), text, f, alignOf(l.second.value(u"align"_s)), PrintText::Other, figuresLine(l.second)},
            Full);
        y += h;
    };
    // free text broken into the lines its column holds; values repeat, so each is broken once
    QList<QHash<QString, QString>> wrapped(ncols);
    auto fitted = [&](int col, const QString &text, const QFont &f) -> const QString & {
        if (!cols.at(col).wrap || whole.at(col) + gap <= plan.widths.at(col) + 0.01 || f != body)
            return text;
        auto it = wrapped[col].constFind(text);
        if (it == wrapped[col].constEnd())
            it = wrapped[col].insert(text, wrapText(text, f, plan.widths.at(col) - gap));
        return *it;
    };
    // where a column stands: on the page as wide as every column, or on the stacked line of its band
    auto xOf = [&](int band, int column) { return band < 0 ? xs.at(column) : plan.left(band, column); };
    auto widthOf = [&](int band) { return band < 0 ? tableWidth : plan.bandWidth(band); };
    // the headings of the columns (of a band's, on a stub) and a rule under them
    auto headingLine = [&](const Headings &h, int band = -1) {
        if (h.lines == 0)
            return;
        for (int i = 0; i < ncols; ++i)
            if (band < 0 || plan.bands.at(band).contains(i))
                put({QRectF(xOf(band, i) + gap / 2, y, plan.widths.at(i) - gap, lineH * h.lines), h.shown.at(i), bold,
                     cols.at(i).align, PrintText::Heading}, band < 0 ? i : Full);
        y += lineH * h.lines;
        sheet.lines.append(QLineF(0, y, widthOf(band), y));
    };
    // what the print covers under the template's header lines: its title on the first page where the
    // template names none, its conditions on each page that does not name them yet
    auto subjectLines = [&] {
        QStringList said;
        for (const PrintText &t : std::as_const(sheet.texts))
            said << t.text;
        bool partSaid = m_subject.part.isEmpty() || said.join(u'\n').contains(m_subject.part);
        if (sheets == 1 && said.isEmpty() && !m_subject.title.isEmpty()) {
            QFont f = printFont(14);
            f.setBold(true);
            const QString title = wrapText(m_subject.heading(), f, area.width());
            const double h = 14 * 1.8 * (title.count(u'\n') + 1);
            put({QRectF(0, y, area.width(), h), title, f, Qt::AlignHCenter | Qt::AlignVCenter}, Full);
            y += h;
            partSaid = true;
        }
        // the part printed, then the conditions, under the template's own header lines
        QStringList lines;
        if (!partSaid)
            lines << m_subject.part;
        if (const QString unnamed = unnamedConditions(said, m_subject.conditions); !unnamed.isEmpty())
            lines << unnamed;
        if (lines.isEmpty())
            return;
        const QFont f = printFont(std::min(bodySize, 9));
        const QString text = wrapText(lines.join(u"  "_s), f, area.width());
        const double h = f.pixelSize() * 1.8 * (text.count(u'\n') + 1);
        put({QRectF(0, y, area.width(), h), text, f, Qt::AlignLeft | Qt::AlignVCenter}, Full);
        y += h;
    };
    // the section whose rows are laid out: its headings repeat on each page it runs onto, its blank
    // headings leave their columns empty
    const Headings *inSection = nullptr;
    int sectionLevel = -1;
    auto newPage = [&](int row) {
        if (sheets++ > 0)
            finishPage();
        sheet.bodyBottom = bottom;
        y = 0;
        if (sheets == 1 && shown(u"RH"_s))
            for (const auto &l : reportHeader)
                textLine(l, row);
        if (shown(u"PH"_s))
            for (const auto &l : pageHeader)
                textLine(l, row);
        subjectLines();
        if (shown(u"PH"_s) && !stubs && rowCount > 0)   // each stub has its own; no rows, no table
            headingLine(pageHeadings);
        if (inSection)
            headingLine(*inSection);
    };
    // a page holds something beyond its headers once a row, group or footer line is on it
    double pageTop = 0;
    auto startPage = [&](int row) {
        newPage(row);
        pageTop = y;
    };
    auto ensure = [&](double h, int row) {
        if (y + h > bottom && y > pageTop)
            startPage(row);
    };
    // the texts of a line of values as they print, and its lines
    auto shownOf = [&](const QList<const QString *> &texts, const QFont &f, int *lines) {
        QList<const QString *> out(ncols, nullptr);
        *lines = 1;
        for (int i = 0; i < ncols; ++i)
            if (texts.at(i) && (!inSection || !inSection->captions.at(i).trimmed().isEmpty())) {
                out[i] = &fitted(i, *texts.at(i), f);
                *lines = std::max(*lines, int(out.at(i)->count(u'\n')) + 1);
            }
        return out;
    };
    // a cell's lines from `from` to before `to` at y: one line centred in its line's height, more
    // from the top of the first, as one line beside them stands
    const double linePad = std::max(0.0, (lineH - QFontMetricsF(body).height()) / 2);
    auto putCell = [&](int band, int i, const QString &text, int from, int to, const QFont &f) {
        const QString part = from == 0 && !text.contains(u'\n') ? text : textLines(text, from, to);
        if (part.isEmpty() && from > 0)   // a cell whose lines ended on an earlier page
            return;
        const int n = int(part.count(u'\n')) + 1;
        const int horizontal = cols.at(i).align & Qt::AlignHorizontal_Mask;
        const PrintText::Kind kind = i < labelCount ? PrintText::RowLabel : PrintText::Value;
        put(n == 1 ? PrintText{QRectF(xOf(band, i) + gap / 2, y, plan.widths.at(i) - gap, lineH), part, f, cols.at(i).align, kind}
                   : PrintText{QRectF(xOf(band, i) + gap / 2, y + linePad, plan.widths.at(i) - gap, lineH * n - linePad), part, f,
                               horizontal | Qt::AlignTop, kind},
            band < 0 ? i : Full);
    };
    // a stub: each band's headings (a row's, not a footer's) and values on lines of their own
    auto stubHeight = [&](const QList<const QString *> &shownTexts, bool headed) {
        double h = 0;
        for (int b = 0; b < plan.bands.size(); ++b) {
            int lines = 1;
            for (int i : plan.bands.at(b))
                if (shownTexts.at(i))
                    lines = std::max(lines, int(shownTexts.at(i)->count(u'\n')) + 1);
            h += lineH * (lines + (headed ? pageHeadings.lines : 0));
        }
        return h;
    };
    auto stubLines = [&](const QList<const QString *> &shownTexts, bool headed, const QFont &f) {
        // the whole stub on one page; one taller than a page, band by band
        const double whole = stubHeight(shownTexts, headed);
        if (whole <= bottom - pageTop)
            ensure(whole, -1);
        for (int b = 0; b < plan.bands.size(); ++b) {
            int lines = 1;
            for (int i : plan.bands.at(b))
                if (shownTexts.at(i))
                    lines = std::max(lines, int(shownTexts.at(i)->count(u'\n')) + 1);
            ensure(lineH * (lines + (headed ? pageHeadings.lines : 0)), -1);
            if (headed)
                headingLine(pageHeadings, b);
            for (int i : plan.bands.at(b))
                if (shownTexts.at(i))
                    putCell(b, i, *shownTexts.at(i), 0, lines, f);
            y += lineH * lines;
        }
    };
    // a line of values (a row's, or totals with their label in the empty columns before the first
    // value, or on a line of its own where they leave it no room). A row that fits a page's body
    // is kept whole on one page; a taller one starts where it is and continues on the next pages,
    // split between its lines, its row-label columns repeated
    auto valuesLine = [&](const QList<const QString *> &texts, const QString &label, const QFont &f, bool row) {
        int lines = 1;
        const QList<const QString *> shownTexts = shownOf(texts, f, &lines);
        int first = ncols;
        for (int i = 0; i < ncols; ++i)
            if (shownTexts.at(i) && !texts.at(i)->isEmpty())
                first = std::min(first, i);
        const double h = lineH * lines;
        const double room = std::min(first < ncols ? xs.at(first) : tableWidth, labelEdge) - gap;
        const bool ownLine = !label.isEmpty() && (stubs || lineWidth(label, f) > room);
        if (h + (ownLine ? lineH : 0) <= bottom - pageTop)
            ensure(ownLine ? h + lineH : h, -1);
        else
            ensure(ownLine ? 2 * lineH : lineH, -1);
        double spanTop = y;
        qsizetype spanFrom = sheet.texts.size();
        if (ownLine) {
            const QString l = wrapText(label, f, area.width() - 4);
            const double lh = lineH * (l.count(u'\n') + 1);
            put({QRectF(2, y, area.width() - 4, lh), l, f, Qt::AlignLeft | Qt::AlignVCenter}, Full);
            y += lh;
        } else if (!label.isEmpty()) {
            put({QRectF(gap / 2, y, std::max(room, 1.0), lineH), label, f, Qt::AlignLeft | Qt::AlignVCenter}, Label);
        }
        if (cellHook())
            for (int i = 0; i < ncols; ++i)
                if (shownTexts.at(i))
                    cellHook()(*texts.at(i), *shownTexts.at(i), cols.at(i).wrap);
        if (stubs) {
            stubLines(shownTexts, row, f);
            return;
        }
        for (int from = 0; from < lines;) {
            const int to = std::min(lines, from + std::max(1, int((bottom - y + 0.01) / lineH)));
            for (int i = 0; i < ncols; ++i)
                if (shownTexts.at(i)) {
                    // a row's continuation names its row again
                    if (from > 0 && i < labelCount && shownTexts.at(i)->count(u'\n') < from)
                        putCell(-1, i, *shownTexts.at(i), 0, to - from, f);
                    else
                        putCell(-1, i, *shownTexts.at(i), from, to, f);
                }
            y += lineH * (to - from);
            from = to;
            spans.append({spanTop, y, spanFrom, sheet.texts.size()});
            if (from < lines) {
                startPage(-1);
                spanTop = y;
                spanFrom = sheet.texts.size();
            }
        }
    };

    const int levels = int(groups.size());
    // what a totals line adds: per column its sum, and whether counts or other figures went into it
    // (a total of counts prints as a count); whether a row's amount was added in the centre's own
    // money in place of the amount it shows (a foreign currency), which its label then says
    struct Sums {
        QList<double> value;
        QList<quint8> forms;   // 1: a count added, 2: another figure
        bool converted = false;
        explicit Sums(int n = 0) : value(n, 0.0), forms(n, 0) {}
        void clear()
        {
            value.fill(0.0);
            forms.fill(0);
            converted = false;
        }
    };
    // per group level, then the report's, then each report footer line's of some of the rows
    QList<Sums> sums(levels + 1 + reportFooter.size(), Sums(ncols));
    auto totalsLine = [&](const Sums &s, QString label, const QFont &f) {
        QStringList texts(ncols);
        QList<const QString *> refs(ncols, nullptr);
        for (int i = 0; i < ncols; ++i)
            if (cols.at(i).total) {
                const Column &c = cols.at(i);
                const QString &format = s.forms.at(i) == 1 ? c.countFormat : s.forms.at(i) == 0 ? c.format : c.rawFormat;
                texts[i] = formatValue(s.value.at(i), format);
                refs[i] = &texts.at(i);
            }
        if (s.converted && !label.trimmed().isEmpty() && !label.contains(u"本位币"_s))
            label = label.trimmed() + u"(折本位币)"_s;
        valuesLine(refs, label, f, false);
    };
    const Headings *lastSection = nullptr;   // the headings of the section closed last
    auto closeGroups = [&](int from, int lastRow) {
        for (int g = levels - 1; g >= from; --g) {
            const Group &gr = groups.at(g);
            const auto own = gr.footerOf.constFind(formatValue(m_rows.valueAt(lastRow, gr.key), QString()));
            // a group whose footers are named per value has none for a value not named
            if (shown(u"GF%1"_s.arg(g + 1)) && (gr.footerOf.isEmpty() || own != gr.footerOf.constEnd())) {
                const QString label = (gr.footerOf.isEmpty() ? gr.footer : *own).render(m_rows, lastRow);
                const bool anyTotal = gr.totals && std::any_of(cols.begin(), cols.end(), [](const Column &c) { return c.total; });
                if (anyTotal)
                    totalsLine(sums.at(g), label, bold);
                else if (!label.isEmpty())
                    valuesLine(QList<const QString *>(ncols, nullptr), label, bold, false);
            }
            sums[g].clear();
            if (sectionLevel == g) {
                lastSection = inSection;
                inSection = nullptr;
                sectionLevel = -1;
            }
        }
    };

    startPage(rowCount > 0 ? 0 : -1);
    QList<Sums *> into;
    qsizetype finished = 0;
    // a run that has taken over a second while its caller waits shows how far the rows are laid out
    std::optional<ProgressScope> progress;
    QList<const QString *> rowTexts(ncols, nullptr);
    for (int r = 0; r < rowCount; ++r) {
        if (m_progress && !progress && m_laying.waited && spent + clock.elapsed() > 1000) {
            progress.emplace(m_progress);
            progress->begin(rowCount);
            progress->step(r);
        }
        if (progress)
            progress->step();
        int changed = levels;
        for (int g = 0; g < levels; ++g)
            if (r == 0 || m_rows.valueAt(r, groups.at(g).key) != m_rows.valueAt(r - 1, groups.at(g).key)) {
                changed = g;
                break;
            }
        if (r > 0 && changed < levels)
            closeGroups(changed, r - 1);
        for (int i = 0; i < ncols; ++i)
            rowTexts[i] = &texts[size_t(i)][size_t(textOf[size_t(i)][size_t(r)])];
        for (int g = changed; g < levels; ++g) {
            // a group that starts a page of its own: the previous group's page ends here
            if (r > 0 && groups.at(g).newPage && y > pageTop)
                startPage(r);
            if (shown(u"GH%1"_s.arg(g + 1))) {
                const Group &gr = groups.at(g);
                const TextTemplate &tt = gr.headerOf.isEmpty()
                    ? gr.header : gr.headerOf.value(formatValue(m_rows.valueAt(r, gr.key), QString()));
                const QString h = wrapText(tt.render(m_rows, r), bold, area.width() - 4);
                const auto heads = sectionHeadings.at(g).constFind(formatValue(m_rows.valueAt(r, gr.key), QString()));
                const Headings *starts = heads == sectionHeadings.at(g).constEnd() ? nullptr : &*heads;
                const double hh = h.isEmpty() ? 0 : lineH * (h.count(u'\n') + 1);
                // the group's heading, its columns' headings and its first row (a stub whole) on one page
                double first = lineH;
                if (stubs && shown(u"D"_s)) {
                    int lines = 1;
                    first = stubHeight(shownOf(rowTexts, body, &lines), true);
                }
                ensure(hh + (starts ? lineH * starts->lines : 0) + first, r);
                if (!h.isEmpty()) {
                    put({QRectF(2, y, area.width() - 4, hh), h, bold, Qt::AlignLeft | Qt::AlignVCenter}, Full);
                    y += hh;
                }
                if (starts) {
                    inSection = starts;
                    sectionLevel = g;
                    headingLine(*starts);
                }
            }
        }
        {
            // the sums the row goes into: every group's and the report's, and those of the report
            // footer lines of some rows that take it
            into.clear();
            for (qsizetype l = 0; l < sums.size(); ++l)
                if (l <= levels || (footerRows.at(l - levels - 1) >= 0 && m_rows.valueAt(r, footerRows.at(l - levels - 1)).toInt() == 1))
                    into << &sums[l];
            bool converts = false;
            for (int i = 0; i < ncols; ++i) {
                const Column &c = cols.at(i);
                if (!c.total)
                    continue;
                const double v = totalled(i, r);
                converts = converts || (c.totalValue >= 0 && std::abs(v - figure(i, r)) > 0.00005);
                const bool count = c.countFormat != c.rawFormat && formatOf(r, i) == c.countFormat;
                const quint8 form = v == 0 ? 0 : count ? 1 : 2;
                for (Sums *sum : std::as_const(into)) {
                    sum->value[i] += v;
                    sum->forms[i] |= form;
                }
            }
            if (converts)
                for (Sums *sum : std::as_const(into))
                    sum->converted = true;
        }
        if (shown(u"D"_s))
            valuesLine(rowTexts, QString(), body, true);
        // a page finished: it shows while the rest waits
        if (m_pages.size() > finished) {
            finished = m_pages.size();
            spent += clock.elapsed();
            co_yield true;
            clock.start();
        }
    }
    if (rowCount > 0)
        closeGroups(0, rowCount - 1);
    double reportFooterH = 0;
    if (shown(u"RF"_s))
        for (const auto &l : reportFooter)
            reportFooterH += fontOf(l.second, bodySize).pixelSize() * 1.8;
    if (chart.value >= 0) {
        QList<ChartBar> bars;
        for (int r = 0; r < rowCount; ++r)
            bars.append({formatValue(m_rows.valueAt(r, chart.label), QString()), m_rows.valueAt(r, chart.value).toDouble()});
        const double room = bottom - pageTop;
        const double h = std::min(chart.height, room);
        // the report's totals stay beside the chart when both fit on a page
        ensure(h + reportFooterH <= room ? h + reportFooterH : h, -1);
        sheet.pictures.append({QRectF(0, y, area.width(), h),
                                        [bars, body, format = chart.format](QPainter &p, const QRectF &rect) {
                                            paintBarChart(p, rect, bars, body, format);
                                        }});
        y += h;
    }
    if (shown(u"RF"_s)) {
        // the report's totals stand under the headings of the rows they add where the page has none
        if (pageHeadings.lines == 0 && lastSection)
            inSection = lastSection;
        for (qsizetype k = 0; k < reportFooter.size(); ++k) {
            const auto &l = reportFooter.at(k);
            if (rowCount == 0 && l.second.value(u"totals"_s).toBool())
                continue;   // no rows: no table to total
            const QFont f = fontOf(l.second, bodySize);
            ensure(f.pixelSize() * 1.8, -1);
            if (l.second.value(u"totals"_s).toBool()) {
                if (ncols > 0)
                    sheet.lines.append(QLineF(0, y, tableWidth, y));
                totalsLine(sums.at(footerRows.at(k) >= 0 ? levels + 1 + k : levels), l.first.render(m_rows, rowCount - 1), f);
            } else {
                textLine(l, rowCount - 1);
            }
        }
    }
    finishPage();
    if (shown(u"PF"_s) && !pageFooter.isEmpty()) {
        const int count = int(m_pages.size());
        for (int p = 0; p < count; ++p) {
            double fy = bottom;
            for (const auto &l : pageFooter) {
                const QFont f = fontOf(l.second, bodySize);
                const double h = f.pixelSize() * 1.8;
                m_pages[p].texts.append({QRectF(0, fy, area.width(), h), l.first.render(m_rows, -1, p + 1, count), f,
                                         alignOf(l.second.value(u"align"_s), Qt::AlignHCenter), PrintText::Other,
                                         figuresLine(l.second)});
                fy += h;
            }
        }
    }
}

void ReportEngine::preview(QWidget *parent)
{
    printAsked(parent);
    // a print of staged rows after the window's run stopped: figures not computed, none printed
    if (const QString path = resolveTemplate(m_template); !path.isEmpty() && WindowRun::stopped(parent)) {
        const Template t = Template::read(path);
        if (std::any_of(t.tables.cbegin(), t.tables.cend(), &Staging::isStagingTable))
            throw NothingPrinted(WindowRun::stoppedText());
    }
    // a layout left unfinished ends with the preview, while the progress report it may show lives
    const auto ended = qScopeGuard([this] { m_laying.pages.reset(); });
    if (!m_ownSubject)
        m_subject = printSubject(parent);
    PageSource &pages = runToFirstPage();
    // no figure to print: no rows and no line of figures holding one (a page of headings and zeros, or
    // of a period it does not have), or rows whose every figure is 0 where they hold nothing else (a
    // summary a run writes whatever it found)
    if (m_rows.isEmpty() ? !m_figures.held : m_figures.zeroIsNothing && m_figures.columns && !m_figures.held)
        throw NothingPrinted(ReportText::NothingToPrint);
    if (previewHook()) {
        pages.layOutAll();
        previewHook()(*this);
        return;
    }
    std::exception_ptr failure;
    {
        PagePreview dlg(pages, m_layout, parent);
        if (!m_windowTitle.isEmpty())
            dlg.setWindowTitle(m_windowTitle);
        dlg.setWindowState(Qt::WindowMaximized);
        OwnBoxes::exec(dlg);
        failure = dlg.failure();
    }
    // a page laid out while the preview showed failed: the caller tells it as a failure of the run
    if (failure)
        std::rethrow_exception(failure);
}

bool ReportEngine::printToPdf(const QString &path, QString *error)
{
    run();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(m_layout);
    return paintPages(&printer, m_pages, nullptr, error);
}

QString ReportText::missingTemplate(Missing kind, const QString &path)
{
    switch (kind) {
    case NotFoundNotDone: return u"没有找到报表文件 "_s + path + u",操作未完成"_s;
    case NotFoundNotPrintable: return u"没有找到报表文件 "_s + path + u" ,不可以打印"_s;
    case NotFoundCannotPrint: return u"未找到报表文件："_s + path + u"，无法打印！"_s;
    case NotFoundCritical: return u"没找到报表文件"_s + path;
    case NotFoundNoPrinting: return u"未找到报表文件 "_s + path + u"，不能进行打印！"_s;
    case NotFoundColon: return u"未找到报表文件："_s + path;
    }
    return QString();
}

bool printReport(QWidget *window, ReportEngine &report, ReportText::Missing missing, const QString &errorText,
                 const QString &title)
{
    if (!ReportEngine::templateExists(report.templateFile())) {
        Messages::show(window, ReportText::missingTemplate(missing, report.templateFile()), title,
                       missing == ReportText::NotFoundCritical || missing == ReportText::NotFoundColon
                           ? Messages::Critical : Messages::Information);
        return false;
    }
    try {
        report.preview(window);
        return true;
    } catch (const NothingPrinted &e) {
        Messages::info(window, e.text(), title);
    } catch (const ReportError &e) {
        Messages::error(window, errorText, e.text(), title);
    } catch (const DbError &e) {
        Messages::error(window, errorText, e.text(), title);
    }
    return false;
}

bool stagedRunIsCurrent(QWidget *window, const Staging &staging, const Staging::RunMark &mark, const QString &errorText,
                        const QString &title)
{
    return stagedRunIsCurrent(window, {{staging, mark}}, errorText, title);
}

bool stagedRunIsCurrent(QWidget *window, const QList<std::pair<Staging, Staging::RunMark>> &runs,
                        const QString &errorText, const QString &title)
{
    try {
        if (std::all_of(runs.begin(), runs.end(), [](const auto &r) { return r.first.isLastRun(r.second); }))
            return true;
    } catch (const DbError &e) {
        Messages::error(window, errorText, e.text(), title);
        return false;
    }
    Messages::info(window, ReportText::RunReplaced, title);
    return false;
}
