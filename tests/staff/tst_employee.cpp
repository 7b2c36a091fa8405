/*
 * Operates the staff list through its buttons, boxes and dialogs on a test database that init()
 * fills before each test. A test puts the mode in g().FormParam, opens the window, then compares
 * the grid, counter label, recorded messages and globals. Reactions to modal steps are arranged
 * before the trigger: message answers are scripted, window openings are intercepted, and real
 * dialogs are worked from a zero timer that fires inside their event loop. The expected codes
 * depend on how the seeded rows split by leave date, department and birth month, so a changed row
 * affects several tests.
 */
#include "main/TestMain.h"
#include "staff/A_EmpEnter.h"
#include "staff/A_Emp_Print.h"
#include "staff/A_Employee.h"
#include "staff/CodeTree.h"
#include "staff/StaffWindows.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// The staff list in its modes: listing, searching, deleting leavers, the editor's return and printing.
class TstEmployee : public QObject, public WindowTest<A_Employee> {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The window classes have to be registered by then, because the
    // tests open them by class name string.
    void initTestCase()
    {
        registerStaffWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void modes_data();
    void modes();
    void deleteLeaver();
    void searches();
    void departmentFilter();
    void conditionApplied();
    void editorReturnsToRow();
    void addThroughEditor();
    void printSelection_data();
    void printSelection();
    void reportRuns();
    void closingUnloadsOnlyTheDialog();
    void noDepartments();

private:
    static int staff(const QString &code, const QString &name, const QString &dept, const QVariant &left = {},
                     const QString &birth = u"1990-06-10"_s);
    // The mode must be in FormParam before the open, since the call itself carries no mode.
    // Afterwards w refers to the new list, and the other helpers read from w.
    A_Employee *openList(const QString &mode)
    {
        g().FormParam = mode;
        w = open<A_Employee>(u"A_Employee"_s, Windows::NonModal);
        return w;
    }
    // closes the list as the operator does; it unloads itself
    void closeList()
    {
        // The QPointer turns null when the window object is destroyed, which proves the deletion
        // at the end. w is cleared first so that nothing later works on a deleted window.
        QPointer<A_Employee> list(w);
        w = nullptr;
        list->close();
        // Deferred deletions are delivered by an event loop, and the test does not return to one
        // here, so they are flushed by hand before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list);
    }
    // Codes come in displayed order, so comparing them checks the sorting as well as which rows
    // are present.
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"员工编号"_s);
        return out;
    }
};

// 021, 022 and 010 are the current staff, 030 and 031 the leavers. All are born in June except
// 022, born in March. The insert order differs from the code order, so an expected 010, 021, 022
// also shows that the list sorts.
void TstEmployee::init()
{
    WindowTest::init(u"001"_s);
    DBConn().exec(u"insert into S_Depart (Kind,Code,Name,CodeLevel) values ('01','01','前厅','1'),('02','02','后厨','1')"_s);
    staff(u"021"_s, u"赵一"_s, u"前厅"_s, {}, u"1990-06-10"_s);
    // A leave date of 1900-01-01 counts as not having left: the tests expect 022 among the current
    // staff, beside the rows given no leave date. The quote in the name serves the name search.
    staff(u"022"_s, u"O'Neil"_s, u"后厨"_s, u"1900-01-01"_s, u"1985-03-02"_s);
    // The only row without a department, which the condition with an empty department in
    // conditionApplied() relies on.
    staff(u"010"_s, u"技师甲"_s, QString());
    DBConn().exec(u"update S_Employee set LevelB='技师' where CODE='010'"_s);
    staff(u"030"_s, u"王五"_s, u"前厅"_s, u"2024-02-01"_s);
    staff(u"031"_s, u"钱七"_s, u"后厨"_s, u"2024-03-01"_s, u"1991-06-20"_s);
}

