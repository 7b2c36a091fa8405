#include "main/TestMain.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/frmEmpGongZi.h"
#include "commissions/frmEmpGongZi_ListAdd.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"
#include "support/WorkSpan.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The commission sheets window and the add-sub-table dialog, driven as the operator does.
class TstSheets : public QObject, public WindowTest<frmEmpGongZi> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCommissionsWindows(); }
    void init()
    {
        WindowTest::init(u"007"_s);
        windowSize = {700, 450};
    }
    void cleanup() { WindowTest::cleanup(); }
    void freshDatabaseHoldsTheTables();
    void addSheet();
    void kindChange();
    void renameAndRefusedWrite();
    void deleteSheet();
    void listHandsTheSheetOver();
    void proposal();
    void refusals_data();
    void refusals();
    void addSubTable();

private:
    static int sheet(const QString &name, int kind = 0);
    static int subTable(int sheetId, const QString &name, const QString &start, const QString &end);
    void click(const QString &key) { w->toolButton(key)->click(); }
    QColor kindColour(int row) const
    {
        const int c = w->grid()->columnIndex(u"类别"_s);
        return w->grid()->model()->index(row, c).data(Qt::BackgroundRole).value<QColor>();
    }
    static void confirm(QWidget *d)
    {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == u"确 认"_s)
                return b->click();
        QFAIL("no confirm button");
    }
    frmEmpGongZi_ListAdd *openDialog(int sheetId)
    {
        g().FormParam = sheetId;
        auto *d = new frmEmpGongZi_ListAdd;
        d->setAttribute(Qt::WA_DeleteOnClose);
        verifyExposed(d);
        return d;
    }
};

int TstSheets::sheet(const QString &name, int kind)
{
    return int(DBConn().insertIdentity(
        u"insert into EmpGongZi_Bills (ItemName,ItemType,UserCode,ModiTime) values (?,?,'001','2024-01-01 10:00:00')"_s,
        {name, kind}));
}

int TstSheets::subTable(int sheetId, const QString &name, const QString &start, const QString &end)
{
    return int(DBConn().insertIdentity(
        u"insert into EmpGongZi_Bills (SourceID,ItemName,WorkStartTime,WorkEndTime) values (?,?,?,?)"_s,
        {sheetId, name, start, end}));
}

void TstSheets::freshDatabaseHoldsTheTables()
{
    for (const char *t : {"EmpGongZi_Bills", "EmpGongZi_OrderList", "EmpGongZi_PriceTC", "EmpGongZi_Sum",
                          "Emp_ShangZhongShu", "Emp_ShangZhongShu_List", "Emp_ShangZhongShu_Set"})
        QVERIFY2(DBConn().tableExists(QString::fromLatin1(t)), t);
    QVERIFY(DBConn().columnExists(u"EmpGongZi_Sum"_s, u"Depart_Name"_s));
    QVERIFY(DBConn().columnExists(u"Center_Orders"_s, u"Odditional_2"_s));
    QVERIFY(DBConn().columnExists(u"Orders"_s, u"Card_PriceMode"_s));
}

