#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/report/ExportGrid.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"
#include "core/data/Workstation.h"
#include "rooms/RoomsWindows.h"
#include "rooms/frmSet_HandKeyType.h"
#include "rooms/frmSet_HandKeys.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <QToolBar>
#include <QToolButton>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The hand-tag register and the tag-type window through their widgets; the test plays the
// card-reader companion by answering the request row.
class TstHandKeys : public QObject, public WindowTest<frmSet_HandKeys> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void readOnEmptyTagPostsOneRequest();
    void readButtonOnRowWithoutTagDoesNothing();
    void readAnswerFillsCell_data();
    void readAnswerFillsCell();
    void readDuplicateRefused();
    void closeBeforeAnswerIgnoresIt();
    void lostRequestKeepsPanel();
    void typedCards_data();
    void typedCards();
    void typedCardOnRowWithoutTag();
    void pausedCellPainted();
    void typeListAndTypeWindow();
    void deleteAsks();
    void printAndExport();

private:
    frmSet_HandKeys *open() { return WindowTest::open<frmSet_HandKeys>(u"frmSet_HandKeys"_s, Windows::NonModal); }
    static int pending();
    static void answer(const QString &card);
    static int rowOf(DataGrid *grid, const QString &tag);
};

void TstHandKeys::initTestCase()
{
    registerRoomsWindows();
}

void TstHandKeys::init()
{
    WindowTest::init(u"op1"_s);
    auto &c = DBConn();
    c.exec("insert into HandTypes (HandType, TypeName, OverTMMode) values ('1','普通',0),('2','贵宾',1)");
    c.exec("insert into HandKeys (HandCode, HandType, CardNo, CardNo2, PauseBL, Other, Depart_Name) values "
           "('H1','1','C100','C101',0,'S100','桑拿部'),('H2','2',null,null,1,null,null),"
           "('H3','9',null,null,0,null,null)");
}

void TstHandKeys::cleanup()
{
    WindowTest::cleanup();
}

int TstHandKeys::pending()
{
    return DBConn().scalar("select max(ID) from Request_Affirm where Computer_Name=? and RequestType='手牌发卡'",
                           {GetPCName()}).toInt();
}

void TstHandKeys::answer(const QString &card)
{
    DBConn().exec("update Request_Affirm set ReturnTime='2026-12-13 09:00:00', ReturnValue=? where ID=?",
                  {card, pending()});
}

int TstHandKeys::rowOf(DataGrid *grid, const QString &tag)
{
    return WindowTest::rowOf(grid, u"手牌号"_s, tag);
}

void TstHandKeys::readOnEmptyTagPostsOneRequest()
{
    DBConn().exec("insert into Request_Affirm (RequestType, SendTime, Computer_Name, ReturnTime, ReturnValue) values "
                  "('查询','2026-01-01 00:00:00',?,'2026-01-01 00:00:01','X'),"
                  "('手牌发卡','2026-01-01 00:00:00',?,null,null),('手牌发卡','2026-01-01 00:00:00','PC2',null,null)",
                  {GetPCName(), GetPCName()});
    auto *w = open();
    QVERIFY(w);
    DataGrid *grid = w->grid();
    QVERIFY(!w->cardPanel()->isVisible());
    clickCellButton(grid, rowOf(grid, "H2"), "发卡1");
    QVERIFY(w->cardPanel()->isVisible());
    QVERIFY(!grid->isEnabled());
    QVERIFY(!w->toolBar()->isEnabled());
    QVERIFY(w->cardRequest()->isPolling());
    QCOMPARE(TestDb::rows("select RequestType, Computer_Name, ReturnTime, ReturnValue from Request_Affirm "
                          "where Computer_Name=?", {GetPCName()}),
             QStringList{QString("手牌发卡 %1 null null").arg(GetPCName())});
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm where Computer_Name='PC2'").toInt(), 1);
    QVERIFY(!DBConn().scalar("select SendTime from Request_Affirm where ID=?", {pending()}).isNull());
    QCOMPARE(g().SqlText.toString(), QString("Select * From Request_Affirm Where ID=%1").arg(pending()));
    // 关 闭: the keyboard goes back to the grid
    QTest::mouseClick(w->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QVERIFY(!w->cardPanel()->isVisible());
    QVERIFY(grid->isEnabled());
    QVERIFY(w->focusWidget() && (grid->isAncestorOf(w->focusWidget()) || w->focusWidget() == grid));
}

void TstHandKeys::readButtonOnRowWithoutTagDoesNothing()
{
    DBConn().exec("insert into HandKeys (HandCode) values ('')");
    auto *w = open();
    clickCellButton(w->grid(), rowOf(w->grid(), ""), "发卡2");
    QVERIFY(!w->cardPanel()->isVisible());
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm").toInt(), 0);
}

void TstHandKeys::readAnswerFillsCell_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("field");
    QTest::newRow("卡号1") << "发卡1" << "卡号1" << "CardNo";
    QTest::newRow("卡号2") << "发卡2" << "卡号2" << "CardNo2";
    QTest::newRow("请求服务卡号") << "发请求服务卡" << "请求服务卡号" << "Other";
}

