/*
 * Tests how the setup window loads, compares, saves and records settings, mostly through its
 * business tab (index 0). Opening fills in missing settings and remembers a loaded value for each
 * control; a save compares the controls with those values, writes the changed ones, adds history
 * rows and refreshes the globals. The failure cases make a save break on a database error, a text
 * too wide or with a character the database cannot hold, unreadable settings, or a change from
 * another station, and then check that nothing was written and the typing is still there.
 */
#include "main/TestMain.h"
#include "SysSetupTest.h"

#include "core/data/Globals.h"
#include "core/data/Recordset.h"
#include "support/OtherStation.h"
#include "core/data/ServerTime.h"
#include "core/ui/DataGrid.h"
#include "core/ui/OverlayPanel.h"
#include "sysparams/SetupForms.h"
#include "sysparams/SysParamsWindows.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTimeEdit>

using namespace Qt::StringLiterals;
using namespace SysSetupTest;

// The parameter editor's mechanism through its business tab: loading, saving with history, the
// history panel and the failures of a save.
class TstParamsEditor : public QObject, public WindowTest<Sys_Setup> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSysParamsWindows(); }
    void init() { WindowTest::init(); }
    void cleanup() { WindowTest::cleanup(); }
    void numberText_data();
    void numberText();
    void firstSaveRewritesStartTime();
    void untouchedSaveWritesNothing();
    void changedStartMovesBusinessDay();
    void missingHistoryTableCreated();
    void historyOfTheTab();
    void startSerialWithQuote();
    void refusedWriteStopsSave();
    void tooWideValueRefused();
    void uncarriedCharacterRefused_data();
    void uncarriedCharacterRefused();
    void unreadableSettingsBlockSave();
    void roundingFallbacks();
    void anotherStationsSettingStands();
};

// The number is read from the front up to the first character that does not fit. Blanks inside are
// skipped, so "9 0" gives 90; trailing zeros after the point go, and text without a number gives
// 0.
void TstParamsEditor::numberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("letters after") << u"12abc"_s << u"12"_s;
    QTest::newRow("empty") << QString() << u"0"_s;
    QTest::newRow("trailing zero") << u"3.50"_s << u"3.5"_s;
    QTest::newRow("blank inside") << u"9 0"_s << u"90"_s;
    QTest::newRow("negative") << u"-2.25x"_s << u"-2.25"_s;
    QTest::newRow("letters") << u"abc"_s << u"0"_s;
}

void TstParamsEditor::numberText()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QCOMPARE(SetupForms::numberText(text), number);
}

void TstParamsEditor::firstSaveRewritesStartTime()
{
    // The missing leading zero is the point of this case: it is the same time of day, but a
    // different text from the one the window writes.
    store(u"WorkTime"_s, u"WorkStart"_s, u"8:00:00"_s);
    open();
    // These settings are filled in by opening alone. The default end is one second before the
    // start at 8:00, and filled-in defaults are not recorded as history.
    QCOMPARE(stored(u"WorkTime"_s, u"WorkEnd"_s), u"07:59:59"_s);
    QCOMPARE(stored(u"Ticket"_s, u"TickSele"_s), u"0"_s);
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), u"000001"_s);
    QCOMPARE(stored(u"cz"_s, u"czOrder"_s), u"0"_s);
    QCOMPARE(stored(u"cz"_s, u"cz1"_s), u"0"_s);
    QCOMPARE(stored(u"printsys"_s, u"print"_s), u"0"_s);
    QVERIFY(history().isEmpty());
    QCOMPARE(control<QDateTimeEdit>(w, u"DTPicker1"_s)->time(), QTime(8, 0));

    // Answering no ends the save after the question: one message and no write.
    save(w, 0, Messages::AnsNo);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"确认要保存刚才所做的修改吗？"_s);
    QCOMPARE(Messages::shown().at(0).title, u"提示"_s);
    QCOMPARE(stored(u"WorkTime"_s, u"WorkStart"_s), u"8:00:00"_s);

    save(w, 0);
    // Nobody touched the time, but 08:00:00 differs from the stored 8:00:00 as text, so it is
    // rewritten and recorded.
    QCOMPARE(stored(u"WorkTime"_s, u"WorkStart"_s), u"08:00:00"_s);
    QCOMPARE(history(), QStringList{u"0|营业开始时间|08:00:00|8:00:00|%1"_s.arg(loginUser())});
    QCOMPARE(Messages::lastText(), u"营业参数设置已经保存！"_s);
    QCOMPARE(Messages::shown().last().title, u"保存设置"_s);
    // The loaded value moves on with the save; otherwise the next save would record the same
    // change again.
    QCOMPARE(w->loadedValue(0, 0), u"08:00:00"_s);
}

