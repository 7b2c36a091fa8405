#include "main/TestMain.h"
#include "technicians/TechnicianRecord.h"
#include "technicians/TechnicianWindows.h"
#include "technicians/frmEmploy.h"

#include "core/data/Database.h"
#include "core/data/Dialect.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "support/WorkSpan.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The technician list through its widgets: typed cells, filters, the items picker, the commands.
class TstTechList : public QObject, public WindowTest<frmEmploy> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void recordValues();
    void newRowChecksDefaultsAndStamp();
    void leftTechnicianIsLockedAndYellow();
    void filters_data();
    void filters();
    void itemsPicker();
    void deleteQuestions();
    void deleteRefusedWhileCodeHasHistory();
    void editorHandOverKeepsPlace();
    void printHoldsTheListedTechnicians();
    void numericCodeColumnBySetting();

private:
    static void tech(const QString &code, const QString &name, const QVariant &birth = QVariant(),
                     const QVariant &out = QVariant(), const QString &job = QString(),
                     const QVariant &in = QVariant());
    void click(const QString &key) { w->toolButton(key)->click(); }
    QStringList listed() const;
    QVariant field(const QString &code, const QString &f) const
    {
        return DBConn().scalar(u"select %1 from Employee where EmpCode=?"_s.arg(f), {code});
    }
};

void TstTechList::initTestCase()
{
    registerTechnicianWindows();
    TestDb::useSourceReports();
}

void TstTechList::init()
{
    WindowTest::init(u"008"_s);
    windowSize = {1200, 500};
    g().CfgEmpOld = u"18"_s;
}

void TstTechList::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

void TstTechList::tech(const QString &code, const QString &name, const QVariant &birth, const QVariant &out,
                       const QString &job, const QVariant &in)
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,BirthDay,OutJobDate,JobCode,InJobDate,Sex) values (?,?,?,?,?,?,0)"_s,
                  {code, name, birth, out, job.isEmpty() ? QVariant() : QVariant(job), in});
}

QStringList TstTechList::listed() const
{
    QStringList out;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        out << w->grid()->textAt(r, u"技师号"_s);
    return out;
}

void TstTechList::recordValues()
{
    const QDate today(2026, 1, 1);
    QCOMPARE(TechnicianRecord::age(QDate(2025, 12, 31), today), 1);
    for (const char *v : {"10", "9", "abc"})
        QCOMPARE(TechnicianRecord::listDefaultBirth(QString::fromLatin1(v), today), QDate(2007, 1, 1));
    QCOMPARE(TechnicianRecord::listDefaultBirth(u"25"_s, today), QDate(2001, 1, 1));
    for (const char *v : {"16", "18", "60", "词"})
        QCOMPARE(TechnicianRecord::editorDefaultBirth(QString::fromUtf8(v), today), QDate(2008, 1, 1));
    QCOMPARE(TechnicianRecord::editorDefaultBirth(u"25"_s, today), QDate(2001, 1, 1));
    QCOMPARE(TechnicianRecord::jobCodeOfEntry(u"01  技师"_s), u"01"_s);
    QCOMPARE(TechnicianRecord::priceList({u"001"_s, u"005"_s}), u"/001/005/"_s);
    QCOMPARE(TechnicianRecord::priceList({}), QString());
    QVERIFY(TechnicianRecord::priceListHas(u"/01/03/"_s, u"03"_s));
    QVERIFY(!TechnicianRecord::priceListHas(u"/01/03/"_s, u"0"_s));
    QCOMPARE(TechnicianRecord::mnemonic(u"A01"_s), u"A01"_s);
    QVERIFY(TechnicianRecord::blankCheck(u"A 01"_s));
    QVERIFY(!TechnicianRecord::blankCheck(u"A01"_s));
    // the shared database's form of the age and birthday pieces
    const Dialect server(Dialect::SqlServer);
    QCOMPARE(server.yearsBetween(u"BirthDay"_s, u"GETDATE()"_s), u"DATEDIFF(year,BirthDay,GETDATE())"_s);
    QCOMPARE(server.monthDay(u"BirthDay"_s), u"CONVERT(char(5),BirthDay,10)"_s);
}

