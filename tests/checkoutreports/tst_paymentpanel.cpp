/*
 * Tests the text panel that describes the payments of the checkout chosen in a grid, and the
 * window listing the lines of one submission. For the panel, host() builds a window with a
 * three-row grid and joins the two, and the tests then work through the tick box, row changes and
 * mouse events. The submission window is built directly and takes its parameters from the globals.
 * Both read rows from the test database, most of them inserted before each test.
 */
#include "main/TestMain.h"
#include "checkoutreports/CheckoutPaymentPanel.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "checkoutreports/frmQuery_OtherOrders_List.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/FunctionWindow.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The payment panel over a checkout list, and the submission lines window.
class TstPaymentPanel : public QObject, public WindowTest<FunctionWindow> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCheckoutReportsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void textOfACheckout_data();
    void textOfACheckout();
    void hiddenAndMissingCheckout();
    void dragAndPlace();
    void buildErrors();
    void submissionLines();

private:
    // Both are set by host(), so a test must call it before using them; submissionLines does not
    // and builds its own windows.
    CheckoutPaymentPanel *panel = nullptr;
    DataGrid *grid = nullptr;
    void host(bool contract);
    static void mouse(QWidget *target, QEvent::Type type, QPoint at);
};

void TstPaymentPanel::init()
{
    WindowTest::init();
    auto &c = DBConn();
    c.exec(u"insert into Users (UserCode,ChineseName) values ('U01','张三')"_s);
    c.exec(u"insert into PayMents (PayMentCode,PayMentName) values ('01','现金'),('02','银行卡')"_s);
    c.exec(u"insert into Contracts (ID,ContractNo,ContractName,ContractDate,StartDate,EndDate) values "
           "(7,'C7','协议单位A','2024-01-01','2024-01-01','2024-12-31')"_s);
    c.exec(u"insert into Bills (BillID,BillCode,ContractID,PriceMode,RecvUser,RecvTime) values "
           "(501,'0501',7,1,'U01','2024-05-03 14:05:09')"_s);
    // The second payment leaves 92.5 of 100, so its line also shows the converted amount. The
    // first has equal amounts and shows only what was taken.
    c.exec(u"insert into Bills_Currency (BillID,PaymentCode,CurrencyId,Cy_Money,Left_Money) values "
           "(501,'01',1,200,200),(501,'02',1,100,92.5)"_s);
    c.exec(u"insert into XiaoFei (BillId,EmpCode,PaymentCode,XiaoFei,ExChange_Money) values (501,'008','01',50,50)"_s);
    c.exec(u"insert into Card_UseList (BillID,CardNo,Use_CardMoney,Use_JiFen,Use_CardPriceMoney,Use_FreePriceMoney,"
           "Use_BrokeMoney,Gain_JiFen) values (501,'V001',80,0,0,0,20,8)"_s);
}

void TstPaymentPanel::host(bool contract)
{
    w = new FunctionWindow(u"结帐情况"_s);
    grid = w->addGrid();
    grid->setColumns({GridColumn(u"BillID"_s, u"BillID"_s)});
    grid->setReadOnly();
    Recordset rows = Recordset::withFields({u"BillID"_s});
    // Three cases for the panel: a checkout with data, an id that has no Bills row, and an empty
    // id, which toLongLong turns into 0.
    rows.appendRow({501});
    rows.appendRow({999});
    rows.appendRow({QVariant()});
    grid->setRecordset(rows);
    panel = new CheckoutPaymentPanel(w, contract);
    // The panel gets its id in two ways: it asks this function when the box is ticked without a
    // row change, and the row handler below hands the id over as the row moves.
    panel->setCurrentBill([this] { return grid->value(u"BillID"_s).toLongLong(); });
    grid->onRowChange([this](int) { panel->FillPaymentPanel(grid->value(u"BillID"_s).toLongLong()); });
    QVERIFY(expose(w));
}

