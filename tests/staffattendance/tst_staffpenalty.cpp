#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "../techattendance/Typing.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/Windows.h"
#include "staffattendance/StaffAttendanceWindows.h"
#include "techattendance/frmEMP_Penalty.h"
#include "techattendance/frmEMP_Penalty_Add.h"
#include "techattendance/frmEMP_Penalty_Print.h"

#include <QComboBox>
#include <QFileInfo>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The staff's penalties and rewards on the technicians' register, entry and statistics windows.
class TstStaffPenalty : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerStaffAttendanceWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup();
    void entry_data();
    void entry();
    void rewardEntry();
    void pickList();
    void tooLongText();
    void registerCaptionsAndPrint();
    void auditedRow();
    void sideBySide();
    void statistics();

private:
    frmEMP_Penalty_Add *entryDialog(int mode, const QVariant &param = QString());
    frmEMP_Penalty *openRegister(int mode);
    static void clickTool(FunctionWindow *f, const QString &key) { QTest::mouseClick(f->toolButton(key), Qt::LeftButton); }
    static void fill(frmEMP_Penalty_Add *d, const QString &code, const QString &money, const QString &score,
                     const QString &reason);
    static qint64 add(const QString &code, int type, double money, const QString &date, const QVariant &affirmed = {},
                      const QVariant &cancelled = {});
    static QStringList codes(frmEMP_Penalty *r)
    {
        QStringList out;
        for (int i = 0; i < r->grid()->rowCount(); ++i)
            out << r->grid()->textAt(i, u"工号"_s);
        return out;
    }
};

void TstStaffPenalty::init()
{
    WindowTest::init(u"op1"_s);
    DBConn().exec(u"insert into S_Employee (CODE,NAME,SEX,DEP_CODE,Leave_Date) values ('002','李四','女','前台',null),"
                  "('001','张三','男','前台',null),('009','王五','男','前台','2020-01-01 00:00:00')"_s);
}

void TstStaffPenalty::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

qint64 TstStaffPenalty::add(const QString &code, int type, double money, const QString &date, const QVariant &affirmed,
                            const QVariant &cancelled)
{
    return DBConn().insertIdentity(u"insert into S_Emp_Penalty (Code,PenaltyType,Penalty_Money,Penalty_Score,Penalty_Reason,"
                                   "Penalty_Date,UserCode,ModiTime,Affirm_ModiTime,Cancel_ModiTime) values (?,?,?,1,'迟到',?,'op0',?,?,?)"_s,
                                   {code, type, money, date, date, affirmed, cancelled});
}

frmEMP_Penalty_Add *TstStaffPenalty::entryDialog(int mode, const QVariant &param)
{
    g().PenaltyMode = short(mode);
    g().FormParam = param;
    return open<frmEMP_Penalty_Add>(u"frmSEmp_Penalty_Add"_s);
}

frmEMP_Penalty *TstStaffPenalty::openRegister(int mode)
{
    g().PenaltyMode = short(mode);
    auto *r = open<frmEMP_Penalty>(u"frmSEmp_Penalty"_s);
    r->periodPicker(0)->setDateTime(QDateTime::fromString(u"2020-03-01 00:00:00"_s, ServerTime::kFormat));
    r->periodPicker(1)->setDateTime(QDateTime::fromString(u"2020-04-01 00:00:00"_s, ServerTime::kFormat));
    clickTool(r, u"view"_s);
    return r;
}

void TstStaffPenalty::fill(frmEMP_Penalty_Add *d, const QString &code, const QString &money, const QString &score,
                           const QString &reason)
{
    typeText(d->codeBox(), code);
    typeText(d->moneyBox(), money);
    typeText(d->scoreBox(), score);
    typeText(d->reasonBox()->lineEdit(), reason);
}

void TstStaffPenalty::entry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    QTest::newRow("points only") << "001" << "" << "2" << "迟到" << QString();
    QTest::newRow("both zero") << "001" << "0" << "0" << "迟到" << "金额与分数不能同时为0!";
    QTest::newRow("negative") << "001" << "" << "-1" << "迟到" << "输入的金额或分数不能为负数!";
    QTest::newRow("leaver") << "009" << "5" << "" << "迟到" << "此工号不存在或已离职，请重新输入！";
    QTest::newRow("quote") << "x' or '1'='1" << "5" << "" << "迟到" << "此工号不存在或已离职，请重新输入！";
    QTest::newRow("no reason") << "001" << "5" << "" << "" << "罚款原因不能为空!";
}

