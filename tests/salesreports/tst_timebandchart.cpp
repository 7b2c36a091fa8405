#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/PrivateProfile.h"
#include "core/report/PrintPages.h"
#include "core/report/ReportChart.h"
#include "core/report/ReportEngine.h"
#include "salesreports/TimeBands.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Messages.h"
#include "salesreports/TimeBandChart.h"
#include "salesreports/frmRptSum_Multi_Time.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QProcess>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using TimeBandChart::Params;
using TimeBandChart::Target;

// The time-band business chart: its run over order lines, its window and its printed chart.
class TstTimeBandChart : public QObject, public WindowTest<frmRptSum_Multi_Time> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestDb::useSourceReports(); }
    void init();
    void cleanup();
    void dayRun();
    void groupGuests();
    void refusals_data();
    void refusals();
    void timeOfDayWindow();
    void hourRun();
    void headCount();
    void clocks();
    void everyBandEdge_data();
    void everyBandEdge();
    void nothingFound();
    void failedRunKeepsEarlierRows();
    void ticksKept();
    void chartToPdf();
    void chartLabelsWholeAndApart_data();
    void chartLabelsWholeAndApart();

private:
    static void line(const char *time, double money, const QVariant &groupMoney = {}, const char *booking = nullptr);
    static Params dayParams();
    QStringList staged() const { return TestDb::rows("select Tno, ItemName, M1 from RptAllSum order by Tno"); }
    void run() { QTest::mouseClick(buttonOf(u"开始统计"_s), Qt::LeftButton); }
    QPushButton *buttonOf(const QString &caption) const;
    QString m_strItem, m_strTerm;
    int m_prints = 0;
};

void TstTimeBandChart::init()
{
    WindowTest::init(u"007"_s);
    QFile::remove(PrivateProfile::sysIniPath());
    DBConn().exec("insert into Prices (PriceID, PriceName, Depart_Name, WorkHour) values "
                  "('01','足浴','足浴部',1.5),('02','按摩','按摩部',null)");
    line("2016-09-01 10:00:00", 100, 10, "G1");
    line("2016-09-02 07:59:59", 50);
    line("2016-09-02 08:00:00", 70);
    line("2016-09-03 07:59:59", 999);
    m_prints = 0;
    ReportEngine::setPreviewHook([this](const ReportEngine &r) {
        ++m_prints;
        m_strItem = r.formulaValue(u"StrItem"_s);
        m_strTerm = r.formulaValue(u"StrTerm"_s);
    });
}

void TstTimeBandChart::cleanup()
{
    ReportEngine::setPreviewHook({});
    WindowTest::cleanup();
    QFile::remove(PrivateProfile::sysIniPath());
}

void TstTimeBandChart::line(const char *time, double money, const QVariant &groupMoney, const char *booking)
{
    DBConn().exec("insert into Orders (BillID, PriceID, BookingNo, HandCode, ItemNum, RecvMoney, Group_TcMoney, RecvTime) "
                  "values (1, '01', ?, 'A', 1, ?, ?, ?)",
                  {booking ? QVariant(QString::fromLatin1(booking)) : QVariant(), money, groupMoney,
                   QString::fromLatin1(time)});
}

Params TstTimeBandChart::dayParams()
{
    Params p;
    p.start = QDateTime(QDate(2016, 9, 1), QTime(8, 0));
    p.end = QDateTime(QDate(2016, 9, 3), QTime(7, 59, 59));
    return p;
}

QPushButton *TstTimeBandChart::buttonOf(const QString &caption) const
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TstTimeBandChart::dayRun()
{
    open();
    QCOMPARE(w->windowTitle(), u"分时段统计营业情况图表"_s);
    QVERIFY(w->categoryOption(0)->isChecked() && w->unitOption(1)->isChecked() && w->targetOption(1)->isChecked()
            && w->timeOption(0)->isChecked());
    QVERIFY(!w->pointList()->isEnabled());
    QCOMPARE(w->departmentBox()->count(), 3);
    w->startPicker()->setDateTime(dayParams().start);
    w->endPicker()->setDateTime(dayParams().end);
    run();
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(staged(), (QStringList{"0 09-01至09-02 140", "1 09-02至09-03 70"}));
    QCOMPARE(TestDb::rows("select count(distinct ModiTime), min(UserCode) from RptAllSum"), QStringList{"1 007"});
    QCOMPARE(m_prints, 1);
    QCOMPARE(m_strItem, u"统计类别：团体与散客  统计单位：日  统计目标：营业额   合计数(营业额已扣除团体提成)：210"_s);
    QCOMPARE(m_strTerm, u"2016-09-01 08:00:00 至 2016-09-03 07:59:59"_s);
    // the department narrows it and names itself
    w->departmentBox()->setCurrentText(u"按摩部"_s);
    run();
    QCOMPARE(Messages::lastText(), u"未找到当前条件的数据！"_s);
    w->departmentBox()->setCurrentText(u"足浴部"_s);
    run();
    QCOMPARE(m_strTerm, u"2016-09-01 08:00:00 至 2016-09-03 07:59:59   并项目部门为：足浴部"_s);
}

