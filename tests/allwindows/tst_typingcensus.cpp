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
#include <QHeaderView>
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
            if (waited > NeverEnds::ms())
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

// a click on a column's header through the X server
QString headerOnX(DataGrid *grid, const QString &caption)
{
    const int c = grid->columnIndex(caption);
    QHeaderView *h = grid->viewOf(c)->horizontalHeader();
    const QPoint at = h->viewport()->mapToGlobal(QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    return Keystrokes::xdotool(grid, Keystrokes::clickAt(at), 0);
}

// the window's 刷 新 button (its caption read without blanks); null where it has none
QAbstractButton *refreshButton(QWidget *w)
{
    for (QAbstractButton *b : MenuWindows::buttons(w, true))
        if (QString(MenuWindows::captionOf(b)).remove(u' ') == u"刷新"_s)
            return b;
    return nullptr;
}

// the record a view row holds, as the manager knows it: its key as stored (its values where the list has
// no key)
QString recordAt(DataGrid *grid, int row)
{
    const Recordset &rs = grid->recordset();
    if (row < 0 || row >= rs.recordCount())
        return {};
    if (!rs.keyField().isEmpty() && !rs.storedKeyAt(row).isNull())
        return rs.storedKeyAt(row).toString();
    QStringList values;
    for (int f = 0; f < rs.fieldCount(); ++f)
        values << rs.valueAt(row, f).toString();
    return values.join(u'|');
}

// the column of a catalogue's code the list shows (CodeKeys, a code of one column), else its first
// column declared required; -1 where it has neither
int codeColumn(DataGrid *grid)
{
    const CodeKeys::Code *code = CodeKeys::of(grid->recordset().baseTable());
    for (int c : typedColumns(grid))
        if (code && code->columns.size() == 1 && code->columns.last().compare(grid->column(c).field, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).mustHold && grid->column(c).visible && !grid->column(c).field.isEmpty())
            return c;
    return -1;
}

// a typed column other than the code, taking a text or a number (not a date), and what a manager types
// into it there; -1 where there is none
int otherColumn(DataGrid *grid, int code, QString *typed)
{
    const QString table = grid->recordset().baseTable();
    for (int c : typedColumns(grid)) {
        const BaseSchema::Column *sc = schemaColumn(table, grid->column(c).field);
        if (c == code || !sc || SqlGuard::isDateTimeType(sc->type))
            continue;
        *typed = SqlGuard::isNumberType(sc->type) ? u"1"_s : u"测"_s;
        return c;
    }
    return -1;
}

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

    // the menu item's window (or the window reached from it through presses: "设置手牌 > 设置手牌类型"), shown
    // on the desktop and active
    static QWidget *openActive(const QString &menuItem)
    {
        const QStringList presses = menuItem.split(u" > "_s);
        QWidget *w = presses.size() > 1 ? WindowRuns::reachedThrough(presses.first(), presses.mid(1)).open()
                                        : WindowRuns::menuWindow(menuItem);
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

    // On a desktop, keys through the X server: a name being typed into the second row, a header click (or
    // 刷 新), "9" and Tab: no row's code changes, and the key goes into the name of the record the manager
    // was on
    void placeThroughTheXServer_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("payments") << u"设置付款方式"_s << u"代码"_s << u"名称"_s << false;
        QTest::newRow("items") << u"设置消费项目"_s << u"项目代码"_s << u"项目名称"_s << false;
        QTest::newRow("items, 刷 新") << u"设置消费项目"_s << u"项目代码"_s << u"项目名称"_s << true;
        QTest::newRow("rooms") << u"设置房间"_s << u"房号"_s << u"房间描述"_s << false;
        QTest::newRow("groups") << u"登记团体资料"_s << u"团体编号"_s << u"团体名称"_s << false;
    }
    void placeThroughTheXServer()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, refresh);
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QPointer<QWidget> w = openActive(menuItem);
        QVERIFY2(w, "the window did not open");
        QPointer<DataGrid> grid = gridWith(w, code);
        QVERIFY(grid && grid->rowCount() >= 2);
        const QString table = grid->recordset().baseTable();
        const QString field = grid->column(code).field;
        const QString codes = u"select %1 from %2 order by %1"_s.arg(field, table);
        const QStringList before = TestDb::rows(codes);
        const QString record = recordAt(grid, 1);
        Messages::setScripted(false);
        KeysOnBoxes boxes;
        QCOMPARE(clickOnX(grid, 1, name), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, u"改"_s), QString());
        if (refresh)
            QCOMPARE(Keystrokes::xdotool(w, Keystrokes::clickAt(refreshButton(w)->mapToGlobal(refreshButton(w)->rect().center())), 0),
                     QString());
        else
            QCOMPARE(headerOnX(grid, name), QString());
        QVERIFY(boxes.settled(0));
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, u"9"_s), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Tab"_s}, 1), QString());
        QVERIFY(boxes.settled(0));
        Messages::setScripted(true);
        QVERIFY2(w && grid, "the window is gone");
        QCOMPARE(boxes.said, QStringList());
        QCOMPARE(recordAt(grid, grid->currentRow()), record);
        QCOMPARE(grid->text(name), u"9"_s);
        QCOMPARE(grid->currentColumn(), grid->columnIndex(name) + 1);
        QVERIFY(grid->writeRow());
        QCOMPARE(TestDb::rows(codes), before);
    }

    // On a desktop, keys through the X server: a new line given one value and no code (or a code another row
    // holds), then left by a click on the row above: refused in words, nothing stored; Escape takes it back
    void codeMissingThroughTheXServer_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::newRow("rooms") << u"设置房间"_s << u"床位数"_s << u"2"_s << u"房号不能为空，请输入房号！"_s;
        QTest::newRow("rooms without a type") << u"设置房间"_s << u"房号"_s << u"999"_s
                                              << u"房间类型不能为空，请输入房间类型！"_s;
        QTest::newRow("groups") << u"登记团体资料"_s << u"联系电话"_s << u"13800000000"_s
                                << u"团体编号不能为空，请输入团体编号！"_s;
        QTest::newRow("stay charges") << u"设置逗留或离开超时的附加费用"_s << u"超时小时数"_s << u"3"_s
                                      << u"收费项目不能为空，请输入收费项目！"_s;
        QTest::newRow("places") << u"设置其它地点信息"_s << u"地点描述"_s << u"前台"_s
                                << u"计算机名不能为空，请输入计算机名！"_s;
        QTest::newRow("top-up templates") << u"定义贵宾卡充值模板"_s << u"售价"_s << u"100"_s
                                          << u"模板名称不能为空，请输入模板名称！"_s;
        QTest::newRow("hand-tag types") << u"设置手牌 > 设置手牌类型"_s << u"手牌类型名称"_s << u"临时"_s
                                        << u"手牌类型代码不能为空，请输入手牌类型代码！"_s;
        QTest::newRow("payments, blanks") << u"设置付款方式"_s << u"代码"_s << u"   "_s << u"代码不能为空，请输入代码！"_s;
        QTest::newRow("rooms, a held number in full width") << u"设置房间"_s << u"房号"_s << u"１０２"_s
                                                            << u"已有房号为 102 的房间"_s;
    }
    void codeMissingThroughTheXServer()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QPointer<QWidget> w = openActive(menuItem);
        QVERIFY2(w, "the window did not open");
        QPointer<DataGrid> grid = gridWith(w, column);
        QVERIFY(grid && grid->rowCount() >= 1);
        const QString table = grid->recordset().baseTable();
        const QStringList before = *rowsOf(table);
        const int line = grid->rowCount();
        Messages::setScripted(false);
        KeysOnBoxes boxes;
        QCOMPARE(clickOnX(grid, line, column), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, typed), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Tab"_s}, 1), QString());
        QVERIFY(boxes.settled(0));
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(clickOnX(grid, line - 1, column), QString());
        QVERIFY(boxes.settled(1));
        QVERIFY2(w && grid, "the window is gone");
        QVERIFY(!boxes.said.isEmpty());
        for (const QString &said : std::as_const(boxes.said))
            QVERIFY2(said.startsWith(told), qPrintable(said));
        QCOMPARE(grid->currentRow(), line);
        QCOMPARE(*rowsOf(table), before);
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Escape"_s, u"Escape"_s}, 2), QString());
        Messages::setScripted(true);
        QCOMPARE(grid->rowCount(), line);
        QVERIFY(!grid->recordset().hasDirtyRows());
        QCOMPARE(*rowsOf(table), before);
    }

    // On a desktop: a payment method's code refused (cash's A), a new name typed into the row, the window
    // closed with Alt+F4: a box tells the row is not saved; Return goes back to the row, which keeps its
    // name, the window open; then Escape takes the row back and the window closes without a word
    void closeOverARefusedRowThroughTheXServer()
    {
        if (!Keystrokes::onXServer())
            QSKIP("on a desktop (desktop.py)");
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QPointer<QWidget> w = openActive(u"设置付款方式"_s);
        QVERIFY2(w, "the window did not open");
        QPointer<DataGrid> grid = gridWith(w, u"代码"_s);
        QVERIFY(grid && grid->rowCount() >= 2);
        const QStringList before = *rowsOf(u"PayMents"_s);
        const int row = grid->textAt(0, u"代码"_s) == u"A"_s ? 1 : 0;
        Messages::setScripted(false);
        KeysOnBoxes boxes;
        QCOMPARE(clickOnX(grid, row, u"代码"_s), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, u"A"_s), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Tab"_s}, 1), QString());
        QVERIFY(boxes.settled(1));
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::typeOnX(w, {}, 0, u"银行卡甲"_s), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Return"_s}, 1), QString());
        QVERIFY(boxes.settled(1));
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"alt+F4"_s}, 0), QString());
        QVERIFY(boxes.settled(2));
        QVERIFY2(w && grid && w->isVisible(), "the window closed over the refused row");
        QVERIFY2(boxes.said.last().contains(u"这一行的修改还没有保存"_s), qPrintable(boxes.said.last()));
        QCOMPARE(grid->currentRow(), row);
        QCOMPARE(grid->textAt(row, u"名称"_s), u"银行卡甲"_s);
        QCOMPARE(*rowsOf(u"PayMents"_s), before);
        QCOMPARE(Keystrokes::activate(w), QString());
        QCOMPARE(Keystrokes::xdotool(w, {u"key"_s, u"Escape"_s}, 1), QString());
        QVERIFY(!grid->recordset().hasDirtyRows());
        QCOMPARE(WindowRuns::closeByWindowManager(w), QString());
        QVERIFY(boxes.settled(2));
        Messages::setScripted(true);
        QVERIFY(!w || !w->isVisible());
        QCOMPARE(*rowsOf(u"PayMents"_s), before);
    }

    // Every editable list, in parts: while a cell of its second row is being typed into, or while that
    // row is pending after a refused code, a header click, the window's 刷 新 and its close, each
    // followed by a typed key; in every catalogue list a new line given one value and no code, then
    // left. The key lands in the record the manager was on, in the manager's column; no other record
    // changes; no row is stored without its code; a pending refused row is never dropped without a word.
    void everyGridKeepsItsPlace()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList faults;
        int grids = 0, trials = 0, opened = 0;
        CensusParts::Part part;
        DialogCatcher::leaveMessageBoxes(true);
        WindowRuns::visitWindows(part.of(WindowRuns::everyWindow()), [&](const WindowRuns::Target &t, QWidget *first) {
            if (!first)
                return;
            ++opened;
            QPointer<QWidget> window = first;
            WindowRuns::showMonthRows(window);
            QList<QPointer<DataGrid>> lists;
            for (DataGrid *g : first->findChildren<DataGrid *>())
                lists << g;
            for (int index = 0; index < lists.size(); ++index) {
                QPointer<DataGrid> grid = lists.at(index);
                if (!window || !grid || !grid->isVisible() || !grid->isEnabled() || !grid->recordset().isEditable())
                    continue;
                WindowRuns::masterRowFor(grid);
                const QString table = grid->recordset().baseTable();
                const int code = codeColumn(grid);
                QString typed;
                const int other = otherColumn(grid, code, &typed);
                // the row typed into: the second (a first row above it that a sort may bring to its place),
                // the only one of a list of one
                const int at = qMin(1, grid->rowCount() - 1);
                const bool changes = grid->allowChange() && at >= 0 && other >= 0
                    && (grid->model()->flags(grid->model()->index(at, other)) & Qt::ItemIsEditable);
                const bool adds = grid->allowAdd() && grid->masterSaved() && other >= 0 && code >= 0;
                const QString listName = t.name + u" / "_s + (grid->caption().isEmpty() ? table : grid->caption());
                if (!changes && !adds) {
                    // nothing a key typed can change there: told, not counted
                    qInfo("%s: not typed into (%s)", qPrintable(listName),
                          other < 0 ? "no column takes a typed text or number" : !grid->allowChange() ? "a list that takes no changes"
                                                                                 : "no row, and no new line of a code");
                    continue;
                }
                ++grids;
                const QString otherCaption = grid->column(other).caption;
                // one trial: the state set up, the action, the key typed next, what the table holds after
                const auto trial = [&](const QString &state, const QString &action) {
                    if (!window || !grid)
                        return;
                    const QString where = u"%1 / %2: %3, then %4"_s.arg(listName, otherCaption, state, action);
                    if (grid->recordset().hasDirtyRows())
                        grid->takeBackRow();
                    const std::optional<QStringList> before = rowsOf(table);
                    const QString record = recordAt(grid, at);
                    ++trials;
                    Messages::setScripted(false);
                    BoxAnswers boxes;
                    bool pending = false;
                    if (state == u"a cell being typed into"_s) {
                        GridDriver::clickCell(grid, at, otherCaption);
                        GridDriver::keys(window, typed);
                    } else {
                        // the code another row holds typed into the second row's code, the row left: refused
                        GridDriver::clickCell(grid, at, grid->column(code).caption);
                        GridDriver::keys(window, grid->textAt(0, grid->column(code).caption));
                        GridDriver::clickCell(grid, 0, otherCaption);
                        if (!boxes.settled()) {
                            faults << where + u": a box stays open"_s;
                            Messages::setScripted(true);
                            return;
                        }
                        // a list that refuses the code in its cell takes it back there, and one that takes no
                        // code typed in its cells (a window's own rule) leaves it: no row pending either way (the
                        // typing census holds the refusals themselves)
                        pending = grid && grid->recordset().isRowDirty(at);
                        if (!pending) {
                            --trials;
                            Messages::setScripted(true);
                            if (grid && grid->recordset().hasDirtyRows())
                                grid->takeBackRow();
                            return;
                        }
                        GridDriver::clickCell(grid, at, otherCaption);
                    }
                    const qsizetype told = boxes.said.size();
                    if (action == u"a header click"_s)
                        GridDriver::clickHeader(grid, otherCaption);   // a sort that moves the rows
                    else if (action == u"刷 新"_s)
                        QTest::mouseClick(refreshButton(window), Qt::LeftButton);
                    else
                        window->close();
                    bool settled = boxes.settled();
                    const bool closed = !window || !window->isVisible();
                    if (pending && grid && !grid->recordset().isRowDirty(at) && boxes.said.size() == told)
                        faults << where + u": the refused row was dropped without a word"_s;
                    if (pending && closed && boxes.said.size() == told)
                        faults << where + u": the window closed over the refused row without a word"_s;
                    // the key typed next lands in the record and column the manager was on
                    if (settled && !closed && grid) {
                        GridDriver::keys(window, u"9"_s);
                        const int at = editorRow(grid);
                        if (at < 0)
                            faults << where + u": the key typed next opened no cell"_s;
                        else if (recordAt(grid, at) != record || grid->currentColumn() != other)
                            faults << where + u": the key typed next went into %1 / %2, not the record the manager was on"_s.arg(
                                recordAt(grid, at), grid->column(grid->currentColumn()).caption);
                        GridDriver::key(window, Qt::Key_Escape);
                        if (grid)
                            GridDriver::key(window, Qt::Key_Escape);
                        settled = boxes.settled();
                    }
                    Messages::setScripted(true);
                    if (!settled)
                        faults << where + u": a box stays open"_s;
                    for (const QString &said : std::as_const(boxes.said))
                        if (!inWords(said))
                            faults << where + u": a box says “"_s + said + u"”"_s;
                    if (grid && grid->recordset().hasDirtyRows())
                        grid->takeBackRow();
                    const std::optional<QStringList> after = rowsOf(table);
                    if (!before || !after)
                        return;
                    // what changed: at most the record typed into (its typed cell and stamps), never another
                    const QStringList gone = minus(*before, *after), added = minus(*after, *before);
                    if (gone.size() > 1 || added.size() > 1 || (pending && !(gone + added).isEmpty()))
                        faults << where + u": other rows changed: "_s + (gone + added).join(u"; "_s);
                };
                // the held-code state where the second row's code takes typing
                const bool codeTyped = changes && at == 1 && code >= 0 && CodeKeys::of(table)
                    && (grid->model()->flags(grid->model()->index(1, code)) & Qt::ItemIsEditable);
                QStringList actions{u"a header click"_s};
                if (refreshButton(window))
                    actions << u"刷 新"_s;
                for (const QString &action : std::as_const(actions)) {
                    if (changes)
                        trial(u"a cell being typed into"_s, action);
                    if (codeTyped && !grid->textAt(0, grid->column(code).caption).trimmed().isEmpty())
                        trial(u"the second row refused for a held code"_s, action);
                }
                // a new line given one value and no code, then left
                if (adds && window && grid) {
                    const QString where = u"%1 / %2: a new line given “%3” and no %4, then left"_s.arg(
                        listName, otherCaption, typed, grid->column(code).caption);
                    ++trials;
                    const std::optional<QStringList> before = rowsOf(table);
                    Messages::setScripted(false);
                    BoxAnswers boxes;
                    GridDriver::clickCell(grid, grid->rowCount(), otherCaption);
                    GridDriver::keys(window, typed);
                    GridDriver::key(window, Qt::Key_Return);
                    if (grid && grid->rowCount() > 0)
                        GridDriver::clickCell(grid, 0, otherCaption);
                    const bool settled = boxes.settled();
                    if (grid) {
                        GridDriver::key(window, Qt::Key_Escape);
                        GridDriver::key(window, Qt::Key_Escape);
                    }
                    Messages::setScripted(true);
                    if (!settled || !boxes.settled())
                        faults << where + u": a box stays open"_s;
                    if (grid && grid->recordset().hasDirtyRows())
                        grid->takeBackRow();
                    const std::optional<QStringList> after = rowsOf(table);
                    if (before && after && !minus(*after, *before).isEmpty())
                        faults << where + u": stored without its code: "_s + minus(*after, *before).join(u"; "_s);
                    for (const QString &said : std::as_const(boxes.said))
                        if (!inWords(said))
                            faults << where + u": a box says “"_s + said + u"”"_s;
                }
                // the window's close, last: while a cell is typed into, then (opened again) over a refused row
                if (changes && index == 0 && window && grid) {
                    trial(u"a cell being typed into"_s, u"the window's close"_s);
                    if (codeTyped) {
                        window = t.open();
                        if (window)
                            WindowRuns::showMonthRows(window);
                        grid = window ? window->findChildren<DataGrid *>().value(index) : nullptr;
                        if (grid)
                            WindowRuns::masterRowFor(grid);
                        if (window && grid && grid->rowCount() >= 2
                            && !grid->textAt(0, grid->column(code).caption).trimmed().isEmpty())
                            trial(u"the second row refused for a held code"_s, u"the window's close"_s);
                    }
                    if (window && window->isVisible())
                        window->close();
                    break;
                }
            }
        });
        DialogCatcher::leaveMessageBoxes(false);
        qInfo("%d windows, %d lists, %d trials", opened, grids, trials);
        part.reached(u"windows opened"_s, opened);
        part.needs(u"lists kept in place"_s, grids, 30);
        faults << part.done();
        faults.removeDuplicates();
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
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
