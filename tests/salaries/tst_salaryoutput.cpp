#include "main/TestMain.h"
#include "mainwindow/MenuTable.h"
#include "salaries/B_S_Out.h"
#include "salaries/B_S_Print.h"
#include "salaries/SalariesWindows.h"
#include "salaries/report_item.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "support/PrintCheck.h"
#include "support/SalaryFixture.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// Output selections, the output list and its print, the text file and the bank list.
class TstSalaryOutput : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerSalariesWindows();
        TestDb::useSourceReports();
    }
    void init()
    {
        WindowTest::init(u"007"_s);
        SalaryFixture::addStaff();
        m_table = SalaryFixture::addTable();
        for (int k = 0; k < 6; ++k)
            SalaryFixture::setItem(m_table, k, u"项%1"_s.arg(k));
        SalaryFixture::addSheetRows(2024, 1, m_table, {u"001"_s, u"002"_s});
        QDir::setCurrent(db->dir());
    }
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        WindowTest::cleanup();
    }
    void saveSelections();
    void selectionSavedOverWhatWasRead();
    void presetsAndDelete();
    void outputList();
    void nothingSelected();
    void print();
    void textFile();
    void figurePastMoneyRefusedAlike();
    void bankList();
    void staffGoneFromTheList();
    void rowsWithoutAStaffCode();

private:
    static void select(QListWidget *list, const QString &code)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(code + u"  "_s))
                list->setCurrentRow(i);
    }
    static void selection(int flag, const QString &name, const QStringList &codes)
    {
        for (int p = 0; p < codes.size(); ++p)
            DBConn().exec(u"insert into Self_Item (ItemFlag,S_Ord,S_CODE,SelRepName) values (?,?,?,?)"_s,
                          {flag, p, codes.at(p), name});
    }
    static void bankTables()
    {
        Database::EmbeddedOnly own;
        DBConn().exec(u"create table y_转帐设置表 (银行名称 varchar(50), 第一字段名称 varchar(50), 第一字段长度 int, 第四字段名称 varchar(50))"_s);
        DBConn().exec(u"create table y_转帐清单表 (年份 int, 月份 int, H_code varchar(50), 帐号 varchar(50), 金额 real, 银行名 varchar(50), 临时操作员 varchar(20))"_s);
        DBConn().exec(u"insert into y_转帐设置表 values ('工商银行','x',1,'工资')"_s);
        DBConn().exec(u"insert into y_转帐清单表 values (2023,12,'旧','111',1,'工商银行','007'),(2023,12,'别人','222',2,'工商银行','008'),"
                      "(2023,12,'无主','333',3,'工商银行','  ')"_s);
    }
    // the output dialog answered: confirmed with or without account numbers, or cancelled
    void answerOutput(bool confirmed, bool accounts = true)
    {
        intercept([confirmed, accounts](const QString &cls, Windows::Mode) {
            if (cls != u"B_S_Print"_s)
                return false;
            B_S_Print d;
            d.accounts()->setChecked(accounts);
            confirmed ? d.confirm() : d.cancel();
            return true;
        });
    }
    B_S_Out *outWindow()
    {
        auto *out = open<B_S_Out>();
        out->grid()->setCurrentRow(0);
        return out;
    }
    // the output confirmed from the output window: what the manager was told
    QStringList outputTold()
    {
        auto *out = outWindow();
        answerOutput(true);
        Messages::clear();
        out->toolButton(u"View"_s)->click();
        QStringList told;
        for (const Messages::Shown &m : Messages::shown())
            told << m.text;
        return told;
    }
    int m_table = 0;
};