void TstTimeBandChart::groupGuests()
{
    Params p = dayParams();
    p.category = TimeBandChart::Category::Group;
    QCOMPARE(TimeBandChart::StageBandTurnover(p), (QList<double>{90, 0}));
    p.category = TimeBandChart::Category::WalkIn;
    QCOMPARE(TimeBandChart::StageBandTurnover(p), (QList<double>{50, 70}));
}

void TstTimeBandChart::refusals_data()
{
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("message");
    QTest::newRow("31 days") << QDateTime(QDate(2016, 10, 2), QTime(7, 0)) << 1 << QString();
    QTest::newRow("32 days") << QDateTime(QDate(2016, 10, 3), QTime(7, 0)) << 1
                             << u"以天为单位时，开始时间与结束时间相差不能超过31天！"_s;
    QTest::newRow("months have no limit") << QDateTime(QDate(2017, 10, 3), QTime(7, 0)) << 2 << QString();
    QTest::newRow("end at the start") << QDateTime(QDate(2016, 9, 1), QTime(8, 0)) << 1
                                      << u"开始时间不能大于或等于结束时间"_s;
    QTest::newRow("no point ticked") << QDateTime(QDate(2016, 9, 3), QTime(7, 0)) << 0 << u"请设置小时时间段！"_s;
}

void TstTimeBandChart::refusals()
{
    QFETCH(QDateTime, end);
    QFETCH(int, unit);
    QFETCH(QString, message);
    open();
    w->unitOption(unit)->setChecked(true);
    QCOMPARE(w->pointList()->isEnabled(), unit == 0);
    QCOMPARE(w->windowCheck()->isEnabled(), unit != 0);
    w->startPicker()->setDateTime(dayParams().start);
    w->endPicker()->setDateTime(end);
    run();
    if (message.isEmpty()) {
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(m_prints, 1);
    } else {
        QCOMPARE(Messages::lastText(), message);
        QCOMPARE(Messages::shown().first().title, u"分时段统计营业情况图表"_s);
        QCOMPARE(m_prints, 0);
    }
}

void TstTimeBandChart::timeOfDayWindow()
{
    DBConn().exec("delete from Orders");
    line("2016-09-01 23:30:00", 5);
    line("2016-09-02 01:00:00", 6);
    line("2016-09-02 03:00:00", 7);
    open();
    w->startPicker()->setDateTime(dayParams().start);
    w->endPicker()->setDateTime(dayParams().end);
    QVERIFY(!w->windowTime(0)->isEnabled());
    w->windowCheck()->setChecked(true);
    QVERIFY(w->windowTime(0)->isEnabled());
    w->windowTime(0)->setTime(QTime(22, 0));
    w->windowTime(1)->setTime(QTime(2, 0));
    run();
    QCOMPARE(staged(), (QStringList{"0 09-01至09-02 11", "1 09-02至09-03 0"}));
}

void TstTimeBandChart::hourRun()
{
    Params p = dayParams();
    p.unit = TimeBands::Unit::Hour;
    p.points = TimeBands::dayPoints(p.start);
    p.ticked = QList<bool>(p.points.size(), false);
    for (int i : {0, 8, 20, 48})   // 08:00, 12:00, 18:00 and the last 08:00
        p.ticked[i] = true;
    QCOMPARE(TimeBandChart::check(p), std::nullopt);
    // the period's end is included in the hour unit
    QCOMPARE(TimeBandChart::StageBandTurnover(p), (QList<double>{90 + 70, 0, 50 + 999}));
    QCOMPARE(TimeBandChart::stage(p), 3);
    QCOMPARE(staged(), (QStringList{"0 08:00至12:00 160", "1 12:00至18:00 0", "2 18:00至08:00 1049"}));
    // bands that share a time of day are each read whole
    p.ticked = QList<bool>(p.points.size(), false);
    p.ticked[0] = p.ticked[48] = true;
    QCOMPARE(TimeBandChart::StageBandTurnover(p), (QList<double>{90 + 50 + 70 + 999}));
    // one tick: no band
    p.ticked[48] = false;
    QCOMPARE(TimeBandChart::stage(p), 0);
    QVERIFY(TimeBandChart::stagedTotal().isEmpty());
    QCOMPARE(TimeBandChart::itemText(p, TimeBandChart::stagedTotal()), u"统计类别：团体与散客  统计单位：小时  统计目标：营业额"_s);
}

