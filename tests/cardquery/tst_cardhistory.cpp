#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "cardquery/CardHistory.h"
#include "cardquery/CardQueryWindows.h"
#include "cardquery/frmCardHis.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card ledger window and the card usage summary it prints.
class TstCardHistory : public QObject, public WindowTest<frmCardHis> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void loadsTheDayAndLists();
    void summaryRowsAndRuns();
    void conditions_data();
    void conditions();
    void typeWithoutARow();
    void emptyPeriodAndCheckouts();
    void withoutTemplatePreviewsTheGrid();
    void failedBuildPrintsNothing();
    void failingQueryKeepsTheRows();

private:
    void openWindow();
    void setPeriod(const QString &from, const QString &to);
    void type(QLineEdit *box, const QString &text);
    void click(const QString &key) { QTest::mouseClick(w->toolButton(key), Qt::LeftButton); }
    QStringList listed() const;
    static QString cell(const QVariant &v) { return v.isNull() ? u"null"_s : QString::number(v.toDouble()); }
    QStringList staged() const;

    QString m_reports;
    QStringList m_titles;
    int m_gridPreviews = 0;
};

void TstCardHistory::initTestCase()
{
    registerCardQueryWindows();
    frmCardHis::setClosingWait(30);
    m_reports = QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s);
}

void TstCardHistory::init()
{
    WindowTest::init(u"007"_s);
    ReportEngine::setReportFolder(m_reports);
    m_titles.clear();
    m_gridPreviews = 0;
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_titles << r.formulaValue(u"RTitle"_s); });
    setGridPreviewHook([this](const QList<PrintPage> &, const GridPrintSettings &s) {
        ++m_gridPreviews;
        QCOMPARE(s.header, u"贵宾卡消费信息"_s);
    });
    auto &c = DBConn();
    c.exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡'),('03','')"_s);
    c.exec(u"insert into Users (UserCode, ChineseName) values ('U02','乙'),('U01','甲')"_s);
    c.exec(u"insert into Cards (CardNo, CardType, ClientName) values ('8001','01','张三'),('8002','02','李四'),"
           "('8003','01','O''Neil'),('8004','09','无类型')"_s);
    const QString ins = u"insert into Card_UseList (CardNo, RecvTime, BillID, BillCode, RecvUser, Gain_Money, Use_CardMoney,"
                        " Use_CardPriceMoney, Use_BrokeMoney, Cu_CardMoney, Gain_JiFen, Cu_JiFen) values (?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    const QVariant n;
    c.exec(ins, {u"8001"_s, u"2024-05-01 09:15:00"_s, 7, u"B0001"_s, u"U01"_s, n, n, n, n, n, 8, 8});
    c.exec(ins, {u"8002"_s, u"2024-05-01 10:00:00"_s, 0, u"充值"_s, u"U02"_s, 500, n, n, n, 500, n, n});
    c.exec(ins, {u"8002"_s, u"2024-05-01 12:30:00"_s, 9, u"B0002"_s, u"U01"_s, n, 80, 30, 20, 420, 4, 4});
}

void TstCardHistory::cleanup()
{
    ReportEngine::setPreviewHook({});
    setGridPreviewHook({});
    WindowTest::cleanup();
}

void TstCardHistory::openWindow()
{
    w = open<frmCardHis>(u"frmCardHis"_s);
    QVERIFY(w);
    setPeriod(u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
}

void TstCardHistory::setPeriod(const QString &from, const QString &to)
{
    w->periodPicker(0)->setDateTime(QDateTime::fromString(from, u"yyyy-MM-dd HH:mm:ss"_s));
    w->periodPicker(1)->setDateTime(QDateTime::fromString(to, u"yyyy-MM-dd HH:mm:ss"_s));
}

// typed as the operator does: keys, and Chinese through the input method
void TstCardHistory::type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClicks(box, QString(ch));
        } else {
            QInputMethodEvent e;
            e.setCommitString(QString(ch));
            QCoreApplication::sendEvent(box, &e);
        }
    }
}

QStringList TstCardHistory::listed() const
{
    QStringList out;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        out << w->grid()->textAt(r, u"卡号"_s) + u' ' + w->grid()->textAt(r, u"流水号"_s);
    return out;
}

