#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "staffattendance/FrmARoll.h"
#include "staffattendance/ShiftTypes.h"
#include "staffattendance/StaffAttendanceWindows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The shift-type editor: adding with the all-day rest type, the checks, the duplicates, the
// protected row, deleting and finding.
class TstShiftTypes : public QObject, public WindowTest<FrmARoll> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerStaffAttendanceWindows(); }
    void init()
    {
        WindowTest::init(u"007"_s);
        ServerTime::setLocalClock([] { return QDateTime(QDate(2024, 5, 6), QTime(14, 35, 27)); });
        DBConn().exec(u"insert into C_Users (UserCode,ChineseName) values ('007','张三')"_s);
    }
    void cleanup()
    {
        ServerTime::setLocalClock({});
        setGridPreviewHook({});
        WindowTest::cleanup();
    }
    void addOnAnEmptyTable();
    void proposedCode();
    void checks_data();
    void checks();
    void duplicates_data();
    void duplicates();
    void protectedRow();
    void deleting();
    void failedSaveStaysInEditMode();
    void findAndPrint();
    void startsOnTheNamedTypeAndReadsDateTimes();

private:
    void press(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    void types(int upTo)
    {
        for (int i = 1; i <= upTo; ++i)
            DBConn().exec(u"insert into C_RollType_K (TypeId,TypeName,WorkStart,WorkEnd,ValidTime,AllDayRest) values "
                          "(?,?,'9:00','18:00','8:00',?)"_s,
                          {i, i == 1 ? u"全天休息"_s : u"班%1"_s.arg(i), i == 1 ? QVariant(1) : QVariant()});
    }
    void fill(const QString &code, const QString &name, QTime start = QTime(8, 0), QTime end = QTime(17, 30),
              QTime valid = QTime(8, 0))
    {
        w->codeBox()->setText(code);
        w->nameBox()->setText(name);
        w->picker(0)->setTime(start);
        w->picker(1)->setTime(end);
        w->picker(4)->setTime(valid);
    }
    void goTo(int typeId)
    {
        w->grid()->setCurrentRow(rowOf(u"代码"_s, QString::number(typeId)));
    }
    static QStringList all()
    {
        return TestDb::rows(u"select TypeId,TypeName from C_RollType_K order by TypeId"_s);
    }
};

void TstShiftTypes::addOnAnEmptyTable()
{
    open();
    QVERIFY(!w->frame()->isEnabled());
    QVERIFY(!w->toolAction(u"Ok"_s)->isVisible());
    press(u"Add"_s);
    QCOMPARE(TestDb::rows(u"select TypeId,TypeName,AllDayRest from C_RollType_K"_s), QStringList{u"1 全天休息 1"_s});
    QCOMPARE(w->codeBox()->text(), QString());
    QVERIFY(w->frame()->isEnabled());
    QVERIFY(!w->grid()->isEnabled());
    QVERIFY(w->toolAction(u"Ok"_s)->isVisible());
    QVERIFY(!w->toolAction(u"Add"_s)->isVisible());
    fill(u"5"_s, u"O'Brien 早班"_s, QTime(8, 30), QTime(2, 0));
    w->picker(2)->setTime(QTime(12, 0));
    w->picker(3)->setTime(QTime(13, 5));
    w->flagBox(0)->setChecked(true);
    w->flagBox(3)->setChecked(true);
    Messages::script({Messages::AnsYes});
    press(u"Ok"_s);
    QCOMPARE(Messages::shown().last().text, u"一定要保存刚才的新增结果？"_s);
    QCOMPARE(Messages::shown().last().title, u"保存"_s);
    QCOMPARE(TestDb::rows(u"select TypeId,TypeName,WorkStart,WorkEnd,RestStart,RestEnd,ValidTime,WorkEndIsNext,"
                          "RestStartIsNext,RestEndIsNext,CheckEnd,CheckRest,Modi_Name,Modi_Date,AllDayRest "
                          "from C_RollType_K where TypeId=5"_s),
             QStringList{u"5 O'Brien 早班 8:30 2:00 12:00 13:05 8:00 1 0 0 1 0 007 2024-05-06 14:35:00 null"_s});
    QVERIFY(!w->editing());
    QVERIFY(!w->frame()->isEnabled());
    QCOMPARE(w->grid()->text(u"代码"_s), u"5"_s);
    QCOMPARE(w->grid()->text(u"登录人"_s), u"张三"_s);
    QCOMPARE(w->counterLabel()->text(), u"记录: 2/2"_s);
}