void TstSheets::addSheet()
{
    const WorkSpan span;
    const int other = sheet(u"四月提成"_s);
    subTable(other, u"六月提成"_s, u"2024-05-01 00:00:00"_s, u"2024-05-02 00:00:00"_s);
    open();
    Messages::scriptInput(u"五月提成"_s);
    click(u"add"_s);
    QVERIFY(Messages::shown().last().text.startsWith(u"请输入新增的提成表名称"_s));
    QCOMPARE(w->grid()->textAt(0, u"提成表名称"_s), u"五月提成"_s);
    QCOMPARE(w->grid()->textAt(0, u"类别"_s), u"按开单时间统计"_s);
    QCOMPARE(kindColour(0), QColor(172, 200, 168));
    QCOMPARE(w->grid()->textAt(0, u"操作员"_s), u"007"_s);
    const QDateTime stamp = w->grid()->valueAt(0, u"操作时间"_s).toDateTime();
    QCOMPARE(span.misses(stamp), QString());
    QCOMPARE(w->counterLabel()->text(), u"1/2"_s);

    // a trailing blank names the same sheet; a sub-table's name does not count; a quote is kept
    Messages::clear();
    Messages::scriptInput(u"五月提成 "_s);
    click(u"add"_s);
    QCOMPARE(Messages::lastText(), u"该名称已存在，不可以重复"_s);
    Messages::scriptInput(u"六月提成"_s);
    click(u"add"_s);
    Messages::scriptInput(u"O'Neil"_s);
    click(u"add"_s);
    QCOMPARE(TestDb::rows(u"select ItemName from EmpGongZi_Bills where SourceID is null order by ID"_s),
             QStringList({u"四月提成"_s, u"五月提成"_s, u"六月提成"_s, u"O'Neil"_s}));

    // a name wider than its column is refused in the program's words, naming the prompt
    Messages::clear();
    Messages::scriptInput(QString(26, QChar(0x957F)));
    click(u"add"_s);
    QCOMPARE(Messages::lastText(), u"“新增的提成表名称”最多只能输入50个字节（一个汉字占两个字节），请修改！"_s);
    QCOMPARE(w->grid()->rowCount(), 4);

    // cancelled or empty: nothing added, nothing shown
    Messages::clear();
    Messages::scriptInput(std::nullopt);
    click(u"add"_s);
    Messages::scriptInput(QString());
    click(u"add"_s);
    QCOMPARE(Messages::shown().size(), 2);   // the two input boxes
    QCOMPARE(w->grid()->rowCount(), 4);
}

void TstSheets::kindChange()
{
    const WorkSpan span;
    const int plain = sheet(u"甲"_s);
    const int withSub = sheet(u"乙"_s);
    subTable(withSub, u"S1"_s, u"2024-05-01 00:00:00"_s, u"2024-05-02 00:00:00"_s);
    open();
    QCOMPARE(rowOf(u"提成表名称"_s, u"乙"_s), 0);

    Messages::script({Messages::AnsNo});
    QVERIFY(GridDriver::chooseIn(w->grid(), 0, u"类别"_s, u"按结帐时间统计"_s));
    QCOMPARE(Messages::lastText(), u"该提成表已设有子表，是否要继续更改类别？"_s);
    QCOMPARE(w->grid()->textAt(0, u"类别"_s), u"按开单时间统计"_s);
    QCOMPARE(TestDb::rows(u"select ItemType, UserCode from EmpGongZi_Bills where ID=?"_s, {withSub}),
             QStringList{u"0 001"_s});

    Messages::script({Messages::AnsYes});
    QVERIFY(GridDriver::chooseIn(w->grid(), 0, u"类别"_s, u"按结帐时间统计"_s));
    QCOMPARE(TestDb::rows(u"select ItemType, UserCode from EmpGongZi_Bills where ID=?"_s, {withSub}),
             QStringList{u"1 007"_s});
    const QDateTime stamp = DBConn().scalar(u"select ModiTime from EmpGongZi_Bills where ID=?"_s, {withSub}).toDateTime();
    QCOMPARE(span.misses(stamp), QString());
    QCOMPARE(kindColour(0), QColor(255, 159, 159));

    Messages::clear();
    QVERIFY(GridDriver::chooseIn(w->grid(), 1, u"类别"_s, u"按结帐时间统计"_s));
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar(u"select ItemType from EmpGongZi_Bills where ID=?"_s, {plain}).toInt(), 1);
}

