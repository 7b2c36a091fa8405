/*
 * Drives real windows with simulated keys, mouse clicks and pastes, then checks what the widgets
 * hold and what accessibility clients are told about them. The date-time and number tests are
 * table driven: a _data function lists rows of format, input and expected text, and its partner
 * builds a window, places the caret, enters the text, ends the editing and compares. Refusals are
 * observed through the list kept by Messages, and grid tests fill their tables through DBConn()
 * before the window is built. The base class's init and cleanup run around each row, so a row can
 * rely on nothing an earlier one left in its window.
 */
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
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The keyboard and screen-reader conventions the window bases give every window.
class TstKeyboard : public QObject, public WindowTestBase {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds init and cleanup by name among the private slots of the test object. The
    // second base is no QObject, so its functions of the same names are reached through these two
    // forwards.
    void init() { WindowTestBase::init(); }
    void cleanup() { WindowTestBase::cleanup(); }
    void dateTimeTypedOverSelection_data();
    void dateTimeTypedOverSelection();
    void dateTimeCaretPlacedByKeys_data();
    void dateTimeCaretPlacedByKeys();
    void dateTimeWholeFromAnyCaret_data();
    void dateTimeWholeFromAnyCaret();
    void dateTimeRefusedBeforeAToolRuns();
    void numberBoxCaretPlacedByKeys_data();
    void numberBoxCaretPlacedByKeys();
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
    // The partner function fetches these columns by name, while the rows stream their values by
    // position, so a new column needs a value in each row and a QFETCH.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("into");    // "all": over the selected text, else the section clicked
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");    // "keyboard", "keypad" (its digits) or "paste"
    QTest::addColumn<QString>("shown");
    const QString full = u"yyyy-MM-dd HH:mm:ss"_s;
    QTest::newRow("separators") << full << "all" << "2020-03-02 23:59:59" << "keyboard" << "2020-03-02 23:59:59";
    QTest::newRow("minutes after full hours") << full << "all" << "2025-11-01 08:30:00" << "keyboard" << "2025-11-01 08:30:00";
    QTest::newRow("keypad") << full << "all" << "2025-11-01 08:30:00" << "keypad" << "2025-11-01 08:30:00";
    // Without separators the digits are shared out by section width: 4 for the year, then 2 each,
    // so 2020 03 02 23 59 59.
    QTest::newRow("digits only") << full << "all" << "20200302235959" << "keyboard" << "2020-03-02 23:59:59";
    // a separator typed into a section not yet full moves on
    QTest::newRow("short parts") << full << "all" << "2021-1-5 1:2:03" << "keyboard" << "2021-01-05 01:02:03";
    QTest::newRow("two-digit parts") << full << "all" << "2021-12-31 01:02:03" << "keyboard" << "2021-12-31 01:02:03";
    QTest::newRow("minutes") << "yyyy-MM-dd HH:mm" << "all" << "2020-3-2 3:05" << "keyboard" << "2020-03-02 03:05";
    QTest::newRow("own separators") << "yyyy年MM月dd日" << "all" << "2025年11月1日" << "keyboard" << "2025年11月01日";
    QTest::newRow("one-digit hour") << "H:mm" << "all" << "8:30" << "keyboard" << "8:30";
    // a click into a section, then the rest typed from there: the typed minutes stay
    QTest::newRow("click, whole") << full << "yyyy" << "2025-11-01 08:00:00" << "keyboard" << "2025-11-01 08:00:00";
    // Typing starts at the hours, so the date held by the box, 2024-05-01, stays and just the time
    // changes.
    QTest::newRow("click, hours") << full << "HH" << "08:00:00" << "keyboard" << "2024-05-01 08:00:00";
    QTest::newRow("click, hours and minutes") << full << "HH" << "08:30:00" << "keyboard" << "2024-05-01 08:30:00";
    QTest::newRow("click, end of day") << full << "HH" << "23:59:59" << "keyboard" << "2024-05-01 23:59:59";
    // The dash carries the typing from the month into the day: 11 and 30 replace 05 and 01, while
    // the year 2024 and the time 12:34:56 stay.
    QTest::newRow("click, month") << full << "MM" << "11-30" << "keyboard" << "2024-11-30 12:34:56";
    QTest::newRow("time box") << "HH:mm:ss" << "HH" << "08:30:00" << "keyboard" << "08:30:00";
    QTest::newRow("date box") << "yyyy-MM-dd" << "all" << "2025-1-1" << "keyboard" << "2025-01-01";
    QTest::newRow("pasted over the text") << full << "all" << "2025-11-01 08:30:00" << "paste" << "2025-11-01 08:30:00";
    // The blank in front and the line break behind must not stop the pasted text from counting as
    // a whole value, and the clicked minutes must not limit what it replaces.
    QTest::newRow("pasted into the minutes") << full << "mm" << " 2025-11-01 08:30:00\n" << "paste" << "2025-11-01 08:30:00";
    QTest::newRow("pasted into a time box") << "HH:mm:ss" << "HH" << "08:30:00" << "paste" << "08:30:00";
    // Hours and minutes alone are no whole value for the full format, so the box still shows the
    // value it was built with.
    QTest::newRow("pasted, not a value") << full << "mm" << "08:30" << "paste" << "2024-05-01 12:34:56";
}