void TstTimeBandChart::headCount()
{
    DBConn().exec("delete from Orders");
    const QString sql = u"insert into Orders (BillID, PriceID, HandCode, ItemNum, RecvMoney, RecvTime) values (?,?,?,?,0,?)"_s;
    const QString t = u"2016-09-01 10:00:00"_s;
    for (const QVariantList &v : {QVariantList{1, "01", "A", 1, t}, QVariantList{1, "01", "A", 1, t},
                                  QVariantList{1, "02", "B", 1, t}, QVariantList{1, "01", "C", 0, t},
                                  QVariantList{1, "01", "", 1, t}, QVariantList{2, "01", "A", 1, t}})
        DBConn().exec(sql, v);
    // checkout 1: A and B; checkout 2: A again
    QCOMPARE(TimeBandChart::StageBandHeadCount(dayParams()), (QList<double>{3, 0}));
    // a tag of a checkout on lines of an item gone from the catalogue and of one still in it counts once;
    // the gone item's lines are of the department they are booked to
    DBConn().exec(sql, {1, u"02"_s, u"A"_s, 1, t});
    DBConn().exec("update Orders set Depart_Name='按摩部' where PriceID='02'");
    DBConn().exec("delete from Prices where PriceID='02'");
    QCOMPARE(TimeBandChart::StageBandHeadCount(dayParams()), (QList<double>{3, 0}));
    Params massage = dayParams();
    massage.department = u"按摩部"_s;
    QCOMPARE(TimeBandChart::StageBandHeadCount(massage), (QList<double>{2, 0}));
}

void TstTimeBandChart::clocks()
{
    DBConn().exec("insert into Orders (BillID, PriceID, ItemNum, RecvMoney, RecvTime) values "
                  "(2, '01', 2, 0, '2016-09-02 09:00:00'), (2, '02', 5, 0, '2016-09-02 09:00:00')");
    // 1.5 a unit for the lines of item 01; item 02 has no clock count
    QCOMPARE(TimeBandChart::StageBandClocks(dayParams()), (QList<double>{3, 4.5}));
    // the opening time: lines without one are never counted
    Params p = dayParams();
    p.checkoutTime = false;
    QCOMPARE(TimeBandChart::countLines(p), 0);
}

void TstTimeBandChart::everyBandEdge_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::newRow("31 days") << int(TimeBands::Unit::Day) << QDateTime(QDate(2016, 9, 1), QTime(8, 0, 30))
                             << QDateTime(QDate(2016, 10, 2), QTime(8, 0, 30));
    QTest::newRow("1100 months") << int(TimeBands::Unit::Month) << QDateTime(QDate(1920, 1, 31), QTime(8, 0))
                                 << QDateTime(QDate(2011, 9, 1), QTime(8, 0));
}

// a line on the first and on the last second of every band counts in that band alone
void TstTimeBandChart::everyBandEdge()
{
    QFETCH(int, unit);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    DBConn().exec("delete from Orders");
    Params p;
    p.start = start;
    p.end = end;
    p.unit = TimeBands::Unit(unit);
    const QList<TimeBands::Band> bands = TimeBands::calendarBands(p.start, p.end, p.unit);
    {
        Transaction tx;
        for (const TimeBands::Band &b : bands) {
            line(qPrintable(b.from.toString(u"yyyy-MM-dd HH:mm:ss"_s)), 1);
            line(qPrintable(b.to.addSecs(-1).toString(u"yyyy-MM-dd HH:mm:ss"_s)), 10);
        }
        line(qPrintable(p.end.toString(u"yyyy-MM-dd HH:mm:ss"_s)), 100);
        tx.commit();
    }
    // SQL Server nests a CASE ten deep at most
    int deepest = 0;
    Database::setStatementWatch([&](const QString &sql, const QVariantList &) {
        int depth = 0;
        for (const QString &word : sql.split(u' ')) {
            depth += word == u"CASE"_s;
            depth -= word == u"END"_s;
            deepest = std::max(deepest, depth);
        }
    });
    const QList<double> values = TimeBandChart::StageBandTurnover(p);
    Database::setStatementWatch({});
    QCOMPARE(values, QList<double>(bands.size(), 11));
    QVERIFY2(deepest <= 10, qPrintable(QString::number(deepest)));
}