void TstHandKeys::readAnswerFillsCell()
{
    QFETCH(QString, button);
    QFETCH(QString, cell);
    QFETCH(QString, field);
    auto *w = open();
    DataGrid *grid = w->grid();
    const int row = rowOf(grid, "H2");
    clickCellButton(grid, row, button);
    answer("C200");
    QTRY_VERIFY_WITH_TIMEOUT(!w->cardPanel()->isVisible(), kLongWait);
    QCOMPARE(grid->textAt(row, cell), QString("C200"));
    QVERIFY(grid->isEnabled());
    QVERIFY(w->toolBar()->isEnabled());
    QVERIFY(!w->cardRequest()->isPolling());
    // set by the window: no stamp; written when the row is left
    QVERIFY(grid->valueAt(row, "操作员").isNull());
    clickCell(grid, rowOf(grid, "H1"), "手牌号");
    QCOMPARE(DBConn().scalar(QString("select %1 from HandKeys where HandCode='H2'").arg(field)).toString(), QString("C200"));
    QVERIFY(DBConn().scalar("select UserCode from HandKeys where HandCode='H2'").isNull());
    // the answered request stays
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm").toInt(), 1);
    QVERIFY(Messages::shown().isEmpty());
}

void TstHandKeys::readDuplicateRefused()
{
    auto *w = open();
    DataGrid *grid = w->grid();
    const int row = rowOf(grid, "H2");
    // the service-request card of H1 counts too
    for (const QString card : {"C101", "S100"}) {
        Messages::clear();
        clickCellButton(grid, row, "发卡1");
        answer(card);
        QTRY_VERIFY_WITH_TIMEOUT(!w->cardPanel()->isVisible(), kLongWait);
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::shown().first().text, QString("该卡号已被 H1 使用，不可重复使用！"));
        QCOMPARE(Messages::shown().first().title, QString("设置手牌"));
        QCOMPARE(Messages::shown().first().icon, Messages::Information);
        QCOMPARE(grid->textAt(row, "卡号1"), QString());
        QVERIFY(grid->isEnabled());
    }
    // a card the same tag holds already is no duplicate
    clickCellButton(grid, rowOf(grid, "H1"), "发卡2");
    answer("C100");
    QTRY_VERIFY_WITH_TIMEOUT(!w->cardPanel()->isVisible(), kLongWait);
    QCOMPARE(grid->textAt(rowOf(grid, "H1"), "卡号2"), QString("C100"));
}

