#include "main/TestMain.h"
#include "core/ui/DataGrid.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/WindowAccessible.h"
#include "support/GridDriver.h"
#include "support/Keystrokes.h"
#include "support/WindowTest.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The keyboard and screen-reader conventions the window bases give every window.
class TstKeyboard : public QObject, public WindowTestBase {
    Q_OBJECT
private Q_SLOTS:
    void init() { WindowTestBase::init(); }
    void cleanup() { WindowTestBase::cleanup(); }
    void dateTimeTypedOverSelection_data();
    void dateTimeTypedOverSelection();
    void enterInQueryFieldRunsTheQuery();
    void dialogFocusTabAndEnter();
    void gridFooterTicksAndTitleAreRead();
    void gridDropDownIsInTheTree();
    void shownTextsAreTexts();
    void mnemonicsOnly_data();
    void mnemonicsOnly();
    void calendarsAreChinese();
};

// typed as a keyboard types (":" between Shift's own press and release, the keypad's digits), or
// pasted: a whole value pasted replaces what the box holds, whatever part of it is selected, and
// anything else leaves the value
void TstKeyboard::dateTimeTypedOverSelection_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("into");    // "all": over the selected text, else the section clicked
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");    // "keyboard", "keypad" (its digits) or "paste"
    QTest::addColumn<QString>("shown");
    const QString full = u"yyyy-MM-dd HH:mm:ss"_s;
    QTest::newRow("separators") << full << "all" << "2020-03-02 23:59:59" << "keyboard" << "2020-03-02 23:59:59";
    QTest::newRow("minutes after full hours") << full << "all" << "2025-11-01 08:30:00" << "keyboard" << "2025-11-01 08:30:00";
    QTest::newRow("keypad") << full << "all" << "2025-11-01 08:30:00" << "keypad" << "2025-11-01 08:30:00";
    QTest::newRow("digits only") << full << "all" << "20200302235959" << "keyboard" << "2020-03-02 23:59:59";
    // a separator typed into a section not yet full moves on
    QTest::newRow("short parts") << full << "all" << "2021-1-5 1:2:03" << "keyboard" << "2021-01-05 01:02:03";
    QTest::newRow("two-digit parts") << full << "all" << "2021-12-31 01:02:03" << "keyboard" << "2021-12-31 01:02:03";
    QTest::newRow("minutes") << "yyyy-MM-dd HH:mm" << "all" << "2020-3-2 3:05" << "keyboard" << "2020-03-02 03:05";
    QTest::newRow("own separators") << "yyyy年MM月dd日" << "all" << "2025年11月1日" << "keyboard" << "2025年11月01日";
    QTest::newRow("one-digit hour") << "H:mm" << "all" << "8:30" << "keyboard" << "8:30";
    // a click into a section, then the rest typed from there: the typed minutes stay
    QTest::newRow("click, whole") << full << "yyyy" << "2025-11-01 08:00:00" << "keyboard" << "2025-11-01 08:00:00";
    QTest::newRow("click, hours") << full << "HH" << "08:00:00" << "keyboard" << "2024-05-01 08:00:00";
    QTest::newRow("click, hours and minutes") << full << "HH" << "08:30:00" << "keyboard" << "2024-05-01 08:30:00";
    QTest::newRow("click, end of day") << full << "HH" << "23:59:59" << "keyboard" << "2024-05-01 23:59:59";
    QTest::newRow("click, month") << full << "MM" << "11-30" << "keyboard" << "2024-11-30 12:34:56";
    QTest::newRow("time box") << "HH:mm:ss" << "HH" << "08:30:00" << "keyboard" << "08:30:00";
    QTest::newRow("date box") << "yyyy-MM-dd" << "all" << "2025-1-1" << "keyboard" << "2025-01-01";
    QTest::newRow("pasted over the text") << full << "all" << "2025-11-01 08:30:00" << "paste" << "2025-11-01 08:30:00";
    QTest::newRow("pasted into the minutes") << full << "mm" << " 2025-11-01 08:30:00\n" << "paste" << "2025-11-01 08:30:00";
    QTest::newRow("pasted into a time box") << "HH:mm:ss" << "HH" << "08:30:00" << "paste" << "08:30:00";
    QTest::newRow("pasted, not a value") << full << "mm" << "08:30" << "paste" << "2024-05-01 12:34:56";
}