// Values are passed as parameters, so the quote in O'Neil needs no escaping. DEP_CODE receives the
// department's name, not its code, and the filters compare it with names accordingly. Everyone is
// hired on 2020-01-02. The result is the highest ID after the insert.
int TstEmployee::staff(const QString &code, const QString &name, const QString &dept, const QVariant &left,
                       const QString &birth)
{
    DBConn().exec(u"insert into S_Employee (CODE,Name,DEP_CODE,Leave_Date,Bron_Date,InJob_Date) "
                  "values (?,?,?,?,?,'2020-01-02')"_s,
                  {code, name, dept, left, birth});
    return DBConn().scalar(u"select max(ID) from S_Employee"_s).toInt();
}

// The hidden column lists the actions that must be invisible; modes() expects the other ones it
// checks to be visible. Only Remove changes the caption of the edit button, and only RemoveView
// lists the leavers.
void TstEmployee::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QString>("editCaption");
    QTest::addColumn<QStringList>("rows");
    const QStringList current{u"010"_s, u"021"_s, u"022"_s};
    QTest::newRow("Edit") << u"Edit"_s << QStringList{u"Delete"_s} << u"编 辑"_s << current;
    QTest::newRow("View") << u"View"_s << QStringList{u"Add"_s, u"Delete"_s, u"Edit"_s} << u"编 辑"_s << current;
    QTest::newRow("Remove") << u"Remove"_s << QStringList{u"Add"_s, u"Delete"_s} << u"离职"_s << current;
    QTest::newRow("RemoveView") << u"RemoveView"_s << QStringList{u"Add"_s, u"Edit"_s} << u"编 辑"_s
                                << QStringList{u"030"_s, u"031"_s};
}

void TstEmployee::modes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, hidden);
    QFETCH(QString, editCaption);
    QFETCH(QStringList, rows);
    QVERIFY(openList(mode));
    for (const char *key : {"Add", "Delete", "View", "Edit", "Find", "PrintReport", "ExportFile", "Close"}) {
        const QString k = QString::fromLatin1(key);
        QCOMPARE(w->toolAction(k)->isVisible(), !hidden.contains(k));
    }
    QCOMPARE(w->toolAction(u"Edit"_s)->text(), editCaption);
    QCOMPARE(codes(), rows);
    // The counter shows the current position and the total, so a freshly opened list of three rows
    // reads 1/3.
    QCOMPARE(w->counterLabel()->text(), u"记录: 1/%1"_s.arg(rows.size()));
    QCOMPARE(w->grid()->columnCount(), 33);
    // the editor opens with the mode of the button
    QString opened;
    // FormParam is shared and can change later, so it is read at the moment the list asks for the
    // window, not after the trigger.
    intercept([&](const QString &cls, Windows::Mode) {
        opened = cls + u' ' + g().FormParam.toString();
        return true;
    });
    // View and RemoveView hide the button, so only Edit and Remove get this far. Remove has to
    // pass its own mode on, giving "A_EmpEnter Remove".
    if (!hidden.contains(u"Edit"_s)) {
        w->toolAction(u"Edit"_s)->trigger();
        QCOMPARE(opened, u"A_EmpEnter "_s + (mode == u"Remove"_s ? u"Remove"_s : u"Edit"_s));
    }
}

// Deleting takes two confirmations. Yes followed by No must leave both leavers in place; Yes twice
// removes 030 from the grid and from the table.
void TstEmployee::deleteLeaver()
{
    QVERIFY(openList(u"RemoveView"_s));
    QCOMPARE(w->grid()->value(u"姓名"_s).toString(), u"王五"_s);
    // The answers are queued first because both questions are asked while trigger() is still
    // running.
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    w->toolAction(u"Delete"_s)->trigger();
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text, u"肯定要删除员工: 030  王五 ？"_s);
    QCOMPARE(Messages::shown().at(1).text, u"请再次确认，真的要删除: 030  王五 ？"_s);
    QCOMPARE(Messages::shown().at(1).title, u"删除"_s);
    QCOMPARE(codes(), (QStringList{u"030"_s, u"031"_s}));
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    w->toolAction(u"Delete"_s)->trigger();
    QCOMPARE(codes(), QStringList{u"031"_s});
    QCOMPARE(TestDb::rows(u"select CODE from S_Employee where CODE='030'"_s), QStringList());
}

