#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/CodeEditors.h"
#include "allwindows/CodeWriters.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/BaseSchema.h"
#include "core/data/CodeKeys.h"
#include "core/data/Database.h"
#include "core/data/SqlGuard.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/Keystrokes.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// named: the folder's files are compiled together (unity build)
namespace CodeCensus {

// a catalogue's list: a grid that writes the rows of a table whose rows have a code, with the column
// that shows the code
struct CodeGrid {
    QPointer<DataGrid> grid;
    const CodeKeys::Code *code = nullptr;
    int column = -1;
    QString where;
};

// the sources whose catalogue lists the census went over (a window's class is its source's name)
QSet<QString> &listModules()
{
    static QSet<QString> modules;
    return modules;
}

// the editable columns a grid shows, as "field=caption"
QString shownColumns(DataGrid *grid)
{
    QStringList cols;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).visible && !grid->column(c).readOnly && !grid->column(c).field.isEmpty())
            cols << grid->column(c).field + u'=' + grid->column(c).caption;
    return cols.join(u", "_s);
}

// The lists of a window that write rows: those of a catalogue (a table whose rows have a code) with the
// column that shows the code; the others, whose tables the census knows to hold no code of their own,
// in `others`. A list of a table the census knows neither way is not reached.
QList<CodeGrid> codeGrids(const QString &window, QWidget *w, QStringList &unreached, QList<QPointer<DataGrid>> *others)
{
    QList<CodeGrid> out;
    for (DataGrid *grid : w->findChildren<DataGrid *>()) {
        const Recordset &rs = grid->recordset();
        if (!rs.isEditable())
            continue;
        // a list on a page not shown (a tab behind another) is known by its table all the same
        const CodeKeys::Code *code = CodeKeys::of(rs.baseTable());
        if (!code) {
            const QString reason = CodeWriters::uncoded(rs.baseTable());
            if (reason.isEmpty())
                unreached << window + u" / "_s + rs.baseTable() + u" ("_s + shownColumns(grid)
                        + u"): neither a catalogue with a code nor a table known to hold none"_s;
            else if (others && grid->isVisible())
                *others << grid;
            continue;
        }
        if (!grid->isVisible()) {
            unreached << window + u" / "_s + rs.baseTable() + u": a catalogue list not shown"_s;
            continue;
        }
        listModules().insert(QString::fromLatin1(w->metaObject()->className()));
        const QString where = window + u" / "_s + (grid->caption().isEmpty() ? rs.baseTable() : grid->caption());
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).visible && grid->column(c).field.compare(code->columns.last(), Qt::CaseInsensitive) == 0)
                column = c;
        const bool takesRows = grid->allowAdd() || grid->allowChange();
        if (column < 0 || !takesRows || grid->column(column).readOnly) {
            qInfo("%s: shows no code an operator types (a list that only reads)", qPrintable(where));
            continue;
        }
        if (code->columns.size() != 1) {
            unreached << where + u": a code of several columns"_s;
            continue;
        }
        out.append({grid, code, column, where});
    }
    return out;
}

bool numberCode(const CodeKeys::Code &code)
{
    const BaseSchema::Table *t = BaseSchema::find(code.table);
    for (const BaseSchema::Column &c : t->columns)
        if (c.name.compare(code.columns.first(), Qt::CaseInsensitive) == 0)
            return SqlGuard::isNumberType(c.type);
    return false;
}

int rowsHolding(const CodeKeys::Code &code, const QVariant &value)
{
    return DBConn()
        .scalar(u"select count(*) from %1 where %2=?"_s.arg(code.table, code.columns.first()), {value})
        .toInt();
}

int rowsOf(const CodeKeys::Code &code)
{
    return DBConn().scalar(u"select count(*) from "_s + code.table).toInt();
}

// a code no row holds: letters of both cases where the code is a text, so that its spellings differ
QVariant freeCode(const CodeKeys::Code &code, int from)
{
    for (int k = from; k < from + 500; ++k) {
        const QVariant v = numberCode(code) ? QVariant(90 + k) : QVariant(u"Cz%1"_s.arg(k));
        if (rowsHolding(code, v) == 0)
            return v;
    }
    return {};
}