void TstSheets::renameAndRefusedWrite()
{
    const int id = sheet(u"甲"_s);
    sheet(u"乙"_s);
    open();
    w->grid()->setCurrentRow(1);
    // another sheet's name is taken; the stamp stays
    Messages::scriptInput(u"乙"_s);
    click(u"change"_s);
    QCOMPARE(TestDb::rows(u"select ItemName, UserCode from EmpGongZi_Bills where ID=?"_s, {id}),
             QStringList{u"乙 001"_s});

    // a name the database refuses is reported and the stored name stays shown
    Messages::clear();
    DBConn().execScript(u"create trigger NoRename before update of ItemName on EmpGongZi_Bills "
                        "begin select raise(abort, 'rename refused'); end"_s);
    Messages::scriptInput(u"丙"_s);
    click(u"change"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QVERIFY(Messages::lastText().contains(u"rename refused"_s));
    QCOMPARE(DBConn().scalar(u"select ItemName from EmpGongZi_Bills where ID=?"_s, {id}).toString(), u"乙"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w->grid()->textAt(w->grid()->currentRow(), u"提成表名称"_s), u"乙"_s, kLongWait);
    QVERIFY(!w->grid()->recordset().isRowDirty(w->grid()->currentRow()));

    // a kind the database refuses stays pending in its row, where the cursor stays; the row above keeps
    // its kind, and Escape takes the refused one back
    Messages::clear();
    DBConn().execScript(u"create trigger NoKind before update of ItemType on EmpGongZi_Bills "
                        "begin select raise(abort, 'kind refused'); end"_s);
    QVERIFY(GridDriver::chooseIn(w->grid(), 1, u"类别"_s, u"按结帐时间统计"_s));
    QTRY_COMPARE(Messages::shown().size(), 1);
    QCOMPARE(w->grid()->currentRow(), 1);
    QCOMPARE(w->grid()->textAt(1, u"类别"_s), u"按结帐时间统计"_s);
    QCOMPARE(w->grid()->textAt(0, u"类别"_s), u"按开单时间统计"_s);
    GridDriver::key(w, Qt::Key_Escape);
    QCOMPARE(w->grid()->textAt(1, u"类别"_s), u"按开单时间统计"_s);
    QCOMPARE(TestDb::rows(u"select ItemType from EmpGongZi_Bills where SourceID is null"_s), QStringList({u"0"_s, u"0"_s}));
}

void TstSheets::deleteSheet()
{
    const int withSub = sheet(u"甲"_s);
    subTable(withSub, u"S1"_s, u"2024-05-01 00:00:00"_s, u"2024-05-02 00:00:00"_s);
    const int empty = sheet(u"乙"_s);
    DBConn().exec(u"insert into EmpGongZi_Sum (Bill_SourceID, EmpCode) values (?, '001'), (?, '002')"_s,
                  {empty, withSub});
    open();
    w->grid()->setCurrentRow(1);
    click(u"del"_s);
    QCOMPARE(Messages::lastText(), u"该提成表已有明细，不可以删除！"_s);

    w->grid()->setCurrentRow(0);
    Messages::script({Messages::AnsNo});
    click(u"del"_s);
    QCOMPARE(Messages::lastText(), u"是否删除该提成表?"_s);
    QCOMPARE(w->grid()->rowCount(), 2);
    Messages::script({Messages::AnsYes});
    click(u"del"_s);
    QCOMPARE(TestDb::rows(u"select ItemName from EmpGongZi_Bills where SourceID is null"_s), QStringList{u"甲"_s});
    QCOMPARE(TestDb::rows(u"select Bill_SourceID from EmpGongZi_Sum"_s), QStringList{QString::number(withSub)});
    QCOMPARE(w->grid()->rowCount(), 1);
}

void TstSheets::listHandsTheSheetOver()
{
    open();
    // on an empty list change, del and list do nothing
    QStringList opened;
    intercept([&](const QString &cls, Windows::Mode mode) {
        opened << cls + (mode == Windows::Modal ? u" modal"_s : QString());
        return true;
    });
    for (const char *k : {"change", "del", "list"})
        click(QString::fromLatin1(k));
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(opened.isEmpty());

    const int id = sheet(u"五月"_s);
    Messages::scriptInput(u"六月"_s);
    click(u"add"_s);
    w->grid()->setCurrentRow(1);
    click(u"list"_s);
    QCOMPARE(opened, QStringList{u"frmEmpGongZi_List modal"_s});
    QCOMPARE(g().FormParam.toInt(), id);
    QCOMPARE(g().FormParam2.toString(), u"五月"_s);
}

void TstSheets::proposal()
{
    const WorkSpan span;
    const int s = sheet(u"甲"_s);
    auto *d = openDialog(s);
    QCOMPARE(span.misses(d->startBox()->dateTime(), 1), QString());   // a second on from now
    QCOMPARE(d->startBox()->dateTime().secsTo(d->endBox()->dateTime()), 86400 - 1);
    QCOMPARE(d->startBox()->accessibleName(), u"开始时间"_s);
    d->close();

    subTable(s, u"S1"_s, u"2020-03-01 00:00:00"_s, u"2020-03-01 23:59:59"_s);
    subTable(s, u"S2"_s, u"2020-03-02 00:00:00"_s, u"2020-03-02 23:59:59"_s);
    d = openDialog(s);
    QCOMPARE(d->startBox()->dateTime(), QDateTime(QDate(2020, 3, 3), QTime(0, 0, 0)));
    QCOMPARE(d->endBox()->dateTime(), QDateTime(QDate(2020, 3, 3), QTime(23, 59, 59)));
    d->nameBox()->setText(u"S3"_s);
    Messages::script({Messages::AnsYes});
    confirm(d);
    QCOMPARE(Messages::lastText(), u"新增子表成功"_s);
}

void TstSheets::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    const QString overlap = u"所选的时间段和已存在子表(S1)的时间段重复"_s;
    QTest::newRow("blank name") << u"   "_s << u"2024-06-01 00:00:00"_s << u"2024-06-02 00:00:00"_s
                                << u"子表名称不可以为空"_s;
    QTest::newRow("equal times") << u"N"_s << u"2024-06-01 00:00:00"_s << u"2024-06-01 00:00:00"_s
                                 << u"开始时间不可以大于结束时间！"_s;
    QTest::newRow("name of the sheet") << u"s1 "_s << u"2024-06-01 00:00:00"_s << u"2024-06-02 00:00:00"_s
                                       << u"该名称在本提成表中已存在，不可以重复！"_s;
    QTest::newRow("inside") << u"N"_s << u"2024-05-01 10:00:00"_s << u"2024-05-01 12:00:00"_s << overlap;
    QTest::newRow("enclosing") << u"N"_s << u"2024-04-30 00:00:00"_s << u"2024-05-03 00:00:00"_s << overlap;
    QTest::newRow("partly") << u"N"_s << u"2024-04-30 00:00:00"_s << u"2024-05-01 08:00:00"_s << overlap;
    QTest::newRow("at its last second") << u"N"_s << u"2024-05-02 07:59:59"_s << u"2024-05-03 00:00:00"_s
                                        << overlap;
}

