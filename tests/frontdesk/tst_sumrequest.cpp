/*
 * Checks the window for room service requests: its detail list, its summary and its prints. Button
 * 0 runs the list, button 1 stages the summary in B_CrossTmp, and button 2 prints what the chosen
 * print option names. Staged rows carry a number derived from the operator's code in VSum and a
 * mark in Row_Kind, because other reports share the table. The preview hook copies the printed
 * formula, template, row count and text into members for the tests to compare. A print relies on
 * an earlier query, so the tests run the list or the summary first.
 */
#include "main/TestMain.h"
#include "frontdesk/FrontDeskWindows.h"
#include "frontdesk/frmSumRequest.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "support/WindowTest.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The service requests of the rooms: list, summary staged per operator key, prints.
class TstSumRequest : public QObject, public WindowTest<frmSumRequest> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerFrontDeskWindows(); }
    void init();
    void cleanup();
    void operatorKey_data();
    void operatorKey();
    void detailListAndColours();
    void summaryStagesByKeyAndMark();
    void printsKeepLastQuery();
    void summaryPrintsCataloguedCodes();
    void failingQueryKeepsList();

private:
    // Sets the period without running a query, so each test chooses between the list and the
    // summary. Gives null when the window does not open.
    frmSumRequest *openPeriod();
    QStringList summaryRows() const;
    // The column is found by its caption, so the checks do not depend on the order of columns.
    QColor background(int row, const QString &caption) const
    {
        DataGrid *g = w->detailGrid();
        return g->model()->index(row, g->columnIndex(caption)).data(Qt::BackgroundRole).value<QColor>();
    }
    QString m_printedFormula, m_printedTemplate, m_czy, m_printedText;
    // -1 means that the hook has not run, which a print with 0 rows could not be told apart from
    // otherwise.
    int m_printedRows = -1;
};

void TstSumRequest::init()
{
    // Operator 01 gives the key 1, the value that summaryRows() selects by.
    WindowTest::init(u"01"_s);
    ReportEngine::setReportFolder(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report"_s));
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        m_printedFormula = r.selectionFormula();
        m_printedTemplate = r.templateFile();
        m_printedRows = r.rows().recordCount();
        m_czy = r.formula(0);
        m_printedText = r.text();
    });
    auto &c = DBConn();
    // The quote in O'Neil, like the one in the item name Tom's below, shows whether staging
    // handles names as data.
    c.exec(u"insert into Users (UserCode,ChineseName) values ('001','张三'),('002','O''Neil')"_s);
    c.exec(u"insert into PricesType (PriceTypeName,Layer) values ('足疗类','1')"_s);
    // The database assigns the type number, so it is read back for use in the item row.
    const qint64 type = c.scalar(u"select max(PriceType) from PricesType"_s).toLongLong();
    // Item 102 has no type, so its summary line has an empty type name.
    c.exec(u"insert into Prices (PriceID,PriceName,PriceType) values ('101','足浴',?),('102','Tom''s',null)"_s, {type});
    c.exec(u"insert into Houses (HouseCode) values ('R01'),('R02')"_s);
    const QString req = u"insert into Request_Service (HouseCode,HandCode,PriceID,ItemNum,ItemMoney,ReMark,"
                        "Request_UserCode,Request_ModiTime,Affirm_UserCode,Affirm_ModiTime) values (?,?,?,?,?,?,?,?,?,?)"_s;
    const QVariant null;
    // The one confirmed request in the period. It shares item 101 with the next row, so together
    // they come to 3 pieces and 30 in money.
    c.exec(req, {u"R01"_s, u"A1"_s, u"101"_s, 2, 20, null, u"001"_s, u"2024-05-01 10:00:00"_s, u"001"_s,
                 u"2024-05-01 10:05:00"_s});
    c.exec(req, {u"R01"_s, u"A1"_s, u"101"_s, 1, 10, null, u"001"_s, u"2024-05-01 11:00:00"_s, null, null});
    // A request in words, without an item: it appears in the detail list but not in the summary.
    c.exec(req, {u"R02"_s, u"A2"_s, null, null, null, u"加毛巾"_s, u"001"_s, u"2024-05-01 12:00:00"_s, null, null});
    // Neither item 999 nor user 009 has a master row, so both have to show as bare codes.
    c.exec(req, {u"R02"_s, u"A3"_s, u"999"_s, 1, 5, null, u"009"_s, u"2024-05-01 13:00:00"_s, null, null});
    // outside the period
    c.exec(req, {u"R02"_s, u"A3"_s, u"101"_s, 1, 5, null, u"009"_s, u"2024-05-03 13:00:00"_s, null, null});
    // an earlier summary's row under key 1, and a personnel report's row whose total is 1
    c.exec(u"insert into B_CrossTmp (DEP_CODE,VSum,Row_Kind) values ('旧',1,'请求服务')"_s);
    // Same VSum as the operator's key but no Row_Kind. Clearing by VSum alone would delete this
    // row.
    c.exec(u"insert into B_CrossTmp (DEP_CODE,VSum,Prof_Name) values ('人事',1,'001')"_s);
}