QStringList TstCardHistory::staged() const
{
    QStringList out;
    Recordset rs = DBConn().query(u"select ItemName, ShouldMoney, RecvMoney, PriceMoney, Depart_Name from BillSumRecv"
                                  " where UserCode='007' order by RecvSumId"_s);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << (QStringList{rs.text(u"ItemName"_s), cell(rs.value(1)), cell(rs.value(2)), cell(rs.value(3)),
                            rs.text(u"Depart_Name"_s)})
                   .join(u'|');
    return out;
}

void TstCardHistory::loadsTheDayAndLists()
{
    w = open<frmCardHis>(u"frmCardHis"_s);
    QVERIFY(w);
    QString start, end;
    GetWorkDayRange(start, end);
    QCOMPARE(w->periodPicker(0)->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), start);
    QCOMPARE(w->periodPicker(1)->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), end);
    QCOMPARE(w->grid()->rowCount(), 0);
    QStringList types, users;
    for (int i = 0; i < w->typeBox()->count(); ++i)
        types << w->typeBox()->itemText(i);
    for (int i = 0; i < w->operatorBox()->count(); ++i)
        users << w->operatorBox()->itemText(i);
    QCOMPARE(types, (QStringList{u"(全部)"_s, u"金卡"_s, u"银卡"_s, u"09"_s}));   // a card's type the catalogue lacks
    QCOMPARE(users, (QStringList{u"(全部)"_s, u"U01"_s, u"U02"_s}));
    QVERIFY(w->typeBox()->currentText().isEmpty());
    QVERIFY(!w->progressBar()->isVisible());
}

void TstCardHistory::summaryRowsAndRuns()
{
    DBConn().exec(u"insert into BillSumRecv (ItemName, UserCode) values ('old','007'),('other','008')"_s);
    openWindow();
    // the print key stays off while the build and its closing wait run
    bool offDuringBuild = false;
    QTimer::singleShot(0, this, [this, &offDuringBuild] { offDuringBuild = !w->toolAction(u"print"_s)->isEnabled(); });
    click(u"print"_s);
    QVERIFY(offDuringBuild);
    QVERIFY(w->toolAction(u"print"_s)->isEnabled());
    QCOMPARE(listed().size(), 3);   // the print queried first

    const QStringList rows = staged();
    QCOMPARE(rows.size(), 19);
    QCOMPARE(rows.at(0), u"05-01 09:15/B0001|8|8|0|8001-张三__积分情况"_s);
    QCOMPARE(rows.at(4), u"05-01 12:30/B0002划卡:30.00|null|null|30|8002-李四__划卡情况"_s);
    QCOMPARE(rows.at(7), u"1. 8002-李四|420|500|80|储值合计"_s);
    QCOMPARE(rows.at(11), u"2. 8002-李四|4|4|0|积分合计"_s);
    QCOMPARE(rows.at(13), u"折扣  小计:|null|null|20|8002-李四__折扣情况"_s);
    QCOMPARE(rows.mid(15), (QStringList{u"合计: |420|500|80|储值合计"_s, u"合计: |12|12|0|积分合计"_s,
                                        u"合计: |0|0|20|折扣合计"_s, u"合计: |null|null|30|划卡合计"_s}));
    for (const QString &r : rows)
        QVERIFY2(!r.contains(u"赠送"_s), qPrintable(r));
    QCOMPARE(TestDb::rows(u"select count(*) from BillSumRecv where UserCode='008'"_s), QStringList{u"1"_s});
    QCOMPARE(m_titles, (QStringList{u"2024-05-01 08:00:00 至 2024-05-02 07:59:59之使用明细"_s,
                                    u"2024-05-01 08:00:00 至 2024-05-02 07:59:59之使用合计"_s}));
    QVERIFY(!w->progressBar()->isVisible());

    // the two selections split the rows between lines and totals
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Card_SumALL.rpt"_s));
    r.setSelectionFormula(CardHistory::totalsSelection(u"007"_s));
    r.run();
    QCOMPARE(r.rows().recordCount(), 9);
    r.setSelectionFormula(CardHistory::detailSelection(u"007"_s));
    r.run();
    QCOMPARE(r.rows().recordCount(), 10);

    // an operator narrows the cards, not their rows; a holder with a quote builds
    DBConn().exec(u"insert into Card_UseList (CardNo, RecvTime, BillCode, RecvUser, Use_BrokeMoney) values"
                  " ('8003','2024-05-01 11:00:00','B''9','U02',5)"_s);
    w->operatorBox()->setEditText(u"U02"_s);
    click(u"print"_s);
    const QStringList second = staged();
    QVERIFY(!second.filter(u"8003-O'Neil__折扣情况"_s).isEmpty());
    QVERIFY(!second.filter(u"05-01 12:30/B0002|420|0|80|8002-李四__储值情况"_s).isEmpty());
    QVERIFY(second.filter(u"8001"_s).isEmpty());
    QVERIFY(second.contains(u"05-01 11:00/B'9|null|null|5|8003-O'Neil__折扣情况"_s));
}

