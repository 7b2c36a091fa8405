#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "techattendance/LeaveRegister.h"
#include "techattendance/TechAttendanceWindows.h"
#include "techattendance/frmHoliday.h"
#include "support/WorkSpan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The leave register through its widgets.
class TstLeaveRegister : public QObject, public WindowTest<frmHoliday> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerTechAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup();
    void menuOpensOneInstance();
    void defaultListing();
    void periodBounds();
    void boundFilters_data();
    void boundFilters();
    void statusFilter_data();
    void statusFilter();
    void treeFiltersTheGrid();
    void returnByCellButton();
    void returnedAndVoidRows();
    void voidReleasesTheLock();
    void loadFailureKeepsRows();
    void summaryNeedsPeriod();
    void summaryStaging();
    void otherKeys();

private:
    static QString at(int days, int secs = 0)
    {
        return QDateTime::fromString(s_now, ServerTime::kFormat).addDays(days).addSecs(secs).toString(ServerTime::kFormat);
    }
    static qint64 add(const QString &code, const QString &reason, const QString &start, const QString &end,
                      const QString &entered, const QVariant &status = {}, const QVariant &returned = {},
                      const QString &approver = QString(), double days = 1);
    void clickTool(const QString &key);
    QStringList listed(const QString &field = u"工号"_s) const;
    static inline QString s_now;
};

qint64 TstLeaveRegister::add(const QString &code, const QString &reason, const QString &start, const QString &end,
                             const QString &entered, const QVariant &status, const QVariant &returned,
                             const QString &approver, double days)
{
    return DBConn().insertIdentity(u"insert into PersonHoliday (EmpCode,EmpName,StartTime,EndTime,Holiday_Days,KindType,"
                                   "Sanction_User,Status,ReturnTime,UserCode,ModiTime) values (?,?,?,?,?,?,?,?,?,'op1',?)"_s,
                                   {code, u"技师"_s + code, start, end, days, reason, approver, status, returned, entered});
}

void TstLeaveRegister::init()
{
    WindowTest::init(u"op1"_s);
    s_now = GetServerTime();
    windowSize = QSize(1200, 700);
}

void TstLeaveRegister::cleanup()
{
    ReportEngine::setPreviewHook({});
    setGridPreviewHook({});
    WindowTest::cleanup();
}

void TstLeaveRegister::clickTool(const QString &key)
{
    QToolButton *b = w->toolButton(key);
    if (!b)
        b = w->recordBar()->findChild<QToolButton *>(u"tool_"_s + key);
    QVERIFY2(b, qPrintable(key));
    QTest::mouseClick(b, Qt::LeftButton);
}

QStringList TstLeaveRegister::listed(const QString &field) const
{
    QStringList out;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        out << w->grid()->textAt(r, field);
    return out;
}

void TstLeaveRegister::menuOpensOneInstance()
{
    QWidget *a = Windows::open(u"frmHoliday"_s);
    QWidget *b = Windows::open(u"frmHoliday"_s);
    QVERIFY(a);
    QCOMPARE(a, b);
    QCOMPARE(a->windowTitle(), u"技师考勤管理"_s);
}

void TstLeaveRegister::defaultListing()
{
    const WorkSpan span;
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-20));
    add(u"002"_s, u"事假"_s, at(5), at(6), at(-3));
    add(u"003"_s, u"休息"_s, at(-40), at(-35), at(-20));
    open();
    QCOMPARE(listed(), (QStringList{u"001"_s, u"002"_s}));
    QCOMPARE(w->counterLabel()->text(), u"当前记录:1/2"_s);
    QCOMPARE(w->reasonBox()->currentText(), u"(全部)"_s);
    QCOMPARE(w->statusBox()->currentIndex(), -1);
    // the pickers: server time -10 days to +2 days, and to +1 day
    QCOMPARE(w->periodPicker(0)->dateTime().secsTo(w->periodPicker(1)->dateTime()), 12 * 86400);
    QCOMPARE(w->entryPicker(0)->dateTime().secsTo(w->entryPicker(1)->dateTime()), 11 * 86400);
    QCOMPARE(span.misses(w->periodPicker(1)->dateTime(), 2 * 86400), QString());
}