void TstKeyboard::dateTimeTypedOverSelection()
{
    QFETCH(QString, format);
    QFETCH(QString, into);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    FormWindow w(u"时间"_s);
    auto *box = w.addField(u"开始时间"_s, new DateTimeBox(QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56))));
    box->setDisplayFormat(format);
    verifyExposed(&w);
    box->setFocus();
    if (into == u"all"_s) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else {
        // the click lands just inside the section's first character
        const int at = int(format.indexOf(into));
        QLineEdit *line = box->findChild<QLineEdit *>();
        line->setCursorPosition(at);
        const int x = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 3;
        line->setCursorPosition(line->text().size());
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    }
    if (keys == u"paste"_s) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keySequence(box, QKeySequence::Paste);
    } else {
        Keystrokes::type(box, typed, keys == u"keypad"_s);
    }
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->dateTime().toString(format), shown);
}

void TstKeyboard::enterInQueryFieldRunsTheQuery()
{
    FunctionWindow w(u"列表"_s);
    int runs = 0;
    w.addTool(u"View"_s, u"查 询"_s, [&] { ++runs; });
    auto *text = w.addQueryField(u"卡号"_s, new QLineEdit);
    auto *tick = w.addQueryField(u"含挂失"_s, new QCheckBox);
    DataGrid *grid = w.addGrid();
    verifyExposed(&w);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(runs, 1);
    tick->setFocus();
    QTest::keyClick(tick, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(runs, 2);
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Return);   // a grid is no query field
    QCOMPARE(runs, 2);
    // Enter on a focused button presses it
    auto *b = new QPushButton(u"确 定"_s, w.queryPanel());
    b->show();
    int pressed = 0;
    connect(b, &QPushButton::clicked, [&] { ++pressed; });
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(pressed, 1);
    QCOMPARE(runs, 2);
}

// laid out out of creation order: the buttons first, the first box disabled
void TstKeyboard::dialogFocusTabAndEnter()
{
    FormWindow w(u"对话框"_s);
    int confirmed = 0;
    QPushButton *ok = w.addButton(u"确 认"_s, [&] { ++confirmed; });
    w.addButton(u"退 出"_s, [&] { w.close(); });
    auto *item = w.addField(u"项目"_s, new QLineEdit);
    auto *qty = w.addField(u"数量"_s, new QLineEdit);
    auto *price = w.addField(u"单价"_s, new QLineEdit);
    item->setEnabled(false);
    verifyExposed(&w);
    QCOMPARE(w.focusWidget(), qty);
    QTest::keyClick(qty, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), price);
    QTest::keyClick(price, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(confirmed, 1);
    QTest::keyClick(ok, Qt::Key_Space);
    QCOMPARE(confirmed, 2);
}

void TstKeyboard::gridFooterTicksAndTitleAreRead()
{
    DBConn().exec(u"create table T (ID integer primary key, Name varchar(20), Gift int, Num int)"_s);
    DBConn().exec(u"insert into T (Name, Gift, Num) values ('足浴', 1, 2), ('推拿', 0, 3)"_s);
    FunctionWindow w(u"罚款记录"_s);
    DataGrid *grid = w.addGrid();
    grid->setColumns({GridColumn(u"项目"_s, u"Name"_s), GridColumn(u"赠送"_s, u"Gift"_s).checkBox(),
                      GridColumn(u"数量"_s, u"Num"_s)});
    grid->setRecordset(DBConn().query(u"select * from T order by ID"_s));
    grid->setFootersVisible(true);
    grid->setFooter(u"项目"_s, u"合计"_s);
    grid->setFooter(u"数量"_s, u"5"_s);
    auto *totals = new QLabel(u"罚款合计:30"_s);
    totals->setAccessibleName(u"合计"_s);
    w.statusBar()->addWidget(totals);
    verifyExposed(&w);

    QAccessibleInterface *t = QAccessible::queryAccessibleInterface(totals);
    QCOMPARE(t->text(QAccessible::Name), u"合计"_s);
    QCOMPARE(t->text(QAccessible::Value), u"罚款合计:30"_s);
    QWidget *footer = nullptr;
    for (QWidget *c : grid->findChildren<QWidget *>())
        if (c->accessibleName() == u"表尾"_s)
            footer = c;
    QVERIFY(footer);
    QCOMPARE(QAccessible::queryAccessibleInterface(footer)->text(QAccessible::Value), u"项目 合计，数量 5"_s);

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid->view());
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), u"赠送 已选中"_s);
    QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), u"赠送 未选中"_s);

    w.setWindowTitle(u"罚款记录 2024年05月 按月汇总表"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(&w)->text(QAccessible::Name), u"罚款记录 2024年05月 按月汇总表"_s);
}

