#include "main/TestMain.h"
#include "staff/CodeTree.h"
#include "staff/StaffWindows.h"

#include "core/data/Database.h"
#include "core/data/DbInit.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

// The department and information-code trees with their dialogs.
class TstCodeTree : public QObject, public WindowTest<CodeTreeWindow> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerStaffWindows();
        TestDb::useSourceReports();
    }
    void init() { WindowTest::init(); }
    void cleanup() { WindowTest::cleanup(); }
    void emptyTableAddsTopLevel();
    void lowerDepartment();
    void proposal_data();
    void proposal();
    void deleteGuards();
    void renameReachesStaff();
    void kindChange();
    void failedDeleteKeepsNode();
    void codes();
    void nothingOnRootOrKind();
    void printLists_data();
    void printLists();

private:
    CodeTreeWindow *openTree(const QString &cls)
    {
        w = open<CodeTreeWindow>(cls, Windows::NonModal);
        return w;
    }
    void select(const QString &key)
    {
        QTreeWidgetItem *n = w->node(key);
        QVERIFY2(n, qPrintable(key));
        w->tree()->setCurrentItem(n);
    }
    // presses a button that opens the dialog and runs `act` on it while it is shown; the dialog
    // is cancelled afterwards when `act` left it open
    void withDialog(const QString &button, const std::function<void(CodeTreeDialog *)> &act)
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<CodeTreeDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            ran = true;
            act(d);
            if (d->isVisible())
                d->reject();
        });
        w->button(button)->click();
        QVERIFY(ran);
    }
    static void type(CodeTreeDialog *d, const QString &code, const QString &name)
    {
        d->codeBox()->setText(code);
        d->nameBox()->setText(name);
        d->okButton()->click();
    }
    QStringList texts() const
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(w->tree()); *it; ++it)
            out << (*it)->text(0);
        return out;
    }
    static void depart(const QString &kind, const QString &code, const QString &name)
    {
        DBConn().exec(u"insert into S_Depart (Kind,Code,Name,CodeLevel) values (?,?,?,?)"_s,
                      {kind, code, name, code.isEmpty() ? u"0"_s : kind});
    }
    static void staff(const QString &code, const QString &dept, const QString &level = QString())
    {
        DBConn().exec(u"insert into S_Employee (CODE,NAME,DEP_CODE,LevelB) values (?,?,?,?)"_s,
                      {code, u"员工"_s + code, dept, level});
    }
};

