#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/BaseSchema.h"
#include "core/data/CodeKeys.h"
#include "core/data/Database.h"
#include "core/data/SqlGuard.h"
#include "core/data/TextUtil.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/Keystrokes.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// named: the folder's files are compiled together (unity build)
namespace TypingCensus {

// Every box that shows answered as a manager answers it, in turn a click on its button, Return, space and
// Escape; what the boxes said kept. A window that opens modally (no message box) is closed with Escape.
class BoxAnswers : public QObject {
public:
    BoxAnswers()
    {
        m_timer.setInterval(15);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start();
    }
    QStringList said;
    // waits until no box shows and none has for a moment; false when one stays
    bool settled()
    {
        for (int quiet = 0, waited = 0; quiet < 4; waited += 25) {
            if (waited > 20000)
                return false;
            QTest::qWait(25);
            quiet = QApplication::activeModalWidget() ? 0 : quiet + 1;
        }
        return true;
    }

private:
    void answer()
    {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            return;
        if (top != m_last) {
            m_last = top;
            m_tries = 0;
            if (auto *box = qobject_cast<QMessageBox *>(top))
                said << box->text();
            else
                said << u"[a window] "_s + top->windowTitle();
        }
        if (++m_tries > 20) {   // an answer that did not close it: its default button
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->defaultButton())
                box->defaultButton()->click();
            else
                top->close();
            return;
        }
        if (m_tries > 1)
            return;
        auto *box = qobject_cast<QMessageBox *>(top);
        const int way = box ? m_turn++ % 4 : 3;
        if (way == 0) {
            QAbstractButton *b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            if (b)
                QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
        const Qt::Key key = way == 1 ? Qt::Key_Return : way == 2 ? Qt::Key_Space : Qt::Key_Escape;
        QTest::keyClick(top->focusWidget() ? top->focusWidget() : top, key);
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_tries = 0;
    int m_turn = 0;
};

// what the census types into a cell, and what it is
enum class Kind { Wrong, Held, Blanks };
struct Value {
    Kind kind;
    QString text;
    QString what;   // how a fault names it
};

const BaseSchema::Column *schemaColumn(const QString &table, const QString &field)
{
    if (const BaseSchema::Table *t = BaseSchema::find(table))
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

// a code no row of the catalogue holds
QString freeCode(const CodeKeys::Code &code, bool number)
{
    for (int k = 0; k < 500; ++k) {
        const QVariant v = number ? QVariant(70 + k) : QVariant(u"Tc%1"_s.arg(k));
        if (DBConn().scalar(u"select count(*) from %1 where %2=?"_s.arg(code.table, code.columns.last()), {v}).toInt() == 0)
            return v.toString();
    }
    return {};
}

// The values typed into a column: a wrong value for its kind (a letter and a full-width digit into a
// number, a letter into a date-time); into a catalogue's code column also the code another row holds and
// a free code with blanks around it
QList<Value> valuesFor(DataGrid *grid, int column)
{
    QList<Value> out;
    const GridColumn &col = grid->column(column);
    const QString table = grid->recordset().baseTable();
    const BaseSchema::Column *sc = schemaColumn(table, col.field);
    const bool number = sc && SqlGuard::isNumberType(sc->type);
    if (number)
        out << Value{Kind::Wrong, u"x"_s, u"a letter"_s} << Value{Kind::Wrong, u"２"_s, u"a full-width digit"_s};
    else if (sc && SqlGuard::isDateTimeType(sc->type))
        out << Value{Kind::Wrong, u"x"_s, u"a letter"_s};
    const CodeKeys::Code *code = CodeKeys::of(table);
    if (code && code->columns.size() == 1 && code->columns.last().compare(col.field, Qt::CaseInsensitive) == 0) {
        for (int r = grid->rowCount() - 1; r >= 0; --r)
            if (const QString held = grid->valueAt(r, col.caption).toString().trimmed(); !held.isEmpty()) {
                out << Value{Kind::Held, held, u"the code another row holds"_s};
                break;
            }
        if (const QString free = freeCode(*code, number); !free.isEmpty())
            out << Value{Kind::Blanks, u' ' + free + u' ', u"a free code with blanks around it"_s};
    }
    return out;
}

// the table's rows as texts, each once per row (a multiset); null for a table too large to hold
std::optional<QStringList> rowsOf(const QString &table)
{
    if (DBConn().scalar(u"select count(*) from "_s + table).toInt() > 5000)
        return std::nullopt;
    QStringList out;
    const Recordset rs = DBConn().query(u"select * from "_s + table);
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < rs.fieldCount(); ++f)
            cells << (rs.valueAt(r, f).isNull() ? u"∅"_s : rs.valueAt(r, f).toString());
        out << u'|' + cells.join(u'|') + u'|';
    }
    out.sort();
    return out;
}

// what one list holds that the other does not (each row counted as often as it stands)
QStringList minus(QStringList a, const QStringList &b)
{
    for (const QString &s : b)
        a.removeOne(s);
    return a;
}

// a text a manager reads: Chinese, none of the database's or the recordset's own words
bool inWords(const QString &text)
{
    static const QRegularExpression english(u"[A-Za-z]{4,}( [A-Za-z]{2,}){2,}"_s);
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; })
        && !english.match(text).hasMatch();
}

