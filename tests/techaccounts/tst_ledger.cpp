/*
 * Exercises the ledger window over three entries of technician 008: 300 in, 100 out and 50 out.
 * The tests set the window's boxes, run its tools by key through click(), and compare the grid,
 * the messages and the EmpMoney table. Questions are answered by a script queued before the click
 * that raises them. Reports are not shown: the preview hook stores the selection formula in
 * m_formula, where printFormula() reads it.
 */
#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/PickListPanel.h"
#include "support/WindowTest.h"
#include "techaccounts/TechAccountsWindows.h"
#include "techaccounts/TechLedger.h"
#include "techaccounts/frmrepEmpZh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The technician account ledger: listing and balance, the save's rules, delete, import and prints.
class TstLedger : public QObject, public WindowTest<frmrepEmpZh> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerTechAccountsWindows(); }
    void init();
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        WindowTest::cleanup();
    }
    void balances_data();
    void balances();
    void fixedKinds();
    void saveRules_data();
    void saveRules();
    void pickedTechnicians();
    void deleteOwnEntriesOnly();
    void importCommissions();
    void printFormula();
    void amounts_data();
    void amounts();

private:
    // Goes through the window's dispatcher by the tool's key, so no toolbar button has to be found
    // or clicked.
    void click(const QString &key) { w->dispatchTool(w->toolAction(key)); }
    QString m_formula;
};

void TstLedger::init()
{
    WindowTest::init(u"U01"_s);
    g().LoginUserName = u"张三"_s;
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    // The hook captures this test object and is removed in cleanup().
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_formula = r.selectionFormula(); });
    // The owners differ for deleteOwnEntriesOnly(): the logged-on U01, another operator, and none.
    // The last entry also has a null AddMoney, which must count as 0 in the balance.
    const QString add = u"insert into EmpMoney (EmpCode,EmpName,InTime,ItemKind,AddMoney,DecMoney,UserCode) values (?,?,?,?,?,?,?)"_s;
    auto &c = DBConn();
    c.exec(add, {u"008"_s, u"李四"_s, u"2024-05-01"_s, u"提成"_s, 300, 0, u"U01"_s});
    c.exec(add, {u"008"_s, u"李四"_s, u"2024-05-10"_s, u"押金"_s, 0, 100, u"U02"_s});
    c.exec(add, {u"008"_s, u"李四"_s, u"2024-06-02"_s, u"罚款"_s, QVariant(), 50, QVariant()});
    c.exec(u"insert into Employee (EmpCode,EmpName) values ('008','李四'),('009','王五'),('010','赵六')"_s);
}

void TstLedger::balances_data()
{
    QTest::addColumn<bool>("period");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("balance");
    // Balance is AddMoney less DecMoney over the listed rows: 300 - 100 - 50 = 150. May drops the
    // entry of 2 June and gives 200; the kind 押金 alone leaves -100.
    QTest::newRow("all") << false << u"(全部)"_s << 3 << u"150.00"_s;
    QTest::newRow("May") << true << u"(全部)"_s << 2 << u"200.00"_s;
    QTest::newRow("May, 押金") << true << u"押金"_s << 1 << u"-100.00"_s;
}

void TstLedger::balances()
{
    QFETCH(bool, period);
    QFETCH(QString, kind);
    open();
    QCOMPARE(w->tree()->topLevelItem(0)->child(0)->text(0), u"008  李四"_s);
    // The dates are set in every case, but with the box unchecked they must not filter: the June
    // entry is still listed.
    w->periodBox()->setChecked(period);
    w->picker(0)->setDate(QDate(2024, 5, 1));
    w->picker(1)->setDate(QDate(2024, 5, 31));
    w->kindBox()->setCurrentText(kind);
    w->query();
    QTEST(w->grid()->rowCount(), "rows");
    QTEST(w->box(frmrepEmpZh::BalanceBox)->text(), "balance");
}

void TstLedger::fixedKinds()
{
    // With only 提成 left in the table the boxes still offer three kinds, so the list does not
    // depend on the entries present.
    DBConn().exec(u"delete from EmpMoney where ItemKind<>'提成'"_s);
    open();
    QCOMPARE(w->kindBox()->count(), 3);
    QCOMPARE(w->kindBox()->itemText(0), u"提成"_s);
    QCOMPARE(w->entryKindBox()->itemText(2), u"罚款"_s);
}