void TstPaymentPanel::textOfACheckout_data()
{
    QTest::addColumn<bool>("contract");
    QTest::addColumn<QString>("text");
    // The contract line stands between head and rest, so both rows of the table share these parts
    // and differ only in that line.
    const QString head = u"\r\n 收款人：U01(张三)  2024-05-03 14:05:09"_s;
    const QString rest =
        u"\r\n\r\n  - - - - - 付款方式明细 - - - - -\r\n\r\n  现金 收取：200.00\r\n\r\n  银行卡 收取：100.00   兑换本位币：92.50"
        "\r\n\r\n\r\n  - - - - - 技师小费明细 - - - - -\r\n\r\n  技师(008)  现金 收取：50.00"
        "\r\n\r\n\r\n  - - - - - 贵宾卡使用明细 - - - - -\r\n\r\n  卡号：V001 金额：80.00 折扣金额：20.00 获取积分：8"_s;
    QTest::newRow("with the contract line") << true << head + u"\r\n\r\n 合约单位：协议单位A"_s + rest;
    QTest::newRow("without") << false << head + rest;
}

void TstPaymentPanel::textOfACheckout()
{
    QFETCH(bool, contract);
    host(contract);
    // Until the box is ticked the panel stays hidden and its text empty, although the grid already
    // holds checkout 501.
    QVERIFY(!panel->textBox()->isVisible());
    QVERIFY(panel->textBox()->toPlainText().isEmpty());
    panel->checkBox()->click();
    QVERIFY(panel->textBox()->isVisible());
    QTEST(panel->text(), "text");
    QVERIFY(panel->textBox()->isReadOnly());
}

void TstPaymentPanel::hiddenAndMissingCheckout()
{
    host(true);
    // unticked: a row change reads nothing
    grid->setCurrentRow(1);
    QVERIFY(!panel->textBox()->isVisible());
    QVERIFY(panel->text().isEmpty());
    grid->setCurrentRow(0);
    panel->checkBox()->click();
    QVERIFY(panel->text().contains(u"U01"_s));
    // scrolled down in a small box: the next checkout shows from its top
    panel->textBox()->resize(120, 60);
    // Lets pending layout events run, so that the scroll bar's range matches the new size. If the
    // maximum were 0, the check for a return to the top would prove nothing.
    QApplication::processEvents();
    QScrollBar *down = panel->textBox()->verticalScrollBar();
    QVERIFY(down->maximum() > 0);
    down->setValue(down->maximum());
    grid->setCurrentRow(1);   // no Bills row: nothing of 501 stays
    QVERIFY(panel->textBox()->isVisible());
    QCOMPARE(panel->text(), u"\r\n\r\n  - - - - - 付款方式明细 - - - - -"_s);
    // The same text as above, but the edit control gives its line breaks back as \n where text()
    // keeps \r\n.
    QCOMPARE(panel->textBox()->toPlainText(), u"\n\n  - - - - - 付款方式明细 - - - - -"_s);
    QCOMPARE(down->value(), 0);
    grid->setCurrentRow(2);   // an empty id hides it
    QVERIFY(!panel->textBox()->isVisible());
    // The box stayed ticked while the empty id hid the panel, so a real id brings it back without
    // a click.
    grid->setCurrentRow(0);
    QVERIFY(panel->textBox()->isVisible());
    panel->checkBox()->click();
    QVERIFY(!panel->textBox()->isVisible());
    QVERIFY(Messages::shown().isEmpty());
}

void TstPaymentPanel::buildErrors()
{
    // an empty code reads an empty name and the text goes on
    DBConn().exec(u"insert into Bills_Currency (BillID,PaymentCode,CurrencyId,Cy_Money,Left_Money) values (501,NULL,1,5,5)"_s);
    // The card section comes last in the text, so the payments and the tips are already written
    // when its query fails.
    DBConn().exec(u"drop table Card_UseList"_s);
    host(false);
    panel->checkBox()->click();
    // Three spaces: two of indent, an empty name, and the one that parts the name from the amount.
    QVERIFY(panel->text().contains(u"\r\n\r\n   收取：5.00\r\n"_s));
    // a failing section ends the text there; the click reports it, a row change does not
    QVERIFY(panel->text().endsWith(u"技师(008)  现金 收取：50.00"_s));
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::lastText().startsWith(u"读取结帐单时出错，原因：\n"_s));
    // Coming back to row 0 reads 501 again and meets the missing table again, yet the message
    // count stays at 1.
    grid->setCurrentRow(1);
    grid->setCurrentRow(0);
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(panel->textBox()->isVisible());
}

