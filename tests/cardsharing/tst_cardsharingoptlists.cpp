/*
 * Checks the two lists of shared-card operations against the fixture's rows, in which this site
 * has number 2. The local list holds operations that start here and the remote list those aimed at
 * this site; both show a period that the tests set before pressing view. Each test opens a window
 * by name, sets its filters, presses view and reads grid, footers and counter. The window classes
 * are registered once, while the rows are filled anew before each test, so a test may delete some.
 */
#include "main/TestMain.h"
#include "cardsharing/CardSharingWindows.h"
#include "cardsharing/frmRC_OptList.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "support/CardSharingRows.h"
#include "support/WindowTest.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The local and the remote operation records over the fixture's operations.
class TstCardSharingOptLists : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardSharingWindows(); }
    void init()
    {
        WindowTest::init(u"001"_s);
        CardSharingRows::fill();
        // Gives user 001 a name, which the operator column shows as 001 (张三) and the operator
        // filter offers as 001 张三.
        DBConn().exec(u"insert into Users (UserCode,ChineseName) values ('001','张三')"_s);
    }
    void cleanup()
    {
        // The print test's hook writes to strings local to that test, so it must be gone before
        // anything else prints.
        setGridPreviewHook({});
        WindowTest::cleanup();
    }
    void localListWithTotals();
    void localFilters_data();
    void localFilters();
    void checkoutOfTheCurrentRow();
    void remoteList();
    void unknownCodeAndMissingSiteShowStoredValues();
    void printKeepsThePageFooter();

private:
    // The default period ends with the last second of 1 May: the operation at 23:59:59 is inside,
    // the one at midnight on 2 May is outside. The pickers are set after opening and take effect
    // with the next view. A window that does not open gives null, which the caller has to check,
    // because QVERIFY cannot be used in a function that returns a value.
    frmRC_OptList *openList(const QString &cls, const QString &from = u"2024-05-01 00:00:00"_s,
                            const QString &to = u"2024-05-01 23:59:59"_s)
    {
        auto *list = open<frmRC_OptList>(cls);
        if (!list)
            return nullptr;
        list->periodPicker(0)->setDateTime(QDateTime::fromString(from, u"yyyy-MM-dd HH:mm:ss"_s));
        list->periodPicker(1)->setDateTime(QDateTime::fromString(to, u"yyyy-MM-dd HH:mm:ss"_s));
        return list;
    }
    static void press(frmRC_OptList *list, const QString &key) { list->toolButton(key)->click(); }
    static QStringList column(const DataGrid *g, const QString &caption)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->textAt(r, caption);
        return out;
    }
    // The order is fixed: recharge takings, amount spent, gift amount spent. The comparisons in
    // the tests rely on it.
    static QStringList footers(DataGrid *g)
    {
        return {g->column(u"充值收款额"_s).footerText, g->column(u"消费金额"_s).footerText,
                g->column(u"消费赠送金额"_s).footerText};
    }
};

void TstCardSharingOptLists::localListWithTotals()
{
    auto *list = openList(u"frmRC_LocalOptList"_s);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"贵宾卡共享 本地操作记录"_s);
    press(list, u"view"_s);
    DataGrid *g = list->grid();
    QCOMPARE(column(g, u"ID"_s), QStringList({u"1"_s, u"2"_s}));   // the row without a time never shows
    QCOMPARE(column(g, u"操作类别"_s), QStringList({u"充值"_s, u"消费"_s}));
    QCOMPARE(column(g, u"远程工作站"_s), QStringList({u"一号店"_s, u"三号店"_s}));
    QCOMPARE(column(g, u"卡类别"_s), QStringList({u"金卡"_s, u"银卡"_s}));
    QCOMPARE(column(g, u"操作员"_s), QStringList({u"001 (张三)"_s, u"001 (张三)"_s}));
    // The totals come from the two rows shown: 500 + 0 recharged, 0 + 80 spent and 0 + 20 spent
    // from gifts. The recharge of 300 on 2 May must not be in them.
    QCOMPARE(footers(g), QStringList({u"500.00"_s, u"80.00"_s, u"20.00"_s}));
    QCOMPARE(list->counterLabel()->text(), u"记录: 1/2"_s);
    // The double click shows the text of the current row's note, here the standing hint.
    QTest::mouseDClick(list->notePanel(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"双击可以查看全部说明"_s);
}