void TstTechList::newRowChecksDefaultsAndStamp()
{
    const WorkSpan span;
    g().CfgEmpOld = u"9"_s;
    tech(u"001"_s, u"甲"_s, u"1990-01-01"_s);
    open();
    DataGrid *grid = w->grid();
    QCOMPARE(w->counterLabel()->text(), u"记录: 1/1"_s);
    const int line = grid->rowCount();
    QVERIFY(GridDriver::typeInto(grid, line, u"技师姓名"_s, u"乙"_s));
    QCOMPARE(Messages::lastText(), TechnicianRecord::EmptyCode);
    QCOMPARE(Messages::shown().last().title, u"技师信息"_s);
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 1, kLongWait);
    QVERIFY(GridDriver::typeInto(grid, line, u"技师号"_s, u"001"_s));
    QCOMPARE(Messages::lastText(), TechnicianRecord::DuplicateCode);
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 1, kLongWait);
    QVERIFY(GridDriver::typeInto(grid, line, u"技师号"_s, u"0 1"_s));
    QCOMPARE(Messages::lastText(), TechnicianRecord::BlankInCode);
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 1, kLongWait);
    Messages::clear();
    QVERIFY(GridDriver::typeInto(grid, line, u"技师号"_s, u"010"_s));
    QVERIFY(Messages::shown().isEmpty());
    const QDate today = QDate::currentDate();
    QCOMPARE(grid->text(u"工号助记码"_s), u"010"_s);
    QCOMPARE(grid->text(u"入职日期"_s), today.toString(u"yyyy-MM-dd"_s));
    QCOMPARE(grid->text(u"出生日期"_s), today.addYears(-19).toString(u"yyyy-MM-dd"_s));
    QCOMPARE(grid->text(u"性别"_s), u"女"_s);
    // a typed entry date stays through the later edits of the new row
    QVERIFY(GridDriver::typeInto(grid, line, u"入职日期"_s, u"2020-05-01"_s));
    QVERIFY(GridDriver::typeInto(grid, line, u"技师姓名"_s, u"乙"_s));
    QCOMPARE(grid->text(u"入职日期"_s), u"2020-05-01"_s);
    // leaving the row writes it with the stamp
    GridDriver::clickCell(grid, 0, u"技师姓名"_s);
    QCOMPARE(field(u"010"_s, u"EmpName"_s).toString(), u"乙"_s);
    QCOMPARE(field(u"010"_s, u"UserCode"_s).toString(), u"008"_s);
    QCOMPARE(field(u"010"_s, u"InJobDate"_s).toString().left(10), u"2020-05-01"_s);
    QCOMPARE(field(u"010"_s, u"Sex"_s).toInt(), 0);
    const QDateTime stamp = QDateTime::fromString(field(u"010"_s, u"ModiDate"_s).toString(), u"yyyy-MM-dd hh:mm:ss"_s);
    QCOMPARE(span.misses(stamp), QString());
    // a code once set is not changed in the grid, without a message
    Messages::clear();
    QVERIFY(GridDriver::typeInto(grid, 0, u"技师号"_s, u"005"_s));
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(field(u"001"_s, u"EmpName"_s).toString(), u"甲"_s);
    QCOMPARE(grid->textAt(0, u"技师号"_s), u"001"_s);
}