void TstParamsEditor::untouchedSaveWritesNothing()
{
    open();
    for (int tab = 0; tab < 6; ++tab) {
        save(w, tab);
        // Only the last message is checked, since a tab may show a range warning before it.
        QCOMPARE(Messages::shown().last().title, u"保存设置"_s);
    }
    // the tabs whose first save rewrites a default of another form
    const QStringList rows = history();
    // In the first round, only tabs 2 and 3 may add rows.
    for (const QString &row : rows)
        QVERIFY2(row.startsWith(u"2|"_s) || row.startsWith(u"3|"_s), qPrintable(row));
    // The first round has brought every setting into the form the window writes, so a second round
    // must not add a single row.
    const qsizetype before = rows.size();
    for (int tab = 0; tab < 6; ++tab)
        save(w, tab);
    QCOMPARE(history().size(), before);
}

void TstParamsEditor::changedStartMovesBusinessDay()
{
    open();
    // switching tabs keeps another tab's edit unsaved
    control<QLineEdit>(w, u"Text1(4)"_s)->setText(u"20"_s);
    // The edit in Text1(4) belongs to tab 1. Saving tab 0 must neither store it nor reset it, so
    // 18 stays in the database and 20 in the box.
    control<QDateTimeEdit>(w, u"DTPicker1"_s)->setTime(QTime(9, 30));
    control<QLineEdit>(w, u"Text1(3)"_s)->setText(u"000100"_s);
    save(w, 0);
    QCOMPARE(g().CfgWorkStart.toString(), u"09:30:00"_s);
    QCOMPARE(g().CfgTickCode.toString(), u"000100"_s);
    QString start, end;
    GetWorkDayRange(start, end);
    // Skips the ten characters of the date and the blank after it, leaving the time.
    QCOMPARE(start.mid(11), u"09:30:00"_s);
    const QStringList rows = history();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(0).startsWith(u"0|营业开始时间|09:30:00|08:00:00|"_s));
    QVERIFY(rows.at(1).startsWith(u"0|所有部门开始流水号|000100|000001|"_s));
    // Both rows of the save share one time.
    QCOMPARE(TestDb::rows(u"select count(distinct ModiTime) from Setup_Log"_s), QStringList{u"1"_s});
    QCOMPARE(stored(u"EmpDefault"_s, u"Old"_s), u"18"_s);
    QCOMPARE(control<QLineEdit>(w, u"Text1(4)"_s)->text(), u"20"_s);
}

void TstParamsEditor::missingHistoryTableCreated()
{
    DBConn().exec(u"drop table Setup_Log"_s);
    // The schema cache has to be dropped with the table, or the connection could go on believing
    // that the table exists.
    DBConn().forgetSchemaCache();
    open();
    // The table is created without telling the operator, and the default settings are still filled
    // in afterwards.
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(DBConn().tableExists(u"Setup_Log"_s));
    QCOMPARE(stored(u"WorkTime"_s, u"WorkStart"_s), u"08:00:00"_s);
    QCOMPARE(stored(u"收银"_s, u"是否允许打印全部收银结算单"_s), u"否"_s);
    control<QDateTimeEdit>(w, u"DTPicker2"_s)->setTime(QTime(6, 0));
    // Proves that the new table can be written to, not just that it exists.
    save(w, 0);
    QCOMPARE(history().size(), 1);
}

void TstParamsEditor::historyOfTheTab()
{
    // Main_Item holds the tab index here. The row for tab 3 must not appear, which leaves three of
    // the four, and they are inserted out of order so that the sorting shows.
    DBConn().exec(u"insert into Setup_Log(Main_Item,SubItem,New_Value,Old_Value,ModiTime,UserCode) values "
                  "(0,'营业结束时间','1','0','2026-01-02 10:00:00','a'),"
                  "(0,'营业开始时间','2','1','2026-01-01 10:00:00','a'),"
                  "(3,'技师排钟顺序规则','0','否','2026-01-03 10:00:00','a'),"
                  "(0,'营业开始时间','3','2','2026-01-05 10:00:00','a')"_s);
    open();
    QPushButton *show = button(w, u"查修改历史(&V)"_s);
    QVERIFY(show);
    show->click();
    QVERIFY(w->historyPanel()->isVisible());
    QCOMPARE(w->historyGrid()->caption(), u" 营业参数设置  --   历史记录"_s);
    DataGrid *grid = w->historyGrid();
    QCOMPARE(grid->rowCount(), 3);
    // by label in the shared collation's pinyin order (jieshu before kaishi), then newest first
    QCOMPARE(grid->textAt(0, u"参数名称"_s), u"营业结束时间"_s);
    // The two rows with the same label are told apart by their new value: 3 was saved on January 5
    // and comes before 2 from January 1.
    QCOMPARE(grid->textAt(1, u"修改后"_s), u"3"_s);
    QCOMPARE(grid->textAt(2, u"修改后"_s), u"2"_s);
    QCOMPARE(grid->textAt(1, u"修改时间"_s), u"2026-01-05 10:00:00"_s);
    button(w->historyPanel(), u"关闭"_s)->click();
    QVERIFY(!w->historyPanel()->isVisible());
}