void TstEmployee::searches()
{
    QVERIFY(openList(u"Edit"_s));
    // Starting on row 1 makes the next check meaningful: a failed search that jumped back to the
    // first row would otherwise go unnoticed.
    w->grid()->setCurrentRow(1);
    w->nameBox()->setText(u"赵六"_s);
    QTest::keyClick(w->nameBox(), Qt::Key_Return);
    QCOMPARE(Messages::lastText(), u"没有找到员工:赵六！"_s);
    QCOMPARE(Messages::shown().last().title, u"查找"_s);
    QCOMPARE(w->grid()->currentRow(), 1);
    // a quote in the name is found; entering the code box empties the name box
    w->nameBox()->setText(u" O'Neil "_s);
    // The spaces typed around the name must not prevent the match.
    QTest::keyClick(w->nameBox(), Qt::Key_Return);
    QCOMPARE(w->grid()->value(u"员工编号"_s).toString(), u"022"_s);
    w->codeBox()->setFocus();
    QVERIFY(w->nameBox()->text().isEmpty());
    w->codeBox()->setText(u"010"_s);
    QTest::keyClick(w->codeBox(), Qt::Key_Return);
    QCOMPARE(w->grid()->currentRow(), 0);
}

void TstEmployee::departmentFilter()
{
    QVERIFY(openList(u"Edit"_s));
    QComboBox *dept = w->departmentBox();
    QCOMPARE(dept->itemText(0), u"(全部)"_s);
    dept->setCurrentIndex(dept->findText(u"后厨"_s));
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is sent by hand.
    Q_EMIT dept->activated(dept->currentIndex());
    // 031 belongs to the same department but has left, so 022 alone remains.
    QCOMPARE(codes(), QStringList{u"022"_s});
    dept->setCurrentIndex(0);
    Q_EMIT dept->activated(0);
    QCOMPARE(codes().size(), 3);
    // A typed department that nobody belongs to empties the list, and the counter then reads 0/0,
    // not 1/0.
    dept->setEditText(u"无人部门"_s);
    QTest::keyClick(dept->lineEdit(), Qt::Key_Return);
    QCOMPARE(codes(), QStringList());
    QCOMPARE(w->counterLabel()->text(), u"记录: 0/0"_s);
}

void TstEmployee::conditionApplied()
{
    // a confirmed birthday condition and sort filter the list, for the leavers too
    for (const QString &mode : {u"Edit"_s, u"RemoveView"_s}) {
        QVERIFY(openList(mode));
        g().FindFilter = u"B_Mon=6"_s;
        g().FindSortField = u"CODE"_s;
        g().FindSortOrder = u"Desc"_s;
        // The condition and sort travel through the globals, and activating the list is what makes
        // it pick them up.
        w->activate();
        // June keeps 021 and 010 but not 022, who is born in March; both leavers are born in June.
        // The descending sort puts the higher code first.
        QCOMPARE(codes(), mode == u"Edit"_s ? (QStringList{u"021"_s, u"010"_s}) : (QStringList{u"031"_s, u"030"_s}));
        // The condition ends in an equals sign without a value and has to match an empty
        // department. The date part keeps everyone, so 010 is left among the current staff and
        // nobody among the leavers, who both have a department.
        g().FindFilter = u"Convert(Varchar(10),[InJob_Date],20) >= '2020-01-02' and [DEP_CODE]= "_s;
        w->activate();
        QCOMPARE(codes(), mode == u"Edit"_s ? QStringList{u"010"_s} : QStringList());
        closeList();
        g().FindSortOrder.clear();
    }
    // a filter the recordset refuses is told once and leaves the list as it was
    QVERIFY(openList(u"Edit"_s));
    // Earlier messages are dropped so that the count after two activations measures this filter
    // alone.
    Messages::clear();
    g().FindFilter = u"[NoSuchColumn]=1"_s;
    w->activate();
    w->activate();
    QCOMPARE(codes().size(), 3);
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY2(Messages::lastText().contains(u"NoSuchColumn"_s), qPrintable(Messages::lastText()));
}