void TstSalaryOutput::saveSelections()
{
    auto *r = open<report_item>();
    QCOMPARE(r->tableItems()->count(), 6);
    r->selectionBox()->setEditText(u"月报'一"_s);
    for (const QString &c : {u"S3"_s, u"S0"_s, u"S3"_s}) {
        select(r->tableItems(), c);
        r->addButton_()->click();
    }
    QCOMPARE(r->tableItems()->currentItem()->text(), u"S4  项4"_s);   // moved on after the added line
    Messages::clear();
    r->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"保存成功"_s);
    QCOMPARE(TestDb::rows(u"select S_Ord, S_CODE, SelRepName from Self_Item order by S_Ord"_s),
             (QStringList{u"0 S3 月报'一"_s, u"1 S0 月报'一"_s, u"2 S3 月报'一"_s}));
    // offered the next time the table is chosen; five less two leaves three
    selection(m_table, u"五项"_s, {u"S0"_s, u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s});
    auto *again = open<report_item>();
    QCOMPARE(again->selectionBox()->count(), 2);
    again->selectionBox()->setCurrentIndex(again->selectionBox()->findText(u"五项"_s));
    again->chooseSelection();
    QCOMPARE(again->selectionItems()->count(), 5);
    again->selectionItems()->setCurrentRow(1);
    again->removeButton()->click();
    again->removeButton()->click();
    again->saveButton()->click();
    QCOMPARE(TestDb::rows(u"select S_Ord, S_CODE from Self_Item where SelRepName='五项' order by S_Ord"_s),
             (QStringList{u"0 S0"_s, u"1 S3"_s, u"2 S4"_s}));
}

// The lines moved or changed are written over what was read of their rows: another station's change of a
// line left alone stands, and its change of a line moved refuses the save; the selection is shown anew.
void TstSalaryOutput::selectionSavedOverWhatWasRead()
{
    selection(m_table, u"五项"_s, {u"S0"_s, u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s});
    auto *r = open<report_item>();
    r->selectionBox()->setCurrentIndex(r->selectionBox()->findText(u"五项"_s));
    r->chooseSelection();
    const QString lines = u"select S_Ord, S_CODE from Self_Item order by S_Ord"_s;
    DBConn().exec(u"update Self_Item set S_CODE='S5' where S_Ord=0"_s);   // another station
    r->selectionItems()->setCurrentRow(2);
    r->removeButton()->click();
    Messages::clear();
    r->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"保存成功"_s);
    QCOMPARE(TestDb::rows(lines), (QStringList{u"0 S5"_s, u"1 S1"_s, u"2 S3"_s, u"3 S4"_s}));

    DBConn().exec(u"update Self_Item set S_Ord=9 where S_CODE='S3'"_s);
    r->selectionItems()->setCurrentRow(0);
    r->removeButton()->click();
    Messages::clear();
    r->saveButton()->click();
    QVERIFY2(Messages::lastText().contains(Recordset::conflictText()), qPrintable(Messages::lastText()));
    QCOMPARE(TestDb::rows(lines), (QStringList{u"0 S5"_s, u"1 S1"_s, u"3 S4"_s, u"9 S3"_s}));
    QCOMPARE(r->selectionItems()->count(), 4);
    QVERIFY(r->selectionItems()->item(0)->text().startsWith(u"S5  "_s));   // shown as stored now
}