// the row of the grid's open editor; -1 when none is open
int editorRow(DataGrid *grid)
{
    for (QTableView *v : {grid->viewOf(0), grid->view()}) {
        QWidget *f = QApplication::focusWidget();
        if (f && v->viewport()->isAncestorOf(f) && f->isVisible())
            return v->indexAt(f->geometry().center()).row();
    }
    return -1;
}

// the columns of a grid a manager types into: shown, writing a field, taking text
QList<int> typedColumns(DataGrid *grid)
{
    QList<int> out;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const GridColumn &col = grid->column(c);
        if (col.visible && !col.readOnly && !col.field.isEmpty() && col.style != GridColumn::CheckBox
            && col.style != GridColumn::DropDown && !grid->view()->isColumnHidden(c))
            out << c;
    }
    return out;
}

// Every message box answered through the X server as it shows: made the active window, then the key
// pressed on it; what the boxes said kept
class KeysOnBoxes : public QObject {
public:
    explicit KeysOnBoxes(const QString &key = u"Return"_s) : m_key(key)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_last || !box->isVisible())
                return;
            m_last = box;
            said << box->text();
            QProcess::startDetached(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(box->winId()),
                                                   u"key"_s, m_key});
        });
        m_timer.start();
    }
    QStringList said;
    // waits until the boxes shown are answered and no other shows for a moment; false when one stays
    bool settled(int boxes)
    {
        return QTest::qWaitFor([&] { return said.size() >= boxes && !QApplication::activeModalWidget(); }, NeverEnds::ms())
            && QTest::qWaitFor([&] {
                   QTest::qWait(150);
                   return !QApplication::activeModalWidget();
               }, NeverEnds::ms());
    }

private:
    QString m_key;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// the grid of a window that shows a column of that caption
DataGrid *gridWith(QWidget *w, const QString &caption)
{
    for (DataGrid *g : w->findChildren<DataGrid *>())
        if (g->isVisible() && g->columnIndex(caption) >= 0)
            return g;
    return nullptr;
}

// a click on a cell through the X server
QString clickOnX(DataGrid *grid, int row, const QString &caption)
{
    return Keystrokes::xdotool(grid, Keystrokes::clickAt(GridDriver::cellOnScreen(grid, row, caption)), 0);
}

enum Ending { Tab, Return, Escape, Click };
const QStringList kEndings{u"Tab"_s, u"Return"_s, u"Escape"_s, u"a click on another row"_s};

} // namespace TypingCensus

using namespace TypingCensus;