void TstStaffPenalty::entry()
{
    QFETCH(QString, code);
    QFETCH(QString, money);
    QFETCH(QString, score);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    auto *d = entryDialog(0);
    QCOMPARE(d->windowTitle(), u"登记员工罚款"_s);
    fill(d, code, money, score, reason);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    if (!message.isEmpty()) {
        QCOMPARE(Messages::lastText(), message);
        QCOMPARE(TestDb::rows(u"select count(*) from S_Emp_Penalty"_s), QStringList{u"0"_s});
        return;
    }
    QCOMPARE(Messages::shown().at(0).text, u"是否确认对此员工的罚款登记？"_s);
    QCOMPARE(TestDb::rows(u"select Code,Penalty_Money,Penalty_Score,PenaltyType,Affirm_ModiTime,Affirm_UserCode,Cancel_ModiTime,"
                          "Cancel_UserCode,UserCode from S_Emp_Penalty"_s),
             QStringList{u"001 0 2 0 null null null null op1"_s});
    QCOMPARE(g().FormParam.toString(), u"OK"_s);
}

void TstStaffPenalty::rewardEntry()
{
    auto *d = entryDialog(1);
    QCOMPARE(d->windowTitle(), u"登记员工奖励"_s);
    fill(d, u"002"_s, u"8.5"_s, QString(), u"好评"_s);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().at(0).text, u"是否确认对此员工的奖励登记？"_s);
    QCOMPARE(TestDb::rows(u"select Code,Penalty_Money,PenaltyType from S_Emp_Penalty"_s), QStringList{u"002 8.5 1"_s});
    DBConn().exec(u"update S_Emp_Penalty set Penalty_Date='2020-03-02 10:00:00'"_s);
    QCOMPARE(codes(openRegister(0)), QStringList());
    QCOMPARE(codes(openRegister(1)), QStringList{u"002"_s});
}

void TstStaffPenalty::pickList()
{
    auto *d = entryDialog(0);
    QVERIFY(d->pickButton());
    QVERIFY(!d->pickPanel()->isOpen());
    QTest::mouseClick(d->pickButton(), Qt::LeftButton);
    QVERIFY(d->pickPanel()->isOpen());
    QCOMPARE(d->pickGrid()->rowCount(), 2);   // in service, by code
    QCOMPARE(d->pickGrid()->textAt(0, u"工号"_s), u"001"_s);
    QCOMPARE(d->pickGrid()->textAt(1, u"姓名"_s), u"李四"_s);
    QCOMPARE(d->pickGrid()->textAt(1, u"性别"_s), u"女"_s);
    clickCell(d->pickGrid(), 1, u"工号"_s);
    doubleClickCell(d->pickGrid(), 1, u"工号"_s);
    QVERIFY(!d->pickPanel()->isOpen());
    QCOMPARE(d->codeBox()->text(), u"002"_s);
    QTest::mouseClick(d->pickButton(), Qt::LeftButton);
    QVERIFY(d->pickPanel()->isOpen());
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!d->pickPanel()->isOpen());
    QCOMPARE(d->codeBox()->text(), u"002"_s);
    // a disposal result leaves the code and its pick list alone
    const qint64 id = add(u"001"_s, 0, 5, u"2020-03-02 10:00:00"_s);
    auto *e = entryDialog(0, id);
    QVERIFY(!e->pickButton()->isEnabled());
    QCOMPARE(e->codeBox()->text(), u"001"_s);
}

void TstStaffPenalty::tooLongText()
{
    auto *d = entryDialog(0);
    fill(d, u"001"_s, u"5"_s, QString(), QString(26, u'罚'));   // 52 bytes for a reason of 50
    Messages::script({Messages::AnsYes});
    QStringList found;   // what the guard would report of a statement the server refuses
    Database::setGuardReporter([&](const QString &f, const SourceWhere &) { found << f; });
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    TestDb::installGuardReporter();
    QVERIFY(found.isEmpty());   // refused before any statement is sent
    QCOMPARE(Messages::lastText(), u"“原因”最多只能输入50个字节（一个汉字占两个字节），请修改！"_s);
    QVERIFY(d->isVisible());
    QCOMPARE(g().FormParam.toString(), QString());
    QCOMPARE(TestDb::rows(u"select count(*) from S_Emp_Penalty"_s), QStringList{u"0"_s});
}