// Runs one row: the box starts at 2024-05-01 12:34:56, so any part the row does not type can be
// recognised in the result. Either the whole text is selected or a section is clicked, then the
// text goes in by keys or clipboard. Text and value are compared separately, because a box could
// show one thing and hold another.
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
        // The caret is put at the section first just to learn where that section is drawn. An
        // index into the format serves as an index into the text because in the clicked rows both
        // have the same length, as with MM at 5 in "yyyy-MM-dd" and 05 at 5 in "2024-05-01". The
        // search is case-sensitive, which keeps MM and mm apart.
        QLineEdit *line = box->findChild<QLineEdit *>();
        line->setCursorPosition(at);
        const int x = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 3;
        // Moving the caret to the end again makes sure that the click, and not the measuring
        // above, chooses the section.
        line->setCursorPosition(line->text().size());
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    }
    if (keys == u"paste"_s) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keySequence(box, QKeySequence::Paste);
    } else {
        Keystrokes::type(box, typed, keys == u"keypad"_s);
    }
    // Tab ends the typing, so the comparisons below see the finished value and not a half-typed
    // text.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->dateTime().toString(format), shown);
}

// every digit typed counts wherever the caret was put: a section the caret stands in without a
// selection is typed over from its start, a section the keys move into is selected, Up and Down
// step the section, a character deleted leaves the caret where typing goes on
void TstKeyboard::dateTimeCaretPlacedByKeys_data()
{
    // Each row is a small script of steps, carried out in order by the partner function. A step is
    // a word, optionally followed by a blank and an argument: a section, a repeat count or the
    // text to type.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("keys");   // "click SECTION", "all" (selected), key names, "type TEXT" (as a keyboard types)
    QTest::addColumn<QString>("shown");
    const QString full = u"yyyy-MM-dd HH:mm:ss"_s;
    const QString whole = u"type 2025-11-01 08:30:00"_s;
    // A braced list cannot stand to the right of <<, so this lambda turns it into the QStringList
    // the column asks for.
    const auto keys = [](std::initializer_list<QString> k) { return QStringList(k); };
    QTest::newRow("Home, whole value") << full << keys({u"click yyyy"_s, u"Home"_s, whole}) << "2025-11-01 08:30:00";
    QTest::newRow("Home, year") << full << keys({u"click yyyy"_s, u"Home"_s, u"type 2025"_s}) << "2025-05-01 12:34:56";
    QTest::newRow("End, Home, whole value") << full << keys({u"click HH"_s, u"End"_s, u"Home"_s, whole})
                                            << "2025-11-01 08:30:00";
    // In "2024-05-01 12:34:56" the month takes positions 5 and 6. Five steps right of Home is its
    // start, and the next row's seven steps is its end; both must have 07 replace the whole month,
    // not add to it.
    QTest::newRow("Home, Right x5, month") << full << keys({u"click yyyy"_s, u"Home"_s, u"Right 5"_s, u"type 07"_s})
                                           << "2024-07-01 12:34:56";
    QTest::newRow("Home, Right x7, month's end") << full << keys({u"click yyyy"_s, u"Home"_s, u"Right 7"_s, u"type 07"_s})
                                                 << "2024-07-01 12:34:56";
    QTest::newRow("own separators, Right x5, month") << "yyyy年MM月dd日" << keys({u"click yyyy"_s, u"Home"_s, u"Right 5"_s, u"type 11"_s})
                                                     << "2024年11月01日";
    QTest::newRow("all selected, Home, Right x5, month") << full << keys({u"all"_s, u"Home"_s, u"Right 5"_s, u"type 07"_s})
                                                         << "2024-07-01 12:34:56";
    QTest::newRow("End, seconds") << full << keys({u"click yyyy"_s, u"End"_s, u"type 07"_s}) << "2024-05-01 12:34:07";
    // The text has 19 characters, so three steps left of its end is position 16, just behind the
    // minutes at 14 and 15. The minutes change from 34 to 07 and the seconds stay.
    QTest::newRow("End, Left x3, minutes") << full << keys({u"click yyyy"_s, u"End"_s, u"Left 3"_s, u"type 07"_s})
                                           << "2024-05-01 12:07:56";
    // Coming in backwards from the field behind must not leave the typing in the last section: a
    // whole value still starts with its year.
    QTest::newRow("Shift+Tab in, whole value") << full << keys({u"Backtab"_s, whole}) << "2025-11-01 08:30:00";
    QTest::newRow("Shift+Tab in, year") << full << keys({u"Backtab"_s, u"type 2025"_s}) << "2025-05-01 12:34:56";
    QTest::newRow("Tab in, whole value") << full << keys({u"Tab"_s, whole}) << "2025-11-01 08:30:00";
    QTest::newRow("click, Home, time box") << "HH:mm:ss" << keys({u"click mm"_s, u"Home"_s, u"type 08:30:00"_s})
                                           << "08:30:00";
    // The parts have one digit here, so the dash has to end the month and the caret set by Home
    // has to lead to the year first.
    QTest::newRow("date box, End, Home") << "yyyy-MM-dd" << keys({u"click dd"_s, u"End"_s, u"Home"_s, u"type 2025-1-1"_s})
                                         << "2025-01-01";
    // Up and Down step the section the keys moved into
    QTest::newRow("Right x5, Up") << full << keys({u"click yyyy"_s, u"Home"_s, u"Right 5"_s, u"Up"_s}) << "2024-06-01 12:34:56";
    // With the caret at the end the seconds are the section to step, so 56 becomes 55.
    QTest::newRow("End, Down") << full << keys({u"click yyyy"_s, u"End"_s, u"Down"_s}) << "2024-05-01 12:34:55";
    // a character deleted: typing goes on where it was
    QTest::newRow("Backspace in the year") << full << keys({u"click yyyy"_s, u"Home"_s, u"Right 4"_s, u"Backspace"_s, u"type 5"_s})
                                           << "2025-05-01 12:34:56";
    // In the row above, Backspace takes the 4 from 2024 and the 5 typed next completes 202 to
    // 2025. Here it follows the click directly, and all four digits of the new year are typed.
    QTest::newRow("Backspace over the year") << full << keys({u"click yyyy"_s, u"Backspace"_s, u"type 2025"_s})
                                             << "2025-05-01 12:34:56";
    QTest::newRow("Delete over the month") << full << keys({u"click MM"_s, u"Delete"_s, u"type 11"_s}) << "2024-11-01 12:34:56";
}

