#include "main/TestMain.h"
#include "support/StatementLog.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "clockstats/ClockStatsWindows.h"
#include "clockstats/StatTemplate.h"
#include "clockstats/frmEmp_SumZS_Template.h"
#include "clockstats/frmEmp_SumZS_Template_Formula.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The formula editor with its check, and the list of templates.
class TstTemplateFormula : public QObject, public WindowTest<frmEmp_SumZS_Template_Formula> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void check_data();
    void check();
    void insertAtTheCaret();
    void okAndCancel();
    void templateList();

private:
    QPushButton *button(const QString &caption) const
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    static void dblClick(QListWidget *list, int row)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static QStringList staged() { return TestDb::rows(u"Select ID,M0 From RptAllSum Order By ID"_s); }
};

void TstTemplateFormula::init()
{
    WindowTest::init(u"op"_s);
    registerClockStatsWindows();
    g().FormParam2 = QString();
    DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceID,M0,M1) Values ('op','012',3,4)"_s);
}

void TstTemplateFormula::check_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");   // its beginning
    const int plain = FormulaCheck::Plain, critical = FormulaCheck::Critical, ok = FormulaCheck::Accepted;
    QTest::newRow("doubled brackets") << u"[[M1]]+1"_s << plain << u"[ ]符号不匹配!"_s;
    QTest::newRow("empty brackets") << u"[]+1"_s << plain << u"[ ]符号内项目名称为空!"_s;
    QTest::newRow("full-width, opening reported") << u"）[M0]（"_s << plain << u"表达式中第 6 个字符出现错误的（符号"_s;
    QTest::newRow("full-width closing") << u"[M0]）"_s << plain << u"表达式中第 5 个字符出现错误的）符号"_s;
    QTest::newRow("parentheses") << u"([M0]+1"_s << plain << u"( )符号不匹配!"_s;
    QTest::newRow("closing before opening") << u"M0]+[M1"_s << plain << u"[ ]符号不匹配!"_s;
    QTest::newRow("closing first, pairs after") << u"]x[M0]"_s << plain << u"[ ]符号不匹配!"_s;
    QTest::newRow("fields") << u"[M0]*2+[奖励金额]"_s << ok << QString();
    QTest::newRow("technician fields") << u"Case When [性别]='男' Then [M1] Else 0 End"_s << ok << QString();
    QTest::newRow("remainder") << u"[M1] MOD 3"_s << ok << QString();
    QTest::newRow("integer division") << u"[M1] \\ 3"_s << ok << QString();
    QTest::newRow("text literal with a quote") << u"Case When [部门]='a''b' Or [工号]<>'x' Then [M1] End"_s << ok << QString();
    QTest::newRow("IsNull") << u"IsNull([M0],0)*2"_s << ok << QString();
    // nothing outside the language reaches the database
    QTest::newRow("unknown column") << u"[XX]+1"_s << critical << u"公式有误，原因[XX]不是统计模板的项目"_s;
    QTest::newRow("column outside the template") << u"[M162]+[m1]"_s << critical << u"公式有误，原因[M162]"_s;
    QTest::newRow("another table's column") << u"[PassWord]"_s << critical << u"公式有误，原因[PassWord]"_s;
    QTest::newRow("a staging column") << u"[UserCode]"_s << critical << u"公式有误，原因[UserCode]"_s;
    QTest::newRow("bare column name") << u"M1+1"_s << critical << u"公式有误，原因“M1”"_s;
    QTest::newRow("subquery") << u"(select count(*) from Users)"_s << critical << u"公式有误，原因“select”"_s;
    QTest::newRow("password by subquery")
        << u"[M0]+(Select Unicode(Substr(PassWord,1,1)) From Users Limit 1)"_s << critical << u"公式有误，原因“Select”"_s;
    QTest::newRow("randomblob") << u"Length(randomblob(100000000))"_s << critical << u"公式有误，原因“Length”"_s;
    QTest::newRow("recursive query")
        << u"[M0]+(With Recursive c(x) As (Select 1 Union All Select x+1 From c) Select Count(*) From c)"_s << critical
        << u"公式有误，原因“With”"_s;
    QTest::newRow("a second statement") << u"1; Delete From RptAllSum"_s << critical << u"公式有误，原因第 2 个字符“;”"_s;
    QTest::newRow("comment") << u"[M0] -- x"_s << critical << u"公式有误，原因"_s;
    QTest::newRow("IsNull of one") << u"IsNull([M0])"_s << critical << u"公式有误，原因“isnull”"_s;
    QTest::newRow("unfinished") << u"[M0]+"_s << critical << u"公式有误，原因公式不完整"_s;
}

void TstTemplateFormula::check()
{
    QFETCH(QString, formula);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const QStringList before = staged();
    FormulaCheck r;
    {
        const StatementLog log;
        r = CheckFormula(formula);
        // only an accepted formula was tried on the database
        QCOMPARE(log.statements().size(), kind == FormulaCheck::Accepted ? 1 : 0);
    }
    QCOMPARE(int(r.kind), kind);
    QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
    QCOMPARE(staged(), before);
    // the window's 校验 says the same
    g().FormParam2 = formula;
    open();
    QTest::mouseClick(button(u"校验"_s), Qt::LeftButton);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), kind == FormulaCheck::Accepted ? u"公式正确"_s : r.message);
    if (kind == FormulaCheck::Critical)
        QCOMPARE(Messages::shown().last().title, u"技师钟数统计  公式定义"_s);
    if (kind == FormulaCheck::Plain)
        QCOMPARE(Messages::shown().last().icon, Messages::NoIcon);
}