void TstStaffPenalty::registerCaptionsAndPrint()
{
    add(u"001"_s, 0, 12.5, u"2020-03-02 10:00:00"_s);
    add(u"002"_s, 0, 7, u"2020-05-02 10:00:00"_s);
    DBConn().exec(u"insert into S_Emp_Penalty (Code,PenaltyType,Penalty_Date,ModiTime) values ('002',null,?,?)"_s,
                  {u"2020-03-03 10:00:00"_s, u"2020-03-03 10:00:00"_s});
    auto *r = openRegister(0);
    QCOMPARE(r->windowTitle(), u"员工罚款登记"_s);
    QCOMPARE(r->grid()->caption(), u"员工罚款登记表"_s);
    QCOMPARE(r->stateBox()->currentText(), u"(全部)"_s);
    QCOMPARE(codes(r), (QStringList{u"001"_s, u"002"_s}));   // an untyped row is a penalty
    typeText(r->codeBox(), u"001"_s);
    clickTool(r, u"view"_s);
    QCOMPARE(r->selectionFormula(),
             u"{%PMT}>='2020-03-01 00:00:00' and {%PMT}<='2020-04-01 00:00:00' And {S_Emp_Penalty.PenaltyType}=0"
             " and {S_Emp_Penalty.CODE}='001'"_s);
    QString title, foot, file;
    int rows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &e) {
        title = e.formulaValue(u"RTitle"_s);
        foot = e.formulaValue(u"FootRemark"_s);
        file = QFileInfo(e.templateFile()).fileName();
        rows = e.rows().recordCount();
    });
    clickTool(r, u"print"_s);
    QCOMPARE(file, u"SEmp_Penalty.rpt"_s);
    QCOMPARE(title, u"2020-03-01 00:00:00 至 2020-04-01 00:00:00 员工罚款登记表"_s);
    QCOMPARE(foot, u"有效金额：12.50  有效分数：1   已作废金额：0.00  已作废分数：0"_s);
    QCOMPARE(rows, 1);
    // the monthly grid is the staff's
    QString opened;
    QVariant param;
    intercept([&](const QString &name, Windows::Mode) {
        opened = name;
        param = g().FormParam;
        return true;
    });
    clickTool(r, u"MonthRep"_s);
    QCOMPARE(opened, u"frmSRealWork"_s);
    QCOMPARE(param.toString(), u"Penalty"_s);
}

void TstStaffPenalty::auditedRow()
{
    const QString now = GetServerTime();
    add(u"001"_s, 0, 10, u"2020-03-02 10:00:00"_s, now);
    auto *r = openRegister(0);
    clickTool(r, u"dispose"_s);
    QCOMPARE(Messages::lastText(), u"已审核，不能再更改！"_s);
    clickTool(r, u"affirm"_s);
    QCOMPARE(Messages::lastText(), u"已审核，不可以重复审核！"_s);
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    clickTool(r, u"cancel"_s);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text, u"该记录已审核还要作废吗？"_s);
    QCOMPARE(Messages::shown().at(1).text, u"是否要将此记录作废吗？"_s);
    QCOMPARE(TestDb::rows(u"select Cancel_ModiTime from S_Emp_Penalty"_s), QStringList{u"null"_s});
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    clickTool(r, u"cancel"_s);
    QCOMPARE(TestDb::rows(u"select Cancel_UserCode from S_Emp_Penalty where Cancel_ModiTime is not null"_s), QStringList{u"op1"_s});
    clickTool(r, u"cancel"_s);
    QCOMPARE(Messages::lastText(), u"此记录已作废，当前操作无效！"_s);
    clickTool(r, u"affirm"_s);
    QCOMPARE(Messages::lastText(), u"已作废，不可以操作！"_s);
    // an entry audited at another station meanwhile is not audited twice
    const qint64 other = add(u"002"_s, 0, 10, u"2020-03-03 10:00:00"_s);
    clickTool(r, u"view"_s);
    clickCell(r->grid(), 1, u"工号"_s);
    DBConn().exec(u"update S_Emp_Penalty set Affirm_ModiTime=?,Affirm_UserCode='op9' where ID=?"_s, {now, other});
    Messages::script({Messages::AnsYes});
    clickTool(r, u"affirm"_s);
    QCOMPARE(Messages::lastText(), u"已审核，不可以重复审核！"_s);
    QCOMPARE(TestDb::rows(u"select Affirm_UserCode from S_Emp_Penalty where ID=?"_s, {other}), QStringList{u"op9"_s});
}