void TstParamsEditor::startSerialWithQuote()
{
    open();
    // The quote has to pass as data through both writes, the setting and its history row.
    control<QLineEdit>(w, u"Text1(3)"_s)->setText(u"A'B"_s);
    save(w, 0);
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), u"A'B"_s);
    QCOMPARE(history(), QStringList{u"0|所有部门开始流水号|A'B|000001|%1"_s.arg(loginUser())});
}

void TstParamsEditor::refusedWriteStopsSave()
{
    open();
    {
        // The guard object lives only inside these braces, so it covers the creation of the
        // trigger and is gone before the save.
        Database::EmbeddedOnly own;
        // The trigger makes the database itself reject the start time, a failure that no check on
        // the input could foresee.
        DBConn().exec(u"create trigger refuse_start before update on System_Setup "
                      "when new.Sub_Item='WorkStart' begin select raise(abort,'start time locked'); end"_s);
    }
    control<QDateTimeEdit>(w, u"DTPicker1"_s)->setTime(QTime(10, 0));
    // The end time is changed as well, to show that it is not written when the start time fails.
    control<QDateTimeEdit>(w, u"DTPicker2"_s)->setTime(QTime(9, 59, 59));
    save(w, 0);
    QVERIFY(Messages::lastText().contains(u"start time locked"_s));
    for (const Messages::Shown &m : Messages::shown())
        QVERIFY(m.text != u"营业参数设置已经保存！"_s);
    QVERIFY(history().isEmpty());
    // The globals must not run ahead of the database: they keep 08:00:00 although the box shows
    // 10:00.
    QCOMPARE(g().CfgWorkStart.toString(), u"08:00:00"_s);
    QCOMPARE(stored(u"WorkTime"_s, u"WorkEnd"_s), u"07:59:59"_s);
    // The typed time stays in the box, so the operator can try again without entering it anew.
    QCOMPARE(control<QDateTimeEdit>(w, u"DTPicker1"_s)->time(), QTime(10, 0));
}

void TstParamsEditor::tooWideValueRefused()
{
    open();
    // 101 digits are one byte over the limit; the text of exactly 100 bytes further down is
    // accepted.
    control<QLineEdit>(w, u"Text1(3)"_s)->setText(QString(101, u'9'));
    save(w, 0);
    QVERIFY(Messages::lastText().contains(u"所有部门开始流水号"_s));
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), u"000001"_s);
    QVERIFY(history().isEmpty());
    // a value of 100 bytes is written and recorded whole
    control<QLineEdit>(w, u"Text1(3)"_s)->setText(QString(50, u'号'));
    // Fifty of these characters take two bytes each, so the width is measured in bytes and not in
    // characters.
    save(w, 0);
    QCOMPARE(history().size(), 1);
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), QString(50, u'号'));
}

// The emoji takes two UTF-16 units and has to be named as one character. The Thai text holds two
// that cannot be stored, and the first one is named.
void TstParamsEditor::uncarriedCharacterRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("character");
    QTest::newRow("emoji") << u"QZXM\U0001F600"_s << u"\U0001F600"_s;
    QTest::newRow("Thai") << u"QZ\u0E01\u0E02"_s << u"\u0E01"_s;
}

// the shared database would keep "?" in its place: refused with the character named, nothing written
void TstParamsEditor::uncarriedCharacterRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, character);
    open();
    auto *box = control<QLineEdit>(w, u"Text1(3)"_s);
    box->setFocus();
    box->selectAll();
    // One key event carries the whole text, which keeps the two halves of the emoji together. It
    // replaces the old serial because everything was selected.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, typed, Qt::NoModifier);
    QCOMPARE(box->text(), typed);
    save(w, 0);
    QVERIFY2(Messages::lastText().endsWith(u"中的字符“%1”不能存入数据库，请修改！"_s.arg(character)),
             qPrintable(Messages::lastText()));
    QVERIFY(!Messages::lastText().contains(u"System_Setup"_s));   // the box is named, not the column
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), u"000001"_s);
    QVERIFY(history().isEmpty());
}