void TstSheets::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    const int s = sheet(u"甲"_s);
    subTable(s, u"S1"_s, u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    auto *d = openDialog(s);
    d->nameBox()->setText(name);
    d->startBox()->setDateTime(QDateTime::fromString(start, u"yyyy-MM-dd hh:mm:ss"_s));
    d->endBox()->setDateTime(QDateTime::fromString(end, u"yyyy-MM-dd hh:mm:ss"_s));
    confirm(d);
    QCOMPARE(Messages::lastText(), message);
    QVERIFY(d->isVisible());
    QCOMPARE(DBConn().scalar(u"select count(*) from EmpGongZi_Bills where SourceID=?"_s, {s}).toInt(), 1);
    d->close();
}

void TstSheets::addSubTable()
{
    const int s = sheet(u"甲"_s);
    subTable(s, u"S1"_s, u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    const int other = sheet(u"乙"_s);
    subTable(other, u"N'1"_s, u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    auto *d = openDialog(s);
    QTest::keyClicks(d->nameBox(), u"N'1"_s);
    d->startBox()->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(8, 0, 0)));
    d->endBox()->setDateTime(QDateTime(QDate(2024, 5, 3), QTime(7, 59, 59)));
    Messages::script({Messages::AnsNo});
    confirm(d);
    QCOMPARE(Messages::lastText(), u"是否确认新增子表:N'1?"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from EmpGongZi_Bills where SourceID=?"_s, {s}).toInt(), 1);
    Messages::script({Messages::AnsYes});
    confirm(d);
    QCOMPARE(Messages::lastText(), u"新增子表成功"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), kLongWait);
    QCOMPARE(TestDb::rows(u"select ItemName, WorkStartTime, WorkEndTime, LockUserCode, UserCode from EmpGongZi_Bills "
                          "where SourceID=? and ItemName<>'S1'"_s,
                          {s}),
             QStringList{u"N'1 2024-05-02 08:00:00 2024-05-03 07:59:59 null 007"_s});
}

QB_TEST_MAIN(TstSheets)
#include "tst_sheets.moc"