void TstSumRequest::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
}

frmSumRequest *TstSumRequest::openPeriod()
{
    if (!open())
        return nullptr;
    w->picker(0)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    w->picker(1)->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)));
    return w;
}

QStringList TstSumRequest::summaryRows() const
{
    QStringList out;
    // Selects by key alone and not by mark, so a foreign row with the same key shows up too. The
    // personnel row has no V0 and comes first, ahead of the item codes.
    Recordset rs = DBConn().query(u"select DEP_CODE,def_item,V0,V1,V2,Prof_Name,Row_Kind from B_CrossTmp "
                                  "where VSum=1 order by V0"_s);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList r;
        for (int i = 0; i < rs.fieldCount(); ++i)
            r << rs.value(i).toString();
        out << r.join(u'|');
    }
    return out;
}

void TstSumRequest::operatorKey_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("key");
    // Leading digits make the key and reading stops at the first other character, so 12A gives 12
    // and A01 gives 0. Codes that differ in leading zeros, such as 01 and 001, share a key.
    QTest::newRow("zeros") << u"001"_s << 1.0;
    QTest::newRow("letters after") << u"12A"_s << 12.0;
    QTest::newRow("letter first") << u"A01"_s << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
}

void TstSumRequest::operatorKey()
{
    QFETCH(QString, code);
    QTEST(RequestStats::operatorKey(code), "key");
}

void TstSumRequest::detailListAndColours()
{
    QVERIFY(openPeriod());
    QCOMPARE(w->houseBox()->currentText(), QString());
    QCOMPARE(w->requesterBox()->currentText(), QString());
    QVERIFY(w->requesterBox()->findText(u"001 张三"_s) > 0);
    w->button(0)->click();
    DataGrid *g = w->detailGrid();
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->valueAt(0, u"手牌号"_s).toString(), u"A3"_s);   // highest ID first
    // Row 3 is the oldest request, the first one inserted.
    QCOMPARE(g->textAt(3, u"项目名称"_s), u"足浴"_s);
    QCOMPARE(g->textAt(3, u"请求人"_s), u"001 (张三)"_s);
    QVERIFY(g->caption().startsWith(u"05月01日 00:00:00 至 05月01日 23:59:59"_s));
    QVERIFY(g->caption().endsWith(u" 请求服务明细表"_s));

    const int towel = rowOf(g, u"请求事项"_s, u"加毛巾"_s);
    // The colour is set cell by cell: the remark of the towel request has it, while in row 0 the
    // requester has it and the remark does not.
    QCOMPARE(background(towel, u"请求事项"_s), QColor(255, 192, 128));
    QVERIFY(background(0, u"请求事项"_s) != QColor(255, 192, 128));
    QCOMPARE(background(0, u"请求人"_s), QColor(255, 192, 128));

    // a state click runs the list at once
    w->stateOption(2)->click();
    // Three of the four requests have no confirmation. Option 1 then leaves the one that has.
    QCOMPARE(g->rowCount(), 3);
    QVERIFY(g->caption().endsWith(u" 未确认 请求服务明细表"_s));
    w->stateOption(1)->click();
    QCOMPARE(g->rowCount(), 1);

    // the chosen requester limits the list
    w->stateOption(0)->click();
    w->requesterBox()->setCurrentIndex(w->requesterBox()->findText(u"001 张三"_s));
    w->button(0)->click();
    // User 001 made three of the four requests in the period, and the one by 009 drops out.
    QCOMPARE(g->rowCount(), 3);
    QVERIFY(g->caption().contains(u" 001 张三"_s));
}

void TstSumRequest::summaryStagesByKeyAndMark()
{
    // names with a quote stage as they are; an item without a catalogue row by its code
    DBConn().exec(u"insert into Request_Service (PriceID,ItemNum,ItemMoney,Request_UserCode,Request_ModiTime) "
                  "values ('102',1,7,'002','2024-05-01 14:00:00')"_s);
    QVERIFY(openPeriod());
    w->button(1)->click();
    QVERIFY(Messages::shown().isEmpty());
    // the earlier summary's row is gone, the personnel row stays
    QCOMPARE(summaryRows(), QStringList({u"人事|||||001|"_s, u"足浴|足疗类|101|3|30|001 张三|请求服务"_s,
                                         u"Tom's||102|1|7|002 O'Neil|请求服务"_s, u"999||999|1|5|009|请求服务"_s}));
    // isVisibleTo() asks about the grid's state relative to the window, whether or not the window
    // itself is on screen.
    QVERIFY(w->summaryGrid()->isVisibleTo(w));
    QVERIFY(!w->detailGrid()->isVisibleTo(w));
    // The grid leaves out the personnel row, although that row carries the same key.
    QCOMPARE(w->summaryGrid()->rowCount(), 3);
    QVERIFY(w->summaryGrid()->caption().endsWith(u" 请求服务汇总表"_s));

    // under "未确认" only the open requests count; the state click brings the list back
    w->stateOption(2)->click();
    QVERIFY(w->detailGrid()->isVisibleTo(w));
    // The state click showed the detail list, so the summary has to be staged again to take up the
    // new state.
    w->button(1)->click();
    // Leaving out the confirmed request takes item 101 from 3 pieces and 30 down to 1 and 10.
    // mid(1) skips the personnel row.
    QCOMPARE(summaryRows().mid(1), QStringList({u"足浴|足疗类|101|1|10|001 张三|请求服务"_s,
                                                u"Tom's||102|1|7|002 O'Neil|请求服务"_s,
                                                u"999||999|1|5|009|请求服务"_s}));

    // a failing staging read shows the warning and leaves the staged rows
    DBConn().exec(u"drop table PricesType"_s);
    w->button(1)->click();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text, u"生成打印数据不成功！"_s);
    QCOMPARE(Messages::shown().at(0).title, u"提示"_s);
    // The personnel row and the three rows of the last successful run are all still there.
    QCOMPARE(summaryRows().size(), 4);
}