void TstParamsEditor::unreadableSettingsBlockSave()
{
    // Renaming the table makes the load fail. The window still opens and names the tab that could
    // not be read.
    DBConn().exec(u"alter table System_Setup rename to System_Setup_Away"_s);
    DBConn().forgetSchemaCache();
    open();
    QVERIFY(!Messages::shown().isEmpty());
    QVERIFY(Messages::shown().first().text.contains(u"营业参数设置"_s));
    save(w, 0);
    // Without loaded values there is nothing to compare the controls with, so saving is refused
    // outright.
    QVERIFY(Messages::lastText().contains(u"不能保存"_s));
    QVERIFY(history().isEmpty());
}

void TstParamsEditor::roundingFallbacks()
{
    // The stored 7 has no option of its own and shows option 0, 2.5 is rounded to option 2, and
    // the ticket code 2 shows option 1.
    store(u"cz"_s, u"czOrder"_s, u"7"_s);
    store(u"cz"_s, u"cz1"_s, u"2.5"_s);
    store(u"Ticket"_s, u"TickSele"_s, u"2"_s);
    open();
    QVERIFY(control<QRadioButton>(w, u"Option7(0)"_s)->isChecked());
    QVERIFY(control<QRadioButton>(w, u"Option3(2)"_s)->isChecked());
    QVERIFY(control<QRadioButton>(w, u"Option2(1)"_s)->isChecked());
    // The loaded value is 1, the code of the option shown, and not the stored 2. An untouched save
    // therefore sees no change and leaves the 2 alone.
    QCOMPARE(w->loadedValue(0, 2), u"1"_s);
    save(w, 0);
    // the option shown is loaded as its own code; the discount keeps the stored number text
    QCOMPARE(stored(u"cz"_s, u"czOrder"_s), u"7"_s);
    // The discount is compared by its stored text: 2.5 differs from the option's 2, so it is
    // rewritten without being touched.
    QCOMPARE(stored(u"cz"_s, u"cz1"_s), u"2"_s);
    QCOMPARE(stored(u"Ticket"_s, u"TickSele"_s), u"2"_s);
    // Choosing another option is a real change and replaces the 7 that was kept until now.
    control<QRadioButton>(w, u"Option7(99)"_s)->click();
    save(w, 0);
    QCOMPARE(stored(u"cz"_s, u"czOrder"_s), u"99"_s);
}

// Another station changes settings while the tab is shown: a setting the operator left stands, and
// one the operator changed too is refused (the tab shows the stored one, the other typing kept); the
// save after the refusal goes through.
void TstParamsEditor::anotherStationsSettingStands()
{
    open();
    // Works on the same database file by its path, so its updates go past the values the window
    // has loaded.
    OtherStation other(db->path());
    const auto set = [&](const QString &sub, const QString &value) {
        // Expects exactly one row, as the update selects by Sub_Item alone. A failed QCOMPARE only
        // leaves the lambda, though the case still counts as failed.
        QCOMPARE(other.exec(u"update System_Setup set Item_Value=? where Sub_Item=?"_s, {value, sub}), 1);
    };
    set(u"WorkEnd"_s, u"06:59:59"_s);
    control<QLineEdit>(w, u"Text1(3)"_s)->setText(u"A1"_s);
    save(w, 0);
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), u"A1"_s);
    // The window loaded 07:59:59 for the end time. Only the changed serial is written, so the
    // other station's 06:59:59 is not overwritten.
    QCOMPARE(stored(u"WorkTime"_s, u"WorkEnd"_s), u"06:59:59"_s);

    set(u"TickCode"_s, u"B2"_s);
    control<QLineEdit>(w, u"Text1(3)"_s)->setText(u"A2"_s);
    control<QDateTimeEdit>(w, u"DTPicker1"_s)->setTime(QTime(9, 0));
    // The window loaded A1, the database now holds B2 and the box says A2: both sides changed the
    // serial, so the save is refused.
    save(w, 0);
    QVERIFY2(Messages::lastText().contains(Recordset::conflictText()), qPrintable(Messages::lastText()));
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), u"B2"_s);
    // The box now shows B2, which becomes the value to compare with, while the unsaved 9:00 in the
    // other box is kept.
    QCOMPARE(control<QLineEdit>(w, u"Text1(3)"_s)->text(), u"B2"_s);
    QCOMPARE(control<QDateTimeEdit>(w, u"DTPicker1"_s)->time(), QTime(9, 0));
    control<QLineEdit>(w, u"Text1(3)"_s)->setText(u"A2"_s);
    // The serial is typed again over the B2 now known to the window, so this save finds no
    // conflict.
    save(w, 0);
    QCOMPARE(stored(u"Ticket"_s, u"TickCode"_s), u"A2"_s);
}

QB_TEST_MAIN(TstParamsEditor)
#include "tst_paramseditor.moc"