void TstSalaryOutput::presetsAndDelete()
{
    // the menu item opens the window without presets
    g().SalaryHandoffText = u"3"_s;
    g().PrintSelection = u"x"_s;
    MenuTable::applyArgument(*MenuTable::find(u"设置输出薪资表项目"_s));
    QVERIFY(g().SalaryHandoffText.isEmpty() && g().PrintSelection.toString().isEmpty());

    const int other = SalaryFixture::addTable(u"店员表"_s, {u"店员"_s});
    selection(m_table, u"甲"_s, {u"S1"_s, u"S2"_s});
    selection(m_table, u"乙"_s, {u"S0"_s});
    g().SalaryHandoffText = QString::number(m_table);
    g().PrintSelection = u"甲"_s;
    auto *r = open<report_item>();
    QCOMPARE(r->tableBox()->count(), 1);
    QCOMPARE(r->selectionBox()->count(), 1);
    QCOMPARE(r->selectionItems()->count(), 2);
    Q_UNUSED(other);
    // the name checks of the menu
    r->selectionBox()->setEditText(u"  "_s);
    r->menuAction(u"添加报表名"_s)->trigger();
    QCOMPARE(Messages::shown().last().text, u"报表名为空时不能添加！"_s);
    QCOMPARE(Messages::shown().last().title, u"修改提示"_s);
    QVERIFY(r->isVisible());
    r->selectionBox()->setCurrentIndex(0);
    // No at either question keeps it
    for (const QList<Messages::Answer> &answers : {QList{Messages::AnsNo}, QList{Messages::AnsYes, Messages::AnsNo}}) {
        Messages::script(answers);
        r->menuAction(u"删除当前报表"_s)->trigger();
        QCOMPARE(TestDb::rows(u"select count(*) from Self_Item"_s), QStringList{u"3"_s});
    }
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    r->menuAction(u"删除当前报表"_s)->trigger();
    QCOMPARE(TestDb::rows(u"select SelRepName from Self_Item"_s), QStringList{u"乙"_s});
    QCOMPARE(g().SalaryListChanged, 1);
    QVERIFY(!r->isVisible());
}

void TstSalaryOutput::outputList()
{
    const int other = SalaryFixture::addTable(u"店员表"_s, {u"店员"_s});
    SalaryFixture::addSheetRows(2024, 1, other, {u"003"_s});
    selection(m_table, u"甲"_s, {u"S1"_s});
    selection(m_table, u"乙"_s, {u"S0"_s});
    // a row added later, by another operator: still one line per sheet and selection
    DBConn().exec(u"insert into S_Salary (year,month,EMPCODE,ItemFlag,Prof_Name,Prof_date) values (2024,1,'009',?,'008','2024-02-01 09:00')"_s,
                  {m_table});
    // a sheet made to the minute shows its time in the one form
    DBConn().exec(u"update S_Salary set Prof_date='2024-01-05 10:00' where Prof_Name<>'008'"_s);
    auto *out = outWindow();
    QCOMPARE(out->grid()->rowCount(), 2);
    QCOMPARE(TestDb::rows(u"select 1"_s).size(), 1);
    QCOMPARE(out->grid()->textAt(0, u"制单人"_s), u"007"_s);
    QCOMPARE(out->grid()->textAt(0, u"制单日期"_s), u"2024-01-05 10:00:00"_s);
    QCOMPARE(out->grid()->textAt(0, u"薪资表名称"_s), u"管理层"_s);
    QCOMPARE(g().SelItemIndex, m_table);
    // the row's selection deleted in the edit window: the list narrowed to it
    QString handed;
    intercept([&handed](const QString &cls, Windows::Mode) {
        if (cls != u"report_item"_s)
            return false;
        handed = g().SalaryHandoffText;
        DBConn().exec(u"delete from Self_Item where SelRepName=?"_s, {g().PrintSelection});
        g().SalaryListChanged = 1;
        return true;
    });
    out->toolButton(u"Edit"_s)->click();
    QCOMPARE(handed, u"0"_s);
    QCOMPARE(out->grid()->rowCount(), 0);
    QCOMPARE(g().SalaryListChanged, 0);
}

void TstSalaryOutput::nothingSelected()
{
    auto *out = open<B_S_Out>();
    QCOMPARE(out->grid()->rowCount(), 0);
    const QStringList expected{u"没有选定报表，不能编辑！"_s, u"没有选定报表，不能输出！"_s, u"没有选定报表，不能查找！"_s,
                               u"没有选定报表，不能打印！"_s};
    QStringList shown;
    for (const QString &key : {u"Edit"_s, u"View"_s, u"Find"_s, u"Print"_s}) {
        out->toolButton(key)->click();
        shown << Messages::lastText();
    }
    QCOMPARE(shown, expected);
    QCOMPARE(Messages::shown().first().title, u"错误"_s);
}

