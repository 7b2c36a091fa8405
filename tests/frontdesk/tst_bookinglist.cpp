/*
 * Drives the booking query window through its buttons, boxes and option buttons against a small
 * set of bookings, and checks the grid, the titles, the report formulas and what reaches the
 * printer. Before each test the fixture inserts the bookings and installs a preview hook that
 * copies what a report would show into member fields, so the tests can check prints without a real
 * preview. Tests start by opening the window on 1 May 2024. The summary tests also read the staged
 * rows back from RptAllSum.
 */
#include "main/TestMain.h"
#include "frontdesk/FrontDeskWindows.h"
#include "frontdesk/frmQuery_BookingList.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/OverlayPanel.h"
#include "support/WindowTest.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The bookings: the three lists, their conditions and prints, and the summaries per person.
class TstBookingList : public QObject, public WindowTest<frmQuery_BookingList> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerFrontDeskWindows(); }
    void init();
    void cleanup();
    void listsAndKinds();
    void operatorBoxes();
    void summaries_data();
    void summaries();
    void refusedStatementKeepsPrint();

private:
    frmQuery_BookingList *openPeriod();
    QStringList staged() const;
    QString m_formula, m_title, m_template;
    // Stays at -1 until a preview runs, which tells "nothing printed" apart from a print of zero
    // rows.
    int m_rows = -1;
};

void TstBookingList::init()
{
    WindowTest::init(u"001"_s);
    m_rows = -1;
    // With the variable unset the path is relative, so the report folder is looked up under the
    // working directory.
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    // The hook is static and captures this, so cleanup() has to remove it. It copies the values
    // because the tests read them after the report call has returned.
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_formula = r.selectionFormula();
        m_title = r.formula(0);
        m_template = r.templateFile();
        m_rows = r.rows().recordCount();
    });
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('001','张三'),('002','李四')"_s);
    const QString pkf = u"insert into Pkf (ID,name,SetTime,employee,house,ReceptionUser,BookingUser,UserCode,status) "
                        "values (?,?,?,?,?,?,?,?,?)"_s;
    const QVariant null;
    c.exec(pkf, {1, u"B1"_s, u"2024-05-01 10:00:00"_s, u"T01,T02"_s, u"R01"_s, u"001"_s, u"002"_s, u"001"_s, u"已到"_s});
    // B2 has a NULL receptionist and B3 an empty string; the receptionist summary expects both in
    // one group.
    c.exec(pkf, {2, u"B2"_s, u"2024-05-01 11:00:00"_s, null, u"R02"_s, null, u"002"_s, u"002"_s, u"已到"_s});
    c.exec(pkf, {3, u"B3"_s, u"2024-05-01 12:00:00"_s, u"T01"_s, null, u""_s, u"002"_s, u"002"_s, u"取消"_s});
    // B4 lies on the last second of the period and has no fulfilment rows, so the customer list
    // shows it but the summaries leave it out. B5 is one second later and must stay out of both.
    c.exec(pkf, {4, u"B4"_s, u"2024-05-01 23:59:59"_s, u"T03"_s, null, u"001"_s, u"001"_s, u"001"_s, u"未到"_s});
    c.exec(pkf, {5, u"B5"_s, u"2024-05-02 00:00:00"_s, u"T01"_s, null, u"001"_s, u"001"_s, u"001"_s, u"已到"_s});
    const QString done = u"insert into Pkf_SucceedList (Pkf_Id,TableName,H_E_Code,ModiTime) values (?,?,?,?)"_s;
    c.exec(done, {1, u"Employee"_s, u"T01"_s, u"2024-05-01 10:01:00"_s});
    c.exec(done, {1, u"Employee"_s, u"T02"_s, u"2024-05-01 10:01:00"_s});
    c.exec(done, {1, u"house"_s, u"R01"_s, u"2024-05-01 10:01:00"_s});
    c.exec(done, {2, u"House"_s, u"R02"_s, u"2024-05-01 11:01:00"_s});
    // B3 is cancelled but still has a fulfilment row, so it counts in the technician list and in
    // the summaries.
    c.exec(done, {3, u"Employee"_s, u"T01"_s, u"2024-05-01 12:01:00"_s});
    c.exec(done, {5, u"Employee"_s, u"T01"_s, u"2024-05-02 00:01:00"_s});
}

void TstBookingList::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