// Interprets the steps of a row against one box. Nothing here moves the focus away at the end, so
// the text is parsed explicitly before the value is compared.
void TstKeyboard::dateTimeCaretPlacedByKeys()
{
    QFETCH(QString, format);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    FormWindow w(u"时间"_s);
    // The neighbours are added on either side of the box because the Tab and Backtab steps need a
    // field to come from; the order of these addField calls is what the steps rely on.
    auto *before = w.addField(u"之前"_s, new QLineEdit);
    auto *box = w.addField(u"开始时间"_s, new DateTimeBox(QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56))));
    auto *after = w.addField(u"之后"_s, new QLineEdit);
    box->setDisplayFormat(format);
    verifyExposed(&w);
    QLineEdit *line = box->findChild<QLineEdit *>();
    const QHash<QString, Qt::Key> named{{u"Home"_s, Qt::Key_Home},         {u"End"_s, Qt::Key_End},
                                        {u"Left"_s, Qt::Key_Left},         {u"Right"_s, Qt::Key_Right},
                                        {u"Up"_s, Qt::Key_Up},             {u"Down"_s, Qt::Key_Down},
                                        {u"Backspace"_s, Qt::Key_Backspace}, {u"Delete"_s, Qt::Key_Delete}};
    for (const QString &step : std::as_const(keys)) {
        // Splits at the first blank only: "Right 5" gives "Right" and "5", while "type 2025-11-01
        // 08:30:00" keeps the blank inside its text.
        const QString what = step.section(u' ', 0, 0);
        const QString rest = step.section(u' ', 1);
        if (what == u"click"_s) {
            // the click lands just inside the section's first character
            box->setFocus();
            line->setCursorPosition(int(format.indexOf(rest)));
            const int x = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 3;
            line->setCursorPosition(line->text().size());
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
        } else if (what == u"Backtab"_s) {
            after->setFocus();
            QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
            // Confirms that the box itself received the focus; otherwise the following keys, which
            // are sent straight to the box, would not show what a user tabbing in gets.
            QCOMPARE(QApplication::focusWidget(), box);
        } else if (what == u"Tab"_s) {
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box);
        } else if (what == u"all"_s) {
            box->setFocus();
            box->selectAll();
        } else if (what == u"type"_s) {
            Keystrokes::type(box, rest);
        } else {
            // A lookup of an unknown name would quietly return a zero key, so a misspelt step
            // fails here with its own text as the message.
            QVERIFY2(named.contains(what), qPrintable(step));
            // A key without a count is pressed once; "Right 5" presses it five times.
            for (int i = 0, n = rest.isEmpty() ? 1 : rest.toInt(); i < n; ++i)
                QTest::keyClick(box, named.value(what));
        }
    }
    // Makes the box turn its text into a value now, as no step has ended the editing.
    box->interpretText();
    QCOMPARE(box->dateTime().toString(format), shown);
}

