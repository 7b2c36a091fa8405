/*
 * Checks the list of hand-tag movements through its grid, grouping tree, counts line and report
 * condition. openPeriod() opens the window and queries 1 May 2024, and the tests then change
 * filters or choose tree nodes and read the results back. Printing has two outcomes, a report when
 * the template exists and a print of the grid when it does not. Two hooks catch them, one keeping
 * the selection formula and the other the page header.
 */
#include "main/TestMain.h"
#include "frontdesk/FrontDeskWindows.h"
#include "frontdesk/frmHandSR_List.h"
#include "core/data/Database.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/GroupingTree.h"
#include "support/WindowTest.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The hand-tag movements: period on one of four times, state and type filters, the tree, the counts, print.
class TstHandSRList : public QObject, public WindowTest<frmHandSR_List> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerFrontDeskWindows(); }
    void init();
    void cleanup();
    void countsAndStateNode();
    void typesAndTimes();
    void printWithAndWithoutTemplate();

private:
    // Gives null when the window does not open, so callers wrap it in QVERIFY before they touch w.
    frmHandSR_List *openPeriod();
    // Keeps the order of the grid, so the comparisons check the sequence of rows as well as their
    // content.
    QStringList handCodes() const;
    QTreeWidgetItem *node(const QString &text) const;
    QString m_formula, m_header;
};

void TstHandSRList::init()
{
    WindowTest::init(u"001"_s);
    m_formula.clear();
    m_header.clear();
    // Set again before each test, because the print test points the folder at an empty directory
    // that is deleted when the test ends.
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    // Both hooks capture this object, so cleanup() has to remove them.
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_formula = r.selectionFormula(); });
    setGridPreviewHook([this](const QList<PrintPage> &, const GridPrintSettings &s) { m_header = s.header; });
    auto &c = DBConn();
    c.exec(u"insert into HandTypes (HandType,TypeName) values ('1','男宾'),('2','女宾')"_s);
    c.exec(u"insert into HandKeys (HandCode,HandType) values ('A01','1'),('A02','2')"_s);
    const QString move = u"insert into Hand_Send_Recv (ArriveCode,HandCode,SendTime,RecvTime,BackTime) values (?,?,?,?,?)"_s;
    const QVariant null;
    // Never returned: RecvTime and BackTime are Null, so this tag counts as still out.
    c.exec(move, {u"R1"_s, u"A01"_s, u"2024-05-01 10:00:00"_s, null, null});
    // The one returned tag. Its BackTime of 12:10 also makes it the one row that a period on the
    // return time can find.
    c.exec(move, {u"R1"_s, u"A02"_s, u"2024-05-01 10:00:00"_s, u"2024-05-01 12:00:00"_s, u"2024-05-01 12:10:00"_s});
    // X99 has no HandKeys row and therefore no type, which puts it under 无类别 in the counts.
    c.exec(move, {u"R2"_s, u"X99"_s, u"2024-05-01 11:00:00"_s, null, null});
    c.exec(move, {u"R3"_s, u"A01"_s, u"2024-04-30 11:00:00"_s, null, null});   // before the period
}

void TstHandSRList::cleanup()
{
    ReportEngine::setPreviewHook({});
    setGridPreviewHook({});
    WindowTest::cleanup();
}

frmHandSR_List *TstHandSRList::openPeriod()
{
    if (!open())
        return nullptr;
    w->picker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    w->picker(1)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)));
    w->QueryList();
    return w;
}

QStringList TstHandSRList::handCodes() const
{
    QStringList out;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        out << w->grid()->valueAt(r, u"手牌号"_s).toString();
    return out;
}

// Looks at the direct children of the root and compares the whole text. The result is null when no
// node matches.
QTreeWidgetItem *TstHandSRList::node(const QString &text) const
{
    QTreeWidgetItem *root = w->tree()->root();
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == text)
            return root->child(i);
    return nullptr;
}