void TstLedger::saveRules_data()
{
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("refusal");
    const QString both = u"借方金额和贷方金额不能同时等于0，也不能同时不等于0"_s;
    QTest::newRow("both 0") << u"0"_s << u"0"_s << false << both;
    QTest::newRow("both set") << u"100"_s << u"50"_s << false << both;
    QTest::newRow("debit only") << u"100"_s << u"0"_s << true << QString();
    // An empty box counts as 0, and a negative amount is allowed; only one side may differ from 0.
    QTest::newRow("negative credit") << u""_s << u"-5.5"_s << true << QString();
    // a typed amount that cannot be held is refused, not booked as 0 beside the other one
    QTest::newRow("debit no number") << u"abc"_s << u"5"_s << false << u"借方金额应为数字，请重输！"_s;
    QTest::newRow("debit beyond") << u"99999999999999999999"_s << u"5"_s << false
                                  << u"借方金额的数值过大，请重输！"_s;
    QTest::newRow("credit beyond") << u"5"_s << u"-99999999999999999999"_s << false
                                   << u"贷方金额的数值过小，请重输！"_s;
}

void TstLedger::saveRules()
{
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(bool, saved);
    QFETCH(QString, refusal);
    open();
    click(u"add"_s);
    QCOMPARE(w->editMode(), u"add"_s);
    QVERIFY(w->entryPanel()->isEnabled());
    // The apostrophes check the quoting. The text also marks the new entry, as the seeded ones
    // have a null Discrible.
    w->box(frmrepEmpZh::TextBox)->setText(u"O'Neil's"_s);
    w->box(frmrepEmpZh::DebitBox)->setText(debit);
    w->box(frmrepEmpZh::CreditBox)->setText(credit);
    click(u"ok"_s);
    if (!saved) {
        QCOMPARE(Messages::lastText(), refusal);
        QCOMPARE(TestDb::rows(u"select count(*) from EmpMoney where Discrible is not null"_s), QStringList{u"0"_s});
        // After a refusal the window stays in add mode with the ok tool visible, so the input can
        // be corrected and saved again.
        QCOMPARE(w->editMode(), u"add"_s);
        QVERIFY(w->toolAction(u"ok"_s)->isVisible());
        return;
    }
    QVERIFY(w->editMode().isEmpty());
    QVERIFY(!w->toolAction(u"ok"_s)->isVisible());
    // No technician was picked, so the entry goes to 008, the one shown. AppTime stays null
    // because AppNameBox was left empty; pickedTechnicians() fills it and expects a time.
    QCOMPARE(TestDb::rows(u"select EmpCode,EmpName,Discrible,AppTime,UserCode from EmpMoney where Discrible is not null"_s),
             QStringList{u"008 李四 O'Neil's null U01"_s});
    QCOMPARE(w->grid()->rowCount(), 4);
}

void TstLedger::pickedTechnicians()
{
    open();
    click(u"add"_s);
    w->pickButton()->click();
    // The panel's ticks reach the technician box only with confirm().
    tick(w->pickPanel()->list(0), {u"009"_s, u"010"_s});
    w->pickPanel()->confirm();
    // Each technician is followed by a comma, the last one too.
    QCOMPARE(w->box(frmrepEmpZh::TechBox)->text(), u"009  王五,010  赵六,"_s);
    w->box(frmrepEmpZh::DebitBox)->setText(u"20"_s);
    w->box(frmrepEmpZh::AppNameBox)->setText(u"经理"_s);
    click(u"ok"_s);
    // One save writes a separate entry with the full amount for each picked technician; the 20 is
    // not divided.
    QCOMPARE(TestDb::rows(u"select EmpCode,EmpName,AddMoney,AppName from EmpMoney where AddMoney=20 order by EmpCode"_s),
             (QStringList{u"009 王五 20 经理"_s, u"010 赵六 20 经理"_s}));
    QCOMPARE(TestDb::rows(u"select count(*) from EmpMoney where AddMoney=20 and AppTime is not null"_s), QStringList{u"2"_s});
    QCOMPARE(w->tree()->topLevelItem(0)->childCount(), 3);
}