// a whole value typed (or pasted) from any caret is the box's value; what makes no date, or a day before
// 1753 (SQL Server's datetime), is refused in words naming the box when the typing ends (Tab), and the
// box keeps what it held
void TstKeyboard::dateTimeWholeFromAnyCaret_data()
{
    // A refused row expects two things at once, the old value in shown and the words in refusal.
    // An accepted row has an empty refusal, which the partner function takes as no message at all.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("into");      // "all": over the selected text, else the section clicked
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");      // "keyboard" or "paste"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal");   // the words shown, empty for none
    const QString full = u"yyyy-MM-dd HH:mm:ss"_s;
    // Must stay equal to the value the partner function builds its box with, since the refused
    // rows expect to get it back.
    const QString held = u"2026-12-15 08:00:00"_s;
    const QString whole = u"2025-11-05 12:34:04"_s;
    // One row for each of the six sections: the outcome must not depend on which of them was
    // clicked, although the typing starts with a year.
    for (const char *section : {"yyyy", "MM", "dd", "HH", "mm", "ss"})
        QTest::addRow("whole, into %s", section) << full << section << whole << "keyboard" << whole << "";
    QTest::newRow("digits only, into the month") << full << "MM" << "20251105123404" << "keyboard" << whole << "";
    QTest::newRow("short parts, into the day") << full << "dd" << "2025-1-5 8:0:4" << "keyboard" << "2025-01-05 08:00:04" << "";
    // The typed text ends after the day, so the date is replaced as a whole and the held 08:00:00
    // remains.
    QTest::newRow("a whole date keeps the time") << full << "mm" << "2025-11-05" << "keyboard" << "2025-11-05 08:00:00" << "";
    QTest::newRow("date box, into the day") << "yyyy-MM-dd" << "dd" << "2025-11-05" << "keyboard" << "2025-11-05" << "";
    QTest::newRow("own separators, into the day") << "yyyy年MM月dd日" << "dd" << "2025年1月15日" << "keyboard"
                                                  << "2025年01月15日" << "";
    QTest::newRow("time box, into the seconds") << "HH:mm:ss" << "ss" << "12:34:04" << "keyboard" << "12:34:04" << "";
    // The format has no year, so month and day together are already the whole value, even when
    // typed into the day.
    QTest::newRow("month and day, into the day") << "MM-dd" << "dd" << "11-05" << "keyboard" << "11-05" << "";
    QTest::newRow("pasted into the month") << full << "MM" << whole << "paste" << whole << "";
    // the parts typed into a clicked section stay as they were
    QTest::newRow("month and day, into the month") << full << "MM" << "11-30" << "keyboard" << "2026-11-30 08:00:00" << "";
    // Four digits overflow the two of the hour section: 08 fills it and 30 goes on into the
    // minutes.
    QTest::newRow("hours and minutes") << full << "HH" << "0830" << "keyboard" << "2026-12-15 08:30:00" << "";
    // no date: refused, the box keeps its value
    const QString noDate = u"开始时间不是有效的日期，请重输！"_s;
    QTest::newRow("no such day, into the month") << full << "MM" << "2025-02-30 12:00:00" << "keyboard" << held << noDate;
    QTest::newRow("no such month, into the day") << full << "dd" << "2025-13-01" << "keyboard" << held << noDate;
    QTest::newRow("no such day, over the text") << full << "all" << "2025-02-30 12:00:00" << "keyboard" << held << noDate;
    // The two parts are valid numbers by themselves, but with the held year 2026 they make
    // February 31. The old value is spelled out because this format shows no time.
    QTest::newRow("a day its month lacks") << "yyyy-MM-dd" << "MM" << "02-31" << "keyboard" << "2026-12-15"
                                           << u"开始时间不是有效的日期，请重输！"_s;
    // Unlike "11-30" above, this begins with a four-digit year and stops before the day, so it is
    // neither a whole date nor a month with its day.
    QTest::newRow("a year where the month is") << full << "MM" << "2025-11" << "keyboard" << held << noDate;
    QTest::newRow("no hour 25") << full << "HH" << "25" << "keyboard" << held << noDate;
    QTest::newRow("pasted, no such day") << full << "MM" << "2025-02-30" << "paste" << held << noDate;
    // before 1753
    const QString earlier = u"开始时间不能早于1753-01-01，请重输！"_s;
    // The limit is tested on both sides: the last day of 1752 is refused, and the last row accepts
    // the first day of 1753.
    QTest::newRow("1752, over the text") << full << "all" << "1752-12-31 00:00:00" << "keyboard" << held << earlier;
    QTest::newRow("1700, into the month") << full << "MM" << "1700-01-01" << "keyboard" << held << earlier;
    // Just the year is typed here. With the held month and day it makes 1700-12-15, which gets the
    // words about the limit and not those about an invalid date.
    QTest::newRow("1700, into the year") << full << "yyyy" << "1700" << "keyboard" << held << earlier;
    QTest::newRow("1753, over the text") << full << "all" << "1753-01-01 00:00:00" << "keyboard" << "1753-01-01 00:00:00" << "";
}

