#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/DateCheck.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"

#include "core/ui/FunctionWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// a check-box cell of a menu window's grid, and where its value is stored
struct Tick {
    int grid = 0;      // among the window's shown grids
    int column = 0;
    QString name;      // "window / grid / column" in the failure list
};

QList<DataGrid *> shownGrids(QWidget *w)
{
    QList<DataGrid *> out;
    for (DataGrid *g : w->findChildren<DataGrid *>())
        if (g->isVisible())
            out << g;
    return out;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    bool na = false, nb = false;
    const double x = a.toDouble(&na), y = b.toDouble(&nb);
    return (na && nb) ? x == y : a.toString() == b.toString();
}

QString firstShownColumn(DataGrid *g)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (!g->view()->isColumnHidden(c))
            return g->column(c).caption;
    return QString();
}

QString gridName(DataGrid *g)
{
    return g->view()->accessibleName().isEmpty() ? g->caption() : g->view()->accessibleName();
}

}

// The forms a manager reads, as the census checks them: money in two decimals, counts as whole
// numbers or with the decimals they hold, a footer in the form of its column's cells, words in
// Chinese, names where codes are stored.
namespace FormCensus {

// a figure as shown: its decimals, and whether it keeps a trailing zero ("500.00", a fixed form)
struct Figure {
    bool number = false;
    int decimals = 0;
    bool fixed = false;
};

Figure figureOf(const QString &text)
{
    static const QRegularExpression re(u"^-?(\\d{1,3}(,\\d{3})+|\\d+)(\\.(\\d+))?$"_s);
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QString decimals = m.captured(4);
    return {true, int(decimals.size()), decimals.endsWith(u'0')};
}

// no figure shows one decimal kept as zero ("8299130.0") or more than two ("140136.4892")
QString oddForm(const Figure &f)
{
    if (f.decimals > 2)
        return u"%1 decimals"_s.arg(f.decimals);
    if (f.fixed && f.decimals != 2)
        return u"a zero kept in %1 decimal"_s.arg(f.decimals);
    return QString();
}

// a caption that names a count or a quantity (of items, guests, times, clocks), not an amount
bool namesCount(const QString &caption)
{
    static const QRegularExpression count(u"(数|钟)$|数量|次数|钟数"_s);
    static const QRegularExpression amount(u"额$|金|价|费|率|积分"_s);
    return count.match(caption).hasMatch() && !amount.match(caption).hasMatch();
}

// a caption that names an amount of money
bool namesMoney(const QString &caption)
{
    static const QRegularExpression money(u"金额|额$|价$|单价|费$|款$"_s);
    return money.match(caption).hasMatch() && !namesCount(caption) && !caption.contains(u"数量"_s);
}

// a caption that names a name: its cells hold no code
bool namesName(const QString &caption)
{
    static const QRegularExpression re(u"(方式|单位|名称|姓名|币种)$"_s);
    return re.match(caption).hasMatch();
}

bool isFlagWord(const QString &text)
{
    static const QStringList words{u"yes"_s, u"no"_s, u"true"_s, u"false"_s};
    return words.contains(text.trimmed().toLower());
}

// the figures a free text (a status line) names: each number with a decimal point after a word or a
// colon ("笔: 140136.4892"), not one of a formula or an address
QStringList figuresIn(const QString &text)
{
    static const QRegularExpression re(u"(?<=[:：\\x{3400}-\\x{9fff}]|[:：\\x{3400}-\\x{9fff}] )-?\\d[\\d,]*\\.\\d+(?![\\d.])"_s);
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

// what a free text shows out of form: a figure in one decimal kept as zero or in more than two, an
// amount it names ("有效金额：15", "收款金额合计：80") in other than two decimals
QStringList textFaults(const QString &text)
{
    QStringList out;
    for (const QString &figure : figuresIn(text))
        if (const QString odd = oddForm(figureOf(figure)); !odd.isEmpty())
            out << u"%1 (%2)"_s.arg(figure, odd);
    static const QRegularExpression labelled(u"([^\\s:：;；,，/]*)[:：]\\s*(-?\\d[\\d,]*(\\.\\d+)?)(?![\\d.])"_s);
    for (auto it = labelled.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (namesMoney(m.captured(1)) && figureOf(m.captured(2)).decimals != 2)
            out << u"the amount %1 not in two decimals"_s.arg(m.captured(2));
    }
    return out;
}

// what one column of a list shows out of form: its caption, its cells and (for a grid) its footer;
// a list that takes edits shows money in two decimals as any other
void checkColumn(const QString &where, const QString &caption, const QStringList &cells, const QString &footer,
                 QStringList &out)
{
    // a word or a code in Latin letters ("BillID", "D01"); a lone letter that stands for a number passes
    static const QRegularExpression latin(u"[A-Za-z]{2,}|[A-Za-z]\\d"_s);
    if (latin.match(caption).hasMatch())
        out << where + u": an English caption"_s;
    static const QRegularExpression code(u"^([A-Z]{1,2}|0)(,[A-Z]{1,2})*$"_s);
    QString fixedCell;   // a cell that keeps its zeros: the column's form
    Figure form;
    for (const QString &cell : cells) {
        if (isFlagWord(cell)) {
            out << where + u": \"%1\" for a flag"_s.arg(cell);
            return;
        }
        if (namesName(caption) && code.match(cell.trimmed()).hasMatch()) {
            out << where + u": the code \"%1\" where a name belongs"_s.arg(cell);
            return;
        }
        const Figure f = figureOf(cell);
        if (!f.number) {
            // a text that carries figures ("划卡:3.0", "一个钟价：30")
            if (const QStringList faults = textFaults(cell); !faults.isEmpty()) {
                out << where + u": \"%1\": %2"_s.arg(cell.left(60), faults.first());
                return;
            }
            continue;
        }
        if (const QString odd = oddForm(f); !odd.isEmpty()) {
            out << where + u": \"%1\" (%2)"_s.arg(cell, odd);
            return;
        }
        if (f.fixed && namesCount(caption)) {
            out << where + u": a count shown as money \"%1\""_s.arg(cell);
            return;
        }
        if (namesMoney(caption) && f.decimals != 2) {
            out << where + u": money shown as \"%1\""_s.arg(cell);
            return;
        }
        if (f.fixed && fixedCell.isEmpty()) {
            fixedCell = cell;
            form = f;
        }
    }
    Figure shown;
    for (const QString &cell : cells)
        if (shown = figureOf(cell); shown.number && !fixedCell.isEmpty() && shown.decimals != form.decimals) {
            out << where + u": \"%1\" beside \"%2\""_s.arg(cell, fixedCell);
            return;
        }
    const Figure foot = figureOf(footer);
    if (!foot.number)
        return;
    if (const QString odd = oddForm(foot); !odd.isEmpty())
        out << where + u": footer \"%1\" (%2)"_s.arg(footer, odd);
    else if (foot.fixed && namesCount(caption))
        out << where + u": a count shown as money in the footer \"%1\""_s.arg(footer);
    else if (!fixedCell.isEmpty() && foot.decimals != form.decimals)
        out << where + u": footer \"%1\" under cells \"%2\""_s.arg(footer, fixedCell);
    else if (fixedCell.isEmpty() && foot.fixed && std::any_of(cells.begin(), cells.end(), [&foot](const QString &c) {
                 const Figure f = figureOf(c);
                 return f.number && f.decimals != foot.decimals;   // "319.83" over "4128.50" is one form
             }))
        out << where + u": footer \"%1\" under cells as held"_s.arg(footer);
}

// the names of the payment methods in a foreign currency (an exchange rate other than 1)
QStringList foreignPayments;

// a figure's value in ten-thousandths; none for a text that is not a figure
std::optional<qint64> unitsOf(const QString &text)
{
    if (!figureOf(text).number)
        return std::nullopt;
    return qRound64(QString(text).remove(u',').trimmed().toDouble() * 10000.0);
}

// a total over rows of several currencies that adds them at face value: a row (or the footer) that names
// a total (合计, 小计, 汇总) whose figure is the plain sum of the rows it closes, where one of those rows
// is a foreign currency's (its label, the first column of words, names a payment in one) and another
// is in some other money, both with a figure. A row that only mentions a foreign payment (a checkout
// paid in it) keeps its amounts in the centre's money.
QStringList mixedCurrencyTotals(const QString &where, QAbstractItemModel *m, const QList<int> &columns,
                                const QStringList &footers)
{
    QStringList out;
    static const QRegularExpression total(u"合计|小计|汇总|总计"_s);
    const int rows = m->rowCount();
    int label = -1;
    for (int c : columns)
        for (int r = 0; r < rows && label < 0; ++r)
            if (const QString t = m->index(r, c).data().toString().trimmed(); !t.isEmpty() && !figureOf(t).number)
                label = c;
    QList<bool> isTotal(rows, false);
    QList<QString> currency(rows);   // the foreign currency a row is in, "" for the centre's money
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (total.match(m->index(r, c).data().toString()).hasMatch())
                isTotal[r] = true;
        if (const QString text = label < 0 ? QString() : m->index(r, label).data().toString().trimmed();
            !isTotal.at(r) && foreignPayments.contains(text))
            currency[r] = text;
    }
    for (int ci = 0; ci < columns.size(); ++ci) {
        const int c = columns.at(ci);
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        if (namesCount(caption))
            continue;
        auto check = [&](int from, int to, const QString &shown, const QString &label) {
            const auto sum = unitsOf(shown);
            if (!sum)
                return;
            qint64 face = 0;
            QSet<QString> kinds;
            QString foreign;
            for (int r = from; r < to; ++r) {
                const auto v = unitsOf(m->index(r, c).data().toString());
                if (!v || *v == 0)
                    continue;
                face += *v;
                kinds.insert(currency.at(r));
                if (!currency.at(r).isEmpty())
                    foreign = currency.at(r);
            }
            if (kinds.size() > 1 && !foreign.isEmpty() && face == *sum)
                out << u"%1 / %2: %3 \"%4\" adds %5 at face value with other money"_s.arg(where, caption, label, shown, foreign);
        };
        int start = 0;
        for (int r = 0; r < rows; ++r)
            if (isTotal.at(r)) {
                check(start, r, m->index(r, c).data().toString(), u"the total row"_s);
                start = r + 1;
            }
        if (ci < footers.size())
            check(0, rows, footers.at(ci), u"the footer"_s);
    }
    return out;
}

// the texts a window shows without their year on purpose (a month's own day and time), by the
// window's class: a list of it, "*" for every text it shows, or "" for its date boxes
const QList<std::pair<QString, QString>> YearlessTexts{
    // the sub-tables of a commission sheet, named with their period's month, day and time
    {u"frmEmpGongZi_List"_s, u"子表"_s},
    // the request lists' captions name their period by month and day ("11月01日 08:00:00")
    {u"frmSumRequest"_s, u"*"_s},
    // the day and time the attendance and penalty months start on
    {u"frmRealWork"_s, QString()},
    {u"frmEMP_Penalty_Print"_s, QString()},
};

// a list a window shows (a grid, a table or a tree; not a drop-down's): its heading and its name
struct ShownList {
    DataGrid *grid = nullptr;   // where the list is a grid's
    const QHeaderView *head = nullptr;
    QAbstractItemModel *model = nullptr;
    QString list;   // the grid's caption, else the list's accessible name
};

QList<ShownList> shownLists(QWidget *window)
{
    QList<ShownList> out;
    for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>()) {
        if (!v->isVisible() || v->window() != window || !v->model() || qobject_cast<QHeaderView *>(v))
            continue;
        bool inBox = false;
        for (QWidget *p = v->parentWidget(); p && !inBox; p = p->parentWidget())
            inBox = qobject_cast<QComboBox *>(p);
        if (inBox)
            continue;
        auto *grid = qobject_cast<DataGrid *>(v->parentWidget());
        const QHeaderView *head = qobject_cast<QTableView *>(v) ? static_cast<QTableView *>(v)->horizontalHeader()
                                  : qobject_cast<QTreeView *>(v) ? static_cast<QTreeView *>(v)->header()
                                                                 : nullptr;
        out.append({grid, head, v->model(), grid ? grid->caption() : v->accessibleName()});
    }
    return out;
}