void TstTechList::leftTechnicianIsLockedAndYellow()
{
    tech(u"001"_s, u"甲"_s);
    tech(u"002"_s, u"乙"_s, QVariant(), u"2024-01-31"_s);
    open();
    DataGrid *grid = w->grid();
    const int left = rowOf(u"技师号"_s, u"002"_s);
    QCOMPARE(grid->model()->data(grid->model()->index(left, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    QVERIFY(grid->model()->data(grid->model()->index(0, 1), Qt::BackgroundRole).value<QColor>() != QColor(255, 255, 0));
    GridDriver::clickCell(grid, left, u"技师姓名"_s);
    QVERIFY(!grid->allowChange());
    GridDriver::clickCell(grid, 0, u"技师姓名"_s);
    QVERIFY(grid->allowChange());
}

void TstTechList::filters_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("formula");
    QTest::newRow("none") << 0 << 0 << "" << "" << "" << "" << QStringList{"001", "002", "003", "004"} << "";
    QTest::newRow("employed") << 1 << 0 << "" << "" << "" << "" << QStringList{"001", "002", "004"}
                              << "{Employee.OutJobDate}=''";
    QTest::newRow("left") << 2 << 0 << "" << "" << "" << "" << QStringList{"003"} << "{Employee.OutJobDate}<>''";
    QTest::newRow("job") << 0 << 2 << "" << "" << "" << "" << QStringList{"002"} << "{Employee.JobCode}='02'";
    QTest::newRow("code pattern") << 0 << 0 << "00*" << "" << "" << "" << QStringList{"001", "002", "003", "004"}
                                  << "{Employee.EmpCode}='00*'";
    QTest::newRow("stage name") << 0 << 0 << "" << "小红" << "" << "" << QStringList{"002"} << "{Employee.EmpName}='小红'";
    QTest::newRow("birthday") << 0 << 0 << "" << "" << "07-09" << "" << QStringList{"001", "003"} << "";
    QTest::newRow("july") << 0 << 0 << "" << "" << "07-01,07-31" << "" << QStringList{"001", "003", "004"} << "";
    QTest::newRow("aged 20 to 30") << 0 << 0 << "" << "" << "20,30" << "" << QStringList{"001", "004"} << "";
    QTest::newRow("aged 25") << 0 << 0 << "" << "" << "25" << "" << QStringList{"001"} << "";
    QTest::newRow("birth date") << 0 << 0 << "" << "" << "1960-07-09" << "" << QStringList{"003"} << "";
    QTest::newRow("entered or left") << 0 << 0 << "" << "" << "" << "2024-01-31" << QStringList{"002", "003"} << "";
    QTest::newRow("entered") << 1 << 0 << "" << "" << "" << "2024-01-31" << QStringList{"002"} << "{Employee.OutJobDate}=''";
    QTest::newRow("left on") << 2 << 0 << "" << "" << "" << "2024-01-31" << QStringList{"003"} << "{Employee.OutJobDate}<>''";
    QTest::newRow("no date") << 0 << 0 << "" << "" << "" << "soon" << QStringList{"001", "002", "003", "004"} << "";
}

void TstTechList::filters()
{
    QFETCH(int, state);
    QFETCH(int, job);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, birth);
    QFETCH(QString, date);
    QFETCH(QStringList, codes);
    QFETCH(QString, formula);
    const int year = QDate::currentDate().year();
    DBConn().exec(u"insert into JobKind (JobCode,JobName) values ('01','技师'),('02','按摩师')"_s);
    tech(u"001"_s, u"张三"_s, u"%1-07-09"_s.arg(year - 25), QVariant(), u"01"_s, u"2023-01-01"_s);
    tech(u"002"_s, u"李四"_s, u"%1-03-09"_s.arg(year - 40), QVariant(), u"02"_s, u"2024-01-31"_s);
    tech(u"003"_s, u"王五"_s, u"1960-07-09"_s, u"2024-01-31"_s, u"01"_s, u"2020-01-01"_s);
    tech(u"004"_s, u"赵六"_s, u"%1-07-31"_s.arg(year - 30), QVariant(), u"01"_s, u"2022-01-01"_s);
    DBConn().exec(u"update Employee set DearName='小红' where EmpCode='002'"_s);
    open();
    w->stateBox()->setCurrentIndex(state);
    w->jobBox()->setCurrentIndex(job);
    QTest::keyClicks(w->codeBox(), code);
    w->nameBox()->setText(name);   // Chinese text does not go through key clicks
    QTest::keyClicks(w->birthBox(), birth);
    QTest::keyClicks(w->dateBox(), date);
    click(u"View"_s);
    QCOMPARE(listed(), codes);
    QCOMPARE(w->reportFormula(), formula);
    QVERIFY(Messages::shown().isEmpty());
}

void TstTechList::itemsPicker()
{
    DBConn().exec(u"insert into Prices (PriceID,PriceName,TcEnable) values ('01','足疗',1),('02','按摩',1),('03','修脚',1),('09','茶水',0)"_s);
    tech(u"001"_s, u"甲"_s);
    DBConn().exec(u"update Employee set PriceList='/01/03/'"_s);
    open();
    DataGrid *grid = w->grid();
    QCOMPARE(grid->text(u"上钟项目列表"_s), u"足疗/修脚"_s);
    PickListPanel *p = w->itemsPanel();
    QCOMPARE(p->list(0)->count(), 3);
    QCOMPARE(p->list(0)->item(0)->text(), u"01  足疗"_s);
    GridDriver::clickCellButton(grid, 0, u"上钟项目列表"_s);
    QVERIFY(p->isVisible());
    QVERIFY(!grid->isEnabled());
    QCOMPARE(ticked(p->list(0)), QStringList({u"01"_s, u"03"_s}));
    tick(p->list(0), {u"01"_s, u"02"_s});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QVERIFY(!p->isVisible());
    QVERIFY(grid->isEnabled());
    QCOMPARE(field(u"001"_s, u"PriceList"_s).toString(), u"/01/02/"_s);
    QCOMPARE(grid->text(u"上钟项目列表"_s), u"足疗/按摩"_s);
    QVERIFY(field(u"001"_s, u"UserCode"_s).isNull());   // the picker writes no stamp
    // cancel leaves the cell; nothing ticked stores the empty text
    GridDriver::clickCellButton(grid, 0, u"上钟项目列表"_s);
    tick(p->list(0), {});
    QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    QCOMPARE(field(u"001"_s, u"PriceList"_s).toString(), u"/01/02/"_s);
    GridDriver::clickCellButton(grid, 0, u"上钟项目列表"_s);
    tick(p->list(0), {});
    QTest::mouseClick(p->okButton(), Qt::LeftButton);
    QCOMPARE(field(u"001"_s, u"PriceList"_s).toString(), QString());
    // nothing on the new-row line
    GridDriver::clickCellButton(grid, grid->rowCount(), u"上钟项目列表"_s);
    QVERIFY(!p->isVisible());
}

void TstTechList::deleteQuestions()
{
    tech(u"001"_s, u"甲"_s);
    tech(u"002"_s, u"乙"_s, QVariant(), u"2024-01-31"_s);
    tech(u"003"_s, u"丙"_s);
    open();
    DataGrid *grid = w->grid();
    // employed: two questions, No to the second keeps the row
    GridDriver::clickCell(grid, 0, u"技师姓名"_s);
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    click(u"Delete"_s);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text, u"该技师未离职，确认要删除吗？"_s);
    QCOMPARE(Messages::shown().at(0).title, u"提示"_s);
    QCOMPARE(Messages::shown().at(1).text, u"是否要确认要删除该技师吗？"_s);
    QCOMPARE(listed(), QStringList({u"001"_s, u"002"_s, u"003"_s}));
    Messages::clear();
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(u"Delete"_s);
    QCOMPARE(listed(), QStringList({u"002"_s, u"003"_s}));
    // left: one question
    Messages::clear();
    GridDriver::clickCell(grid, rowOf(u"技师号"_s, u"002"_s), u"技师姓名"_s);
    Messages::script({Messages::AnsYes});
    click(u"Delete"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(listed(), QStringList({u"003"_s}));
    // the grid's own delete asks once for an employed technician
    Messages::clear();
    Messages::script({Messages::AnsNo});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), u"该技师未离职，确认要删除吗？"_s);
    Messages::script({Messages::AnsYes});
    QVERIFY(grid->deleteCurrentRow());
    QCOMPARE(DBConn().scalar(u"select count(*) from Employee"_s).toInt(), 0);
}

