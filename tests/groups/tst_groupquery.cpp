#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "groups/GroupsWindows.h"
#include "groups/frmGroup_Query.h"
#include "groups/frmGroup_TCPay_List.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace groupquery {

QString at(int minutes)
{
    return QDateTime::fromString(GetServerTime(), ServerTime::kFormat).addSecs(minutes * 60).toString(ServerTime::kFormat);
}

// three bookings due now: 000001 counted and partly paid, 000002 counted and paid, 000003 never counted
void bookings()
{
    auto &db = DBConn();
    db.exec("insert into Group_Guest (GroupName) values ('华东团'),('华北团')");
    db.exec("insert into Group_Booking (BookingNo,GroupName,BookingDate) values ('000001','华东团',?),('000002','华北团',?),"
            "('000003','华东团',?),('000004','华东团',?)",
            {at(0), at(-60), at(60), at(-13 * 60)});
    db.exec("insert into Group_TC (BookingNo,ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money) values "
            "('000001',100,90,10,5,40),('000002',50,50,0,0,50),('000004',7,7,0,0,0)");
    db.exec("insert into Group_TCList (BookingNo,PMode,PriceName,ItemNum,TC_Money) values ('000001',1,'足浴(2)',1,40),"
            "('000002',1,'足浴(2)',1,50),('000001',0,'足浴',2,40)");
    db.exec("insert into Users (UserCode,ChineseName) values ('001','张三'),('002','李四')");
}

}

using namespace groupquery;

class TstGroupQuery : public QObject, public WindowTest<frmGroup_Query> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerGroupWindows();
        TestDb::useSourceReports();
    }
    void init()
    {
        WindowTest::init(u"001"_s);
        g().LoginUserName = u"张三"_s;
        windowSize = {1100, 700};
        bookings();
        m_selection.clear();
        m_rows = -1;
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            m_selection = r.selectionFormula();
            m_printUser = r.formula(0);
            m_rows = r.rows().recordCount();
            m_printed = r.text();
        });
    }
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        WindowTest::cleanup();
    }

    void list();
    void dialogs();
    void print_data();
    void print();
    void paymentList();

private:
    QString footer(const QString &caption) const { return w->grid()->column(caption).footerText; }
    QString m_selection, m_printUser, m_printed;
    int m_rows = -1;
};

void TstGroupQuery::list()
{
    open();
    QCOMPARE(w->picker(0)->dateTime().time().second(), 0);
    QCOMPARE(w->startBound().right(3), u":00"_s);
    QCOMPARE(w->endBound().right(3), u":59"_s);
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->grid()->textAt(0, u"预约号"_s), u"000003"_s);
    QVERIFY(w->grid()->textAt(0, u"应付提成金额"_s).isEmpty());
    QCOMPARE(footer(u"应付提成金额"_s) + u' ' + footer(u"实付提成金额"_s) + u' ' + footer(u"已付提成金额"_s) + u' '
                 + footer(u"内扣金额"_s) + u' ' + footer(u"免单金额"_s),
             u"150.00 140.00 90.00 10.00 5.00"_s);
    QCOMPARE(footer(u"预到时间"_s), u"合计："_s);
    auto colour = [this](int row, const QString &caption) {
        return w->grid()->model()->index(row, w->grid()->columnIndex(caption)).data(Qt::BackgroundRole).value<QColor>();
    };
    QCOMPARE(colour(2, u"实付提成金额"_s), QColor(255, 128, 128));
    QCOMPARE(colour(2, u"已付提成金额"_s), QColor(255, 128, 128));
    QVERIFY(colour(2, u"应付提成金额"_s) != QColor(255, 128, 128));
    QVERIFY(colour(1, u"实付提成金额"_s) != QColor(255, 128, 128));
    QVERIFY(colour(0, u"实付提成金额"_s) != QColor(255, 128, 128));

    // a group chosen, then "(全部)" and an empty text again
    w->groupBox()->setCurrentText(u"华北团"_s);
    w->toolAction(u"Query"_s)->trigger();
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(footer(u"免单金额"_s), u"0.00"_s);
    w->groupBox()->setCurrentIndex(0);
    w->toolAction(u"Query"_s)->trigger();
    QCOMPARE(w->grid()->rowCount(), 3);
    // a quote in a typed name finds nothing
    DBConn().exec("update Group_Booking set GroupName='O''团' where BookingNo='000002'");
    DBConn().exec("insert into Group_Guest (GroupName) values ('O''团')");
    w->groupBox()->fillRows("Select GroupName From Group_Guest Order By GroupName");
    w->groupBox()->setCurrentText(u"O'团"_s);
    w->toolAction(u"Query"_s)->trigger();
    QCOMPARE(w->grid()->rowCount(), 1);
}

void TstGroupQuery::dialogs()
{
    open();
    QString opened;
    QString handed;
    bool answer = false;
    intercept([&](const QString &name, Windows::Mode) {
        opened = name;
        handed = g().FormParam.toString();
        if (name == u"frmGroup_QueryPay"_s)
            handed = g().GroupPayBookingNo;
        else if (answer)
            g().FormParam = u"OK"_s;
        return true;
    });
    w->grid()->setCurrentRow(2);
    w->toolAction(u"PayList"_s)->trigger();
    QCOMPARE(opened, u"frmGroup_QueryPay"_s);
    QCOMPARE(handed, u"000001"_s);

    // closed without counting: no reload, the row stays
    DBConn().exec("update Group_TC set TC_Money=40 where BookingNo='000001'");
    w->toolAction(u"SumTC"_s)->trigger();
    QCOMPARE(opened, u"frmGroup_TCSum"_s);
    QCOMPARE(w->grid()->currentRow(), 2);
    QCOMPARE(w->grid()->textAt(2, u"实付提成金额"_s), u"90.00"_s);

    answer = true;
    w->toolAction(u"PaidTC"_s)->trigger();
    QCOMPARE(opened, u"frmGroup_TCPay"_s);
    QCOMPARE(handed, u"000001"_s);
    QCOMPARE(w->grid()->currentRow(), 0);
    QCOMPARE(w->grid()->textAt(2, u"实付提成金额"_s), u"40.00"_s);
}