// Runs one row like dateTimeTypedOverSelection, but starts from 2026-12-15 08:00:00 and also
// compares the messages shown.
void TstKeyboard::dateTimeWholeFromAnyCaret()
{
    QFETCH(QString, format);
    QFETCH(QString, into);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    FormWindow w(u"时间"_s);
    auto *box = w.addField(u"开始时间"_s, new DateTimeBox(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0))));
    // Gives Tab a field to move to. The refusal is tied to the box losing the focus, so a form
    // with nothing behind the box would not do.
    w.addField(u"之后"_s, new QLineEdit);
    box->setDisplayFormat(format);
    verifyExposed(&w);
    // The lower limit is expected for formats that show a year; the time box and the month-and-day
    // box skip this check.
    if (format.contains(u'y'))
        QCOMPARE(box->minimumDate(), QDate(1753, 1, 1));
    box->setFocus();
    if (into == u"all"_s) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else {
        QLineEdit *line = box->findChild<QLineEdit *>();
        line->setCursorPosition(int(format.indexOf(into)));
        const int x = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 3;
        line->setCursorPosition(line->text().size());
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    }
    if (keys == u"paste"_s) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keySequence(box, QKeySequence::Paste);
    } else {
        Keystrokes::type(box, typed);
    }
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();   // the words are shown once the focus has moved on
    QCOMPARE(box->dateTime().toString(format), shown);
    QCOMPARE(box->text(), shown);
    // The full list is compared, not just the last message, so a refusal shown twice fails, as
    // does any message for an accepted value.
    QStringList said;
    for (const Messages::Shown &m : Messages::shown())
        said << m.text;
    QCOMPARE(said, refusal.isEmpty() ? QStringList() : QStringList{refusal});
}