// the code as typed: a copy, another letter case (a number led by a zero), a trailing blank, a leading
// blank and, a code of letters, in full width (digits in full width are no number: the number census types
// those)
QStringList spellings(const QVariant &code)
{
    const QString s = code.toString();
    QString other, wide;
    for (const QChar c : s) {
        other += c.isUpper() ? c.toLower() : c.toUpper();
        wide += c.unicode() > 0x20 && c.unicode() < 0x7F ? QChar(c.unicode() + 0xFEE0) : c;
    }
    if (code.typeId() != QMetaType::QString)
        return {s, u'0' + s, s + u' ', u' ' + s};
    if (std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit(); }))
        return {s, other, s + u' ', u' ' + s};
    return {s, other, s + u' ', u' ' + s, wide};
}

// a code typed with blanks around it, which are no part of it
QString blanked(const QString &code)
{
    return u' ' + code + u' ';
}

// nothing where the row of the code (its columns' values in order, the one typed at `typed`) holds the
// typed column without blanks at its ends; what it holds otherwise
QString storedFault(const CodeKeys::Code &code, const QVariantList &values, int typed = 0)
{
    QStringList same;
    for (const QString &c : code.columns)
        same << c + u"=?"_s;
    const Recordset rs = DBConn().query(
        u"select %1 from %2 where %3"_s.arg(code.columns.at(typed), code.table, same.join(u" and "_s)), values);
    const QString want = values.at(typed).toString();
    if (rs.recordCount() == 1 && rs.valueAt(0, 0).toString() == rs.valueAt(0, 0).toString().trimmed())
        return {};
    return u"“"_s + blanked(want) + u"” is stored as “"_s + (rs.isEmpty() ? QString() : rs.valueAt(0, 0).toString())
        + u"”, not without its blanks"_s;
}

// a message in the program's words: Chinese, none of the database's own, naming no column or table by
// its name in the database (`table`'s)
QString wordsFault(const QString &text, const QString &table = QString())
{
    static const QStringList raw{u"constraint"_s, u"UNIQUE"_s, u"duplicate"_s, u"PRIMARY KEY"_s, u"重复键"_s,
                                 u"NULL"_s};
    for (const QString &r : raw)
        if (text.contains(r, Qt::CaseInsensitive))
            return u"refused in the database's words: "_s + text;
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }))
        return u"refused in no manager's words: "_s + text;
    if (const BaseSchema::Table *t = table.isEmpty() ? nullptr : BaseSchema::find(table)) {
        QStringList names{t->name};
        for (const BaseSchema::Column &c : t->columns)
            names << c.name;
        for (const QString &n : std::as_const(names))
            if (n.size() > 2 && QRegularExpression(u"(?<![A-Za-z0-9_])"_s + n + u"(?![A-Za-z0-9_])"_s).match(text).hasMatch())
                return u"names "_s + n + u" as the database does: "_s + text;
    }
    return {};
}

QList<Messages::Shown> told()
{
    QList<Messages::Shown> out;
    for (const Messages::Shown &m : Messages::shown())
        if (m.icon != Messages::Question)
            out << m;
    Messages::clear();
    return out;
}

// types `text` into the code cell of `row` (the new-row line at rowCount()), on a new row also what the
// table cannot take a row without (a name) unless `alone`, and writes the rows
bool typeCode(const CodeGrid &g, int row, const QString &text, bool alone = false)
{
    const bool newRow = row >= g.grid->rowCount() && !alone;
    if (!GridDriver::typeInto(g.grid, row, g.grid->column(g.column).caption, text))
        return false;
    const BaseSchema::Table *t = BaseSchema::find(g.code->table);
    for (int c = 0; newRow && g.grid && c < g.grid->columnCount(); ++c) {
        const GridColumn &col = g.grid->column(c);
        if (c == g.column || !col.visible || col.readOnly || col.field.isEmpty())
            continue;
        for (const BaseSchema::Column &sc : t->columns)
            if (sc.name.compare(col.field, Qt::CaseInsensitive) == 0 && sc.notNull && sc.defaultValue.isEmpty()
                && !SqlGuard::isNumberType(sc.type) && g.grid->text(col.caption).isEmpty())
                GridDriver::typeInto(g.grid, g.grid->currentRow(), col.caption, u"甲"_s);
        // a value the list requires, picked from its list (a room's type)
        if (g.grid && col.mustHold && g.grid->text(col.caption).isEmpty() && !col.valueItems.isEmpty())
            GridDriver::chooseIn(g.grid, g.grid->currentRow(), col.caption,
                                 col.translate ? col.valueItems.first().text : col.valueItems.first().value.toString());
    }
    if (g.grid)
        g.grid->writeRow();
    return true;
}