void TstTechList::deleteRefusedWhileCodeHasHistory()
{
    tech(u"001"_s, u"甲"_s, QVariant(), u"2024-01-31"_s);
    tech(u"002"_s, u"乙"_s, QVariant(), u"2024-01-31"_s);
    DBConn().exec(u"insert into XiaoFei (EmpCode) values ('001')"_s);
    DBConn().exec(u"insert into Emp_Penalty (EmpCode) values ('001')"_s);
    open();
    Messages::script({Messages::AnsYes});
    click(u"Delete"_s);
    QCOMPARE(Messages::lastText(),
             u"技师号 001 还有小费、罚款记录，不可以删除！（删除后，再使用该工号的技师会接过这些记录）"_s);
    QCOMPARE(DBConn().scalar(u"select count(*) from Employee"_s).toInt(), 2);
    Messages::script({Messages::AnsYes});
    QVERIFY(!w->grid()->deleteCurrentRow());
    QCOMPARE(DBConn().scalar(u"select count(*) from Employee"_s).toInt(), 2);
    GridDriver::clickCell(w->grid(), 1, u"技师姓名"_s);
    Messages::script({Messages::AnsYes});
    click(u"Delete"_s);
    QCOMPARE(listed(), QStringList({u"001"_s}));
}

void TstTechList::editorHandOverKeepsPlace()
{
    QStringList opened;
    QVariantList ids, positions;
    intercept([&](const QString &cls, Windows::Mode) {
        opened << g().FormParam.toString();
        ids << g().EditRecordID;
        positions << g().EditRecordPos;
        return cls == u"frmEmp_Edit"_s;
    });
    // an empty list: Edit starts a new technician
    open();
    click(u"Edit"_s);
    click(u"InJob"_s);
    click(u"Remove"_s);
    QCOMPARE(opened, QStringList({u"Edit"_s}));
    QCOMPARE(ids.value(0).toInt(), 0);
    for (int i = 1; i <= 60; ++i)
        tech(u"%1"_s.arg(i, 3, 10, QChar(u'0')), u"技师%1"_s.arg(i), QVariant(),
             i == 41 ? QVariant(u"2024-01-31"_s) : QVariant());
    opened.clear();
    ids.clear();
    positions.clear();
    click(u"View"_s);
    DataGrid *grid = w->grid();
    QTableView *view = grid->view();
    grid->setCurrentRow(40);
    QCoreApplication::processEvents();
    view->verticalScrollBar()->setValue(35);
    QCOMPARE(view->rowAt(0), 35);
    click(u"InJob"_s);
    click(u"Remove"_s);   // a technician who left opens the leaving mode all the same
    click(u"Edit"_s);
    click(u"AddNew"_s);
    QCOMPARE(opened, QStringList({u"InJob"_s, u"Remove"_s, u"Edit"_s, u"AddNew"_s}));
    QCOMPARE(positions.value(0).toInt(), 41);
    QCOMPARE(ids.value(0).toInt(), DBConn().scalar(u"select ID from Employee where EmpCode='041'"_s).toInt());
    QCOMPARE(ids.value(3).toInt(), 0);
    QCOMPARE(grid->currentRow(), 40);
    QCOMPARE(view->rowAt(0), 35);
    // InJob on an employed technician does nothing
    grid->setCurrentRow(10);
    opened.clear();
    click(u"InJob"_s);
    QVERIFY(opened.isEmpty());
}