// a toolbar button takes no focus: what is being typed is ended before its handler runs, so that the
// window's query never runs on a date the box refused
void TstKeyboard::dateTimeRefusedBeforeAToolRuns()
{
    FunctionWindow w(u"结帐情况"_s);
    auto *box = w.addQueryField(u"时间"_s, new DateTimeBox(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0))));
    QStringList queried;
    // The handler notes the value it finds, so the list tells both whether it ran and whether the
    // typed text had reached the box by then.
    w.addTool(u"Query"_s, u"查 询"_s, [&] { queried << box->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s); });
    verifyExposed(&w);
    box->setFocus();
    QLineEdit *line = box->findChild<QLineEdit *>();
    // No display format is set, and the text compared below shows that the box has date and time
    // by default. Position 5 is therefore the first digit of the month.
    line->setCursorPosition(5);
    const int x = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 3;
    line->setCursorPosition(line->text().size());
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    Keystrokes::type(box, u"2025-02-30"_s);
    QTest::mouseClick(w.toolButton(u"Query"_s), Qt::LeftButton);
    QCOMPARE(queried, QStringList());
    // The words begin with the caption the field was added under, here 时间, where the form tests
    // above have 开始时间.
    QCOMPARE(Messages::lastText(), u"时间不是有效的日期，请重输！"_s);
    QCOMPARE(box->text(), u"2026-12-15 08:00:00"_s);
    // typed whole, the query runs on it
    Messages::clear();
    // The refused text is gone and the old value is back in the line, so the x measured above
    // still points into the month.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    Keystrokes::type(box, u"2025-11-05 12:34:04"_s);
    QTest::mouseClick(w.toolButton(u"Query"_s), Qt::LeftButton);
    QCOMPARE(queried, QStringList{u"2025-11-05 12:34:04"_s});
    QCOMPARE(Messages::shown().size(), 0);
}

// a number box (a spin box that is not a date-time box) takes every digit wherever the caret was
// put: the number is typed over from its start
void TstKeyboard::numberBoxCaretPlacedByKeys_data()
{
    QTest::addColumn<QStringList>("keys");   // "click", key names, "type TEXT"
    QTest::addColumn<int>("shown");
    const auto keys = [](std::initializer_list<QString> k) { return QStringList(k); };
    QTest::newRow("Home") << keys({u"Home"_s, u"type 2025"_s}) << 2025;
    QTest::newRow("End") << keys({u"End"_s, u"type 2025"_s}) << 2025;
    QTest::newRow("click") << keys({u"click"_s, u"type 2025"_s}) << 2025;
    QTest::newRow("Tab in") << keys({u"Tab"_s, u"type 2025"_s}) << 2025;
    // 2026 loses its last digit and 5 is added, giving 2025: after a deletion the typing goes on
    // at the caret and does not start the number over.
    QTest::newRow("End, Backspace") << keys({u"End"_s, u"Backspace"_s, u"type 5"_s}) << 2025;
    // The same at the front: 2026 without its first digit is 026, and 1 typed there gives 1026.
    QTest::newRow("Home, Delete") << keys({u"Home"_s, u"Delete"_s, u"type 1"_s}) << 1026;
    QTest::newRow("Up") << keys({u"Home"_s, u"Up"_s}) << 2027;
}