// Every editable list of every window, on a desktop of its own: into each typed column of the new-record
// line and of a written row go a wrong value for the column's kind, and in a catalogue's code column the
// code another row holds and a free code with blanks around it; each is ended with Tab, Return, Escape or a
// click on another row, every box answered as it shows (a click, Return, space, Escape in turn), then the
// manager types on and presses Escape twice. The program goes on, what is typed next lands in the line
// typed in, no other row changes, nothing refused is written, a written code has no blanks around it, and
// every box says its piece in words.
class tst_TypingCensus : public QObject {
    Q_OBJECT

    // the menu item's window, shown on the desktop and active
    static QWidget *openActive(const QString &menuItem)
    {
        QWidget *w = WindowRuns::menuWindow(menuItem);
        return w && Keystrokes::activate(w).isEmpty() ? w : nullptr;
    }

private slots:
    void initTestCase() { registerAllWindows(); }
    void cleanup()
    {
        Messages::setScripted(true);
        WindowRuns::closeAll();
    }

    // On a desktop, keys through the X server: a letter or a full-width digit into a number cell of a
    // new-record line, then Tab, the box answered with Return, typing on, Return and Escape twice: the
    // program goes on and no row is added
    void wrongValuesThroughTheXServer_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        for (const char *typed : {"x", "２"}) {
            QTest::addRow("clock kinds %s", typed) << u"设置技师上钟类别"_s << u"类别代码"_s << QString::fromUtf8(typed);
            QTest::addRow("roles %s", typed) << u"权限表维护"_s << u"角色代码"_s << QString::fromUtf8(typed);
        }
        QTest::newRow("card types") << u"贵宾卡类型设置"_s << u"等级"_s << u"x"_s;
        QTest::newRow("rooms") << u"设置房间"_s << u"床位数"_s << u"x"_s;
        QTest::newRow("job kinds") << u"设置技师工种"_s << u"默认小费"_s << u"x"_s;
        QTest::newRow("payments") << u"设置付款方式"_s << u"兑换率"_s << u"x"_s;
    }
    void wrongValuesThroughTheXServer()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QPointer<QWidget> w = openActive(menuItem);
        QVERIFY2(w, "the window did not open");
        QPointer<DataGrid> grid = gridWith(w, column);
        QVERIFY2(grid, "no list shows the column");
        const QString table = grid->recordset().baseTable();
        const int rows = DBConn().scalar(u"select count(*) from "_s + table).toInt();
        const int line = grid->rowCount();
        Messages::setScripted(false);
        KeysOnBoxes boxes;
        QCOMPARE(clickOnX(grid, line, column), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, typed), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Tab"_s}, 1), QString());
        QVERIFY(boxes.settled(1));
        // the name typed on, meant for the next column: it meets the refused cell, and is refused in turn
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, u"测试"_s), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Return"_s}, 1), QString());
        QVERIFY(boxes.settled(2));
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Escape"_s, u"Escape"_s}, 2), QString());
        QVERIFY(boxes.settled(2));
        Messages::setScripted(true);
        QVERIFY2(w && grid, "the window is gone");
        QCOMPARE(boxes.said, QStringList(2, column + u"应为数字，请重输！"_s));
        QVERIFY(!grid->recordset().hasDirtyRows());
        QCOMPARE(grid->rowCount(), line);
        QCOMPARE(DBConn().scalar(u"select count(*) from "_s + table).toInt(), rows);
    }

    // On a desktop, keys through the X server: the payment code cash holds typed into the new-record
    // line of the list that writes each change at once, Tab, the box answered, a name typed, Return and a
    // click on the row above: cash keeps its code, no row takes the name as its code, Escape takes the
    // line back
    void heldCodeThroughTheXServer()
    {
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QPointer<QWidget> w = openActive(u"设置付款方式"_s);
        QVERIFY2(w, "the window did not open");
        QPointer<DataGrid> grid = gridWith(w, u"代码"_s);
        QVERIFY(grid);
        const QStringList before = *rowsOf(u"PayMents"_s);
        const int line = grid->rowCount();
        Messages::setScripted(false);
        KeysOnBoxes boxes;
        QCOMPARE(clickOnX(grid, line, u"代码"_s), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, u"A"_s), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Tab"_s}, 1), QString());
        QVERIFY(boxes.settled(1));
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, u"测试付款"_s), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Return"_s}, 1), QString());
        QTRY_COMPARE(grid->textAt(line, u"名称"_s), u"测试付款"_s);
        QVERIFY(boxes.settled(1));   // refused again in the same words: told as the row is left
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(clickOnX(grid, line - 1, u"名称"_s), QString());
        QVERIFY(boxes.settled(2));
        QCOMPARE(boxes.said.size(), 2);
        QVERIFY2(w && grid, "the window is gone");
        QCOMPARE(boxes.said.first(), u"已有代码为 A 的付款方式“现金”，代码不能重复，请输入其他代码！"_s);
        QCOMPARE(grid->currentRow(), line);
        QCOMPARE(grid->textAt(line, u"名称"_s), u"测试付款"_s);
        QCOMPARE(*rowsOf(u"PayMents"_s), before);
        QCOMPARE(DBConn().scalar(u"select count(*) from PayMents where PayMentCode='测试付款'"_s).toInt(), 0);
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Escape"_s}, 1), QString());
        QCOMPARE(grid->rowCount(), line);
        QCOMPARE(*rowsOf(u"PayMents"_s), before);
    }

    void everyGridTyped()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList faults, unreached;
        int grids = 0, trials = 0, opened = 0;
        CensusParts::Part part;   // run in parts side by side
        DialogCatcher::leaveMessageBoxes(true);
        WindowRuns::visitWindows(part.of(WindowRuns::everyWindow()), [&](const WindowRuns::Target &t, QWidget *w) {
            if (!w)
                return;   // a window that does not open alone (the code census names those a menu opens)
            ++opened;
            WindowRuns::showMonthRows(w);
            QPointer<QWidget> window = w;
            for (QPointer<DataGrid> grid : w->findChildren<DataGrid *>()) {
                if (!grid->isVisible() || !grid->isEnabled() || !grid->recordset().isEditable())
                    continue;
                WindowRuns::masterRowFor(grid);
                const bool adds = grid->allowAdd() && grid->masterSaved();
                const bool changes = grid->allowChange() && grid->rowCount() > 0;
                if (!adds && !changes)
                    continue;
                ++grids;
                const QString table = grid->recordset().baseTable();
                qInfo("%s / %s: %lld columns typed into", qPrintable(t.name),
                      qPrintable(grid->caption().isEmpty() ? table : grid->caption()), qlonglong(typedColumns(grid).size()));
                for (int column : typedColumns(grid)) {
                    if (!grid || !window)
                        break;
                    const QString caption = grid->column(column).caption;
                    for (const Value &value : valuesFor(grid, column)) {
                        for (bool newLine : {true, false}) {
                            if (newLine ? !adds : !changes)
                                continue;
                            for (int ending = Tab; ending <= Click; ++ending) {
                                if (!grid || !window)
                                    break;
                                const QString where = u"%1 / %2 / %3: %4 “%5” %6, then %7"_s.arg(
                                    t.name, grid->caption().isEmpty() ? table : grid->caption(), caption, value.what,
                                    value.text, newLine ? u"on the new-record line"_s : u"on a written row"_s,
                                    kEndings.at(ending));
                                // the row to click: another written row
                                const int line = newLine ? grid->rowCount() : 0;
                                const int other = newLine ? line - 1 : 1;
                                if (ending == Click && (other < 0 || other >= grid->rowCount()))
                                    continue;
                                if (!(grid->view()->model()->flags(grid->view()->model()->index(line, column)) & Qt::ItemIsEditable))
                                    continue;
                                ++trials;
                                if (grid->recordset().hasDirtyRows())
                                    grid->takeBackRow();
                                const std::optional<QStringList> before = rowsOf(table);
                                Messages::setScripted(false);
                                BoxAnswers boxes;
                                GridDriver::clickCell(grid, line, caption);
                                GridDriver::keys(window, value.text);
                                if (ending == Click)
                                    GridDriver::clickCell(grid, other, caption);
                                else
                                    GridDriver::key(window, ending == Tab ? Qt::Key_Tab : ending == Return ? Qt::Key_Return : Qt::Key_Escape);
                                bool settled = boxes.settled();
                                // what the line holds of the typed value once the cell is left
                                bool taken = false;
                                if (grid) {
                                    const Recordset &rs = grid->recordset();
                                    const int f = rs.fieldIndex(grid->column(column).field);
                                    for (int r = 0; f >= 0 && r < rs.recordCount(); ++r)
                                        if (rs.isRowDirty(r) && rs.valueAt(r, f).toString() == value.text)
                                            taken = true;
                                }
                                // typing on: the key goes into the line typed in
                                int typedOn = -1;
                                if (settled && grid && window) {
                                    GridDriver::keys(window, u"7"_s);
                                    typedOn = editorRow(grid);
                                    GridDriver::key(window, Qt::Key_Escape);
                                    if (grid)
                                        GridDriver::key(window, Qt::Key_Escape);
                                    settled = boxes.settled();
                                }
                                Messages::setScripted(true);
                                if (!window || !grid) {
                                    faults << where + u": the window is gone"_s;
                                    break;
                                }
                                if (!settled)
                                    faults << where + u": a box stays open"_s;
                                const int lineNow = newLine ? grid->rowCount() : 0;
                                // (a click that left a row written moved the cursor, as the manager meant)
                                const bool moved = ending == Click && boxes.said.isEmpty();
                                if (typedOn >= 0 && !moved && typedOn != line && typedOn != lineNow)
                                    faults << where + u": the next key went into row %1, not the line typed in"_s.arg(typedOn + 1);
                                for (const QString &s : std::as_const(boxes.said))
                                    if (!inWords(s))
                                        faults << where + u": a box says “"_s + s + u"”"_s;
                                if (grid->recordset().hasDirtyRows()) {
                                    faults << where + u": Escape twice leaves the line pending"_s;
                                    grid->takeBackRow();
                                }
                                const std::optional<QStringList> after = rowsOf(table);
                                if (!before || !after)
                                    continue;
                                const QStringList gone = minus(*before, *after), added = minus(*after, *before);
                                if (value.kind != Kind::Blanks && (!gone.isEmpty() || !added.isEmpty()))
                                    faults << where + u": written though refused: "_s + (added + gone).join(u"; "_s);
                                if (value.kind == Kind::Blanks) {
                                    if (newLine && !gone.isEmpty())
                                        faults << where + u": another row changed: "_s + gone.join(u"; "_s);
                                    if (gone.size() > 1)
                                        faults << where + u": rows other than the one typed in changed"_s;
                                    for (const QString &row : added)
                                        if (row.contains(u'|' + value.text + u'|'))
                                            faults << where + u": the code is written with its blanks: "_s + row;
                                }
                                // a wrong value is refused as the cell is left, a held code as the row is
                                if (boxes.said.isEmpty() && value.kind == Kind::Wrong && taken)
                                    faults << where + u": taken without a word"_s;
                                if (boxes.said.isEmpty() && value.kind == Kind::Held && ending == Click && taken)
                                    faults << where + u": kept without a word as the row was left"_s;
                            }
                        }
                    }
                }
            }
        });
        DialogCatcher::leaveMessageBoxes(false);
        qInfo("%d windows, %d lists, %d typings", opened, grids, trials);
        part.reached(u"windows opened"_s, opened);
        part.needs(u"lists typed into"_s, grids, 40);
        faults << part.done();
        faults.removeDuplicates();
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }
};

QB_TEST_MAIN(tst_TypingCensus)
#include "tst_typingcensus.moc"