void TstPaymentPanel::mouse(QWidget *target, QEvent::Type type, QPoint at)
{
    // As in real Qt events, a move names no button of its own but has the left one held, while a
    // release names the left one and has none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global position is worked out at the time of sending, so after the box has moved the
    // same local point stands for another place on the screen.
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

void TstPaymentPanel::dragAndPlace()
{
    host(false);
    panel->checkBox()->click();
    panel->placeAt(grid);
    QPlainTextEdit *t = panel->textBox();
    const QPoint home = t->pos();
    // The upper right corner of the grid's view in window coordinates. The box must share its top
    // and end one or two pixels to the left of it.
    const QPoint gridTop = grid->view()->mapTo(w, QPoint(grid->view()->width(), 0));
    QCOMPARE(home.y(), gridTop.y());
    QVERIFY(home.x() + t->width() < gridTop.x() && home.x() + t->width() >= gridTop.x() - 2);

    mouse(t, QEvent::MouseButtonPress, {20, 20});
    // From (20,20) to (50,35) is a drag of (30,15), and the box must shift by just that.
    mouse(t, QEvent::MouseMove, {50, 35});
    QCOMPARE(t->pos(), home + QPoint(30, 15));
    mouse(t, QEvent::MouseButtonRelease, {50, 35});
    // This move still reports the left button as held, since mouse() does so for moves, so the box
    // stays put only if the release itself ended the drag.
    mouse(t, QEvent::MouseMove, {70, 70});
    QCOMPARE(t->pos(), home + QPoint(30, 15));
    // a press at X 0 starts no drag
    mouse(t, QEvent::MouseButtonPress, {0, 20});
    mouse(t, QEvent::MouseMove, {40, 40});
    QCOMPARE(t->pos(), home + QPoint(30, 15));
    // Placing the box again undoes the drag and brings it back to its first position.
    panel->placeAt(grid);
    QCOMPARE(t->pos(), home);
}

void TstPaymentPanel::submissionLines()
{
    // Three kinds of submission share the id 12, so the id alone would find four lines; the type
    // has to narrow them down. The doubled quote stores O'Brien with a single one.
    DBConn().exec(u"insert into Other_Orders_List (SendType,SendBillID,SendBillCode,PriceName,ItemNum,ShouldMoney,"
                  "RecvMoney,SendPayMoney,BG) values ('美容',12,'M12','面膜',1,80,80,80,''),"
                  "('美容',12,'M12','护理',2,60,60,60,''),('餐饮',12,'C12','茶',1,10,10,10,''),"
                  "('O''Brien',12,'Q12','酒',1,30,30,30,'')"_s);
    QList<PrintPage> pages;
    setGridPreviewHook([&pages](const QList<PrintPage> &p, const GridPrintSettings &) { pages = p; });
    struct Case {
        QVariant param;
        QString type;
        int rows;
    };
    // "0012" must find id 12 in spite of its zeros, the quote in O'Brien must not break the query,
    // and "abc" is no number and must give an empty list without an error.
    for (const Case &c : {Case{u"0012"_s, u"美容"_s, 2}, Case{12, u"O'Brien"_s, 1}, Case{u"abc"_s, u"美容"_s, 0}}) {
        // The globals are set before the window is created, because it is given no other
        // parameters.
        g().FormParam = c.param;
        g().FormParam2 = c.type;
        auto *lines = new frmQuery_OtherOrders_List;
        QVERIFY(expose(lines));
        QCOMPARE(lines->windowTitle(), u" 子系统开单明细记录"_s);
        QCOMPARE(lines->grid()->rowCount(), c.rows);
        int visible = 0;
        for (int i = 0; i < lines->grid()->columnCount(); ++i)
            visible += lines->grid()->column(i).visible ? 1 : 0;
        // The number of visible columns must be the same with and without rows.
        QCOMPARE(visible, 7);
        if (c.rows == 2) {
            lines->toolButton(u"Print"_s)->click();
            QVERIFY(!pages.isEmpty());
            bool footer = false;
            // Only the start of the page footer is compared, so the check does not depend on the
            // number of pages.
            for (const auto &t : pages.first().texts)
                footer = footer || t.text.startsWith(u"第 1 页 共 "_s);
            QVERIFY(footer);
        }
        delete lines;
    }
    setGridPreviewHook({});
    QVERIFY(Messages::shown().isEmpty());
}

QB_TEST_MAIN(TstPaymentPanel)
#include "tst_paymentpanel.moc"