void TstKeyboard::numberBoxCaretPlacedByKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(int, shown);
    FormWindow w(u"页"_s);
    auto *before = w.addField(u"之前"_s, new QLineEdit);
    auto *box = w.addField(u"年份"_s, new QSpinBox);
    // The range has to come before the value, because a new QSpinBox ends at 99 and would cut 2026
    // down to that. It also has to include 1026 and 2027, which rows expect.
    box->setRange(1, 2100);
    box->setValue(2026);
    verifyExposed(&w);
    box->setFocus();
    QLineEdit *line = box->findChild<QLineEdit *>();
    const QHash<QString, Qt::Key> named{{u"Home"_s, Qt::Key_Home}, {u"End"_s, Qt::Key_End}, {u"Up"_s, Qt::Key_Up},
                                        {u"Backspace"_s, Qt::Key_Backspace}, {u"Delete"_s, Qt::Key_Delete}};
    for (const QString &step : std::as_const(keys)) {
        if (step == u"click"_s) {
            // A number has no sections to aim at; a quarter of the width from the left is simply a
            // spot inside the line.
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 4, line->height() / 2));
        } else if (step == u"Tab"_s) {
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box);
        } else if (step.startsWith(u"type "_s)) {
            // Drops the five characters of "type ". Plain key clicks are enough for digits, which
            // need no Shift.
            QTest::keyClicks(box, step.mid(5));
        } else {
            // Key steps take no repeat count in this test, so the whole step must be one of the
            // names in the hash.
            QTest::keyClick(box, named.value(step));
        }
    }
    box->interpretText();
    QCOMPARE(box->value(), shown);
}

// Counts how often the query tool's handler runs while Enter is pressed in different places. The
// count has to rise for fields added with addQueryField and stay put for the grid and for a
// button.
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
    // The keypad's Enter is a different key code from Return, so both are covered, and on a tick
    // box as well as on a text field.
    QTest::keyClick(tick, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(runs, 2);
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Return);   // a grid is no query field
    QCOMPARE(runs, 2);
    // Enter on a focused button presses it
    auto *b = new QPushButton(u"确 定"_s, w.queryPanel());
    // The window is already visible, and a child added afterwards stays hidden until it is shown;
    // a hidden button could not take the focus.
    b->show();
    int pressed = 0;
    connect(b, &QPushButton::clicked, [&] { ++pressed; });
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(pressed, 1);
    // The button sits in the query panel itself, so this shows that its Enter was not taken for
    // the query as well.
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
    // Disabled before the window is shown, so the initial focus has to pass over it and land on
    // the second field.
    item->setEnabled(false);
    verifyExposed(&w);
    QCOMPARE(w.focusWidget(), qty);
    QTest::keyClick(qty, Qt::Key_Tab);
    QCOMPARE(w.focusWidget(), price);
    QTest::keyClick(price, Qt::Key_Tab);
    // The buttons were added before the fields, yet Tab reaches them after the last one, and the
    // confirm button before the exit button.
    QCOMPARE(w.focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(confirmed, 1);
    QTest::keyClick(ok, Qt::Key_Space);
    QCOMPARE(confirmed, 2);
}