void TstSalaryOutput::print()
{
    selection(m_table, u"月'报"_s, {u"S2"_s, u"S0"_s, u"S5"_s});
    // figures in the sheet: the 22 unused slots come out 0 (a column of "0.00" without a heading,
    // which the print leaves out)
    DBConn().exec(u"update S_Salary set S0=6696,S2=800,S5=120.5"_s);
    auto *out = outWindow();
    QStringList formulas;
    QString file;
    QStringList faults;
    QTemporaryDir dir;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        file = r.templateFile();
        for (int i = 0; i <= 53; ++i)
            formulas << r.formula(i);
        // headings and values whole, none over another
        faults = PrintCheck::faults(PrintCheck::print(r.pages(), r.pageLayout(), dir.filePath(u"p.pdf"_s)), r.pageLayout());
    });
    QString title;
    bool layouts = false;
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"B_S_Print"_s)
            return false;
        B_S_Print d;
        title = d.title()->text();
        layouts = d.layoutFrame()->isEnabled();
        d.confirm();
        return true;
    });
    out->toolButton(u"Print"_s)->click();
    QCOMPARE(title, u"请选择打印方式:"_s);
    QVERIFY(layouts);
    QVERIFY(file.endsWith(u"b_sala_nodep.rpt"_s));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(formulas.mid(0, 9), (QStringList{u"bt='管理层之月''报'"_s, u"xt1='帐    号'"_s, u"xt2={S_Employee.Bank_No}"_s,
                                              u"xm0='项2'"_s, u"FLD0={Q_Salary.S2}"_s, u"xm1='项0'"_s, u"FLD1={Q_Salary.S0}"_s,
                                              u"xm2='项5'"_s, u"FLD2={Q_Salary.S5}"_s}));
    QCOMPARE(formulas.at(9), u"xm3=''"_s);
    QCOMPARE(formulas.at(52), u"FLD24={Q_Salary.S0}-{Q_Salary.S0}"_s);
    QVERIFY(formulas.at(53).isEmpty());

    // by department: a page a department, each ending with its subtotal
    QList<QStringList> pages;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        file = r.templateFile();
        for (const PrintPage &p : r.pages())
            pages << pagesText({p}).split(u'\n');
    });
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"B_S_Print"_s)
            return false;
        B_S_Print d;
        QTest::mouseClick(d.byDepartment(), Qt::LeftButton);
        d.confirm();
        return true;
    });
    out->toolButton(u"Print"_s)->click();
    QVERIFY(file.endsWith(u"b_sala_code.rpt"_s));
    QCOMPARE(pages.size(), 2);
    for (const QStringList &p : std::as_const(pages))
        QCOMPARE(p.count(u"小计"_s), 1);
    QVERIFY(pages.at(0).contains(u"张三"_s) != pages.at(1).contains(u"张三"_s));
    QVERIFY(pages.at(0).contains(u"李四"_s) != pages.at(1).contains(u"李四"_s));
}