void TstCodeTree::emptyTableAddsTopLevel()
{
    QVERIFY(openTree(u"A_Department"_s));
    QCOMPARE(texts(), QStringList{u"本单位"_s});
    select(u"root"_s);
    withDialog(u"新增"_s, [](CodeTreeDialog *d) {
        QCOMPARE(d->codeBox()->text(), u"02"_s);
        QCOMPARE(d->parentBox()->text(), u"本单位"_s);
        QVERIFY(!d->okButton()->isEnabled());
        type(d, u"1"_s, u"前厅"_s);
        QCOMPARE(Messages::lastText(), u"此时的部门只能为2位字符！"_s);
        QCOMPARE(Messages::shown().last().title, u"信息编码检查"_s);
        QVERIFY(d->isVisible());
        type(d, u"01"_s, u"前厅"_s);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(TestDb::rows(u"select Kind, Code, Name, CodeLevel from S_Depart"_s), QStringList{u"01  前厅 0"_s});
    QCOMPARE(texts(), (QStringList{u"本单位"_s, u"前厅"_s}));
}

void TstCodeTree::lowerDepartment()
{
    depart(u"01"_s, QString(), u"前厅"_s);
    QVERIFY(openTree(u"A_Department"_s));
    select(u"'01'"_s);
    withDialog(u"新增"_s, [](CodeTreeDialog *d) {
        QCOMPARE(d->codeBox()->text(), u"02"_s);
        QCOMPARE(d->parentBox()->text(), u"前厅"_s);
        type(d, u"0123"_s, u"收银"_s);
        QCOMPARE(Messages::lastText(), u"您要增加的代码不能为空或超出3位字符！"_s);
        type(d, u"02"_s, u"O'收银"_s);
    });
    QCOMPARE(TestDb::rows(u"select Kind, Code, Name, CodeLevel from S_Depart where Code<>''"_s),
             QStringList{u"01 02 O'收银 01"_s});
    QVERIFY(w->node(u"'0102'"_s));
    QCOMPARE(w->node(u"'0102'"_s)->text(0), u"02  O'收银"_s);
    // the same code again is refused
    select(u"'01'"_s);
    withDialog(u"新增"_s, [](CodeTreeDialog *d) {
        QCOMPARE(d->codeBox()->text(), u"03"_s);
        type(d, u" 02"_s, u"x"_s);
        QCOMPARE(Messages::lastText(), u"您要增加的代码不能与原有代码相同！"_s);
    });
    QCOMPARE(TestDb::rows(u"select count(*) from S_Depart"_s), QStringList{u"2"_s});
}

void TstCodeTree::proposal_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("09") << u"09"_s << u"10"_s;
    QTest::newRow("9") << u"9"_s << u"10"_s;
    QTest::newRow("A") << u"A"_s << u"B"_s;
    QTest::newRow("05") << u"05"_s << u"06"_s;
}

void TstCodeTree::proposal()
{
    QFETCH(QString, last);
    QFETCH(QString, proposed);
    depart(u"01"_s, QString(), u"前厅"_s);
    depart(u"01"_s, last, u"某部"_s);
    QVERIFY(openTree(u"A_Department"_s));
    select(u"'01'"_s);
    withDialog(u"新增"_s, [&](CodeTreeDialog *d) { QCOMPARE(d->codeBox()->text(), proposed); });
}

void TstCodeTree::deleteGuards()
{
    depart(u"01"_s, QString(), u"前厅"_s);
    depart(u"01"_s, u"02"_s, u"收银"_s);
    depart(u"01"_s, u"03"_s, u"吧台"_s);
    staff(u"001"_s, u"收银"_s);
    QVERIFY(openTree(u"A_Department"_s));
    select(u"'0102'"_s);
    w->button(u"删除"_s)->click();
    QCOMPARE(Messages::lastText(), u"部门: 02  收银 已被员工信息表使用，不能删除它！"_s);
    QCOMPARE(Messages::shown().last().title, u"删除前检查"_s);
    select(u"'01'"_s);
    w->button(u"删除"_s)->click();
    QCOMPARE(Messages::lastText(), u"部门: 前厅 尚包含有下级部门，不能删除它！"_s);
    // No keeps the row, Yes deletes row and node
    select(u"'0103'"_s);
    Messages::script({Messages::AnsNo});
    w->button(u"删除"_s)->click();
    QCOMPARE(Messages::lastText(), u"您确认要删除部门: 03  吧台 项吗 ?"_s);
    QCOMPARE(Messages::shown().last().title, u"删除前确认"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from S_Depart"_s), QStringList{u"3"_s});
    Messages::script({Messages::AnsYes});
    w->button(u"删除"_s)->click();
    QCOMPARE(TestDb::rows(u"select count(*) from S_Depart where Code='03'"_s), QStringList{u"0"_s});
    QVERIFY(!w->node(u"'0103'"_s));
    // no node selected
    w->tree()->clearSelection();
    w->button(u"修改"_s)->click();
    QCOMPARE(Messages::lastText(), u"请先选择一个部门，再单击本按纽！"_s);
    QCOMPARE(Messages::shown().last().title, u"设置部门"_s);
}

void TstCodeTree::renameReachesStaff()
{
    depart(u"01"_s, QString(), u"前厅"_s);
    depart(u"01"_s, u"02"_s, u"收银"_s);
    depart(u"01"_s, u"03"_s, u"吧台"_s);
    depart(u"05"_s, QString(), u"收银"_s);
    staff(u"001"_s, u"收银"_s);
    staff(u"002"_s, u"吧台"_s);
    QVERIFY(openTree(u"A_Department"_s));
    select(u"'0102'"_s);
    withDialog(u"修改"_s, [](CodeTreeDialog *d) {
        QCOMPARE(d->codeBox()->text(), u"02"_s);
        QCOMPARE(d->nameBox()->text(), u"收银"_s);
        QVERIFY(d->okButton()->isEnabled());
        type(d, u"02"_s, u"吧台"_s);
        QCOMPARE(Messages::lastText(), u"新改的名称不能与已有名称相同！"_s);
        type(d, u""_s, u"前台收银"_s);
        QCOMPARE(Messages::lastText(), u"新改的代码不能与已有代码相同！"_s);
        QCOMPARE(d->codeBox()->text(), u"02"_s);
        type(d, u"02"_s, u"前台收银"_s);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(TestDb::rows(u"select DEP_CODE from S_Employee order by CODE"_s), (QStringList{u"前台收银"_s, u"吧台"_s}));
    QCOMPARE(w->node(u"'0102'"_s)->text(0), u"02  前台收银"_s);
}

void TstCodeTree::kindChange()
{
    depart(u"01"_s, QString(), u"前厅"_s);
    depart(u"01"_s, u"02"_s, u"收银"_s);
    depart(u"03"_s, QString(), u"客房"_s);
    QVERIFY(openTree(u"A_Department"_s));
    // onto another department's kind: refused
    select(u"'03'"_s);
    withDialog(u"修改"_s, [](CodeTreeDialog *d) {
        QCOMPARE(d->codeBox()->text(), u"03"_s);
        QCOMPARE(d->parentBox()->text(), u"本单位"_s);
        type(d, u"01"_s, u"客房"_s);
        QCOMPARE(Messages::lastText(), u"新改的代码不能与已有代码相同！"_s);
    });
    // a free kind moves the lower rows along
    select(u"'01'"_s);
    withDialog(u"修改"_s, [](CodeTreeDialog *d) {
        type(d, u"1"_s, u"大堂"_s);
        QCOMPARE(Messages::lastText(), u"此时的部门只能为2位字符！"_s);
        type(d, u"07"_s, u"大堂"_s);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(TestDb::rows(u"select Kind, Code, Name, CodeLevel from S_Depart order by Kind, Code"_s),
             (QStringList{u"03  客房 0"_s, u"07  大堂 0"_s, u"07 02 收银 07"_s}));
    QVERIFY(w->node(u"'07'"_s));
    QVERIFY(!w->node(u"'01'"_s));
}

void TstCodeTree::failedDeleteKeepsNode()
{
    depart(u"01"_s, QString(), u"前厅"_s);
    depart(u"01"_s, u"02"_s, u"收银"_s);
    {
        const Database::EmbeddedOnly own;
        DBConn().exec(u"create trigger keep_depart before delete on S_Depart begin select raise(abort, 'row locked'); end"_s);
    }
    QVERIFY(openTree(u"A_Department"_s));
    select(u"'0102'"_s);
    Messages::script({Messages::AnsYes});
    w->button(u"删除"_s)->click();
    QVERIFY(Messages::lastText().contains(u"row locked"_s));
    QVERIFY(w->node(u"'0102'"_s));
    QCOMPARE(TestDb::rows(u"select count(*) from S_Depart"_s), QStringList{u"2"_s});
}

void TstCodeTree::codes()
{
    DbInit::seedCodeKinds(DBConn());
    DBConn().exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values "
                  "('B0','01','按摩','B0'),('B1','01','初级','B1'),('B1','99','技师','B1'),('B2','001','中医','B2')"_s);
    staff(u"001"_s, QString(), u"初级"_s);
    DBConn().exec(u"update S_Employee set Kind_Code='按摩'"_s);
    QVERIFY(openTree(u"A_Code"_s));
    QCOMPARE(w->node(u"'B1'"_s)->text(0), u"员工级别"_s);
    select(u"'B4'"_s);
    withDialog(u"新增"_s, [](CodeTreeDialog *d) {
        QCOMPARE(d->codeBox()->text(), u"001"_s);
        QCOMPARE(d->parentBox()->text(), u"职务"_s);
        type(d, u"001"_s, u"经理"_s);
    });
    QCOMPARE(w->node(u"'B4001'"_s)->text(0), u"001  经理"_s);
    select(u"'B1'"_s);
    withDialog(u"新增"_s, [](CodeTreeDialog *d) { QCOMPARE(d->codeBox()->text(), u"100"_s); });
    // B1 used by a staff row cannot be deleted; a B2 code is not guarded
    select(u"'B101'"_s);
    w->button(u"删除"_s)->click();
    QCOMPARE(Messages::lastText(), u"员工级别: 01  初级 已被员工信息表使用，不能删除它！"_s);
    select(u"'B001'"_s);
    w->button(u"删除"_s)->click();
    QCOMPARE(Messages::lastText(), u"工种代码项目: 01  按摩 已被员工信息表使用，不能删除它！"_s);
    Messages::script({Messages::AnsYes});
    select(u"'B2001'"_s);
    w->button(u"删除"_s)->click();
    QCOMPARE(Messages::lastText(), u"您确认要删除代码项目: 001  中医 项吗 ?"_s);
    QVERIFY(!w->node(u"'B2001'"_s));
    // a rename reaches LevelB; 技师 keeps its name
    select(u"'B101'"_s);
    withDialog(u"修改"_s, [](CodeTreeDialog *d) { type(d, u"01"_s, u"中级"_s); });
    QCOMPARE(TestDb::rows(u"select LevelB from S_Employee"_s), QStringList{u"中级"_s});
    select(u"'B199'"_s);
    withDialog(u"修改"_s, [](CodeTreeDialog *d) {
        type(d, u"99"_s, u"高级技师"_s);
        QCOMPARE(Messages::lastText(), u"技师代码由技师信息维护使用，不能改名！"_s);
    });
    QCOMPARE(TestDb::rows(u"select Name from MS_Code where Code='99'"_s), QStringList{u"技师"_s});
}

void TstCodeTree::nothingOnRootOrKind()
{
    DbInit::seedCodeKinds(DBConn());
    QVERIFY(openTree(u"A_Code"_s));
    for (const QString &key : {u"root"_s, u"'B0'"_s})
        for (const QString &b : {u"修改"_s, u"删除"_s}) {
            select(key);
            w->button(b)->click();
        }
    select(u"root"_s);
    w->button(u"新增"_s)->click();
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void TstCodeTree::printLists_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("shows");
    QTest::newRow("departments") << u"A_Department"_s << u"前厅"_s;
    QTest::newRow("codes") << u"A_Code"_s << u"员工级别"_s;
}

// 打印 and Escape both print the whole table
void TstCodeTree::printLists()
{
    QFETCH(QString, window);
    QFETCH(QString, shows);
    depart(u"01"_s, QString(), u"前厅"_s);
    DbInit::seedCodeKinds(DBConn());
    QVERIFY(openTree(window));
    QStringList printed;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) { printed << r.text(); });
    w->button(u"打印"_s)->click();
    QTest::keyClick(w, Qt::Key_Escape);
    ReportEngine::setPreviewHook({});
    QCOMPARE(printed.size(), 2);
    QVERIFY2(printed.first().contains(shows), qPrintable(printed.first()));
}

QB_TEST_MAIN(TstCodeTree)
#include "tst_codetree.moc"