void TstShiftTypes::proposedCode()
{
    types(9);
    open();
    press(u"Add"_s);
    QCOMPARE(w->codeBox()->text(), u"10"_s);
    QCOMPARE(all().size(), 9);
    press(u"Undo"_s);
    QVERIFY(!w->editing());
    QVERIFY(w->grid()->isEnabled());
}

void TstShiftTypes::checks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<bool>("nextDay");
    QTest::addColumn<QTime>("valid");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QTime eight(8, 0);
    QTest::newRow("letters") << u"A1"_s << u"夜班"_s << QTime(17, 0) << false << eight << u"班别代码不能为空，且必须是数字！"_s << u"错误"_s;
    QTest::newRow("empty code") << u"  "_s << u"夜班"_s << QTime(17, 0) << false << eight << u"班别代码不能为空，且必须是数字！"_s << u"错误"_s;
    QTest::newRow("not whole") << u"1.5"_s << u"夜班"_s << QTime(17, 0) << false << eight << u"班别代码不能为空，且必须是数字！"_s << u"错误"_s;
    QTest::newRow("empty name") << u"3"_s << u" "_s << QTime(17, 0) << false << eight << u"班别名称不能为空！"_s << u"错误"_s;
    QTest::newRow("8:00 to 8:00") << u"3"_s << u"夜班"_s << eight << false << eight << u"结束时间不能等于开始时间！"_s << u"提示"_s;
    QTest::newRow("8:00 to 8:00 next day") << u"3"_s << u"夜班"_s << eight << true << eight << u"结束时间不能等于开始时间！"_s << u"提示"_s;
    QTest::newRow("no effective time") << u"3"_s << u"夜班"_s << QTime(17, 0) << false << QTime(0, 0) << u"有效工作时间不能等于0！"_s << u"提示"_s;
}

void TstShiftTypes::checks()
{
    types(1);
    open();
    press(u"Add"_s);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QTime, end);
    QFETCH(QTime, valid);
    fill(code, name, QTime(8, 0), end, valid);
    QFETCH(bool, nextDay);
    w->flagBox(0)->setChecked(nextDay);
    press(u"Ok"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QTEST(Messages::shown().at(0).text, "message");
    QTEST(Messages::shown().at(0).title, "title");
    QCOMPARE(all().size(), 1);
    QVERIFY(w->editing());
}

void TstShiftTypes::duplicates_data()
{
    QTest::addColumn<int>("row");   // 0: adding
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("codeAfter");
    QTest::newRow("adding the name") << 0 << u"7"_s << u"全天休息"_s << u"您要增加的班别名称不能与原有班别名称相同！"_s << u"7"_s;
    QTest::newRow("adding the code") << 0 << u"1"_s << u"夜班"_s << u"您要增加的班别代码不能与原有班别代码相同！"_s << u"1"_s;
    QTest::newRow("changing to another code") << 5 << u"6"_s << u"班5"_s << u"新改的班别代码不能与已有班别代码相同！"_s << u"5"_s;
    QTest::newRow("changing to another name") << 5 << u"5"_s << u"班6"_s << u"新改的班别名称不能与原有班别名称相同！"_s << u"5"_s;
    QTest::newRow("keeping its own") << 5 << u"5"_s << u"班5"_s << QString() << u"5"_s;
    QTest::newRow("a new code of its own") << 5 << u"50"_s << u"班五"_s << QString() << u"50"_s;
}

void TstShiftTypes::duplicates()
{
    types(6);
    open();
    QFETCH(int, row);
    if (row == 0) {
        press(u"Add"_s);
    } else {
        goTo(row);
        press(u"Edit"_s);
    }
    QFETCH(QString, code);
    QFETCH(QString, name);
    fill(code, name);
    Messages::script({Messages::AnsYes});
    press(u"Ok"_s);
    QFETCH(QString, message);
    QCOMPARE(Messages::shown().last().text, message.isEmpty() ? u"一定要保存刚才的修改结果？"_s : message);
    QTEST(w->codeBox()->text(), "codeAfter");
    QCOMPARE(w->editing(), !message.isEmpty());
    if (message.isEmpty())
        QCOMPARE(TestDb::rows(u"select TypeName,WorkEnd from C_RollType_K where TypeId=?"_s, {code.toInt()}),
                 QStringList{name + u" 17:30"_s});
    else
        QCOMPARE(all().size(), 6);
}