void TstLeaveRegister::periodBounds()
{
    add(u"001"_s, u"病假"_s, at(-3), at(-2), at(-20));   // ends exactly at a
    add(u"002"_s, u"病假"_s, at(-2), at(0), at(-20));    // begins exactly at a
    add(u"003"_s, u"病假"_s, at(-4), at(-1), at(-20));   // began before a, ends after it
    add(u"004"_s, u"病假"_s, at(1), at(3), at(-20));     // begins exactly at b
    add(u"005"_s, u"病假"_s, at(0), at(3), at(-20));     // begins inside
    open();
    w->periodPicker(0)->setDateTime(QDateTime::fromString(at(-2), ServerTime::kFormat));
    w->periodPicker(1)->setDateTime(QDateTime::fromString(at(1), ServerTime::kFormat));
    QTest::mouseClick(w->periodBox(), Qt::LeftButton);
    QVERIFY(w->periodPicker(0)->isEnabled());
    clickTool(u"Query"_s);
    QCOMPARE(listed(), (QStringList{u"002"_s, u"003"_s, u"005"_s}));
}

void TstLeaveRegister::boundFilters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("code trimmed") << "code" << " 002 " << QStringList{u"002"_s};
    QTest::newRow("reason") << "reason" << "事假" << QStringList{u"002"_s};
    QTest::newRow("reason with a quote") << "reason" << "x'; delete from PersonHoliday; --" << QStringList{};
    QTest::newRow("approver part") << "approver" << "经理" << QStringList{u"001"_s, u"003"_s};
    QTest::newRow("approver percent literal") << "approver" << "%" << QStringList{u"003"_s};
}

void TstLeaveRegister::boundFilters()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-1), {}, {}, u"王经理"_s);
    add(u"002"_s, u"事假"_s, at(-1), at(1), at(-1), {}, {}, u"张主管"_s);
    add(u"003"_s, u"病假"_s, at(-1), at(1), at(-1), {}, {}, u"经理100%"_s);
    open();
    if (box == u"code"_s) {
        typeText(w->codeBox(), typed);
    } else {
        QComboBox *c = box == u"reason"_s ? w->reasonBox() : w->approverBox();
        c->lineEdit()->selectAll();
        typeText(c->lineEdit(), typed);
    }
    clickTool(u"Query"_s);
    QCOMPARE(listed(), codes);
    QCOMPARE(TestDb::rows(u"select count(*) from PersonHoliday"_s), QStringList{u"3"_s});
}

void TstLeaveRegister::statusFilter_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("正常") << u"正常"_s << QStringList{u"001"_s, u"002"_s};
    QTest::newRow("销假") << u"销假"_s << QStringList{u"002"_s, u"003"_s};
    QTest::newRow("作废") << u"作废"_s << QStringList{u"003"_s, u"004"_s};
    QTest::newRow("全部") << u"(全部)"_s << QStringList{u"001"_s, u"002"_s, u"003"_s, u"004"_s};
}

void TstLeaveRegister::statusFilter()
{
    QFETCH(QString, status);
    QFETCH(QStringList, codes);
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-1));
    add(u"002"_s, u"病假"_s, at(-1), at(1), at(-1), 0, at(0, -60));     // returned, valid
    add(u"003"_s, u"病假"_s, at(-1), at(1), at(-1), 1, at(0, -60));     // returned, then voided
    add(u"004"_s, u"病假"_s, at(-1), at(1), at(-1), -1);
    open();
    w->statusBox()->setCurrentIndex(w->statusBox()->findText(status));
    clickTool(u"Query"_s);
    QCOMPARE(listed(), codes);
}