void TstTimeBandChart::nothingFound()
{
    DBConn().exec("insert into RptAllSum (UserCode, ItemName, M1, Tno) values ('007', 'earlier', 1, 0)");
    open();
    w->startPicker()->setDateTime(QDateTime(QDate(2017, 1, 1), QTime(8, 0)));
    w->endPicker()->setDateTime(QDateTime(QDate(2017, 1, 2), QTime(8, 0)));
    run();
    QCOMPARE(Messages::lastText(), u"未找到当前条件的数据！"_s);
    QCOMPARE(staged(), QStringList{"0 earlier 1"});
    QCOMPARE(m_prints, 0);
}

void TstTimeBandChart::failedRunKeepsEarlierRows()
{
    DBConn().exec("insert into RptAllSum (UserCode, ItemName, M1, Tno) values ('007', 'earlier', 1, 0)");
    DBConn().execScript(u"create trigger NoBands before insert on RptAllSum when new.ItemName like '%至%' "
                        "begin select raise(abort, 'band refused'); end"_s);
    open();
    w->startPicker()->setDateTime(dayParams().start);
    w->endPicker()->setDateTime(dayParams().end);
    run();
    QVERIFY(Messages::lastText().contains(u"band refused"_s));
    QCOMPARE(staged(), QStringList{"0 earlier 1"});
    QCOMPARE(m_prints, 0);
}

void TstTimeBandChart::ticksKept()
{
    const QString ini = PrivateProfile::sysIniPath();
    open();
    QCOMPARE(w->pointList()->count(), 49);
    w->close();
    QVERIFY(!QFile::exists(ini));   // nothing touched, nothing written
    open();
    w->unitOption(0)->setChecked(true);
    w->pointList()->item(0)->setCheckState(Qt::Checked);
    w->pointList()->item(48)->setCheckState(Qt::Checked);
    w->pointList()->item(8)->setCheckState(Qt::Checked);
    w->close();
    QCOMPARE(PrivateProfile::getString(frmRptSum_Multi_Time::IniSection, w->pointList()->item(8)->text(), u"?"_s), u"1"_s);
    QCOMPARE(PrivateProfile::getString(frmRptSum_Multi_Time::IniSection, w->pointList()->item(9)->text(), u"?"_s), u"0"_s);
    // the last entry shares the first one's key
    open();
    QCOMPARE(w->pointList()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w->pointList()->item(48)->checkState(), Qt::Checked);
    w->pointList()->item(48)->setCheckState(Qt::Unchecked);
    w->close();
    open();
    QCOMPARE(w->pointList()->item(0)->checkState(), Qt::Unchecked);
}