void TstKeyboard::gridFooterTicksAndTitleAreRead()
{
    DBConn().exec(u"create table T (ID integer primary key, Name varchar(20), Gift int, Num int)"_s);
    // One row has Gift 1 and the other 0, so both states of the tick column can be read below.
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
    // With a name set, the label's caption and its text are read apart: the name as Name, the
    // shown text as Value.
    totals->setAccessibleName(u"合计"_s);
    w.statusBar()->addWidget(totals);
    verifyExposed(&w);

    QAccessibleInterface *t = QAccessible::queryAccessibleInterface(totals);
    QCOMPARE(t->text(QAccessible::Name), u"合计"_s);
    QCOMPARE(t->text(QAccessible::Value), u"罚款合计:30"_s);
    // The footer is looked up among the grid's descendants by its accessible name, so that name is
    // part of what is tested.
    QWidget *footer = nullptr;
    for (QWidget *c : grid->findChildren<QWidget *>())
        if (c->accessibleName() == u"表尾"_s)
            footer = c;
    QVERIFY(footer);
    // Each footer text follows its column's caption, with a Chinese comma between them. The tick
    // column has no footer text and is left out.
    QCOMPARE(QAccessible::queryAccessibleInterface(footer)->text(QAccessible::Value), u"项目 合计，数量 5"_s);

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid->view());
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    // Row first, then column, both from 0: column 1 is the tick column. A tick has no text of its
    // own, so its state is put into words behind the caption.
    QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), u"赠送 已选中"_s);
    QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), u"赠送 未选中"_s);

    // Changed after the window is shown, so the name read next must follow the current title.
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

    // Reads a widget the way such a reader does, through the whole character range. Where an
    // object or interface is absent it returns a marker text, so the comparison fails readably
    // instead of following a null pointer.
    auto textOf = [](QWidget *widget) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        QAccessibleTextInterface *t = a ? a->textInterface() : nullptr;
        return t ? t->text(0, t->characterCount()) : u"(no text)"_s;
    };
    QCOMPARE(QAccessible::queryAccessibleInterface(onDuty)->text(QAccessible::Name), u"是否在岗"_s);
    QCOMPARE(textOf(onDuty), u"是"_s);
    // Changing the entry and reading again shows that the text follows the selection and is not
    // kept from the first query.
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
    // A single ampersand marks a mnemonic and is dropped, while a doubled one stands for a literal
    // one, so "&R&&D" is read as "R&D".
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
    // The column stores numbers and shows letters: Target 1 appears as A. This mapping is why the
    // combo's Value below is A and not 1.
    grid->setColumns({GridColumn(u"升级后规则名"_s, u"Target"_s).values({{1, u"A"_s}, {2, u"B"_s}}).dropDown()});
    grid->setRecordset(DBConn().queryEditable(u"select * from R order by ID"_s, u"R"_s, u"ID"_s));
    verifyExposed(&w);
    // The view was given no name of its own here, and the title of the window is expected in its
    // place.
    QCOMPARE(QAccessible::queryAccessibleInterface(grid->view())->text(QAccessible::Name), u"规则"_s);
    GridDriver::clickCell(grid, 0, u"升级后规则名"_s);
    // F2 opens the editor in the cell clicked before, and the combo is then picked up as the
    // window's focus widget.
    GridDriver::key(&w, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(w.focusWidget());
    QVERIFY(combo);
    // A lambda cannot call itself by name unless it is held in a declared type, hence
    // std::function. The search goes depth first and gives up below eight levels. The casts on
    // nullptr give all returns the same pointer type, which deducing the lambda's return type
    // requires.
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
    // The way up has to agree with the way down: the combo's parent is the grid, not the view that
    // the cell is drawn in.
    QCOMPARE(a->parent()->object(), grid);
    QVERIFY(a->child(0));
    QCOMPARE(a->child(0)->object(), combo->view());
}

void TstKeyboard::calendarsAreChinese()
{
    QCalendarWidget c;
    // No locale is set on the calendar, so the Chinese names must come from the defaults a new
    // widget starts with.
    c.setSelectedDate(QDate(2030, 12, 1));
    QCOMPARE(c.locale().monthName(12), u"十二月"_s);
    QCOMPARE(c.locale().dayName(1, QLocale::ShortFormat), u"周一"_s);
}

// The class is declared in a source file, so the moc output has to be included after it for the
// meta-object to be built.
QB_TEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