void TstSumRequest::printsKeepLastQuery()
{
    QVERIFY(openPeriod());
    w->houseBox()->setCurrentIndex(w->houseBox()->findText(u"R01"_s));
    w->button(0)->click();
    w->houseBox()->setCurrentIndex(w->houseBox()->findText(u"R02"_s));   // no new query
    w->printOption(3)->click();
    w->button(2)->click();
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(m_printedRows, 2);
    // This line proves that the print kept R01. The row count cannot, since R02 has two requests
    // in the period as well.
    QVERIFY(m_printedFormula.endsWith(u" and {Request_Service.HouseCode}='R01'"_s));
    QCOMPARE(m_czy, u"czy='01'"_s);

    // a summary print selects the key's marked rows
    w->button(1)->click();
    w->printOption(1)->click();
    w->button(2)->click();
    QCOMPARE(m_printedRows, 1);   // R01 only: 101
    QVERIFY(m_printedTemplate.endsWith(u"SumRequst_User.rpt"_s));

    // a missing template: the message with its full path, nothing printed
    QTemporaryDir empty;
    ReportEngine::setReportFolder(empty.path());
    // Reset so that the check below would notice if the hook ran.
    m_printedRows = -1;
    w->printOption(2)->click();
    w->button(2)->click();
    QCOMPARE(m_printedRows, -1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().at(0).text,
             ReportText::missingTemplate(ReportText::NotFoundNoPrinting, ReportEngine::templatePath(u"SumRequst.rpt"_s)));
    QCOMPARE(Messages::shown().at(0).title, u"提示"_s);
}

// the summaries print an item's code as the catalogue holds it, leading zeros and all
void TstSumRequest::summaryPrintsCataloguedCodes()
{
    // A leading zero is lost as soon as the code passes through a number, which would print 031 as
    // 31.
    DBConn().exec(u"insert into Prices (PriceID,PriceName) values ('031','刮痧')"_s);
    DBConn().exec(u"insert into Request_Service (PriceID,ItemNum,ItemMoney,Request_UserCode,Request_ModiTime) "
                  "values ('031',1,30,'001','2024-05-01 14:00:00')"_s);
    QVERIFY(openPeriod());
    w->button(1)->click();
    for (int option = 0; option < 3; ++option) {
        // Cleared for each option, so that the text of one print cannot satisfy the check for the
        // next.
        m_printedText.clear();
        w->printOption(option)->click();
        w->button(2)->click();
        const QStringList texts = m_printedText.split(u'\n');
        // Compares whole lines, so 031 does not count as 31. No staged quantity or amount is 31
        // either: the items come to 3, 1 and 1 pieces and to 30, 30 and 5 in money.
        QVERIFY2(texts.contains(u"031"_s) && texts.contains(u"101"_s) && !texts.contains(u"31"_s), qPrintable(texts.join(u' ')));
    }
}

void TstSumRequest::failingQueryKeepsList()
{
    QVERIFY(openPeriod());
    w->button(0)->click();
    // Kept for comparison: after a failed query the formula must still describe the four rows on
    // screen, because the detail print uses it.
    const QString formula = w->detailFormula();
    DBConn().exec(u"drop table Request_Service"_s);
    // The click runs the query at once, and it fails because the table is gone.
    w->stateOption(2)->click();
    QCOMPARE(w->detailGrid()->rowCount(), 4);
    QCOMPARE(w->detailFormula(), formula);
    QCOMPARE(Messages::shown().size(), 1);
    // Compares the beginning alone, since the reason that follows depends on the error.
    QVERIFY(Messages::shown().at(0).text.startsWith(u"查询时出现错误，原因："_s));
}

QB_TEST_MAIN(TstSumRequest)
#include "tst_sumrequest.moc"