bool yearlessKept(const QWidget *window, const QString &list)
{
    const QString cls = QString::fromLatin1(window->metaObject()->className());
    return std::any_of(YearlessTexts.begin(), YearlessTexts.end(), [&](const auto &k) {
        return k.first == cls && (k.second == u"*"_s || k.second == list);
    });
}

// the dates the window shows in another form than the program's one: in its lists and their captions
// and footers (a column declared to keep a time with its month and day may leave out the year), its
// title, its labels and status texts, and its date boxes
QStringList datesInForm(QWidget *window)
{
    QStringList out;
    const QString name = window->windowTitle();
    auto check = [&](const QString &where, const QString &text, bool yearless) {
        const QStringList found = DateCheck::otherForms(text, yearless);
        if (!found.isEmpty())
            out << u"%1: the date \"%2\" in another form (\"%3\")"_s.arg(where, found.first(), text.simplified().left(60));
        return !found.isEmpty();
    };
    check(name, name, false);
    constexpr int kMostRows = 3000;
    for (const ShownList &shown : shownLists(window)) {
        DataGrid *grid = shown.grid;
        const QHeaderView *head = shown.head;
        QAbstractItemModel *m = shown.model;
        const QString &list = shown.list;
        const bool keptList = yearlessKept(window, list);
        const QString where = list.isEmpty() ? name : name + u" / "_s + list;
        check(where, list, keptList);
        for (int c = 0; c < m->columnCount(); ++c) {
            if (head && head->isSectionHidden(c))
                continue;
            const bool yearless = keptList || (grid && DateForm::withoutYear().contains(grid->column(c).displayFormat));
            const QString column = where + u" / "_s + m->headerData(c, Qt::Horizontal).toString();
            int read = 0;
            bool found = false;
            const std::function<void(const QModelIndex &)> cells = [&](const QModelIndex &parent) {
                for (int r = 0; r < m->rowCount(parent) && read < kMostRows && !found; ++r, ++read) {
                    found = check(column, m->index(r, c, parent).data().toString(), yearless);
                    if (c == 0 && m->hasChildren(m->index(r, 0, parent)))
                        cells(m->index(r, 0, parent));
                }
            };
            cells(QModelIndex());
            if (!found && grid && grid->footersVisible())
                check(column, grid->column(c).footerText, yearless);
        }
    }
    QList<QLabel *> labels = window->findChildren<QLabel *>();
    if (auto *f = qobject_cast<FunctionWindow *>(window))
        labels << f->statusBar()->findChildren<QLabel *>();
    for (QLabel *l : std::as_const(labels))
        if (l->isVisible() && l->window() == window)
            check(name, l->text(), yearlessKept(window, u"*"_s));
    if (auto *f = qobject_cast<FunctionWindow *>(window); f && f->statusBar()->isVisible())
        check(name, f->statusBar()->currentMessage(), yearlessKept(window, u"*"_s));
    for (QDateTimeEdit *b : window->findChildren<QDateTimeEdit *>())
        if (b->isVisible() && b->window() == window)
            check(name + u" / "_s + b->accessibleName(), b->text(), yearlessKept(window, QString()));
    out.removeDuplicates();
    return out;
}