void TstStaffPenalty::sideBySide()
{
    add(u"001"_s, 0, 10, u"2020-03-02 10:00:00"_s);
    add(u"002"_s, 1, 10, u"2020-03-02 10:00:00"_s);
    auto *penalty = openRegister(0);
    auto *reward = openRegister(1);
    QCOMPARE(reward->windowTitle(), u"员工奖励登记"_s);
    QCOMPARE(reward->grid()->caption(), u"员工奖励登记表"_s);
    QCOMPARE(penalty->grid()->caption(), u"员工罚款登记表"_s);
    QCOMPARE(codes(penalty), QStringList{u"001"_s});
    QCOMPARE(codes(reward), QStringList{u"002"_s});
    QVariant mode;
    QString opened;
    intercept([&](const QString &name, Windows::Mode) {
        opened = name;
        mode = g().PenaltyMode;
        return true;
    });
    clickTool(penalty, u"add"_s);
    QCOMPARE(opened, u"frmSEmp_Penalty_Add"_s);
    QCOMPARE(mode.toInt(), 0);
    clickTool(reward, u"SumTj"_s);
    QCOMPARE(opened, u"frmSEMP_Penalty_Print"_s);
    QCOMPARE(mode.toInt(), 1);
    clickTool(penalty, u"view"_s);
    QCOMPARE(int(g().PenaltyMode), 0);
}

void TstStaffPenalty::statistics()
{
    const QString now = GetServerTime();
    add(u"002"_s, 0, 10, u"2020-03-02 10:00:00"_s, now);
    add(u"002"_s, 0, 5, u"2020-03-03 10:00:00"_s, now);
    add(u"001"_s, 0, 7, u"2020-03-03 10:00:00"_s, now, now);   // void
    add(u"001"_s, 0, 3, u"2020-03-03 10:00:00"_s);             // not audited
    add(u"001"_s, 1, 9, u"2020-03-03 10:00:00"_s, now);        // a reward
    g().PenaltyMode = 0;
    auto *s = open<frmEMP_Penalty_Print>(u"frmSEMP_Penalty_Print"_s);
    QCOMPARE(s->windowTitle(), u"员工罚款统计"_s);
    for (int i = 0; i < 2; ++i)
        s->periodPicker(i)->setDateTime(QDateTime::fromString(i ? u"2020-04-01 00:00:00"_s : u"2020-03-01 00:00:00"_s,
                                                              ServerTime::kFormat));
    QString title, file;
    int rows = -1;
    ReportEngine::setPreviewHook([&](const ReportEngine &e) {
        title = e.formulaValue(u"RTitle"_s);
        file = QFileInfo(e.templateFile()).fileName();
        rows = e.rows().recordCount();
    });
    // 打印 before any run runs the statistics first
    QTest::mouseClick(s->printButton(), Qt::LeftButton);
    QVERIFY(s->hasRun());
    QCOMPARE(file, u"SEmp_Penalty_EmpPrint.rpt"_s);
    QCOMPARE(title, u"2020-03-01 00:00:00 至 2020-04-01 00:00:00统计员工罚款报表"_s);
    QCOMPARE(rows, 2);
    QCOMPARE(s->grid()->rowCount(), 1);
    QCOMPARE(s->grid()->column(0).caption, u"员工工号"_s);
    QCOMPARE(s->grid()->textAt(0, u"员工工号"_s), u"002"_s);
    QCOMPARE(s->grid()->textAt(0, u"金额"_s), u"15.00"_s);
    QCOMPARE(s->totalsLabel()->text(), u"有效金额：15.00  有效分数：2   已作废金额：0.00  已作废分数：0"_s);
    s->stateBox()->setCurrentIndex(1);
    QTest::mouseClick(s->runButton(), Qt::LeftButton);
    QCOMPARE(s->grid()->rowCount(), 1);
    QCOMPARE(s->grid()->textAt(0, u"金额"_s), u"3.00"_s);
}

QB_TEST_MAIN(TstStaffPenalty)
#include "tst_staffpenalty.moc"