void TstLeaveRegister::treeFiltersTheGrid()
{
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-2));
    add(u"002"_s, u"事假"_s, at(-1), at(1), at(-2));
    add(u"002"_s, u"病假"_s, at(-1), at(1), at(-1));
    open();
    QTreeWidgetItem *root = w->tree()->topLevelItem(0);
    QCOMPARE(root->text(0), u"共有技师 2 人"_s);
    QCOMPARE(root->childCount(), 2);
    const QRect r = w->tree()->visualItemRect(root->child(1));
    QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(listed(), (QStringList{u"002"_s, u"002"_s}));
    QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {}, w->tree()->visualItemRect(root).center());
    QCOMPARE(listed().size(), 3);

    QTest::mouseClick(w->byReason(), Qt::LeftButton);
    root = w->tree()->topLevelItem(0);
    QCOMPARE(root->text(0), u"共有原因 2 种"_s);
    QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {}, w->tree()->visualItemRect(root->child(1)).center());
    QCOMPARE(listed(u"原因"_s), QStringList{u"事假"_s});
}

void TstLeaveRegister::returnByCellButton()
{
    DBConn().exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('钟房','技师考勤结束后的钟房排钟顺序处理模式','0')"_s);
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-1), 0);   // a stored 0 is valid
    open();
    w->CheckEmpHolidayStatus(u"001"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"1"_s});
    Messages::script({Messages::AnsNo});
    clickCellButton(w->grid(), 0, u"销假"_s);
    QCOMPARE(Messages::lastText(), u"是否要确认工号001请假返回？"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from PersonHoliday where ReturnTime is null"_s), QStringList{u"1"_s});
    Messages::script({Messages::AnsYes});
    clickTool(u"cancel"_s);
    QCOMPARE(TestDb::rows(u"select ReturnUser from PersonHoliday where ReturnTime is not null"_s), QStringList{u"op1"_s});
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"0"_s});
    QVERIFY(!w->grid()->text(u"销假时间"_s).isEmpty());
}

void TstLeaveRegister::returnedAndVoidRows()
{
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-2), {}, at(0, -60));
    add(u"002"_s, u"病假"_s, at(-1), at(1), at(-1), 1);
    open();
    auto background = [this](int row) {
        return w->grid()->model()->data(w->grid()->model()->index(row, 2), Qt::BackgroundRole).value<QColor>();
    };
    QCOMPARE(background(0), QColor(172, 200, 168));
    QCOMPARE(background(1), QColor(255, 140, 140));
    QCOMPARE(w->grid()->textAt(1, u"状态"_s), u"作废"_s);
    Messages::clear();
    clickCellButton(w->grid(), 0, u"销假"_s);
    clickCellButton(w->grid(), 1, u"销假"_s);
    QCOMPARE(Messages::shown().size(), 0);
    clickTool(u"delete"_s);   // row 1 is current
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).icon, Messages::Warning);
    QCOMPARE(Messages::lastText(), u"此考勤单已作废，无须再重做作废处理!"_s);
}

void TstLeaveRegister::voidReleasesTheLock()
{
    const qint64 id = add(u"001"_s, u"病假"_s, at(-1), at(1), at(-1));
    open();
    w->CheckEmpHolidayStatus(u"001"_s);
    Messages::script({Messages::AnsYes});
    clickTool(u"delete"_s);
    QCOMPARE(Messages::shown().at(0).text,
             u"是否要作废工号001在"_s + at(-1) + u"到"_s + at(1) + u"的考勤单？"_s);
    QCOMPARE(TestDb::rows(u"select Status,CancelUser from PersonHoliday where ID=?"_s, {id}), QStringList{u"1 op1"_s});
    QCOMPARE(TestDb::rows(u"select count(*) from Lock_House_Emp"_s), QStringList{u"0"_s});
    QCOMPARE(w->grid()->text(u"状态"_s), u"作废"_s);
}