void TstTimeBandChart::chartToPdf()
{
    QCOMPARE(TimeBandChart::stage(dayParams()), 2);
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"RptSum_Multi_Time.rpt"_s));
    r.setSelectionFormula(u"{RptAllSum.UserCode}='007'"_s);
    r.setFormula(0, u"StrTerm='2016-09-01 08:00:00 至 2016-09-03 07:59:59'"_s);
    r.setFormula(1, u"StrItem='统计类别：团体与散客'"_s);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"chart.pdf"_s);
    r.printToPdf(pdf);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QCOMPARE(r.pages().size(), 1);
    QCOMPARE(r.pages().first().pictures.size(), 1);
    QVERIFY(bool(r.pages().first().pictures.first().draw));
    QVERIFY(r.text().contains(u"2016-09-01 08:00:00 至 2016-09-03 07:59:59"_s));
    QVERIFY(r.text().contains(u"统计类别：团体与散客"_s));
    QVERIFY(r.text().contains(u"09-02至09-03"_s));

    // the hour bands of a day: the chart prints in its fonts' sizes, with its bars' values and labels,
    // and the totals line stays with it
    Params p = dayParams();
    p.unit = TimeBands::Unit::Hour;
    p.points = TimeBands::dayPoints(p.start);
    p.ticked = QList<bool>(p.points.size(), false);
    for (int i = 0; i < p.ticked.size(); i += 2)
        p.ticked[i] = true;
    QCOMPARE(TimeBandChart::stage(p), 24);
    r.setFormula(1, u"StrItem='统计单位：小时'"_s);
    r.printToPdf(pdf);
    int chartPage = -1;
    for (int i = 0; i < r.pages().size(); ++i)
        if (!r.pages().at(i).pictures.isEmpty())
            chartPage = i;
    QVERIFY(chartPage >= 0);
    QVERIFY(std::any_of(r.pages().at(chartPage).texts.begin(), r.pages().at(chartPage).texts.end(),
                        [](const PrintText &t) { return t.text == u"合计"_s; }));
    // the words of the chart's page as the PDF holds them: numbers (axis and bar values, upright or
    // turned a quarter) no thicker than a line of text, and the highest bar's value among them, an
    // amount in two decimals
    QProcess words;
    words.start(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, QString::number(chartPage + 1), u"-l"_s,
                                 QString::number(chartPage + 1), pdf, u"-"_s});
    QVERIFY(words.waitForFinished(NeverEnds::ms()));
    static const QRegularExpression word(u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    QStringList numbers;
    for (auto it = word.globalMatch(QString::fromUtf8(words.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        bool number = false;
        m.captured(5).toDouble(&number);
        const double w = m.captured(3).toDouble() - m.captured(1).toDouble(), h = m.captured(4).toDouble() - m.captured(2).toDouble();
        if (number) {
            numbers << m.captured(5);
            QVERIFY2(std::min(w, h) < 16, qPrintable(u"%1 is %2 pt high"_s.arg(m.captured(5)).arg(h)));
        }
    }
    QVERIFY2(numbers.size() > 5, qPrintable(numbers.join(u' ')));
    QVERIFY2(numbers.contains(u"1049.00"_s), qPrintable(numbers.join(u' ')));
    // every band's label under its bar, whole (the CJK font maps 至 to its radical form)
    QProcess page;
    page.start(u"pdftotext"_s, {u"-f"_s, QString::number(chartPage + 1), u"-l"_s, QString::number(chartPage + 1), pdf, u"-"_s});
    QVERIFY(page.waitForFinished(NeverEnds::ms()));
    const QString labels = QString::fromUtf8(page.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const QString &band : staged())
        QVERIFY2(labels.contains(band.section(u' ', 1, 1)), qPrintable(band));
}

void TstTimeBandChart::chartLabelsWholeAndApart_data()
{
    QTest::addColumn<QList<ChartBar>>("bars");
    const auto bands = [](int n, auto label, auto value) {
        QList<ChartBar> out;
        for (int i = 0; i < n; ++i)
            out.append({label(i), value(i)});
        return out;
    };
    const auto day = [](int d) { return QDate(2025, 3, 1).addDays(d).toString(u"MM-dd"_s); };
    QTest::newRow("three bands") << bands(3, [](int i) { return u"%1:00至%2:00"_s.arg(8 + 4 * i).arg(12 + 4 * i); },
                                          [](int i) { return 1200.5 * (i + 1); });
    QTest::newRow("a month's days") << bands(31, [&](int i) { return day(i) + u"至"_s + day(i + 1); },
                                             [](int i) { return 175640.75 + 9137.25 * (i % 7); });
    QTest::newRow("half hours") << bands(48, [](int i) { return QTime(0, 0).addSecs(1800 * i).toString(u"hh:mm"_s); },
                                         [](int i) { return double(i % 9); });
    QTest::newRow("large values") << bands(12, [](int i) { return u"%1月"_s.arg(i + 1); },
                                           [](int i) { return 12345678.91 + 1000 * i; });
}

// every band's label and value on the chart whole (no ellipsis, no exponent, the value in its format),
// inside the chart and apart from every other text: on screen and in print the chart is laid out
// alike, in points
void TstTimeBandChart::chartLabelsWholeAndApart()
{
    QFETCH(QList<ChartBar>, bars);
    const QSizeF size(770, 360);
    const std::unique_ptr<QGraphicsScene> scene = barChartScene(size, bars, printFont(10), u"0.00"_s);
    QList<std::pair<QString, QRectF>> texts;
    for (QGraphicsItem *item : scene->items()) {
        const auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (text && item->isVisible() && !text->toPlainText().trimmed().isEmpty())
            texts.append({text->toPlainText(), item->sceneBoundingRect()});
    }
    QStringList shown;
    for (const auto &[text, rect] : std::as_const(texts)) {
        shown << text;
        QVERIFY2(QRectF(QPointF(0, 0), size).contains(rect), qPrintable(text + u" outside the chart"_s));
    }
    for (const ChartBar &b : bars) {
        QVERIFY2(shown.contains(b.label), qPrintable(b.label + u" not shown whole: "_s + shown.join(u' ')));
        // an amount in its two decimals
        QVERIFY2(shown.contains(QString::number(b.value, 'f', 2)), qPrintable(QString::number(b.value, 'f', 2)));
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QRectF both = texts.at(i).second & texts.at(j).second;
            QVERIFY2(both.width() < 0.5 || both.height() < 0.5,
                     qPrintable(texts.at(i).first + u" over "_s + texts.at(j).first));
        }
}

QB_TEST_MAIN(TstTimeBandChart)
#include "tst_timebandchart.moc"