// screen readers on Linux read texts through the Text interface: a drop-down's entry under its caption,
// a footer's and a value label's text; a renamed tool button is read by its new caption
void TstKeyboard::shownTextsAreTexts()
{
    DBConn().exec(u"create table T (ID integer primary key, Num int)"_s);
    DBConn().exec(u"insert into T (Num) values (2)"_s);
    FunctionWindow w(u"员工"_s);
    w.addTool(u"Edit"_s, u"编 辑"_s);
    auto *onDuty = w.addQueryField(u"是否在岗"_s, new QComboBox);
    onDuty->addItems({u"否"_s, u"是"_s});
    onDuty->setCurrentIndex(1);
    DataGrid *grid = w.addGrid();
    grid->setColumns({GridColumn(u"数量"_s, u"Num"_s)});
    grid->setRecordset(DBConn().query(u"select * from T"_s));
    grid->setFootersVisible(true);
    grid->setFooter(u"数量"_s, u"2"_s);
    auto *amount = new QLabel(u"R&D 30.00"_s);
    amount->setAccessibleName(u"原金额"_s);
    w.statusBar()->addWidget(amount);
    w.toolAction(u"Edit"_s)->setText(u"离职"_s);
    verifyExposed(&w);

    auto textOf = [](QWidget *widget) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        QAccessibleTextInterface *t = a ? a->textInterface() : nullptr;
        return t ? t->text(0, t->characterCount()) : u"(no text)"_s;
    };
    QCOMPARE(QAccessible::queryAccessibleInterface(onDuty)->text(QAccessible::Name), u"是否在岗"_s);
    QCOMPARE(textOf(onDuty), u"是"_s);
    onDuty->setCurrentIndex(0);
    QCOMPARE(textOf(onDuty), u"否"_s);
    QWidget *footer = nullptr;
    for (QWidget *c : grid->findChildren<QWidget *>())
        if (c->accessibleName() == u"表尾"_s)
            footer = c;
    QCOMPARE(textOf(footer), u"数量 2"_s);
    QCOMPARE(textOf(amount), u"R&D 30.00"_s);   // a label without a buddy shows its ampersand
    QCOMPARE(QAccessible::queryAccessibleInterface(w.toolBar()->widgetForAction(w.toolAction(u"Edit"_s)))
                 ->text(QAccessible::Name), u"离职"_s);
}

void TstKeyboard::mnemonicsOnly_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("read");
    QTest::newRow("mnemonic") << u"退出(&X)"_s << u"退出(X)"_s;
    QTest::newRow("literal") << u"R&&D"_s << u"R&D"_s;
    QTest::newRow("both") << u"&R&&D"_s << u"R&D"_s;
    QTest::newRow("trailing") << u"A&"_s << u"A"_s;
}

void TstKeyboard::mnemonicsOnly()
{
    QFETCH(QString, caption);
    QFETCH(QString, read);
    QCOMPARE(withoutMnemonics(caption), read);
}

// a screen reader walking down from the window reaches a drop-down open in a cell, and its list
void TstKeyboard::gridDropDownIsInTheTree()
{
    DBConn().exec(u"create table R (ID integer primary key, Target int)"_s);
    DBConn().exec(u"insert into R (Target) values (1), (null)"_s);
    FunctionWindow w(u"规则"_s);
    DataGrid *grid = new DataGrid(&w);   // as a window that lays out its grid itself
    w.body()->addWidget(grid);
    grid->setColumns({GridColumn(u"升级后规则名"_s, u"Target"_s).values({{1, u"A"_s}, {2, u"B"_s}}).dropDown()});
    grid->setRecordset(DBConn().queryEditable(u"select * from R order by ID"_s, u"R"_s, u"ID"_s));
    verifyExposed(&w);
    QCOMPARE(QAccessible::queryAccessibleInterface(grid->view())->text(QAccessible::Name), u"规则"_s);
    GridDriver::clickCell(grid, 0, u"升级后规则名"_s);
    GridDriver::key(&w, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(w.focusWidget());
    QVERIFY(combo);
    std::function<QAccessibleInterface *(QAccessibleInterface *, int)> find = [&](QAccessibleInterface *at, int depth) {
        if (!at || depth > 8)
            return static_cast<QAccessibleInterface *>(nullptr);
        if (at->object() == combo)
            return at;
        for (int i = 0; i < at->childCount(); ++i)
            if (QAccessibleInterface *f = find(at->child(i), depth + 1))
                return f;
        return static_cast<QAccessibleInterface *>(nullptr);
    };
    QAccessibleInterface *a = find(QAccessible::queryAccessibleInterface(&w), 0);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), u"升级后规则名"_s);
    QCOMPARE(a->text(QAccessible::Value), u"A"_s);
    QCOMPARE(a->parent()->object(), grid);
    QVERIFY(a->child(0));
    QCOMPARE(a->child(0)->object(), combo->view());
}

void TstKeyboard::calendarsAreChinese()
{
    QCalendarWidget c;
    c.setSelectedDate(QDate(2030, 12, 1));
    QCOMPARE(c.locale().monthName(12), u"十二月"_s);
    QCOMPARE(c.locale().dayName(1, QLocale::ShortFormat), u"周一"_s);
}

QB_TEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