// the mechanism's words for a code another row holds (a window's own words may say it otherwise)
bool codeWords(const QString &text)
{
    return text.contains(u"不能重复，请输入其他"_s);
}

// A line of the list written with one value typed into its first column that takes typing (its code,
// where it has one) and nothing else: stored, or refused in the manager's words naming what it lacks by
// its caption and taken back with Escape; answers what is wrong
QString oneValueLine(DataGrid *grid, const QString &where, const QString &table, int codeColumn = -1,
                     const QString &code = QString())
{
    Messages::clear();
    int column = codeColumn;
    QString typed = code;
    for (int c = 0; column < 0 && c < grid->columnCount(); ++c) {
        const GridColumn &col = grid->column(c);
        if (!col.visible || col.readOnly || col.field.isEmpty() || col.hasButton)
            continue;
        const BaseSchema::Table *t = BaseSchema::find(table);
        QString type;
        for (const BaseSchema::Column &sc : t ? t->columns : QList<BaseSchema::Column>{})
            if (sc.name.compare(col.field, Qt::CaseInsensitive) == 0)
                type = sc.type;
        if (type.isEmpty() || SqlGuard::isDateTimeType(type))
            continue;
        column = c;
        typed = SqlGuard::isNumberType(type) ? u"1"_s : u"甲"_s;
    }
    if (column < 0)
        return {};   // nothing to type alone: every column picks from a list or a panel
    WindowRuns::masterRowFor(grid);
    const int shownRows = grid->rowCount();
    if (!GridDriver::typeInto(grid, shownRows, grid->column(column).caption, typed))
        return {};   // the list takes typing only after a pick
    grid->writeRow();
    QString fault;
    const QList<Messages::Shown> said = told();
    for (const Messages::Shown &m : said)
        if (const QString f = wordsFault(m.text, table); !f.isEmpty())
            fault = where + u": a line of “"_s + typed + u"” alone: "_s + f;
    if (!said.isEmpty() && fault.isEmpty())
        qInfo("%s: a line of “%s” alone: %s", qPrintable(where), qPrintable(typed), qPrintable(said.last().text));
    if (grid->recordset().hasDirtyRows()) {
        QTest::keyClick(grid->viewOf(column), Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (grid->recordset().hasDirtyRows() || grid->rowCount() != shownRows)
            fault = where + u": a line of “"_s + typed + u"” alone: Escape does not take it back"_s;
    }
    return fault;
}

// a row of a free code added through the list, typed with blanks around it; answers its code, or why it
// could not be added
QVariant addFreeRow(const CodeGrid &g, int from, QString *why)
{
    const QVariant code = freeCode(*g.code, from);
    const int before = rowsOf(*g.code);
    Messages::clear();
    if (!typeCode(g, g.grid->rowCount(), blanked(code.toString()))) {
        *why = u"no editor opens on the new-row line"_s;
        return {};
    }
    const QList<Messages::Shown> said = told();
    if (rowsHolding(*g.code, code) != 1 || rowsOf(*g.code) != before + 1) {
        *why = u"a row of the free code "_s + code.toString() + u" is not written"_s
            + (said.isEmpty() ? QString() : u": "_s + said.last().text);
        if (g.grid)
            g.grid->takeBackRow();
        return {};
    }
    if (const QString f = storedFault(*g.code, {code}); !f.isEmpty()) {
        *why = f;
        return {};
    }
    return code;
}

// the sources of the editors the census went over
QSet<QString> &editorModules()
{
    static QSet<QString> modules;
    return modules;
}

// the rows holding the code's values (its columns in order), among those that keep codes apart
int rowsHoldingCode(const CodeKeys::Code &code, const QVariantList &values)
{
    QStringList same;
    for (const QString &c : code.columns)
        same << c + u"=?"_s;
    if (!code.whileNull.isEmpty())
        same << code.whileNull + u" is null"_s;
    return DBConn()
        .scalar(u"select count(*) from %1 where %2"_s.arg(code.table, same.join(u" and "_s)), values)
        .toInt();
}

// the words said to a refused save: some, in the manager's words, naming the row that holds the code
// where they are the mechanism's
QStringList refusalFaults(const QList<Messages::Shown> &said, const QString &table, const QString &held)
{
    QStringList out;
    if (said.isEmpty())
        out << u"no word"_s;
    for (const Messages::Shown &m : said)
        if (const QString f = wordsFault(m.text, table); !f.isEmpty())
            out << f;
    if (!said.isEmpty() && codeWords(said.last().text) && !said.last().text.contains(held, Qt::CaseInsensitive))
        out << u"the words name no row holding "_s + held + u": "_s + said.last().text;
    return out;
}

// Sources that write a catalogue's codes, or tables they name at run time, without taking a code typed
// for a row of their own, and why
const QHash<QString, QString> &otherWriters()
{
    static const QHash<QString, QString> writers{
        {u"StaffCopy"_s, u"copies the technicians into the staff register under their own codes, refusing a code a "
                         "staff member in service holds in its own words, and puts the item 99 技师 into the job kinds "
                         "and staff levels that have none so named, refusing in words a code 99 another item holds"_s},
        {u"CardInitialisation"_s, u"gives an initialised card's history an archive number, the next after the highest, "
                                  "and moves its ledger lines to it"_s},
        {u"CardTypeStore"_s, u"carries a card type's new code into the card type's item rules"_s},
        {u"ClockPricePanel"_s, u"carries an item's new code into the prices by clock count of a template or booking"_s},
        {u"frmSet_Payment"_s, u"puts the cash row (A 现金) into an empty table"_s},
        {u"frmCard_AC_Template"_s, u"the top-up and points-exchange templates, kept in the order of their sort numbers"_s},
        {u"frmEMP_Penalty"_s, u"the technicians' and the staff's penalty and reward registers: lines numbered by their "
                              "id, whose codes pick a technician or a staff member"_s},
        {u"PersonRegisters"_s, u"a technician's leave, assessment, training, medical-check and borrowing registers: lines "
                               "numbered by their id under the technician's code"_s},
    };
    return writers;
}

} // namespace CodeCensus

