/*
 * Checks the list from which a card is chosen for correction: which cards it shows, how it sums
 * and colours them, and when it lets one go on to the editor. The tests set filters and press the
 * tool buttons, then read the grid and labels. An intercept on window opening records what would
 * be opened and with which FormParam, so the list is tested without the real editor.
 */
#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardfix/CardFixWindows.h"
#include "cardfix/frmCard_ChangeMoney.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The correction card list: its filters and totals, and the hand-over to the correction editor.
class TstCorrectionList : public QObject, public WindowTest<frmCard_ChangeMoney> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardFixWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void filtersTotalsAndColours();
    void handOver();

private:
    void press(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    // Sorted, so that the comparisons do not depend on the grid's row order.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            out << w->grid()->textAt(r, u"卡号"_s);
        out.sort();
        return out;
    }
};

void TstCorrectionList::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡')");
    // Counted from today, so that these end days lie ahead whenever the test runs.
    const QString future = QDate::currentDate().addYears(1).toString(u"yyyy-MM-dd"_s);
    // 8002 has no dates, 8003 is lost and has null amounts, and the card with the blank number
    // must be neither listed nor summed.
    c.exec(u"insert into Cards (CardNo, CardType, ValiNum, RemainNum, ReplDay, EndDay, LostDate) values"
           " ('8001','01',500,100,'2025-01-01',?,null),('8002','02',300,20.5,null,null,null),"
           " ('8003','01',null,null,'2025-02-01',?,'2025-03-01'),('','01',1,1,null,null,null)"_s,
           {future, future});
}

void TstCorrectionList::filtersTotalsAndColours()
{
    w = open<frmCard_ChangeMoney>(u"frmCard_ChangeMoney"_s);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"更改贵宾卡金额及项目"_s);
    QCOMPARE(listed(), (QStringList{u"8001"_s, u"8002"_s, u"8003"_s}));
    // 500 + 300 and 100 + 20.5: the nulls of 8003 add nothing and the blank card's 1 is left out.
    // Two cards have a ReplDay; the one counted as expired is 8002, which has no end day.
    QCOMPARE(w->totalsLabel()->text(), u"面值合计:800.00; 余额合计:120.50; 已消费次数:0; 已消费金额:0.00; 已领卡:2; 已到期:1"_s);
    const int col = w->grid()->columnIndex(u"卡号"_s);
    // Reads the colour from the model's background role, so nothing has to be painted.
    auto colour = [&](const QString &card) {
        const QModelIndex i = w->grid()->view()->model()->index(rowOf(u"卡号"_s, card), col);
        return i.data(Qt::BackgroundRole).value<QBrush>().color();
    };
    QCOMPARE(colour(u"8002"_s), QColor(255, 0, 0));       // no end date
    QCOMPARE(colour(u"8003"_s), QColor(235, 191, 148));   // lost
    QVERIFY(colour(u"8001"_s) != QColor(255, 0, 0));

    w->typeBox()->setCurrentIndex(w->typeBox()->findText(u"金卡"_s));
    QTest::keyClicks(w->cardNoBox(), u"8003"_s);
    press(u"Query"_s);
    QCOMPARE(listed(), QStringList{u"8003"_s});
    // The apostrophe must be searched for as plain text: no match and no SQL error.
    w->cardNoBox()->setText(u"8'1"_s);
    press(u"Query"_s);
    QCOMPARE(listed(), QStringList());
    QCOMPARE(w->counterLabel()->text(), u"记录: 0/0"_s);
    // Without rows most sums are blank, while the two consumption figures still read 0 and 0.00.
    QCOMPARE(w->totalsLabel()->text(), u"面值合计:; 余额合计:; 已消费次数:0; 已消费金额:0.00; 已领卡:; 已到期:"_s);
    // no current row: the keys of a row do nothing
    int opens = 0;
    // Returns true for each request, so any opening would be counted instead of carried out.
    intercept([&](const QString &, Windows::Mode) { return ++opens > 0; });
    press(u"ListInfo"_s);
    press(u"Edit"_s);
    QCOMPARE(opens, 0);
    QVERIFY(Messages::shown().isEmpty());
}

// Walks through the guards before the editor: a lost card, a wrong number typed, no number given,
// and at last the right one.
void TstCorrectionList::handOver()
{
    QStringList opened;
    // False lets the list itself open; for other windows the class and the FormParam of that
    // moment are noted.
    intercept([&](const QString &cls, Windows::Mode) {
        if (cls == u"frmCard_ChangeMoney"_s)
            return false;
        opened << cls + u':' + g().FormParam.toString();
        // the editor closes without saving, a station adds a card meanwhile
        if (cls == u"frmCard_CMEdit"_s)
            DBConn().exec("insert into Cards (CardNo, CardType) values ('8009','01')");
        return true;
    });
    w = open<frmCard_ChangeMoney>(u"frmCard_ChangeMoney"_s);
    QVERIFY(w);
    GridDriver::clickCell(w->grid(), rowOf(u"卡号"_s, u"8003"_s), u"卡号"_s);
    press(u"Edit"_s);
    // No input is queued yet: a lost card is turned away before its number is asked for.
    QCOMPARE(Messages::lastText(), u"此卡已挂失，不能登记。"_s);
    QVERIFY(Messages::shown().constLast().title != w->windowTitle());

    GridDriver::clickCell(w->grid(), rowOf(u"卡号"_s, u"8001"_s), u"卡号"_s);
    Messages::clear();
    // The trailing blank makes the number differ: the input is compared as typed, not trimmed.
    Messages::scriptInput(u"8001 "_s);
    press(u"Edit"_s);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(0).text, u"请输入贵宾卡卡号:"_s);
    QCOMPARE(Messages::lastText(), u"输入卡号与所选择的贵宾卡卡号不相同，不可以更改！"_s);
    Messages::scriptInput(std::nullopt);
    press(u"Edit"_s);
    QVERIFY(opened.isEmpty());

    Messages::scriptInput(u"8001"_s);
    press(u"Edit"_s);
    QCOMPARE(opened, QStringList{u"frmCard_CMEdit:8001"_s});
    // 8009 was inserted while the editor was "open", so it can be listed only if the list queries
    // again afterwards.
    QVERIFY(listed().contains(u"8009"_s));   // requeried

    GridDriver::clickCell(w->grid(), rowOf(u"卡号"_s, u"8002"_s), u"卡号"_s);
    // The information window asks for no number.
    press(u"ListInfo"_s);
    QCOMPARE(opened.constLast(), u"frmCard_Info:8002"_s);
}

QB_TEST_MAIN(TstCorrectionList)
#include "tst_correctionlist.moc"