void TstGroupQuery::print_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("selection");   // <s> and <e>: the list's bounds
    QTest::addColumn<int>("rows");
    QTest::newRow("current") << 2 << "" << int(Messages::AnsYes)
                             << "{Group_TCList.PMode}=1 And {Group_Booking.BookingNo}='000001'" << 1;
    QTest::newRow("uncounted") << 0 << "" << int(Messages::AnsYes) << "" << -1;
    QTest::newRow("all") << 0 << "" << int(Messages::AnsNo)
                         << "{%SDate}>='<s>' And {%SDate}<='<e>' And {Group_TCList.PMode}=1 " << 2;
    QTest::newRow("all of a group") << 0 << "华东团" << int(Messages::AnsNo)
                                    << "{%SDate}>='<s>' And {%SDate}<='<e>' And {Group_TCList.PMode}=1  And "
                                       "{Group_Booking.GroupName}='华东团'"
                                    << 1;
    QTest::newRow("cancel") << 0 << "" << int(Messages::AnsCancel) << "" << -1;
}

void TstGroupQuery::print()
{
    QFETCH(int, row);
    QFETCH(QString, group);
    QFETCH(int, answer);
    QFETCH(QString, selection);
    QFETCH(int, rows);
    open();
    if (!group.isEmpty()) {
        w->groupBox()->setCurrentText(group);
        w->toolAction(u"Query"_s)->trigger();
    }
    w->grid()->setCurrentRow(row);
    Messages::clear();
    Messages::script({Messages::Answer(answer)});
    w->toolAction(u"Print"_s)->trigger();
    QCOMPARE(Messages::shown().first().text,
             u"请选择打印单记录还是多记录\n\n   点击 “是” 打印当前选定的记录\n   点击 “否” 打印所有的提成记录\n   点击 “取消” 即不打印"_s);
    selection.replace(u"<s>"_s, w->startBound()).replace(u"<e>"_s, w->endBound());
    QCOMPARE(m_selection, selection);
    QCOMPARE(m_rows, rows);
    if (rows >= 0)
        QCOMPARE(m_printUser, u"PrintUser='001  张三'"_s);
    if (rows > 0)   // a booking's subtotal: the quantity (a count) and the commission
        QVERIFY2(m_printed.contains(u"小计\n1\n40.00"_s), qPrintable(m_printed));
    if (answer == Messages::AnsYes && rows < 0)
        QCOMPARE(Messages::lastText(), u"当前记录并没有统计提成，请统计后再打印"_s);
}

void TstGroupQuery::paymentList()
{
    auto &db = DBConn();
    db.exec("insert into PayMents (PayMentCode,PayMentName,Use_Disabled) values ('A','现金',1)");
    db.exec("insert into Currencies (CurrencyId,CurrencyName) values (1,'人民币')");
    const char *ins = "insert into Group_TC_PayMoney (BookingNo,Payee,Pay_Money,PayMentCode,CurrencyID,UserCode,ModiTime) values (?,'p',?,'A',1,?,?)";
    db.exec(ins, {"000001", 100, "001", at(-30)});
    db.exec(ins, {"000001", -100, "002", at(-20)});
    db.exec(ins, {"000003", 70, "001", at(-10)});   // no commission header
    db.exec(ins, {"000002", 5, "001", at(-13 * 60)});   // before the period
    auto *list = new frmGroup_TCPay_List;
    list->resize(1100, 700);
    QVERIFY(expose(list));
    DataGrid *grid = list->grid();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->textAt(0, u"付款金额"_s), u"100.00"_s);
    QCOMPARE(grid->textAt(1, u"付款金额"_s), u"-100.00"_s);
    QCOMPARE(grid->textAt(0, u"付款方式"_s), u"现金"_s);
    QCOMPARE(grid->textAt(0, u"付款币种"_s), u"人民币"_s);
    QCOMPARE(grid->column(u"付款金额"_s).footerText, u"0.00"_s);
    QCOMPARE(grid->column(u"取款人"_s).footerText, u"合计："_s);

    list->userBox()->setCurrentIndex(list->userBox()->findText(u"002  李四"_s));
    list->toolAction(u"Query"_s)->trigger();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->column(u"付款金额"_s).footerText, u"-100.00"_s);
    list->userBox()->setCurrentIndex(0);
    list->bookingBox()->setText(u"000001' or ''='"_s);
    list->toolAction(u"Query"_s)->trigger();
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(grid->column(u"付款金额"_s).footerText, u"0.00"_s);
    list->bookingBox()->setText(u"000001"_s);
    list->toolAction(u"Query"_s)->trigger();
    QCOMPARE(grid->rowCount(), 2);
    list->groupBox()->setCurrentText(u"华北团"_s);
    list->toolAction(u"Query"_s)->trigger();
    QCOMPARE(grid->rowCount(), 0);
    delete list;
}

QB_TEST_MAIN(TstGroupQuery)
#include "tst_groupquery.moc"