void TstTechList::printHoldsTheListedTechnicians()
{
    const int year = QDate::currentDate().year();
    tech(u"001"_s, u"甲"_s, u"%1-07-09"_s.arg(year - 25));
    tech(u"002"_s, u"乙"_s, u"%1-07-10"_s.arg(year - 25));
    tech(u"003"_s, u"丙"_s, u"%1-07-09"_s.arg(year - 25), u"2024-01-31"_s);
    open();
    w->stateBox()->setCurrentIndex(1);
    QTest::keyClicks(w->birthBox(), u"07-09"_s);
    click(u"View"_s);
    QStringList printed;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        const Recordset &rows = r.rows();
        for (int i = 0; i < rows.recordCount(); ++i)
            printed << rows.valueAt(i, 0).toString();   // the first column: 技师号
    });
    click(u"print"_s);
    QCOMPARE(printed, QStringList({u"001"_s}));
    QVERIFY(Messages::shown().isEmpty());
}

void TstTechList::numericCodeColumnBySetting()
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName) values ('张','甲')"_s);
    open();
    QVERIFY(!w->grid()->column(u"数字工号"_s).visible);
    QCOMPARE(field(u"张"_s, u"HelpTxt"_s).toString(), u"Z"_s);
    QCOMPARE(DBConn().scalar(u"select Item_Value from System_Setup where Main_Item='控制器' and Sub_Item='是否使用中文技师工号'"_s).toString(),
             u"否"_s);
    DBConn().exec(u"update System_Setup set Item_Value='是' where Main_Item='控制器'"_s);
    open();
    QVERIFY(w->grid()->column(u"数字工号"_s).visible);
}

QB_TEST_MAIN(TstTechList)
#include "tst_techlist.moc"