using namespace CodeCensus;

// Every catalogue window (a list that writes the rows of a table whose rows have a code, over the demo
// month): a row added with the code another row holds, spelled as a copy, in another letter case, with
// a trailing or a leading blank and in full width, and a row's code changed to it, are each refused in
// the manager's words, nothing second is stored (no code with a blank at its start either), and Escape
// takes the refused line back. Every other list that writes rows is one of a table
// known to hold no code of its own, and a line of one value typed into it is stored or refused in words.
// The editors, edit panels and numbered batches that write a catalogue's rows are held to the same, and
// every source that writes rows to what the census went over or knows. What the census cannot drive, or
// does not know, fails it with the reason.
class tst_CodeCensus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAllWindows(); }

    void everyCatalogueKeepsOneRowACode()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList faults, unreached;
        QSet<QString> tables;
        int opened = 0, grids = 0, tried = 0, lines = 0;
        CensusParts::Part part;
        const QList<WindowRuns::Target> menu = WindowRuns::menuTargets();
        WindowRuns::visitWindows(part.of(WindowRuns::everyWindow()), [&](const WindowRuns::Target &t, QWidget *w) {
            if (!w) {
                // a window no menu item opens may need what its opener gives it: it shows nothing alone
                if (std::any_of(menu.cbegin(), menu.cend(), [&](const WindowRuns::Target &m) { return m.name == t.name; }))
                    unreached << t.name + u": did not open"_s;
                else
                    qInfo("%s: does not open without its opener", qPrintable(t.name));
                return;
            }
            ++opened;
            Messages::clear();
            // a list that shows rows once another list has one (a class's sub-classes) is met on the next pass
            QSet<DataGrid *> done;
            QList<CodeGrid> pass;
            QList<QPointer<DataGrid>> others;
            const auto next = [&] {
                pass.clear();
                QStringList skipped;
                for (const CodeGrid &g : codeGrids(t.name, w, done.isEmpty() ? unreached : skipped,
                                                   done.isEmpty() ? &others : nullptr))
                    if (!done.contains(g.grid))
                        pass << g;
                return !pass.isEmpty();
            };
            // the lists of rows without a code of their own: a line of one value is stored or refused in words
            const auto oneValueLines = [&] {
                for (const QPointer<DataGrid> &grid : std::as_const(others)) {
                    if (!grid || !grid->isVisible() || !grid->allowAdd())
                        continue;
                    const QString table = grid->recordset().baseTable();
                    if (const QString f = oneValueLine(grid, t.name + u" / "_s + table, table); !f.isEmpty())
                        faults << f;
                    ++lines;
                }
                others.clear();
            };
            while (w && next()) {
            oneValueLines();
            for (const CodeGrid &g : std::as_const(pass)) {
                done.insert(g.grid);
                ++grids;
                WindowRuns::masterRowFor(g.grid);
                if (!g.grid->allowAdd()) {
                    unreached << g.where + u": takes no new row"_s;
                    continue;
                }
                ++lines;
                if (const QString f = oneValueLine(g.grid, g.where, g.code->table, g.column, freeCode(*g.code, 3).toString());
                    !f.isEmpty())
                    faults << f;
                if (!g.grid)
                    continue;
                QString why;
                const QVariant held = addFreeRow(g, 1, &why);
                const QVariant other = held.isValid() ? addFreeRow(g, 2, &why) : QVariant();
                if (!held.isValid() || !other.isValid()) {
                    unreached << g.where + u": "_s + why;
                    continue;
                }
                tables.insert(g.code->table);
                qInfo("%s: a catalogue list of %s", qPrintable(g.where), qPrintable(g.code->table));
                const int stored = rowsOf(*g.code);
                // checks after a refused write: words, one row of the code, Escape takes the line back
                const auto refused = [&](const QString &label, int shownRows, int row, const QString &own) {
                    ++tried;
                    const QList<Messages::Shown> said = told();
                    // a list that takes no change of a written code (its rule, without a word) keeps the code
                    const bool kept = row >= 0 && said.isEmpty() && g.grid && !g.grid->recordset().hasDirtyRows()
                        && g.grid->textAt(row, g.grid->column(g.column).caption) == own;
                    if (kept)
                        qInfo("%s: the list takes no change of a written code", qPrintable(label));
                    else if (said.isEmpty())
                        faults << label + u": no word"_s;
                    for (const Messages::Shown &m : said)
                        if (const QString f = wordsFault(m.text, g.code->table); !f.isEmpty())
                            faults << label + u": "_s + f;
                    if (!said.isEmpty() && codeWords(said.last().text) && !said.last().text.contains(held.toString()))
                        faults << label + u": the words name no row holding "_s + held.toString() + u": "_s + said.last().text;
                    if (!said.isEmpty() && !codeWords(said.last().text))
                        qInfo("%s: the window's own words: %s", qPrintable(label), qPrintable(said.last().text));
                    if (rowsHolding(*g.code, held) != 1 || rowsOf(*g.code) != stored)
                        faults << label + u": a second row of the code is stored"_s;
                    if (!g.grid)
                        return;
                    QTest::keyClick(g.grid->viewOf(g.column), Qt::Key_Escape);
                    QCoreApplication::processEvents();
                    if (g.grid->rowCount() != shownRows || g.grid->recordset().hasDirtyRows())
                        faults << label + u": Escape does not take the line back"_s;
                    else if (row >= 0 && g.grid->textAt(row, g.grid->column(g.column).caption) != own)
                        faults << label + u": Escape leaves "_s + g.grid->textAt(row, g.grid->column(g.column).caption);
                    if (!told().isEmpty())
                        faults << label + u": a word after Escape"_s;
                };
                for (const QString &typed : spellings(held)) {
                    if (!g.grid)
                        break;
                    const int shownRows = g.grid->rowCount();
                    if (!typeCode(g, shownRows, typed)) {
                        unreached << g.where + u": no editor opens on the new-row line"_s;
                        break;
                    }
                    refused(g.where + u" + “"_s + typed + u"”"_s, shownRows, -1, QString());
                }
                if (!g.grid)
                    continue;
                const int row = WindowTestBase::rowOf(g.grid, g.grid->column(g.column).caption, other.toString());
                if (row < 0) {
                    unreached << g.where + u": the row of "_s + other.toString() + u" is not shown"_s;
                    continue;
                }
                const int shownRows = g.grid->rowCount();
                typeCode(g, row, held.toString());
                refused(g.where + u": "_s + other.toString() + u" → “"_s + held.toString() + u"”"_s, shownRows, row,
                        other.toString());
            }
            }
            oneValueLines();
        });
        qInfo("%d windows opened, %d catalogue lists, %d refusals tried, %d lines of one value; tables: %s", opened,
              grids, tried, lines, qPrintable(QStringList(tables.cbegin(), tables.cend()).join(u", "_s)));
        part.reached(u"windows opened"_s, opened);
        part.needs(u"catalogue lists"_s, tables, 10);
        const QStringList parted = part.done();
        QVERIFY2(parted.isEmpty(), qPrintable(parted.join(u'\n')));
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        unreached.removeDuplicates();
        for (const QString &u : std::as_const(unreached))
            qWarning("not reached: %s", qPrintable(u));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
        QVERIFY2(unreached.isEmpty(), qPrintable(u"%1 lists not reached, listed above"_s.arg(unreached.size())));
    }

    // Every window other than a list that adds or changes a catalogue's row (an edit panel, an editor a list
    // opens, a batch of numbered rows), driven from its menu item over the demo month: a row added with the
    // code another row holds, spelled as a copy, in another letter case (a number: led by a zero), with a
    // trailing or a leading blank and in full width, and a row's code changed to it, are each refused in
    // words (the window's own, or the mechanism's naming the row that holds it), and nothing second is
    // stored.
    void everyEditorKeepsOneRowACode()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        Messages::setScripted(true);
        QStringList faults, unreached;
        int tried = 0;
        for (const CodeEditors::Editor &e : CodeEditors::all()) {
            const CodeKeys::Code *code = CodeKeys::of(e.table);
            if (!code) {
                unreached << e.name + u": "_s + e.table + u" is no catalogue"_s;
                continue;
            }
            const auto holding = [&](const QString &typed) {
                QVariantList values = e.kind;
                values << (e.number ? QVariant(typed.trimmed().toInt()) : QVariant(typed)) << e.after;
                return rowsHoldingCode(*code, values);
            };
            const auto freeOne = [&] {
                for (int k = 1; k < 500; ++k)
                    if (const QString c = e.number ? QString::number(90 + k) : e.freeCodes.arg(k); holding(c) == 0)
                        return c;
                return QString();
            };
            // what the window said while it acted; its windows closed after it
            const auto act = [&](const std::function<void()> &action) {
                Messages::clear();
                action();
                MenuWindows::settle();
                const QList<Messages::Shown> said = told();
                WindowRuns::closeAll();
                Messages::clear();
                return said;
            };
            const auto addFree = [&](QString *why) {
                const QString c = freeOne();
                const QList<Messages::Shown> said = act([&] { e.add(blanked(c)); });
                if (holding(c) == 1) {
                    QVariantList values = e.kind;
                    values << (e.number ? QVariant(c.toInt()) : QVariant(c)) << e.after;
                    if (const QString f = storedFault(*code, values, int(e.kind.size())); !f.isEmpty()) {
                        *why = f;
                        return QString();
                    }
                    return c;
                }
                *why = u"a row of the free code "_s + c + u" is not written"_s
                    + (said.isEmpty() ? QString() : u": "_s + said.last().text);
                return QString();
            };
            QString why;
            const QString held = addFree(&why);
            const QString other = held.isEmpty() || !e.change ? QString() : addFree(&why);
            if (held.isEmpty() || (e.change && other.isEmpty())) {
                unreached << e.name + u": "_s + why;
                continue;
            }
            editorModules().unite(QSet<QString>(e.modules.cbegin(), e.modules.cend()));
            const auto check = [&](const QString &label, const QList<Messages::Shown> &said, int stored) {
                ++tried;
                for (const QString &f : refusalFaults(said, code->table, held))
                    faults << label + u": "_s + f;
                if (holding(held) != 1 || rowsOf(*code) != stored)
                    faults << label + u": a second row of the code is stored"_s;
                if (!said.isEmpty() && !codeWords(said.last().text))
                    qInfo("%s: the window's own words: %s", qPrintable(label), qPrintable(said.last().text));
            };
            for (const QString &typed : spellings(e.number ? QVariant(held.toInt()) : QVariant(held))) {
                const int stored = rowsOf(*code);
                check(e.name + u" + “"_s + typed + u"”"_s, act([&] { e.add(typed); }), stored);
            }
            if (!e.change) {
                qInfo("%s: %s", qPrintable(e.name), qPrintable(e.fixed));
                continue;
            }
            const int stored = rowsOf(*code);
            const QString label = e.name + u": "_s + other + u" → “"_s + held + u"”"_s;
            check(label, act([&] { e.change(other, held); }), stored);
            if (holding(other) != 1)
                faults << label + u": the row of "_s + other + u" lost its code"_s;
        }
        qInfo("%d refusals tried in %d editors", tried, int(CodeEditors::all().size()));
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        for (const QString &u : std::as_const(unreached))
            qWarning("not reached: %s", qPrintable(u));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
        QVERIFY2(unreached.isEmpty(), qPrintable(u"%1 editors not reached, listed above"_s.arg(unreached.size())));
    }

    // On a desktop (a window manager framing the windows, keys through the X server) over the demo month: a
    // code led by a blank typed into a catalogue list's new line, Tab, then a click on the row above, is the
    // code without the blank: refused naming the row that holds it, one row of the code, none led by a blank
    void blankLedCodeOnTheDesktop_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("caption");   // the code's column
        QTest::addColumn<QString>("typed");
        QTest::newRow("rooms") << u"设置房间"_s << u"房号"_s << u" 102"_s;
        QTest::newRow("items") << u"设置消费项目"_s << u"项目代码"_s << u" 001"_s;
    }
    void blankLedCodeOnTheDesktop()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        Messages::setScripted(true);
        QWidget *w = WindowRuns::menuWindow(menuItem);
        QVERIFY2(w, "the menu opened no window");
        DataGrid *grid = nullptr;
        for (DataGrid *g : w->findChildren<DataGrid *>())
            if (g->isVisible() && CodeKeys::of(g->recordset().baseTable()) && g->columnIndex(caption) >= 0)
                grid = g;
        QVERIFY2(grid, "no catalogue list shows the column");
        const CodeKeys::Code &code = *CodeKeys::of(grid->recordset().baseTable());
        const QString column = code.columns.first();
        const int stored = rowsOf(code);
        const auto cellAt = [&](int row) { return GridDriver::cellOnScreen(grid, row, caption); };
        const int line = grid->rowCount();
        Messages::clear();
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::typeOnX(grid, Keystrokes::clickAt(cellAt(line)), 0, typed), QString());
        QCOMPARE(Keystrokes::xdotool(grid, {u"key"_s, u"Tab"_s}, 1), QString());
        QCOMPARE(Keystrokes::xdotool(grid, Keystrokes::clickAt(cellAt(line - 1)), 0), QString());
        MenuWindows::settle();
        const QList<Messages::Shown> said = told();
        QVERIFY2(!said.isEmpty(), "no word");
        QVERIFY2(said.last().text.contains(typed.trimmed()) && wordsFault(said.last().text, code.table).isEmpty(),
                 qPrintable(said.last().text));
        QCOMPARE(rowsHolding(code, typed.trimmed()), 1);
        QCOMPARE(DBConn().scalar(u"select count(*) from %1 where %2 like ' %'"_s.arg(code.table, column)).toInt(), 0);
        QCOMPARE(rowsOf(code), stored);
        WindowRuns::closeAll();
    }

    // On a desktop over the demo month: 技师信息's 导出 pressed with a technician Ａ01 (in full width) beside a
    // staff member in service A01: one staff member in service answers to A01, and the manager is told in
    // Chinese which technician was not copied
    void technicianCopyOnTheDesktop()
    {
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        DBConn().exec(u"insert into S_Employee (CODE,NAME,DEP_CODE,POST) values ('A01','甲','前厅','服务员')"_s);
        DBConn().exec(u"insert into Employee (EmpCode,EmpName) values ('Ａ01','戊')"_s);
        Messages::setScripted(true);
        auto *w = qobject_cast<FunctionWindow *>(WindowRuns::menuWindow(u"登记技师基本信息"_s));
        QVERIFY2(w && w->toolButton(u"OutPut"_s), "the technicians' list shows no 导出");
        QToolButton *press = w->toolButton(u"OutPut"_s);
        Messages::clear();
        Messages::script({Messages::AnsYes, Messages::AnsYes});
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::xdotool(w, Keystrokes::clickAt(press->mapToGlobal(press->rect().center())), 0), QString());
        MenuWindows::settle();
        QCOMPARE(DBConn().scalar(u"select count(*) from S_Employee where CODE='A01' and Leave_Date is null"_s).toInt(), 1);
        QVERIFY2(Messages::lastText().startsWith(u"已经存在工号为Ａ01的员工！"_s), qPrintable(Messages::lastText()));
        QVERIFY(Messages::lastText().contains(u"没有导出的技师：Ａ01（在职员工 A01“甲”）"_s));
        WindowRuns::closeAll();
    }

    // Every source that writes rows (a statement, a recordset that writes), read from the sources after the
    // two censuses above: a write of a catalogue's code comes from a list or an editor the census went over,
    // or from a source that takes no code typed (with the reason); every other table written is one the
    // census knows to hold no code of its own.
    void everyCodeWriterReached()
    {
        const QString src = qEnvironmentVariable("BACKOFFICE_SOURCE_DIR");
        const QList<CodeWriters::Write> writes = CodeWriters::all(src);
        QVERIFY2(writes.size() > 100, qPrintable(u"%1 writes found under %2/src"_s.arg(writes.size()).arg(src)));
        QSet<QString> reached = listModules() | editorModules();
        QStringList faults;
        for (const CodeWriters::Write &w : writes) {
            const QString where = w.module + u": "_s + w.what;
            const bool known = reached.contains(w.module) || otherWriters().contains(w.module);
            if (w.table.isEmpty()) {
                if (!known)
                    faults << where + u": writes a table named as it runs, which the census does not know"_s;
                continue;
            }
            const CodeKeys::Code *code = CodeKeys::of(w.table);
            if (!code) {
                if (CodeWriters::uncoded(w.table).isEmpty())
                    faults << where + u": writes "_s + w.table
                            + u", neither a catalogue with a code nor a table known to hold none"_s;
                continue;
            }
            QStringList codeColumns = code->columns;
            if (!code->whileNull.isEmpty())
                codeColumns << code->whileNull;
            const bool writesCode = w.recordset || std::any_of(w.columns.cbegin(), w.columns.cend(), [&](const QString &c) {
                                        return codeColumns.contains(c, Qt::CaseInsensitive);
                                    });
            if (writesCode && !known)
                faults << where + u": writes the codes of "_s + w.table + u" in no list or editor the census went over"_s;
        }
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 writes not reached, listed above"_s.arg(faults.size())));
    }
};

QB_TEST_MAIN(tst_CodeCensus)
#include "tst_codecensus.moc"