void TstLedger::deleteOwnEntriesOnly()
{
    open();
    // Rows are in date order: 0 is U01's entry, 1 is U02's, 2 the one without an owner.
    w->grid()->setCurrentRow(1);   // U02's entry
    click(u"delete"_s);
    QCOMPARE(Messages::lastText(), u"该条记录不是您登录的，您无权删除它！"_s);
    QCOMPARE(w->grid()->rowCount(), 3);
    Messages::clear();
    w->grid()->setCurrentRow(2);   // no owner: anyone may; Cancel at the second question keeps it
    // Deleting asks twice, and both questions must be answered with OK. The messages were cleared
    // above, so the count of 2 belongs to this attempt.
    Messages::script({Messages::AnsOk, Messages::AnsCancel});
    click(u"delete"_s);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(w->grid()->rowCount(), 3);
    Messages::script({Messages::AnsOk, Messages::AnsOk});
    click(u"delete"_s);
    QCOMPARE(w->grid()->rowCount(), 2);
    // Without the fine of 50 the balance is 300 - 100.
    QCOMPARE(w->box(frmrepEmpZh::BalanceBox)->text(), u"200.00"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from EmpMoney"_s), QStringList{u"2"_s});
}

void TstLedger::importCommissions()
{
    // Only the first row may be booked: 010 has a sum of 0, 011 a null one, and 012 belongs to
    // U02. The blank after 009 must be gone in the ledger.
    DBConn().exec(u"insert into EmpBillSum (UserCode,EmpCode,EmpName,EmpSumMoney,ModiTime) values "
                  "('U01','009 ','王五',300,'2024-06-01 10:00:00'),('U01','010','赵六',0,'2024-06-01 10:00:00'),"
                  "('U01','011','钱七',NULL,'2024-06-01 10:00:00'),('U02','012','孙八',50,'2024-06-01 10:00:00')"_s);
    open();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(u"Import"_s);
    QCOMPARE(Messages::shown().size(), 2);
    // The date comes from the rows' ModiTime. Nothing stands on either side of 至 because the
    // seeded rows carry no period.
    QCOMPARE(Messages::shown().first().text, u"确认导入2024-06-01计算出来的至的提成数据吗？"_s);
    // The commission goes to AddMoney with 0 in DecMoney. 008 is left out of the query because
    // init() gave it a 提成 entry.
    QCOMPARE(TestDb::rows(u"select EmpCode,EmpName,ItemKind,Discrible,AddMoney,DecMoney from EmpMoney where ItemKind='提成' and EmpCode<>'008'"_s),
             QStringList{u"009 王五 提成 至提成 300 0"_s});
    // a second import books again after its two confirmations; No at the second writes nothing
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    click(u"Import"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from EmpMoney where EmpCode='009'"_s), QStringList{u"1"_s});
}

void TstLedger::printFormula()
{
    open();
    w->periodBox()->setChecked(true);
    w->picker(0)->setDate(QDate(2024, 5, 1));
    w->picker(1)->setDate(QDate(2024, 5, 31));
    w->kindBox()->setCurrentText(u"押金"_s);
    w->query();
    click(u"PrintAll"_s);
    // The end date 31 May becomes "before 1 June", which keeps entries made at any time on the
    // last day.
    QCOMPARE(m_formula, u"{%Sdate}>='2024-05-01' and {%Sdate}<'2024-06-01'  and {EmpMoney.ItemKind}='押金'"_s);
    click(u"Print"_s);
    // Print adds the current technician to the same conditions, in the "code  name" form with two
    // blanks that the tree shows.
    QCOMPARE(m_formula, u"{%Sdate}>='2024-05-01' and {%Sdate}<'2024-06-01'  and {@GrpName}='008  李四' and {EmpMoney.ItemKind}='押金'"_s);
    QVERIFY(Messages::shown().isEmpty());
}

void TstLedger::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << u"1000.5"_s << true;
    QTest::newRow("minus") << u"-3"_s << true;
    QTest::newRow("grouped") << u"1,000"_s << false;
    QTest::newRow("two points") << u"1.2.3"_s << false;
}

void TstLedger::amounts()
{
    QFETCH(QString, text);
    // A text is refused as a whole: 1.2.3 must not pass as 1.2, nor 1,000 as 1 or 1000.
    QTEST(TechLedger::amount(text).has_value(), "accepted");
}

QB_TEST_MAIN(TstLedger)
#include "tst_ledger.moc"