void TstEmployee::editorReturnsToRow()
{
    QVERIFY(openList(u"Edit"_s));
    const int id = DBConn().scalar(u"select ID from S_Employee where CODE='022'"_s).toInt();
    QString handed;
    // Plays the editor's part: it notes what the list handed over, then leaves the ID of 022 in
    // the globals as an editor would. The list must move to that row when the call returns.
    intercept([&](const QString &cls, Windows::Mode) {
        handed = g().StaffListFilter + u' ' + QString::number(g().EditRecordPos);
        g().EditRecordID = id;
        g().StaffListRowID = id;
        return cls == u"A_EmpEnter"_s;
    });
    w->toolAction(u"View"_s)->trigger();
    // The position handed over counts from 1: the list is still on its first row.
    QCOMPARE(handed, u"0 1"_s);
    QCOMPARE(w->grid()->value(u"员工编号"_s).toString(), u"022"_s);
    QCOMPARE(w->counterLabel()->text(), u"记录: 3/3"_s);
}

// the editor writes through the list's rows, computed birthday columns and all
void TstEmployee::addThroughEditor()
{
    // The test picks index 0 in two of the editor's boxes, so the code table needs entries for
    // them to offer.
    DBConn().exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values ('B0','01','足疗','B0'),('B1','01','高级','B1')"_s);
    QVERIFY(openList(u"Edit"_s));
    bool ran = false;
    // trigger() blocks while the modal editor is open, so the input is scheduled beforehand and
    // runs inside the editor's event loop. The ran flag shows that the editor really was found.
    QTimer::singleShot(0, this, [&] {
        auto *e = qobject_cast<A_EmpEnter *>(QApplication::activeModalWidget());
        if (!e)
            return;
        ran = true;
        e->text(u"姓名"_s)->setText(u"新人"_s);
        e->combo(u"工种"_s)->setCurrentIndex(0);
        e->combo(u"员工级别"_s)->setCurrentIndex(0);
        Messages::script({Messages::AnsNo});
        e->saveButton()->click();
        // If saving did not close the editor, trigger() would never return and the test would
        // hang.
        if (e->isVisible())
            e->close();
    });
    w->toolAction(u"Add"_s)->trigger();
    QVERIFY(ran);
    QCOMPARE(Messages::lastText(), u"员工信息保存完毕，是否继续输入其它员工信息？"_s);
    QCOMPARE(w->grid()->value(u"姓名"_s).toString(), u"新人"_s);
    // The new code is one past 022, the highest among the current staff, although leavers hold 030
    // and 031.
    QCOMPARE(w->grid()->value(u"员工编号"_s).toString(), u"023"_s);
    QCOMPARE(codes().size(), 4);
}

// A condition formula replaces the department, and the leave date test is appended to it. Without
// a formula the leave date test comes first, with its leading space, and a department follows only
// if the box names one: "(全部)" and an empty box add nothing.
void TstEmployee::printSelection_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("dept");
    QTest::addColumn<QString>("selection");
    QTest::newRow("condition beats the department")
        << u"Edit"_s << u"{S_Employee.Height}>=1.7"_s << u"前厅"_s
        << u"{S_Employee.Height}>=1.7 and isnull({S_Employee.leave_date})"_s;
    QTest::newRow("leavers of a department") << u"RemoveView"_s << QString() << u"前厅"_s
                                             << u" not isnull({S_Employee.leave_date}) and {S_Employee.DEP_CODE}='前厅'"_s;
    QTest::newRow("all departments") << u"Edit"_s << QString() << u"(全部)"_s << u" isnull({S_Employee.leave_date})"_s;
    QTest::newRow("empty department box") << u"RemoveView"_s << QString() << QString()
                                          << u" not isnull({S_Employee.leave_date})"_s;
}

