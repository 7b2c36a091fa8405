#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/PrintCheck.h"
#include "support/WindowTest.h"
#include "../techattendance/Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "staffattendance/StaffAttendanceWindows.h"
#include "techattendance/frmRealWork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The staff's monthly penalty and reward grid.
class TstStaffRealWork : public QObject, public WindowTest<frmRealWork> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerStaffAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup();
    void opening_data();
    void opening();
    void build_data();
    void build();
    void rewards();
    void allMonths();
    void findAndPrint();
    void settings();

private:
    frmRealWork *openMode(int mode);
    void clickTool(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    void chooseMonth(const QString &month);
    static void add(const QString &code, int type, const QString &reason, double money, const QString &date,
                    bool audited = true, bool voided = false);
    QString ini(const QString &key) const
    {
        return PrivateProfile::getString(frmRealWork::kSection, key, u"none"_s, frmRealWork::iniFile());
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstStaffRealWork::init()
{
    WindowTest::init(u"op1"_s);
    m_dir = std::make_unique<QTemporaryDir>();
    frmRealWork::setIniFile(m_dir->filePath(u"sys.ini"_s));
    ServerTime::setLocalClock([] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); });
    windowSize = QSize(1100, 600);
    DBConn().exec(u"insert into S_Employee (CODE,NAME) values ('7','张三'),('12345','李四'),('O''B','奥'),('8','王五')"_s);
}

void TstStaffRealWork::cleanup()
{
    ReportEngine::setPreviewHook({});
    ServerTime::setLocalClock({});
    frmRealWork::setIniFile({});
    WindowTest::cleanup();
    m_dir.reset();
    g().PenaltyMode = 0;
}

frmRealWork *TstStaffRealWork::openMode(int mode)
{
    g().PenaltyMode = short(mode);
    g().FormParam = u"Holiday"_s;   // not read
    w = open<frmRealWork>(u"frmSRealWork"_s);
    return w;
}

void TstStaffRealWork::chooseMonth(const QString &month)
{
    w->monthBox()->setFocus();
    w->monthBox()->lineEdit()->selectAll();
    typeText(w->monthBox()->lineEdit(), month);
    w->codeBox()->setFocus();
}

void TstStaffRealWork::add(const QString &code, int type, const QString &reason, double money, const QString &date,
                           bool audited, bool voided)
{
    DBConn().exec(u"insert into S_Emp_Penalty (Code,PenaltyType,Penalty_Reason,Penalty_Money,Penalty_Date,Affirm_ModiTime,"
                  "Cancel_ModiTime) values (?,?,?,?,?,?,?)"_s,
                  {code, type, reason, money, date, audited ? QVariant(date) : QVariant(), voided ? QVariant(date) : QVariant()});
}

void TstStaffRealWork::opening_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::newRow("penalties") << 0 << u"员工罚款月汇总报表"_s;
    QTest::newRow("rewards") << 1 << u"员工奖励月汇总报表"_s;
}

void TstStaffRealWork::opening()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    openMode(mode);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->mode(), MonthGrid::Penalty);
    QVERIFY(w->birthdayBox()->isVisible());
    QVERIFY(!w->inServiceBox()->isVisible());
    QCOMPARE(w->startPicker()->dateTime().toString(u"MM-dd HH:mm"_s), u"05-01 00:00"_s);
    QCOMPARE(w->monthBox()->currentText(), u"2024年05月"_s);
    QCOMPARE(w->monthBox()->itemText(6), u"2023年12月"_s);
    for (const QString &key : {u"New"_s, u"Print"_s, u"close"_s})
        QVERIFY2(w->toolButton(key), qPrintable(key));
    QVERIFY(!w->toolButton(u"Find"_s));
}