// Returns null when the window does not open, so callers wrap it in QVERIFY to stop before using
// w. The list and the summary panel have separate pickers, and both pairs get the same period.
frmQuery_BookingList *TstBookingList::openPeriod()
{
    if (!open())
        return nullptr;
    const QDateTime s(QDate(2024, 5, 1), QTime(0, 0)), e(QDate(2024, 5, 1), QTime(23, 59, 59));
    w->picker(0)->setDateTime(s);
    w->picker(1)->setDateTime(e);
    w->sumPicker(0)->setDateTime(s);
    w->sumPicker(1)->setDateTime(e);
    w->button(u"查 询"_s)->click();
    return w;
}

// Joins each staged row of user 001, the code given to WindowTest::init, as name|M1|M2|M3. An
// empty figure leaves nothing between the bars, as in "T01|2||".
QStringList TstBookingList::staged() const
{
    QStringList out;
    Recordset rs = DBConn().query(u"select ItemName,M1,M2,M3 from RptAllSum where UserCode='001' order by ID"_s);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text(u"ItemName"_s) + u'|' + rs.text(u"M1"_s) + u'|' + rs.text(u"M2"_s) + u'|' + rs.text(u"M3"_s);
    out.sort();   // the groups come in the database's order
    return out;
}

void TstBookingList::listsAndKinds()
{
    QVERIFY(openPeriod());
    DataGrid *g = w->grid();
    QCOMPARE(g->rowCount(), 4);   // the bound's booking too, B4 without fulfilment
    QCOMPARE(g->valueAt(3, u"客户名称"_s).toString(), u"B4"_s);
    QCOMPARE(g->caption(), u"2024-05-01 00:00:00 至 2024-05-01 23:59:59  客户预约明细表"_s);

    // containment in the customer list
    w->techBox()->setText(u"T0"_s);
    w->button(u"查 询"_s)->click();
    // T0 matches B1 (T01,T02), B3 (T01) and B4 (T03); B2 has no technician.
    QCOMPARE(g->rowCount(), 3);
    QVERIFY(w->lastList().title.endsWith(u" 技师:T0"_s));
    QVERIFY(w->lastList().formula.contains(u" and {Pkf.Employee} Like '*T0*'"_s));

    // the technicians: the room box to "(全部)" and disabled; equality on the code
    w->roomBox()->setCurrentIndex(w->roomBox()->findText(u"R01"_s));
    w->kindOption(1)->click();
    QCOMPARE(w->roomBox()->currentText(), ConditionBox::AllEntry);
    QVERIFY(!w->roomBox()->isEnabled());
    // Clicking the kind reloads the list without the query button. The text T0 carries over, and
    // no technician has exactly that code.
    QCOMPARE(g->rowCount(), 0);
    w->techBox()->setText(u"T01"_s);
    w->button(u"查 询"_s)->click();
    QCOMPARE(g->rowCount(), 2);   // B1 and the cancelled B3
    QCOMPARE(g->valueAt(0, u"预约技师"_s).toString(), u"T01"_s);

    // the rooms: the technician text emptied and disabled; "house" in any case
    w->kindOption(2)->click();
    QCOMPARE(w->techBox()->text(), QString());
    QVERIFY(!w->techBox()->isEnabled());
    QVERIFY(w->roomBox()->isEnabled());
    QCOMPARE(g->rowCount(), 2);
    w->button(u"打印报表"_s)->click();
    QCOMPARE(m_rows, 2);
    QVERIFY(m_template.endsWith(u"BookingList_House.rpt"_s));
    // The exact match also shows that no technician or room condition is left over in the title.
    QCOMPARE(m_title, u"SumTitle='2024-05-01 00:00:00 至 2024-05-01 23:59:59'"_s);

    // the status box
    w->kindOption(0)->click();
    w->statusBox()->setCurrentIndex(w->statusBox()->findText(u"取消"_s));
    w->button(u"查 询"_s)->click();
    QCOMPARE(g->rowCount(), 1);
    QVERIFY(w->lastList().title.endsWith(u" 状态:取消"_s));
}