// what the window's lists, footers and status texts show out of form; read: the lists read, by name
QStringList formFaults(QWidget *window, QSet<QString> *read)
{
    QStringList out;
    const QString name = window->windowTitle();
    constexpr int kMostRows = 3000;
    QHash<QString, int> columnForms;   // a shown column's caption and the decimals its cells show
    for (const ShownList &shown : shownLists(window)) {
        DataGrid *grid = shown.grid;
        const QHeaderView *head = shown.head;
        QAbstractItemModel *m = shown.model;
        const QString &list = shown.list;
        if (m->rowCount() > 0)
            read->insert(name + u" / "_s + list);
        QList<int> shownColumns;
        QStringList footers;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!(head && head->isSectionHidden(c))) {
                shownColumns << c;
                footers << (grid && grid->footersVisible() ? grid->column(c).footerText : QString());
            }
        out << mixedCurrencyTotals(list.isEmpty() ? name : name + u" / "_s + list, m, shownColumns, footers);
        for (int c = 0; c < m->columnCount(); ++c) {
            if (head && head->isSectionHidden(c))
                continue;
            if (grid && grid->column(c).style == GridColumn::CheckBox)
                continue;
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            QStringList cells;
            // a tree's rows with their children
            const std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
                for (int r = 0; r < m->rowCount(parent) && cells.size() < kMostRows; ++r) {
                    cells << m->index(r, c, parent).data().toString();
                    if (c == 0 && m->hasChildren(m->index(r, 0, parent)))
                        collect(m->index(r, 0, parent));
                }
            };
            collect(QModelIndex());
            // the column's form: the decimals of its first cell that keeps its zeros
            for (const QString &cell : std::as_const(cells))
                if (const Figure f = figureOf(cell); f.number && f.fixed) {
                    columnForms.insert(caption, f.decimals);
                    break;
                }
            const QString footer = grid && grid->footersVisible() ? grid->column(c).footerText : QString();
            checkColumn(u"%1 / %2%3"_s.arg(name, list.isEmpty() ? QString() : list + u" / "_s, caption), caption, cells,
                        footer, out);
        }
    }
    // the window's own words: captions of boxes, buttons, frames and tabs (a code they show passes)
    static const QRegularExpression latin(u"[A-Za-z]{2,}(?![A-Za-z]*\\d)"_s);
    QStringList words{window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            words << l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            words << b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            words << g->title();
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                words << t->tabText(i);
    }
    for (const QString &word : std::as_const(words))
        if (latin.match(QString(word).remove(u"(&"_s).remove(u'&')).hasMatch())
            out << u"%1: \"%2\" in English"_s.arg(name, word);
    // a list window with rows says something in its status bar (at least where it stands)
    if (auto *f = qobject_cast<FunctionWindow *>(window); f && f->statusBar()->isVisible()) {
        bool rows = false, said = !f->statusBar()->currentMessage().isEmpty();
        for (DataGrid *g : f->findChildren<DataGrid *>())
            rows = rows || (g->isVisible() && g->rowCount() > 0);
        for (QLabel *l : f->statusBar()->findChildren<QLabel *>())
            said = said || (l->isVisible() && !l->text().trimmed().isEmpty());
        if (rows && !said)
            out << name + u": the status bar says nothing under its rows"_s;
    }
    // status texts and the labels that show a value
    QList<QLabel *> labels = window->findChildren<QLabel *>();
    if (auto *f = qobject_cast<FunctionWindow *>(window))
        labels << f->statusBar()->findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *l : std::as_const(labels))
        if (l->isVisible() && l->window() == window)
            texts << l->text();
    for (QPlainTextEdit *e : window->findChildren<QPlainTextEdit *>())   // a text the window writes
        if (e->isVisible() && e->window() == window && e->isReadOnly())
            texts << e->toPlainText();
    // a total the status line gives of a column ("积分合计:99942.1") in the form of the column's cells
    static const QRegularExpression columnTotal(u"([\\x{3400}-\\x{9fff}]+)合计[:：]\\s*(-?\\d[\\d,]*(\\.\\d+)?)(?![\\d.])"_s);
    for (const QString &text : std::as_const(texts)) {
        for (const QString &fault : textFaults(text))
            out << u"%1 / \"%2\": %3"_s.arg(name, QString(text).simplified().left(60), fault);
        for (auto it = columnTotal.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const auto form = columnForms.constFind(m.captured(1));
            if (form != columnForms.constEnd() && figureOf(m.captured(2)).decimals != *form)
                out << u"%1 / \"%2\": the total %3 not in the form of the column %4 (%5 decimals)"_s.arg(
                    name, QString(text).simplified().left(60), m.captured(2), m.captured(1)).arg(*form);
        }
    }
    out << datesInForm(window);
    out.removeDuplicates();
    return out;
}

}