void TstStaffRealWork::build_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("cells");   // D01, D02, D28 to D31
    QTest::newRow("leap February") << QString() << u"2024年02月"_s << QStringList{u"2024-02-29 23:59:00"_s}
                                   << u"2024-02-01 00:00:00 2024-02-29 00:00:00"_s << u"   罚 null null 1.0"_s;
    QTest::newRow("May's last day") << QString() << u"2024年05月"_s << QStringList{u"2024-05-31 12:00:00"_s, u"2024-06-01 00:00:00"_s}
                                    << u"2024-05-01 00:00:00 2024-05-31 00:00:00"_s << u"     罚 1.0"_s;
    QTest::newRow("31st of January") << u"01-31 00:00"_s << u"2024年01月"_s << QStringList{u"2024-01-31 08:00:00"_s}
                                     << u"2024-01-31 00:00:00 2024-02-28 00:00:00"_s << u"   null null 罚 1.0"_s;
    // before the start time on the start day: a row, counted nowhere; the last slot runs to the next start
    QTest::newRow("start at 09:00") << u"06-03 09:00"_s << u"2024年05月"_s
                                    << QStringList{u"2024-05-03 08:59:00"_s, u"2024-06-03 08:59:00"_s, u"2024-06-03 09:00:00"_s}
                                    << u"2024-05-03 09:00:00 2024-06-02 09:00:00"_s << u" 罚     1.0"_s;
}

void TstStaffRealWork::build()
{
    QFETCH(QString, stored);
    QFETCH(QString, month);
    QFETCH(QStringList, dates);
    QFETCH(QString, period);
    QFETCH(QString, cells);
    if (!stored.isEmpty())
        PrivateProfile::writeString(frmRealWork::kSection, u"员工罚款起始日"_s, stored, frmRealWork::iniFile());
    for (const QString &d : dates)
        add(u"7"_s, 0, u"罚"_s, 1, d);
    openMode(0);
    chooseMonth(month);
    clickTool(u"New"_s);
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(TestDb::rows(u"select StartDay,EndDay from C_Mon_Report"_s), QStringList{period});
    QStringList got = TestDb::rows(u"select D01,D02,D28,D29,D30,D31,累计 from C_Mon_Report"_s);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().replace(u"\r\n1.0"_s, QString()), cells);
    QCOMPARE(TestDb::rows(u"select Depart_Name,UserCode,EmpName from C_Mon_Report"_s), QStringList{u"员工 op1_P    7\r\n张三"_s});
}

void TstStaffRealWork::rewards()
{
    add(u"7"_s, 1, u"好评"_s, 30, u"2024-05-11 10:00:00"_s);
    add(u"7"_s, 1, u"未审核"_s, 5, u"2024-05-11 11:00:00"_s, false);
    add(u"7"_s, 1, u"已作废"_s, 5, u"2024-05-11 12:00:00"_s, true, true);
    add(u"8"_s, 0, u"迟到"_s, 10, u"2024-05-11 10:00:00"_s);
    DBConn().exec(u"insert into C_Mon_Report (UserCode,Depart_Name,EmpName) values ('op1_P','员工','penalties')"_s);
    openMode(1);
    clickTool(u"New"_s);
    QCOMPARE(TestDb::rows(u"select UserCode,D11,累计 from C_Mon_Report order by UserCode"_s),
             (QStringList{u"op1_P null null"_s, u"op1_R 好评\r\n30.0 30.0"_s}));
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->windowTitle(), u"员工奖励月汇总报表"_s);
    chooseMonth(u"2024年04月"_s);
    QCOMPARE(w->windowTitle(), u"员工奖励记录 2024年04月 按月汇总表"_s);
}

void TstStaffRealWork::allMonths()
{
    add(u"7"_s, 0, u"迟到"_s, 10, u"2024-05-11 10:00:00"_s);
    DBConn().exec(u"insert into C_Mon_Report (UserCode,Depart_Name,EmpName) values ('op1_P','员工','old')"_s);
    openMode(0);
    w->monthBox()->setCurrentIndex(0);
    w->monthBox()->setFocus();
    w->codeBox()->setFocus();
    QCOMPARE(w->windowTitle(), u"员工罚款记录  按月汇总表"_s);
    Messages::script({Messages::AnsOk});
    clickTool(u"New"_s);
    QCOMPARE(Messages::lastText(), u"请选择特定的月份后再打印月报表！"_s);
    QCOMPARE(Messages::shown().last().title, u"提示"_s);
    QCOMPARE(w->monthBox()->currentText(), u"2024-05"_s);
    QCOMPARE(TestDb::rows(u"select EmpName from C_Mon_Report"_s), QStringList{u"old"_s});
    clickTool(u"New"_s);
    QCOMPARE(TestDb::rows(u"select D11 from C_Mon_Report"_s), QStringList{u"迟到\r\n10.0"_s});
}