void TstHandSRList::countsAndStateNode()
{
    QVERIFY(openPeriod());
    QVERIFY(w->groupOption(0)->isChecked());
    QCOMPARE(handCodes(), QStringList({u"A01"_s, u"A02"_s, u"X99"_s}));
    QCOMPARE(w->tree()->root()->text(0), u"所有登记号"_s);
    // Three movements but two registration numbers, since A01 and A02 share R1.
    QCOMPARE(w->tree()->root()->childCount(), 2);
    // Of the three tags A01 and X99 are still out. A02 is back, so 女宾 is missing from the second
    // half instead of appearing there with 0.
    QCOMPARE(w->countsPanel()->text(), u"总数:3  其中 无类别:1  男宾:1  女宾:1   未回收总数:2  其中 无类别:1  男宾:1"_s);

    // Grouping by state rebuilds the tree, so nodes have to be looked up again after the click.
    w->groupOption(2)->click();
    QCOMPARE(w->tree()->root()->text(0), u"所有单状态"_s);
    w->tree()->choose(node(u"已回收"_s));
    QCOMPARE(handCodes(), QStringList({u"A02"_s}));
    // With no tag still out the second half of the text is left off, but the blanks that separate
    // the halves remain.
    QCOMPARE(w->countsPanel()->text(), u"总数:1  其中 女宾:1   "_s);
    // Choosing 已回收 adds the condition that the return time is set.
    QCOMPARE(w->nodePiece(), u" And not isnull({%S_BackTime})"_s);
    // Choosing the root lifts the node's filter, and all three rows come back.
    w->tree()->choose(w->tree()->root());
    QCOMPARE(handCodes().size(), 3);

    // a period without rows: empty counts, the root alone
    w->picker(0)->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    w->picker(1)->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(1, 0)));
    // The click runs the query with the new period, without a separate call to QueryList().
    w->groupOption(1)->click();
    QCOMPARE(w->countsPanel()->text(), QString());
    QCOMPARE(w->tree()->root()->childCount(), 0);
}

void TstHandSRList::typesAndTimes()
{
    QVERIFY(openPeriod());
    w->typeList()->item(0)->setCheckState(Qt::Checked);
    w->typeList()->item(1)->setCheckState(Qt::Checked);
    // The text joins the names of the checked types. Unchecking the second leaves type '1' as the
    // one condition.
    QCOMPARE(w->typeText()->text(), u"男宾、女宾"_s);
    w->typeList()->item(1)->setCheckState(Qt::Unchecked);
    w->QueryList();
    QCOMPARE(handCodes(), QStringList({u"A01"_s}));   // X99 has no type
    QVERIFY(w->reportCondition().endsWith(u" And ({HandKeys.HandType}='1')"_s));

    // a period on the return time lists no tag still out, whatever the state
    w->typeList()->item(0)->setCheckState(Qt::Unchecked);
    w->timeOption(1)->click();
    w->stateBox()->setCurrentIndex(w->stateBox()->findText(u"未回收"_s));
    w->QueryList();
    // A tag still out has a Null BackTime, which lies in no period, so this state and this time
    // exclude each other.
    QCOMPARE(handCodes(), QStringList());
    w->stateBox()->setCurrentIndex(0);
    w->QueryList();
    // With the state filter lifted A02 alone remains, returned at 12:10 within the period.
    QCOMPARE(handCodes(), QStringList({u"A02"_s}));
    QVERIFY(w->reportCondition().startsWith(u"{%S_BackTime}>='2024-05-01 00:00:00'"_s));
}

void TstHandSRList::printWithAndWithoutTemplate()
{
    QVERIFY(openPeriod());
    w->tree()->choose(node(u"R1"_s));
    QCOMPARE(handCodes(), QStringList({u"A01"_s, u"A02"_s}));
    // The condition does not contain the chosen node. Printing appends the node's own piece, as
    // the comparison below shows.
    const QString condition = w->reportCondition();
    w->dispatchTool(w->toolAction(u"print"_s));
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(m_formula, condition + u" And {Hand_Send_Recv.ArriveCode}='R1'"_s);

    QTemporaryDir empty;
    // An empty folder holds no template, so the same print command falls back to the grid without
    // a message.
    ReportEngine::setReportFolder(empty.path());
    w->dispatchTool(w->toolAction(u"print"_s));
    QVERIFY(Messages::shown().isEmpty());
    QVERIFY(m_header.startsWith(u"发放时间：2024-05-01 00:00:00 至 2024-05-01 23:59:59  登记号：R1  打印时间："_s));
    // A new query drops the chosen node, so the header names 全部 in place of R1.
    w->QueryList();
    w->dispatchTool(w->toolAction(u"print"_s));
    QVERIFY(m_header.contains(u"登记号：全部"_s));
}

QB_TEST_MAIN(TstHandSRList)
#include "tst_handsrlist.moc"