// Every grid of every menu window over the demo month: a check box ticked on a row that is not
// current is stored when the window closes (or the window says why not), a detail grid offers no
// new row under its master's new row, and every caption, cell, footer and status text is in the form
// a manager reads.
class tst_GridCensus : public QObject {
    Q_OBJECT

    QPointer<QWidget> openWindow(const WindowRuns::Target &t, DialogCatcher &catcher)
    {
        catcher.expectSubject();
        QPointer<QWidget> w = t.open();
        MenuWindows::settle();
        if (w && w->isVisible())
            catcher.keep(w);
        return w && w->isVisible() ? w : nullptr;
    }

    // ticks the box on a row that is not current, closes the window and reads the stored value;
    // false when the box cannot be ticked there (no second row, not editable, a key of several fields)
    bool tickAndClose(DataGrid *g, int column, const QString &name, QStringList &lost)
    {
        Recordset &rs = g->recordset();
        const int row = g->currentRow() == 0 ? 1 : 0;
        const QString table = rs.baseTable(), key = rs.keyField(), field = g->column(column).field;
        if (row >= g->rowCount() || !rs.isEditable() || key.contains(u',')
            || !(g->model()->flags(g->model()->index(row, column)) & Qt::ItemIsUserCheckable))
            return false;
        const QVariant keyValue = rs.storedKeyAt(row);
        const QVariant before = g->valueAt(row, field);
        Messages::clear();
        GridDriver::clickCell(g, row, g->column(column).caption);
        MenuWindows::settle();
        const bool told = !Messages::shown().isEmpty();
        const QVariant shown = g->currentRow() == row ? g->valueAt(row, field) : before;
        if (sameValue(shown, before)) {
            if (!told)
                lost << name + u": the click did not tick the box"_s;
            return true;
        }
        g->window()->close();
        MenuWindows::settle();
        const QVariant stored = DBConn().scalar(u"select %1 from %2 where %3=?"_s.arg(field, table, key), {keyValue});
        if (!sameValue(stored, shown) && Messages::shown().isEmpty())
            lost << u"%1: shown %2, stored %3"_s.arg(name, shown.toString(), stored.toString());
        return true;
    }

private slots:
    void initTestCase() { registerAllWindows(); }