void TstHandKeys::closeBeforeAnswerIgnoresIt()
{
    auto *w = open();
    DataGrid *grid = w->grid();
    const int row = rowOf(grid, "H2");
    clickCellButton(grid, row, "发卡2");
    const int first = pending();
    QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    QVERIFY(!w->cardPanel()->isVisible());
    QVERIFY(grid->isEnabled());
    QVERIFY(!w->cardRequest()->isPolling());
    answer("C300");
    QTest::qWait(700);
    QCOMPARE(grid->textAt(row, "卡号2"), QString());
    // a new read deletes the abandoned request first
    clickCellButton(grid, row, "发卡2");
    QVERIFY(pending() != first);
    QCOMPARE(DBConn().scalar("select count(*) from Request_Affirm where ID=?", {first}).toInt(), 0);
    QTest::qWait(700);
    QVERIFY(w->cardPanel()->isVisible());
    QCOMPARE(grid->textAt(row, "卡号2"), QString());
}

void TstHandKeys::lostRequestKeepsPanel()
{
    auto *w = open();
    clickCellButton(w->grid(), rowOf(w->grid(), "H2"), "发卡1");
    DBConn().exec("delete from Request_Affirm");
    QTRY_VERIFY_WITH_TIMEOUT(!w->cardRequest()->isPolling(), kLongWait);
    QVERIFY(w->cardPanel()->isVisible());
    QVERIFY(!w->grid()->isEnabled());
    QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    QVERIFY(!w->cardPanel()->isVisible());
    QVERIFY(w->grid()->isEnabled());
}

void TstHandKeys::typedCards_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("refusal");   // empty: accepted
    const QString h1 = "该卡号已被 H1 使用，不可重复使用！";
    QTest::newRow("another tag's 卡号2") << "H2" << "卡号1" << "C101" << h1;
    QTest::newRow("another tag's 卡号1") << "H2" << "卡号2" << "C100" << h1;
    QTest::newRow("another tag's service card") << "H2" << "卡号1" << "S100" << h1;
    QTest::newRow("service card of another tag's 卡号1") << "H2" << "请求服务卡号" << "C100" << h1;
    QTest::newRow("own 卡号1 into 卡号2") << "H1" << "卡号2" << "C100" << "";
    QTest::newRow("free card") << "H2" << "卡号1" << "C999" << "";
    QTest::newRow("emptied") << "H1" << "卡号1" << "" << "";
}

void TstHandKeys::typedCards()
{
    QFETCH(QString, tag);
    QFETCH(QString, cell);
    QFETCH(QString, card);
    QFETCH(QString, refusal);
    auto *w = open();
    DataGrid *grid = w->grid();
    const int row = rowOf(grid, tag);
    const QString before = grid->textAt(row, cell);
    QVERIFY(typeInto(grid, row, cell, card));
    if (refusal.isEmpty()) {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(grid->textAt(row, cell), card);
        QCOMPARE(grid->valueAt(row, "操作员").toString(), QString("op1"));
        QVERIFY(!grid->valueAt(row, "修改日期").isNull());
    } else {
        QCOMPARE(Messages::lastText(), refusal);
        QCOMPARE(grid->textAt(row, cell), before);
        // a refused edit leaves the row unstamped
        QVERIFY(grid->valueAt(row, "操作员").isNull());
    }
}

void TstHandKeys::typedCardOnRowWithoutTag()
{
    DBConn().exec("insert into HandKeys (HandCode) values ('')");
    auto *w = open();
    DataGrid *grid = w->grid();
    const int row = rowOf(grid, "");
    QVERIFY(typeInto(grid, row, "卡号1", "C555"));
    QCOMPARE(grid->textAt(row, "卡号1"), QString());
    QVERIFY(grid->valueAt(row, "操作员").isNull());
    QVERIFY(Messages::shown().isEmpty());
}

void TstHandKeys::pausedCellPainted()
{
    auto *w = open();
    DataGrid *grid = w->grid();
    const int paused = rowOf(grid, "H2"), active = rowOf(grid, "H1");
    auto bg = [&](int row, const QString &caption) {
        return grid->model()->index(row, grid->columnIndex(caption)).data(Qt::BackgroundRole).value<QColor>();
    };
    QCOMPARE(bg(paused, "暂停使用"), QColor(249, 123, 123));
    QVERIFY(bg(paused, "手牌号") != QColor(249, 123, 123));
    QVERIFY(bg(active, "暂停使用") != QColor(249, 123, 123));
}