void TstEmployee::printSelection()
{
    QFETCH(QString, mode);
    QFETCH(QString, formula);
    QFETCH(QString, dept);
    QFETCH(QString, selection);
    QVERIFY(openList(mode));
    g().FindFormula = formula;
    w->departmentBox()->setEditText(dept);
    QCOMPARE(w->printSelection(), selection);
}

void TstEmployee::reportRuns()
{
    QVERIFY(openList(u"Edit"_s));
    g().FindFormula = u"month({S_Employee.Bron_Date})=6"_s;
    g().FindSortField = u"DEP_CODE"_s;
    g().FindSortOrder = u"Asc"_s;
    QStringList printed;
    QString maker;
    // The hook collects each report's text. It captures local variables by reference, so it has to
    // be removed before this function ends.
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        printed << r.text();
        maker = r.formulaValue(u"ycczym"_s);
    });
    bool ran = false;
    QTimer::singleShot(0, this, [&] {
        auto *d = qobject_cast<A_Emp_Print *>(QApplication::activeModalWidget());
        if (!d)
            return;
        ran = true;
        // The first choice is preselected, and the dialog stays open after printing, so one visit
        // yields three reports, one for each choice.
        QVERIFY(d->choice(0)->isChecked());
        d->printButton()->click();
        QVERIFY(d->isVisible());
        for (int n : {1, 2}) {
            d->choice(n)->setChecked(true);
            d->printButton()->click();
        }
        d->close();
    });
    w->toolAction(u"PrintReport"_s)->trigger();
    ReportEngine::setPreviewHook({});
    QVERIFY(ran);
    QCOMPARE(g().PrintSelection.toString(), u"month({S_Employee.Bron_Date})=6 and isnull({S_Employee.leave_date})"_s);
    QCOMPARE(printed.size(), 3);
    // Born in June and still employed leaves 021 and 010. O'Neil drops out by birth month, 王五 by
    // having left despite a June birthday.
    for (const QString &text : std::as_const(printed)) {
        QVERIFY2(text.contains(u"赵一"_s) && !text.contains(u"O'Neil"_s) && !text.contains(u"王五"_s), qPrintable(text));
        QVERIFY2(text.contains(u"制表人: 001"_s), qPrintable(text));
    }
    QVERIFY2(printed.first().contains(u"前厅"_s), qPrintable(printed.first()));   // grouped by the sort
    QCOMPARE(maker, u"001"_s);
    QCOMPARE(Messages::shown().size(), 0);
}

void TstEmployee::closingUnloadsOnlyTheDialog()
{
    QVERIFY(openList(u"Edit"_s));
    // The condition dialog is loaded without being shown and must go with the list, while the
    // independently opened table window must survive.
    Windows::load(u"A_Find"_s);
    const QString other = departmentTable().windowClass;
    QVERIFY(Windows::open(other, Windows::NonModal));
    closeList();
    QVERIFY(!Windows::instance(u"A_Find"_s));
    QVERIFY(Windows::instance(other));
}

void TstEmployee::noDepartments()
{
    DBConn().exec(u"delete from S_Depart"_s);
    g().FormParam = u"Edit"_s;
    // Loaded directly instead of through openList(), so that w never points to a window that is
    // about to close itself. The message already appears during loading.
    Windows::load(u"A_Employee"_s);
    QCOMPARE(Messages::lastText(), u"没有部门信息！"_s);
    QWidget *list = Windows::instance(u"A_Employee"_s);
    list->show();
    list->activateWindow();
    QApplication::setActiveWindow(list);
    // The instance check has to come first: once the window is unloaded, list points to a deleted
    // object, and the short circuit keeps it from being used.
    QTRY_VERIFY_WITH_TIMEOUT(!Windows::instance(u"A_Employee"_s) || !list->isVisible(), kLongWait);
}

QB_TEST_MAIN(TstEmployee)
#include "tst_employee.moc"