    // every list, footer and status text of every menu window once its query over the demo month has
    // run, then of the window after each of its presses and of each window a press opens: no English
    // caption, no Yes/No/True/False cell, no code where a name belongs, no figure out of form (a count
    // as money, money in other than two decimals, a footer in another form than its cells), no date in
    // another form than the program's one (a two-digit year, slashes, a month and day without the year)
    void everyFigureAndWordInForm()
    {
        const bool mid = qEnvironmentVariable("BACKOFFICE_CENSUS_MONTH") == u"mid"_s;
        auto db = WindowRuns::demoMonth(mid ? WindowRuns::Month::Mid : WindowRuns::Month::Small);
        QVERIFY2(db, "the demo month could not be made");
        FormCensus::foreignPayments = TestDb::rows(u"select PayMentName from PayMents where ExchangeRate<>1"_s);
        QVERIFY2(!FormCensus::foreignPayments.isEmpty(), "the month holds no payment in a foreign currency");
        QStringList faults;
        QSet<QString> lists;
        QString item;   // the menu item whose window is open
        QSet<QString> reached;
        QList<WindowRuns::Target> targets;
        CensusParts::Part part;   // run in parts side by side
        for (const WindowRuns::Target &t : part.of(WindowRuns::menuTargets()))
            targets << WindowRuns::Target{t.name, [t, &item] {
                                              item = t.name;
                                              return t.open();
                                          }};
        WindowRuns::PressHooks hooks;
        hooks.bodyButtons = true;
        hooks.laterEnabled = true;
        hooks.opened = [&](QWidget *opened) {
            QPointer<QWidget> w = opened;
            if (WindowRuns::showMonthRows(w) > 0 || WindowRuns::holdsNoList(item))
                reached.insert(item);
            if (w)
                faults << FormCensus::formFaults(w, &lists);
        };
        hooks.after = [&](QWidget *w, const QString &) {
            if (w)
                faults << FormCensus::formFaults(w, &lists);
        };
        hooks.caught = [&](QWidget *w, const QString &) { faults << FormCensus::formFaults(w, &lists); };
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets, hooks);
        for (const WindowRuns::Target &t : std::as_const(targets))
            if (!reached.contains(t.name))
                faults << t.name + u": shows no rows to read once its query has run"_s;
        faults.removeDuplicates();
        qInfo("%d windows, %d presses, %d lists read", int(targets.size()), run.pressed, int(lists.size()));
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        part.reached(u"presses"_s, run.pressed);
        part.needs(u"lists read"_s, lists, 100);
        const QStringList parted = part.done();
        QVERIFY2(parted.isEmpty(), qPrintable(parted.join(u'\n')));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }

    void noTickOrDetailLineLost()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        Messages::setScripted(true);
        DialogCatcher catcher;
        QStringList lost;
        int ticks = 0, ticked = 0, pairs = 0;
        for (const WindowRuns::Target &t : WindowRuns::menuTargets()) {
            Messages::clear();
            QPointer<QWidget> w = openWindow(t, catcher);
            if (!w) {
                WindowRuns::closeAll();
                continue;
            }
            // the check-box columns, each ticked in a window of its own
            QList<Tick> found;
            const QList<DataGrid *> grids = shownGrids(w);
            for (int gi = 0; gi < grids.size(); ++gi)
                for (int c = 0; c < grids[gi]->columnCount(); ++c)
                    if (grids[gi]->column(c).style == GridColumn::CheckBox && grids[gi]->column(c).visible)
                        found << Tick{int(gi), c, u"%1 / %2 / %3"_s.arg(t.name, gridName(grids[gi]), grids[gi]->column(c).caption)};
            // a detail grid under its master's new row
            for (DataGrid *d : grids) {
                DataGrid *m = d->master();
                if (!m || !m->model()->hasNewRowLine())
                    continue;
                ++pairs;
                GridDriver::clickCell(m, m->rowCount(), firstShownColumn(m));
                MenuWindows::settle();
                if (m->isOnNewRowLine() && (d->model()->hasNewRowLine() || d->allowChange()))
                    lost << u"%1 / %2: a detail row offered under a new master row"_s.arg(t.name, gridName(d));
            }
            WindowRuns::closeAll();
            for (const Tick &tick : std::as_const(found)) {
                Messages::clear();
                w = openWindow(t, catcher);
                const QList<DataGrid *> now = w ? shownGrids(w) : QList<DataGrid *>();
                if (tick.grid < now.size()) {
                    ++ticks;
                    if (tickAndClose(now[tick.grid], tick.column, tick.name, lost))
                        ++ticked;
                }
                WindowRuns::closeAll();
            }
        }
        qInfo("%d check-box columns (%d ticked on a row not current), %d master-detail pairs", ticks, ticked, pairs);
        QVERIFY(ticked > 5 && pairs > 2);
        QVERIFY2(lost.isEmpty(), qPrintable(u"\n"_s + lost.join(u'\n')));
    }
};

QB_TEST_MAIN(tst_GridCensus)
#include "tst_gridcensus.moc"