void TstHandKeys::typeListAndTypeWindow()
{
    auto *w = open();
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(rowOf(grid, "H1"), "手牌类型"), QString("普通"));
    QCOMPARE(grid->textAt(rowOf(grid, "H3"), "手牌类型"), QString("9"));   // unknown code shown bare
    bool shown = false;
    QStringList modes, told;
    Windows::setInterceptor([&](const QString &name, Windows::Mode mode) {
        if (name != "frmSet_HandKeyType" || mode != Windows::Modal)
            return false;
        shown = true;
        auto *types = new frmSet_HandKeyType;
        (void)expose(types);
        DataGrid *tg = types->grid();
        modes << tg->textAt(0, "超出时间/金额限定值的操作模式") << tg->textAt(1, "超出时间/金额限定值的操作模式");
        // a new type, stamped with the workstation clock
        typeInto(tg, 2, "手牌类型代码", "9");
        typeInto(tg, 2, "手牌类型名称", "临时");
        tg->writeRow();
        // a length of time is never negative; no type is stored without its code
        Messages::clear();
        typeInto(tg, 2, "最长消费时间(小时)", "-5");
        told << Messages::lastText();
        typeInto(tg, 3, "手牌类型名称", "无代码");
        if (!tg->writeRow())
            told << Messages::lastText();
        tg->takeBackRow();
        delete types;
        return true;
    });
    QTest::mouseClick(w->toolBar()->widgetForAction(w->toolBar()->actions().at(0)), Qt::LeftButton);
    Windows::setInterceptor({});
    QVERIFY(shown);
    QCOMPARE(modes, QStringList({"禁止操作", "提示收银"}));
    QCOMPARE(told, (QStringList{"最长消费时间(小时)不能为负数，请重输！", "手牌类型代码不能为空，请输入手牌类型代码！"}));
    QCOMPARE(DBConn().scalar("select count(*) from HandTypes where TypeName='无代码' or MaxTimeLen<0").toInt(), 0);
    QCOMPARE(DBConn().scalar("select UserCode from HandTypes where HandType='9'").toString(), QString("op1"));
    QCOMPARE(grid->textAt(rowOf(grid, "H3"), "手牌类型"), QString("临时"));
}

void TstHandKeys::deleteAsks()
{
    auto *w = open();
    DataGrid *grid = w->grid();
    clickCell(grid, rowOf(grid, "H1"), "手牌号");
    Messages::script({Messages::AnsNo});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), QString("是否要删除该记录?"));
    Messages::script({Messages::AnsYes});
    QVERIFY(grid->deleteCurrentRow());
    QCOMPARE(DBConn().scalar("select count(*) from HandKeys where HandCode='H1'").toInt(), 0);
    QCOMPARE(w->counterLabel()->text(), QString("记录: 1/2"));
}

void TstHandKeys::printAndExport()
{
    auto *w = open();
    GridPrintSettings seen;
    int pages = 0;
    setGridPreviewHook([&](const QList<PrintPage> &p, const GridPrintSettings &s) {
        seen = s;
        pages = int(p.size());
    });
    QTest::mouseClick(w->toolButton("view"), Qt::LeftButton);
    setGridPreviewHook({});
    QCOMPARE(pages, 1);
    QCOMPARE(seen.header, QString("设置手牌"));
    QCOMPARE(seen.footer, QString("\\tPage: \\p"));
    QCOMPARE(seen.orientation, QPageLayout::Landscape);
    QCOMPARE(seen.zoom, 100);
    QVERIFY(seen.maximized);
    const QString csv = db->dir() + "/tags.csv";
    setFileDialogHook([&](const FileDialogRequest &) { return csv; });
    QTest::mouseClick(w->toolButton("ExportFile"), Qt::LeftButton);
    setFileDialogHook(nullptr);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(f.readAll());
    QVERIFY(exported.contains("卡号1"));
    QVERIFY(exported.contains("贵宾"));
    QVERIFY(exported.contains("C101"));
}

QB_TEST_MAIN(TstHandKeys)
#include "tst_handkeys.moc"