void TstTemplateFormula::insertAtTheCaret()
{
    open();
    QCOMPARE(w->windowTitle(), u"技师钟数统计  公式定义"_s);
    QPlainTextEdit *box = w->formulaBox();
    box->setPlainText(u"1+2"_s);
    QTextCursor c = box->textCursor();
    c.setPosition(2);
    box->setTextCursor(c);
    dblClick(w->names(), 3);
    QCOMPARE(box->toPlainText(), u"1+[M3]2"_s);
    QCOMPARE(box->textCursor().position(), 6);
    QVERIFY(box->hasFocus());
    // in front of a selection, which stays
    c = box->textCursor();
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    dblClick(w->operators(), 5);   // MOD
    QCOMPARE(box->toPlainText(), u"MOD 1+[M3]2"_s);
    dblClick(w->names(), 162);   // 工号
    QCOMPARE(box->toPlainText(), u"MOD [工号]1+[M3]2"_s);
    dblClick(w->statements(), 2);
    QCOMPARE(box->toPlainText(), u"MOD [工号]>= 1+[M3]2"_s);
}

void TstTemplateFormula::okAndCancel()
{
    g().FormParam2 = u"[M0]"_s;
    open();
    w->formulaBox()->setPlainText(u"[M1]+"_s);
    QTest::mouseClick(button(u"取消"_s), Qt::LeftButton);
    QCOMPARE(g().FormParam2.toString(), u"[M0]"_s);
    // a blank formula that came in set: the deletion is asked
    open();
    w->formulaBox()->setPlainText(u"  "_s);
    Messages::script({Messages::AnsNo, Messages::AnsYes});
    QTest::mouseClick(button(u"确定"_s), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"要立即删除原有公式？"_s);
    QCOMPARE(Messages::shown().last().title, u"确认"_s);
    QVERIFY(w->isVisible());
    QTest::mouseClick(button(u"确定"_s), Qt::LeftButton);
    QCOMPARE(g().FormParam2.toString(), u"  "_s);
    QVERIFY(!w->isVisible());
    // came in empty: refused
    g().FormParam2 = QString();
    open();
    Messages::clear();
    QTest::mouseClick(button(u"确定"_s), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"表达式的内容不能为空!"_s);
    // a refused formula keeps the window, an accepted one is the reply
    w->formulaBox()->setPlainText(u"[M0]*2"_s);
    QTest::mouseClick(button(u"确定"_s), Qt::LeftButton);
    QCOMPARE(g().FormParam2.toString(), u"[M0]*2"_s);
}

void TstTemplateFormula::templateList()
{
    QStringList opened;
    intercept([&opened](const QString &name, Windows::Mode) {
        opened << name + u" "_s + g().FormParam.toString();
        return true;
    });
    auto *list = new frmEmp_SumZS_Template;
    verifyExposed(list);
    const auto click = [list](const QString &key) { QTest::mouseClick(list->toolButton(key), Qt::LeftButton); };
    QCOMPARE(list->windowTitle(), u"统计模板定义"_s);
    click(u"change"_s);
    click(u"del"_s);
    QVERIFY(opened.isEmpty());
    QVERIFY(Messages::shown().isEmpty());
    Database &d = DBConn();
    for (const QString &name : {u"足疗统计"_s, u"推'拿"_s})
        d.exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,?,'00','A/x/Y/Null/Null/Null/0/0')"_s,
               {StatTemplate::kMainItem, name});
    d.exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value) Values ('技师钟数-足疗统计','opt','是')"_s);
    click(u"add"_s);   // left without saving
    QCOMPARE(opened, QStringList{u"frmEmp_SumZS_Template_List "_s});
    QCOMPARE(list->grid()->rowCount(), 2);
    list->grid()->setCurrentRow(rowOf(list->grid(), u"模板名称"_s, u"足疗统计"_s));
    click(u"change"_s);
    QCOMPARE(opened.last(), u"frmEmp_SumZS_Template_List 足疗统计"_s);
    list->grid()->setCurrentRow(rowOf(list->grid(), u"模板名称"_s, u"足疗统计"_s));
    Messages::script({Messages::AnsYes});
    click(u"del"_s);
    QCOMPARE(Messages::lastText(), u"是否要删除该模板的设置？删除后将不能够恢复！"_s);
    QCOMPARE(TestDb::rows(u"Select Main_Item,Sub_Item From System_Setup Where Sub_Item Like '足疗%' Or Main_Item Like '%足疗%'"_s),
             QStringList{u"技师钟数-足疗统计 opt"_s});
    list->grid()->setCurrentRow(0);
    Messages::script({Messages::AnsYes});
    click(u"del"_s);
    QCOMPARE(list->grid()->rowCount(), 0);
    delete list;
}

QB_TEST_MAIN(TstTemplateFormula)
#include "tst_templateformula.moc"