void TstSalaryOutput::textFile()
{
    selection(m_table, u"甲"_s, {u"S5"_s, u"S1"_s});
    DBConn().exec(u"update S_Salary set S5=1200.50, S1=null where EMPCODE='001'"_s);
    // an amount past a quarter of money's range, as a money column holds it, is written as it is
    DBConn().exec(u"update S_Salary set S5=3, S1=794700000000000.5 where EMPCODE='002'"_s);
    DBConn().exec(u"update S_Employee set Name='A,B\"C' where CODE='002'"_s);
    auto *out = outWindow();
    // cancelled: no file
    answerOutput(false);
    out->toolButton(u"View"_s)->click();
    QVERIFY(!QFile::exists(u"Sala_out_code.txt"_s));
    // without the bank tables the file alone, its message only
    answerOutput(true);
    Messages::clear();
    out->toolButton(u"View"_s)->click();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), u"报表输出完毕！请查阅:Sala_out_code.txt"_s);
    QCOMPARE(g().PrintChoice, u"Sala_out_code.txt"_s);
    QFile f(u"Sala_out_code.txt"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.contains(QByteArray(QStringEncoder("GBK").encode(u"张三"_s))));
    QStringDecoder gbk("GBK");
    QStringList lines = QString(gbk.decode(bytes)).split(u"\r\n"_s);
    QCOMPARE(lines.takeLast(), QString());
    lines.sort();
    QCOMPARE(lines, (QStringList{u"001,张三,1200.5,"_s, u"002,\"A,B\"\"C\",3,794700000000000.5"_s}));
    // with a condition in force the file holds only its rows
    g().FindFilter = u"EmpCode='001'"_s;
    answerOutput(true, false);
    out->toolButton(u"View"_s)->click();
    QFile plain(u"Sala_out.txt"_s);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QCOMPARE(plain.readAll(), QByteArray(QStringEncoder("GBK").encode(u"001,张三,1200.5,\r\n"_s)));
}

// A sheet figure another program wrote past what money holds: the print refuses it as the pay file
// does, each naming the employee, in Chinese; nothing is printed or written.
void TstSalaryOutput::figurePastMoneyRefusedAlike()
{
    selection(m_table, u"甲"_s, {u"S5"_s, u"S1"_s});
    QFile::remove(u"Sala_out_code.txt"_s);
    {
        const Database::EmbeddedOnly otherProgram;
        DBConn().exec(u"update S_Salary set S5=1e16 where EMPCODE='002'"_s);
    }
    auto *out = outWindow();
    bool previewed = false;
    ReportEngine::setPreviewHook([&](const ReportEngine &) { previewed = true; });
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls != u"B_S_Print"_s)
            return false;
        B_S_Print d;
        d.confirm();
        return true;
    });
    Messages::clear();
    out->toolButton(u"Print"_s)->click();
    QVERIFY(!previewed);
    const QString printed = Messages::lastText();
    answerOutput(true);
    Messages::clear();
    out->toolButton(u"View"_s)->click();
    QVERIFY(!QFile::exists(u"Sala_out_code.txt"_s));
    const QString filed = Messages::lastText();
    for (const QString &told : {printed, filed}) {
        QVERIFY2(told.contains(u"超出金额能存放的范围"_s) && told.contains(u"002"_s), qPrintable(told));
        QVERIFY2(!told.contains(QRegularExpression(u"[A-Za-z]{3,}"_s)), qPrintable(told));
    }
}

void TstSalaryOutput::bankList()
{
    bankTables();
    selection(m_table, u"甲"_s, {u"S5"_s, u"S1"_s});
    SalaryFixture::addSheetRows(2024, 1, m_table, {u"003"_s});
    DBConn().exec(u"update S_Salary set S5=1000 where EMPCODE in ('001','003')"_s);
    DBConn().exec(u"update S_Salary set S5=null where EMPCODE='002'"_s);
    DBConn().exec(u"update S_Employee set Name='O''Neil' where CODE='001'"_s);
    g().FindFilter = u"EmpCode='002'"_s;
    auto *out = outWindow();
    answerOutput(false);
    out->toolButton(u"View"_s)->click();
    QCOMPARE(TestDb::rows(u"select count(*) from y_转帐清单表"_s), QStringList{u"3"_s});
    answerOutput(true);
    out->toolButton(u"View"_s)->click();
    // every staff member of the sheet with an account (003's has one character, 002's amount is null)
    QCOMPARE(TestDb::rows(u"select 年份, 月份, H_code, 帐号, 金额, 银行名, 临时操作员 from y_转帐清单表 order by 帐号"_s),
             (QStringList{u"2023 12 别人 222 2 工商银行 008"_s, u"2024 1 O'Neil 6222001 1000 工商银行 007"_s}));
    // a failing insert keeps the earlier list and writes no file
    QFile::remove(u"Sala_out_code.txt"_s);
    {
        Database::EmbeddedOnly own;
        DBConn().exec(u"create trigger refuse_bank before insert on y_转帐清单表 begin select raise(abort, 'refused'); end"_s);
    }
    Messages::clear();
    out->toolButton(u"View"_s)->click();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().icon, Messages::Critical);
    QCOMPARE(TestDb::rows(u"select count(*) from y_转帐清单表"_s), QStringList{u"2"_s});
    QVERIFY(!QFile::exists(u"Sala_out_code.txt"_s));
}

