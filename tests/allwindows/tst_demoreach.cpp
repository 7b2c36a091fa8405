#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/Database.h"
#include "core/ui/Messages.h"
#include "staff/A_EmpEnter.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Over the small demo month every menu window shows rows once its query has run: the period pickers
// set to the month, each query button pressed (and those a press shows), the lists then read.
class tst_DemoReach : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAllWindows(); }

    void everyWindowShowsRows()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList empty;
        int windows = 0;
        WindowRuns::visitWindows(WindowRuns::menuTargets(), [&](const WindowRuns::Target &t, QWidget *opened) {
            ++windows;
            QPointer<QWidget> w = opened;
            if (!w) {
                empty << t.name + u": does not open"_s;
                return;
            }
            if (WindowRuns::showMonthRows(w) == 0 && !WindowRuns::holdsNoList(t.name))
                empty << t.name;
        });
        qInfo("%d windows", windows);
        QVERIFY(windows > 30);
        QVERIFY2(empty.isEmpty(), qPrintable(u"windows showing no rows:\n"_s + empty.join(u'\n')));
    }

    // the month holds what its staff rows name: the department window's tree shows its departments
    // under their top-level rows
    void departmentsShowUnderTheirTopLevelRows()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QPointer<QWidget> departments = WindowRuns::reachedThrough(u"设置部门"_s, {}).open();
        QVERIFY(departments);
        auto *tree = departments->findChild<QTreeWidget *>();
        QVERIFY(tree);
        QStringList lower;
        const QTreeWidgetItem *root = tree->topLevelItem(0);
        for (int t = 0; t < root->childCount(); ++t)
            for (int d = 0; d < root->child(t)->childCount(); ++d)
                lower << root->child(t)->child(d)->text(0).section(u"  "_s, 1);
        lower.sort();
        WindowRuns::closeAll();
        QCOMPARE(lower, (QStringList{u"前厅部"_s, u"客房部"_s, u"桑拿部"_s, u"财务部"_s, u"足疗部"_s, u"餐饮部"_s}));
    }

    // and the staff record editor offers its job kinds and levels, and adds a member of staff
    void staffMemberAdded()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        Messages::setScripted(true);
        Messages::clear();
        const auto unscripted = qScopeGuard([] {
            WindowRuns::closeAll();
            Messages::setScripted(false);
        });
        QPointer<QWidget> opened = WindowRuns::reachedThrough(u"员工入职及变更登记"_s, {u"添加"_s}).open();
        auto *editor = qobject_cast<A_EmpEnter *>(opened.data());
        QVERIFY(editor);
        QCOMPARE(Messages::lastText(), QString());
        editor->text(u"姓名"_s)->setText(u"新同事"_s);
        for (const QString &list : {u"部门名称"_s, u"工种"_s, u"员工级别"_s}) {
            QVERIFY2(editor->combo(list)->count() > 0, qPrintable(list));
            editor->combo(list)->setCurrentIndex(0);
        }
        const QString code = editor->text(u"编号"_s)->text();
        Messages::script({Messages::AnsNo});   // no further member of staff
        editor->saveButton()->click();
        QCOMPARE(Messages::lastText(), u"员工信息保存完毕，是否继续输入其它员工信息？"_s);
        QCOMPARE(DBConn().scalar(u"select count(*) from S_Employee where CODE=? and Name='新同事'"_s, {code}).toInt(), 1);
    }
};

QB_TEST_MAIN(tst_DemoReach)
#include "tst_demoreach.moc"