void TstCardHistory::conditions_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("rows");
    const QStringList all{u"8001 B0001"_s, u"8002 充值"_s, u"8002 B0002"_s};
    QTest::newRow("none") << QString() << QString() << QString() << QString() << all;
    QTest::newRow("all entries") << QString() << QString() << u"(全部)"_s << u"(全部)"_s << all;
    QTest::newRow("card") << u"8002"_s << QString() << QString() << QString() << all.mid(1);
    QTest::newRow("quote in card") << u"8002' or '1'='1"_s << QString() << QString() << QString() << QStringList();
    QTest::newRow("name middle") << QString() << u"三"_s << QString() << QString() << all.mid(0, 1);
    QTest::newRow("percent literal") << QString() << u"%"_s << QString() << QString() << QStringList();
    QTest::newRow("type") << QString() << QString() << u"银卡"_s << QString() << all.mid(1);
    QTest::newRow("operator") << QString() << QString() << QString() << u"U01"_s << QStringList{all.at(0), all.at(2)};
    QTest::newRow("unknown operator") << QString() << QString() << QString() << u"X9"_s << QStringList();
}

void TstCardHistory::conditions()
{
    QFETCH(QString, cardNo);
    QFETCH(QString, customer);
    QFETCH(QString, cardType);
    QFETCH(QString, user);
    QFETCH(QStringList, rows);
    // ledger rows of an unknown card or card type are never listed; both ends count
    DBConn().exec(u"insert into Card_UseList (CardNo, RecvTime, BillCode) values ('9999','2024-05-01 09:00:00','X'),"
                  "('8004','2024-05-01 09:00:00','Y')"_s);
    openWindow();
    setPeriod(u"2024-05-01 09:15:00"_s, u"2024-05-01 12:30:00"_s);
    type(w->cardNoBox(), cardNo);
    type(w->customerBox(), customer);
    w->typeBox()->setCurrentIndex(w->typeBox()->findText(cardType));
    w->operatorBox()->setEditText(user);
    click(u"view"_s);
    QCOMPARE(listed(), rows);
    QCOMPARE(w->counterLabel()->text().left(4), u"记录: "_s);
}

// a type deleted from its catalogue, and one without a name, are offered by their codes beside the
// named types, in code order, and pick out their cards' rows: the list's and the summary's alike
void TstCardHistory::typeWithoutARow()
{
    auto &c = DBConn();
    c.exec(u"delete from CardTypes where CardType='02'"_s);
    c.exec(u"insert into Cards (CardNo, CardType, ClientName) values ('8005','03','王五')"_s);
    c.exec(u"insert into Card_UseList (CardNo, RecvTime, BillCode, RecvUser, Gain_Money) values"
           " ('8005','2024-05-01 11:00:00','B0003','U01',10)"_s);
    openWindow();
    QStringList entries;
    for (int i = 0; i < w->typeBox()->count(); ++i)
        entries << w->typeBox()->itemText(i) + u'=' + w->typeBox()->itemData(i).toString();
    QCOMPARE(entries, (QStringList{u"(全部)="_s, u"金卡=01"_s, u"02=02"_s, u"03=03"_s, u"09=09"_s}));
    const auto pick = [this](const QString &entry) {
        w->typeBox()->setCurrentIndex(w->typeBox()->findText(entry));
        click(u"view"_s);
        return listed();
    };
    QCOMPARE(pick(u"02"_s), (QStringList{u"8002 充值"_s, u"8002 B0002"_s}));
    QCOMPARE(w->grid()->textAt(0, u"卡类型"_s), u"02"_s);
    QCOMPARE(w->grid()->column(u"使用金额"_s).footerText, u"80.00"_s);
    QCOMPARE(pick(u"03"_s), QStringList{u"8005 B0003"_s});
    QCOMPARE(w->grid()->textAt(0, u"卡类型"_s), u"03"_s);   // a type without a name by its code, as the list offers it
    QCOMPARE(pick(u"金卡"_s), QStringList{u"8001 B0001"_s});
    w->typeBox()->setCurrentIndex(w->typeBox()->findText(u"02"_s));
    click(u"print"_s);
    const QStringList rows = staged();
    QVERIFY(!rows.filter(u"8002-李四__储值情况"_s).isEmpty());
    QVERIFY(rows.filter(u"8001"_s).isEmpty());
    QVERIFY(rows.filter(u"8005"_s).isEmpty());
}