void TstShiftTypes::protectedRow()
{
    types(3);
    DBConn().exec(u"insert into C_RollType_K (TypeId,TypeName) values (9,'全天休息')"_s);
    open();
    for (int id : {1, 9}) {
        for (const QString &key : {u"Edit"_s, u"Delete"_s}) {
            Messages::clear();
            goTo(id);
            press(key);
            QCOMPARE(Messages::shown().size(), 1);
            QCOMPARE(Messages::shown().at(0).text, u"全天休息为系统必备的班别名称，不能修改，也不能删除!"_s);
            QCOMPARE(Messages::shown().at(0).title, u"提示"_s);
            QVERIFY(!w->editing());
        }
    }
    // changing another type, then moving onto the protected one
    goTo(2);
    press(u"Edit"_s);
    QVERIFY(w->editing());
    w->nameBox()->setText(u"改名"_s);
    goTo(1);
    QCOMPARE(w->codeBox()->text(), u"1"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes});
    press(u"Ok"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"全天休息为系统必备的班别名称，不能修改，也不能删除!"_s);
    QCOMPARE(all(), (QStringList{u"1 全天休息"_s, u"2 班2"_s, u"3 班3"_s, u"9 全天休息"_s}));
}

void TstShiftTypes::deleting()
{
    open();
    press(u"Delete"_s);
    QCOMPARE(Messages::shown().value(0).text, u"没有选定记录，不能删除！"_s);
    QCOMPARE(Messages::shown().value(0).title, u"错误"_s);
    types(3);
    w->close();
    open();
    goTo(3);
    Messages::clear();
    press(u"Delete"_s);   // unanswered: No is preselected
    QCOMPARE(Messages::shown().value(0).text, u"请再次确认，真的要删除班别: 班3 之记录吗？"_s);
    QCOMPARE(all().size(), 3);
    Messages::script({Messages::AnsYes});
    press(u"Delete"_s);
    QCOMPARE(all(), (QStringList{u"1 全天休息"_s, u"2 班2"_s}));
    QCOMPARE(w->grid()->rowCount(), 2);
}

void TstShiftTypes::failedSaveStaysInEditMode()
{
    types(2);
    open();
    press(u"Add"_s);
    fill(u"99999999999"_s, u"大号"_s);
    Messages::script({Messages::AnsYes});
    press(u"Ok"_s);
    QVERIFY(Messages::shown().last().text.startsWith(u"保存班别时出错，原因："_s));
    QCOMPARE(all().size(), 2);
    QVERIFY(w->editing());
}

void TstShiftTypes::findAndPrint()
{
    types(4);
    open();
    QString table;
    QString filter = u"TypeName='班3'"_s;
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"A_Find"_s)
            return false;
        table = g().FindTable.toString();
        g().FindFilter = filter;
        g().DialogOK = 1;
        return true;
    });
    press(u"Find"_s);
    QCOMPARE(table, u"Q_Switch"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->nameBox()->text(), u"班3"_s);
    QCOMPARE(g().DialogOK, 0);

    filter = u"NoSuchField='x'"_s;
    press(u"Find"_s);
    QVERIFY(Messages::lastText().startsWith(u"不能按所选条件查找班别，原因："_s));
    QCOMPARE(w->grid()->rowCount(), 4);

    GridPrintSettings printed;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) { printed = s; });
    press(u"Print"_s);
    QCOMPARE(printed.header, u"定义班别"_s);
    QCOMPARE(printed.footer, u"\\tPage: \\p"_s);
}

void TstShiftTypes::startsOnTheNamedTypeAndReadsDateTimes()
{
    types(4);
    DBConn().exec(u"update C_RollType_K set WorkStart='8:30',CheckEnd=NULL where TypeId=3"_s);
    g().FormParam = u"3"_s;
    open();
    QCOMPARE(w->codeBox()->text(), u"3"_s);
    QCOMPARE(w->picker(0)->time(), QTime(8, 30));
    QCOMPARE(w->picker(1)->time(), QTime(18, 0));
    QVERIFY(!w->flagBox(3)->isChecked());
    QCOMPARE(w->counterLabel()->text(), u"记录: 3/4"_s);
    g().FormParam = u"修改确认"_s;
    open();
    QCOMPARE(w->codeBox()->text(), u"1"_s);
    // a centre whose time columns are date-times
    QCOMPARE(ShiftTypes::timeOf(QDateTime(QDate(1899, 12, 30), QTime(21, 15))), QTime(21, 15));
    QCOMPARE(ShiftTypes::timeOf(u"1899-12-30 07:05:00"_s), QTime(7, 5));
    QVERIFY(!ShiftTypes::timeOf(QVariant()).isValid());
}

QB_TEST_MAIN(TstShiftTypes)
#include "tst_shifttypes.moc"