void TstBookingList::operatorBoxes()
{
    QVERIFY(openPeriod());
    ConditionBox *reception = w->operatorBox(0);
    reception->setCurrentIndex(reception->findText(u"001 张三"_s));
    w->button(u"查 询"_s)->click();
    // B1 and B4; the NULL and empty receptionists of B2 and B3 do not match.
    QCOMPARE(w->grid()->rowCount(), 2);
    QVERIFY(w->lastList().title.endsWith(u" 接待人:001 张三"_s));
    QVERIFY(w->lastList().formula.endsWith(u" and {Pkf.ReceptionUser}='001'"_s));

    // a typed code that is no entry is compared as typed; a quote is an ordinary character
    reception->setEditText(u"009"_s);
    w->button(u"查 询"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(w->lastList().formula.endsWith(u" and {Pkf.ReceptionUser}='009'"_s));
    reception->setEditText(u"0'1"_s);
    w->button(u"查 询"_s)->click();
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(Messages::shown().isEmpty());

    // an empty list prints nothing
    w->button(u"打印报表"_s)->click();
    QCOMPARE(m_rows, -1);
    QCOMPARE(Messages::lastText(), ReportText::NoDataCannotPrint);
}

// Rows must be written in sorted order, since staged() sorts and the lists are compared item by
// item. M1 counts bookings with fulfilments: booker 002 has B1, B2 and B3, giving 3. M2 matches
// their two house rows and M3 their three Employee rows.
void TstBookingList::summaries_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("file");
    // The group without a receptionist begins with a space, so it sorts before "001".
    QTest::newRow("receptionist") << 0 << QStringList{u" 无内容|2|1|1"_s, u"001 张三|1|1|2"_s} << u"BookingSum_User.rpt"_s;
    QTest::newRow("booker") << 1 << QStringList{u"002 李四|3|2|3"_s} << u"BookingSum_User.rpt"_s;
    QTest::newRow("technician") << 3 << QStringList{u"T01|2||"_s, u"T02|1||"_s} << u"BookingSum_HouseEmp.rpt"_s;
    QTest::newRow("room") << 4 << QStringList{u"R01|1||"_s, u"R02|1||"_s} << u"BookingSum_HouseEmp.rpt"_s;
}

void TstBookingList::summaries()
{
    QFETCH(int, grouping);
    QVERIFY(openPeriod());
    w->button(u"汇总报表(已到)"_s)->click();
    QVERIFY(w->summaryPanel()->isOpen());
    QVERIFY(!w->kindOption(0)->isEnabled());
    w->groupOption(grouping)->click();
    w->button(u"汇总打印"_s)->click();
    QVERIFY(Messages::shown().isEmpty());
    QTEST(staged(), "rows");
    QFETCH(QStringList, rows);
    QCOMPARE(m_rows, rows.size());
    QFETCH(QString, file);
    QVERIFY(m_template.endsWith(file));
    // Only the start is compared, because the text after 按 depends on the grouping.
    QVERIFY(m_title.startsWith(u"SumTitle='2024-05-01 00:00:00 至 2024-05-01 23:59:59  按"_s));
    QVERIFY(w->summaryPanel()->isOpen());

    // a period without fulfilments keeps the staged rows
    w->sumPicker(0)->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    w->sumPicker(1)->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(1, 0)));
    w->button(u"汇总打印"_s)->click();
    QCOMPARE(Messages::lastText(), u"未找到数据"_s);
    QTEST(staged(), "rows");
    w->button(u"取 消"_s)->click();
    QVERIFY(!w->summaryPanel()->isOpen());
    QVERIFY(w->kindOption(0)->isEnabled());
}

// After a failed query, grid and print must both stay with the last list that loaded. The status
// is chosen but not queried, so a print built from the current controls would differ from the four
// rows, the old title and the customer template expected here.
void TstBookingList::refusedStatementKeepsPrint()
{
    QVERIFY(openPeriod());
    const QString title = w->lastList().title;
    w->statusBox()->setCurrentIndex(w->statusBox()->findText(u"已到"_s));
    DBConn().exec(u"drop table Pkf_SucceedList"_s);
    // The technician list reads the dropped table, so this click fails and shows one message.
    w->kindOption(1)->click();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(w->grid()->rowCount(), 4);
    w->button(u"打印报表"_s)->click();
    QCOMPARE(m_rows, 4);
    QCOMPARE(m_title, u"SumTitle='"_s + title + u'\'');
    QVERIFY(m_template.endsWith(u"BookingList.rpt"_s));
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp; without it
// the meta-object code would be missing at link time.
QB_TEST_MAIN(TstBookingList)
#include "tst_bookinglist.moc"