void TstCardHistory::emptyPeriodAndCheckouts()
{
    openWindow();
    click(u"view"_s);
    QCOMPARE(w->grid()->column(u"使用金额"_s).footerText, u"80.00"_s);
    QCOMPARE(w->grid()->column(u"获取积分"_s).footerText, u"12.00"_s);
    QCOMPARE(w->grid()->column(u"金额结余"_s).footerText, QString());
    QCOMPARE(w->grid()->textAt(0, u"操作时间"_s), u"2024-05-01 09:15:00"_s);

    QVariantList opened;
    intercept([&opened](const QString &cls, Windows::Mode) {
        if (cls == u"frmBillDetail"_s)
            opened << g().FormParam;
        return true;
    });
    GridDriver::clickCell(w->grid(), 1, u"卡号"_s);
    GridDriver::doubleClickCell(w->grid(), 1, u"卡号"_s);   // 充值, BillID 0
    QVERIFY(opened.isEmpty());
    GridDriver::clickCell(w->grid(), 2, u"卡号"_s);
    GridDriver::doubleClickCell(w->grid(), 2, u"卡号"_s);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).toInt(), 9);
    GridDriver::clickCell(w->grid(), 0, u"卡号"_s);
    click(u"pay_list"_s);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1).toInt(), 7);

    setPeriod(u"2023-01-01 08:00:00"_s, u"2023-01-02 07:59:59"_s);
    click(u"view"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
    const QString footers[] = {u"使用金额"_s, u"使用赠送金额"_s, u"使用积分"_s, u"划卡项目金额"_s, u"赠送项目金额"_s,
                               u"折扣金额"_s, u"获取金额"_s, u"获取赠送金额"_s, u"获取积分"_s};
    for (const QString &f : footers)
        QCOMPARE(w->grid()->column(f).footerText, u"0.00"_s);
    QCOMPARE(w->counterLabel()->text(), u"记录: 0/0"_s);
    click(u"pay_list"_s);
    QCOMPARE(opened.size(), 2);
}

void TstCardHistory::withoutTemplatePreviewsTheGrid()
{
    QTemporaryDir empty;
    ReportEngine::setReportFolder(empty.path());
    openWindow();
    click(u"print"_s);
    // nothing queried: an empty grid, whose print prints nothing
    QCOMPARE(m_gridPreviews, 0);
    QCOMPARE(Messages::lastText(), ReportText::NothingToPrint);
    QCOMPARE(w->grid()->rowCount(), 0);
    click(u"view"_s);
    const int rows = w->grid()->rowCount();
    QVERIFY(rows > 0);
    click(u"print"_s);
    QCOMPARE(m_gridPreviews, 1);
    QVERIFY(m_titles.isEmpty());
    QCOMPARE(w->grid()->rowCount(), rows);   // the grid as shown, not queried again
    QCOMPARE(TestDb::rows(u"select count(*) from BillSumRecv"_s), QStringList{u"0"_s});
}

void TstCardHistory::failedBuildPrintsNothing()
{
    openWindow();
    DBConn().exec(u"drop table BillSumRecv"_s);
    click(u"print"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().constFirst().icon, Messages::Warning);
    QCOMPARE(Messages::shown().constFirst().title, u"贵宾卡消费情况"_s);
    QVERIFY(m_titles.isEmpty());
    QVERIFY(w->toolAction(u"print"_s)->isEnabled());
}

void TstCardHistory::failingQueryKeepsTheRows()
{
    openWindow();
    click(u"view"_s);
    QCOMPARE(w->grid()->rowCount(), 3);
    DBConn().exec(u"alter table Card_UseList rename to Card_UseList_Gone"_s);
    click(u"view"_s);
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::shown().constFirst().text.contains(u"Card_UseList"_s));
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->grid()->column(u"使用金额"_s).footerText, u"80.00"_s);
}

QB_TEST_MAIN(TstCardHistory)
#include "tst_cardhistory.moc"