void TstLeaveRegister::loadFailureKeepsRows()
{
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-1));
    open();
    DBConn().exec(u"alter table PersonHoliday rename to PersonHoliday_Old"_s);
    clickTool(u"Query"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(Messages::lastText().startsWith(u"加载记录时出错，原因：\n"_s));
    QCOMPARE(listed(), QStringList{u"001"_s});
    DBConn().exec(u"alter table PersonHoliday_Old rename to PersonHoliday"_s);
}

void TstLeaveRegister::summaryNeedsPeriod()
{
    open();
    bool printed = false;
    ReportEngine::setPreviewHook([&](const ReportEngine &) { printed = true; });
    clickTool(u"print"_s);
    QCOMPARE(Messages::lastText(), u"汇总打印时，请选择考勤时间"_s);
    QVERIFY(!printed);
}

void TstLeaveRegister::summaryStaging()
{
    add(u"001"_s, u"事假"_s, at(-1), at(1), at(-1), {}, {}, {}, 2);
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-1), 0, at(0), {}, 1.5);   // returned: counts
    add(u"001"_s, u"病假"_s, at(-1), at(1), at(-1), 1, {}, {}, 4);        // void: left out
    add(u"002"_s, u"O'休"_s, at(-1), at(1), at(-1), {}, {}, {}, 1);
    add(u"002"_s, u"病假"_s, at(-1), at(1), at(-1), {}, {}, {}, 0);        // no days: left out
    add(u"003"_s, u"病假"_s, at(-30), at(-29), at(-1), {}, {}, {}, 1);     // begins outside
    DBConn().exec(u"insert into EmpBillSum (UserCode,EmpCode) values ('op1','old'),('op2','keep')"_s);
    open();
    QTest::mouseClick(w->periodBox(), Qt::LeftButton);
    QString title;
    int printedRows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        title = r.formulaValue(u"RTitle"_s);
        printedRows = r.rows().recordCount();
    });
    clickTool(u"print"_s);
    QCOMPARE(TestDb::rows(u"select EmpCode,EmpName,ItemNames,ItemNum,COALESCE(BillCodes,'null') from EmpBillSum where UserCode='op1' order by EmpCode"_s),
             (QStringList{u"001 技师001 病假(1.5),事假(2) 3.5 "_s, u"002 技师002 O'休(1) 1 "_s}));
    QCOMPARE(TestDb::rows(u"select EmpCode from EmpBillSum where UserCode='op2'"_s), QStringList{u"keep"_s});
    QCOMPARE(title,
             w->periodPicker(0)->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"至"_s
                 + w->periodPicker(1)->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" 技师考勤汇总表"_s);
    QCOMPARE(printedRows, 2);
}

void TstLeaveRegister::otherKeys()
{
    open();
    QStringList opened;
    QVariant monthParam;
    bool addParamEmpty = false;
    intercept([&](const QString &name, Windows::Mode) {
        opened << name;
        if (name == u"frmRealWork"_s)
            monthParam = g().FormParam;
        if (name == u"frmHoliday_Add"_s) {
            addParamEmpty = g().FormParam.toString().isEmpty();
            add(u"007"_s, u"病假"_s, at(-1), at(1), at(0));   // what the dialog saved
            g().FormParam = u"OK"_s;
        }
        return true;
    });
    clickTool(u"add"_s);
    QVERIFY(addParamEmpty);
    QCOMPARE(listed(), QStringList{u"007"_s});
    clickTool(u"MonthRep"_s);
    QCOMPARE(opened, (QStringList{u"frmHoliday_Add"_s, u"frmRealWork"_s}));
    QCOMPARE(monthParam.toString(), u"Holiday"_s);
    QString header, footer;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) {
        header = s.header;
        footer = s.footer;
    });
    w->toolButton(u"ExportFile"_s)->menu()->actions().at(0)->trigger();
    QCOMPARE(header, u"技师考勤管理"_s);
    QCOMPARE(footer, u"\\tPage: \\p"_s);
}

QB_TEST_MAIN(TstLeaveRegister)
#include "tst_leaveregister.moc"