// A sheet row whose staff member is gone from the staff list: the pay file keeps it, named by its
// code; the bank list has no account for it, and the manager is told once.
void TstSalaryOutput::staffGoneFromTheList()
{
    bankTables();
    selection(m_table, u"甲"_s, {u"S5"_s});
    DBConn().exec(u"update S_Salary set S5=1000"_s);
    DBConn().exec(u"delete from S_Employee where CODE='002'"_s);
    const QStringList told = outputTold();
    QVERIFY2(told.contains(u"员工 002 已被删除，其 1 条记录按无帐号（未列入转帐清单）计算"_s), qPrintable(told.join(u'\n')));
    QFile f(u"Sala_out_code.txt"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList lines = QString(QStringDecoder("GBK").decode(f.readAll())).split(u"\r\n"_s);
    QCOMPARE(lines.takeLast(), QString());
    lines.sort();
    QCOMPARE(lines, (QStringList{u"001,张三,1000"_s, u"002,002,1000"_s}));
    QCOMPARE(TestDb::rows(u"select H_code, 金额 from y_转帐清单表 where 年份=2024"_s), QStringList{u"张三 1000"_s});
}

// Sheet rows without a staff code (null, or blank where a staff row without a code has an account):
// nobody could be paid by them, so neither the pay file nor the bank list gets a line of them, and the
// manager is told which rows of the sheet they are
void TstSalaryOutput::rowsWithoutAStaffCode()
{
    bankTables();
    selection(m_table, u"甲"_s, {u"S5"_s});
    DBConn().exec(u"insert into S_Salary (year,month,EMPCODE,ItemFlag) values (2024,1,null,?),(2024,1,'',?)"_s, {m_table, m_table});
    DBConn().exec(u"update S_Salary set S5=1000"_s);
    DBConn().exec(u"insert into S_Employee (CODE,Name,Bank_No) values ('','无名','6222999')"_s);
    const QStringList told = outputTold();
    const QString sheet = u"2024年1月"_s + TestDb::rows(u"select max(S_Name) from S_Item_Rank where ItemFlag=?"_s, {m_table}).value(0);
    QCOMPARE(told, (QStringList{sheet + u"第 4 行没有员工编号，未列入转帐清单"_s,
                                sheet + u"第 3 行没有员工编号，未输出到文件\n"_s + sheet + u"第 4 行没有员工编号，未输出到文件"_s,
                                u"报表输出完毕！请查阅:Sala_out_code.txt"_s}));
    QFile f(u"Sala_out_code.txt"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList lines = QString(QStringDecoder("GBK").decode(f.readAll())).split(u"\r\n"_s);
    QCOMPARE(lines.takeLast(), QString());
    lines.sort();
    QCOMPARE(lines, (QStringList{u"001,张三,1000"_s, u"002,李四,1000"_s}));
    QCOMPARE(TestDb::rows(u"select H_code, 金额 from y_转帐清单表 where 年份=2024 order by 帐号"_s),
             (QStringList{u"张三 1000"_s, u"李四 1000"_s}));
}

QB_TEST_MAIN(TstSalaryOutput)
#include "tst_salaryoutput.moc"