// filters: site (by name), card type (after the site), card number, operation, operator; expected IDs
void TstCardSharingOptLists::localFilters_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("site 三号店") << u"三号店"_s << QString() << QString() << QString() << QString() << QStringList{u"2"_s};
    QTest::newRow("site and its card type") << u"一号店"_s << u"金卡"_s << QString() << QString() << QString()
                                           << QStringList{u"1"_s};
    // The quote is part of the value: the search must find nothing and still run without an error,
    // though A001 itself exists.
    QTest::newRow("card number with a quote") << QString() << QString() << u"A001'"_s << QString() << QString()
                                              << QStringList{};
    QTest::newRow("card number as typed") << QString() << QString() << u"C001"_s << QString() << QString()
                                          << QStringList{u"2"_s};
    QTest::newRow("operation 充值") << QString() << QString() << QString() << u"充值"_s << QString()
                                   << QStringList{u"1"_s};
    QTest::newRow("listed operator") << QString() << QString() << QString() << QString() << u"001 张三"_s
                                     << QStringList({u"1"_s, u"2"_s});
    // An operator who is not in the list can be typed, here again with a quote that must not break
    // the query.
    QTest::newRow("typed operator not listed") << QString() << QString() << QString() << QString() << u"00'9"_s
                                               << QStringList{};
}

void TstCardSharingOptLists::localFilters()
{
    QFETCH(QString, site);
    QFETCH(QString, cardType);
    QFETCH(QString, cardNo);
    QFETCH(QString, operation);
    QFETCH(QString, user);
    QFETCH(QStringList, ids);
    auto *list = openList(u"frmRC_LocalOptList"_s);
    QVERIFY(list);
    QCOMPARE(list->cardTypeBox()->count(), 1);   // "(全部)" until a site is chosen
    // The site comes before the card type, since choosing a site is what fills the card type box.
    // In the other order findText would return -1 and no type would be chosen.
    if (!site.isEmpty())
        list->siteBox()->setCurrentIndex(list->siteBox()->findText(site));
    if (!cardType.isEmpty())
        list->cardTypeBox()->setCurrentIndex(list->cardTypeBox()->findText(cardType));
    list->cardNoBox()->setText(cardNo);
    if (!operation.isEmpty())
        list->operationBox()->setCurrentIndex(list->operationBox()->findText(operation));
    if (!user.isEmpty()) {
        const int at = list->operatorBox()->findText(user);
        // A listed operator is picked by index, any other text is typed into the box, so both ways
        // of filling it are covered.
        if (at >= 0)
            list->operatorBox()->setCurrentIndex(at);
        else
            list->operatorBox()->setEditText(user);
    }
    press(list, u"view"_s);
    QCOMPARE(column(list->grid(), u"ID"_s), ids);
    if (ids.isEmpty()) {
        // An empty result has its own form: the current row is 0, not 1, and the footers show 0.00
        // instead of staying blank.
        QCOMPARE(list->counterLabel()->text(), u"记录: 0/0"_s);
        QCOMPARE(footers(list->grid()), QStringList({u"0.00"_s, u"0.00"_s, u"0.00"_s}));
    }
    QVERIFY(Messages::shown().isEmpty());
    list->siteBox()->setCurrentIndex(0);   // back to "(全部)": no card types again
    QCOMPARE(list->cardTypeBox()->count(), 1);
}