void TstStaffRealWork::findAndPrint()
{
    add(u"12345"_s, 0, u"迟到"_s, 10, u"2024-05-11 10:00:00"_s);
    add(u"7"_s, 0, u"早退"_s, 10, u"2024-05-12 10:00:00"_s);
    add(u"O'B"_s, 0, u"早退"_s, 10, u"2024-05-12 10:00:00"_s);
    add(u"7"_s, 0, u"早退超过十分钟的"_s, 20, u"2024-05-13 10:00:00"_s);
    add(u"7"_s, 0, u"旷工"_s, 5, u"2024-05-13 11:00:00"_s);
    openMode(0);
    clickTool(u"New"_s);
    QCOMPARE(w->grid()->rowCount(), 3);
    const int row = rowOf(u"EmpName"_s, u"12345\r\n李四"_s);
    QVERIFY(row >= 0);
    for (const QString &code : {u"12345"_s, u"O'B"_s}) {
        w->grid()->setCurrentRow(row == 0 ? 1 : 0);
        w->grid()->view()->setFocus();
        w->codeBox()->setFocus();   // emptied
        typeText(w->codeBox(), code);
        QTest::keyClick(w->codeBox(), Qt::Key_Return);
        QCOMPARE(w->grid()->value(u"EmpName"_s).toString().section(u"\r\n"_s, 0, 0).trimmed(), code);
    }
    QVERIFY(Messages::shown().isEmpty());
    w->grid()->view()->setFocus();
    w->codeBox()->setFocus();
    typeText(w->codeBox(), u"8"_s);
    Messages::script({Messages::AnsOk});
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
    QCOMPARE(Messages::lastText(), u"当前数据列表中没有员工:8！"_s);
    QCOMPARE(Messages::shown().last().title, u"查找"_s);

    QString selection, ycczym, title;
    int rows = -1;
    QStringList faults;
    QStringList cells;
    ReportEngine::setPreviewHook([&](const ReportEngine &e) {
        selection = e.selectionFormula();
        ycczym = e.formulaValue(u"ycczym"_s);
        title = e.formulaValue(u"MakeTitle"_s);
        rows = e.rows().recordCount();
        const QList<PrintCheck::Drawn> drawn = PrintCheck::print(e.pages(), e.pageLayout(), m_dir->filePath(u"p.pdf"_s));
        faults = PrintCheck::faults(drawn, e.pageLayout());
        for (const PrintCheck::Drawn &d : drawn)
            cells << QString(d.text.text).remove(u'\n');
    });
    clickTool(u"Print"_s);
    QCOMPARE(selection, u"{C_Mon_Report.Depart_Name}='员工' and  {C_Mon_Report.UserCode}='op1_P'"_s);
    QCOMPARE(ycczym, u"op1"_s);
    QCOMPARE(title, u"员工罚款月汇总报表"_s);
    QCOMPARE(rows, 3);
    // a day of two penalties prints both, whole, its row as tall as its lines
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY2(cells.contains(u"早退超过十分钟的20.0旷工5.0"_s), qPrintable(cells.join(u' ')));
}

void TstStaffRealWork::settings()
{
    openMode(0);
    QTest::mouseClick(w->birthdayBox(), Qt::LeftButton);
    QCOMPARE(ini(u"员工区分生日休假"_s), u"1"_s);
    QCOMPARE(ini(u"区分生日休假"_s), u"none"_s);
    w->startPicker()->setFocus();
    w->startPicker()->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(w->startPicker(), Qt::Key_Up);
    w->codeBox()->setFocus();
    QCOMPARE(ini(u"员工罚款起始日"_s), u"05-01 01:00"_s);
    QCOMPARE(ini(u"罚款起始日"_s), u"none"_s);
    w->close();
    openMode(0);
    QVERIFY(w->birthdayBox()->isChecked());
    QCOMPARE(w->startPicker()->dateTime().toString(u"MM-dd HH:mm"_s), u"05-01 01:00"_s);
}

QB_TEST_MAIN(TstStaffRealWork)
#include "tst_staffrealwork.moc"