void TstCardSharingOptLists::checkoutOfTheCurrentRow()
{
    QVariantList opened;
    // Takes the place of the bill window and keeps the parameter it would have been opened with.
    // Only modal openings are recorded, so one in another mode would leave the list empty and fail
    // the test.
    intercept([&opened](const QString &cls, Windows::Mode mode) {
        if (cls != u"frmBillDetail"_s)
            return false;
        if (mode == Windows::Modal)
            opened << g().FormParam;
        return true;
    });
    auto *list = openList(u"frmRC_LocalOptList"_s);
    QVERIFY(list);
    press(list, u"view"_s);
    list->grid()->setCurrentRow(0);
    press(list, u"edit"_s);
    QVERIFY(opened.isEmpty());   // ID1 has no checkout
    // Operation 2 carries bill 77, and that number must arrive as the parameter.
    list->grid()->setCurrentRow(1);
    press(list, u"edit"_s);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).toInt(), 77);
}

void TstCardSharingOptLists::remoteList()
{
    auto *list = openList(u"frmRC_RemoteOptList"_s);
    QVERIFY(list);
    QVERIFY(!list->toolAction(u"edit"_s));
    QVERIFY(!list->operatorBox());
    // The first entry stands for all types and the other two are the local card types; the remote
    // list does not wait for a site to be chosen.
    QCOMPARE(list->cardTypeBox()->count(), 3);   // this site's types, whatever the site
    press(list, u"view"_s);
    DataGrid *g = list->grid();
    QCOMPARE(column(g, u"ID"_s), QStringList{u"4"_s});
    QCOMPARE(column(g, u"远程工作站"_s), QStringList{u"一号店"_s});
    QCOMPARE(column(g, u"卡类别"_s), QStringList{u"本店金卡"_s});
    // Operation 4 is the only row, a purchase of 120 made at site 1 with this site as its target.
    QCOMPARE(footers(g), QStringList({u"0.00"_s, u"120.00"_s, u"0.00"_s}));
    list->siteBox()->setCurrentIndex(list->siteBox()->findText(u"三号店"_s));
    press(list, u"view"_s);
    // Operations from site 3 exist in the fixture, but not on this day, so site and period must
    // both apply.
    QCOMPARE(g->rowCount(), 0);
}

void TstCardSharingOptLists::unknownCodeAndMissingSiteShowStoredValues()
{
    // Takes away the name of site 1 but leaves its operations. 3 May is the day on which the
    // fixture holds one local operation for each code, including the unknown 99.
    DBConn().exec(u"delete from CardShare_Client_WorkstationList where WorkStationID=1"_s);
    auto *list = openList(u"frmRC_LocalOptList"_s, u"2024-05-03 00:00:00"_s, u"2024-05-03 23:59:59"_s);
    QVERIFY(list);
    press(list, u"view"_s);
    QCOMPARE(column(list->grid(), u"操作类别"_s),
             QStringList({u"发行"_s, u"发行撤消"_s, u"充值"_s, u"充值撤消"_s, u"消费"_s, u"消费撤消"_s, u"99"_s}));
    // Without a name the site's number is shown. The card type still gets its name, so that lookup
    // must not depend on the site's row.
    QCOMPARE(list->grid()->textAt(0, u"远程工作站"_s), u"1"_s);
    QCOMPARE(list->grid()->textAt(0, u"卡类别"_s), u"金卡"_s);
}

void TstCardSharingOptLists::printKeepsThePageFooter()
{
    QString footer, header;
    // Receives the print settings in place of a preview window. The strings are captured by
    // reference and read after the button press, so the hook has to run during the press.
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) {
        footer = s.footer;
        header = s.header;
    });
    auto *list = openList(u"frmRC_RemoteOptList"_s);
    QVERIFY(list);
    press(list, u"view"_s);   // a list with rows: an empty one prints nothing
    QVERIFY(list->grid()->rowCount() > 0);
    press(list, u"Print_Table"_s);
    // The footer holds a backslash before t and before p, not a tab; it must reach the preview
    // with these codes unresolved.
    QCOMPARE(footer, u"\\tPage: \\p"_s);
    QCOMPARE(header, u"贵宾卡共享 远程操作记录"_s);
    QCOMPARE(list->focusWidget(), list->cardNoBox());   // every click first goes to the card number
}

QB_TEST_MAIN(TstCardSharingOptLists)
#include "tst_cardsharingoptlists.moc"
