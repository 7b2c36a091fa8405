#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cards/CardsWindows.h"
#include "cards/frmCard.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportFormula.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card list: its filters, modes, totals and colouring, driven as the operator does.
class TstCardList : public QObject, public WindowTest<frmCard> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void everyCardAndTheModes();
    void statusFilter_data();
    void statusFilter();
    void typeGoneFromTheCatalogue();
    void namelessTypeShowsItsCode_data();
    void namelessTypeShowsItsCode();
    void issueDays();
    void nameIsLiteral();
    void birthdayOverTheYearEnd();
    void colours();
    void totals();
    void enterQueriesAndTotalsAreRead();
    void failingQueryKeepsTheRows();
    void figuresPastTheRange_data();
    void figuresPastTheRange();

private:
    frmCard *openList(const QString &mode);
    QStringList listed() const;
    void query() { QTest::mouseClick(w->toolButton(u"Query"_s), Qt::LeftButton); }
    // typed as the operator does: keys, and Chinese through the input method
    void type(int box, const QString &text)
    {
        QLineEdit *b = w->textBox(box);
        b->setFocus();
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        for (QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(b, QString(c));
            } else {
                QInputMethodEvent e;
                e.setCommitString(QString(c));
                QCoreApplication::sendEvent(b, &e);
            }
        }
    }
    QString day(int offset) const { return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_s); }
};

void TstCardList::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡'),('02','银卡')");
    const QString ins = u"insert into Cards (CardNo, CardType, ClientName, Tele, ReplDay, LostDate, EndDay, Birthday,"
                        " RemainNum, GiftMoney, JiFen, UseTimes, UseMoney) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    const QVariant null;
    c.exec(ins, {u"A003"_s, u"02"_s, u"张三"_s, u"139"_s, u"2024-06-01 10:00:00"_s, u"2024-07-01"_s, day(-1), null, 10, null, 1, 2, 3.5});
    c.exec(ins, {u"A001"_s, u"01"_s, u"甲'乙"_s, u"138"_s, u"2024-03-05 09:00:00"_s, null, day(30), null, 100.25, 5, 2, null, null});
    c.exec(ins, {u"A002"_s, u"01"_s, u"50%折"_s, u"137"_s, null, null, null, null, 0, 0, 0, null, null});
    c.exec(ins, {u"A004"_s, u"02"_s, u"5000元"_s, u"136"_s, u"2023-01-01"_s, null, day(0) + u" 12:00:00"_s, u"1980-12-25 00:00:00"_s, 0, 0, 0, null, null});
    c.exec(ins, {u"A005"_s, u"02"_s, u"李四"_s, u"135"_s, u"2024-12-31"_s, null, day(365), u"1990-01-05 00:00:00"_s, 0, 0, 0, null, null});
    c.exec(ins, {u"A006"_s, u"02"_s, u"王五"_s, u"134"_s, null, null, day(365), u"1985-01-15 00:00:00"_s, 0, 0, 0, null, null});
    c.exec(ins, {u""_s, u"02"_s, u"无号"_s, u"133"_s, null, null, null, null, 0, 0, 0, null, null});
}

frmCard *TstCardList::openList(const QString &mode)
{
    g().FormParam = mode;
    w = open<frmCard>(u"frmCard"_s, Windows::ClosedFirst);
    return w;
}

QStringList TstCardList::listed() const
{
    QStringList out;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        out << w->grid()->textAt(r, u"卡号"_s);
    return out;
}

void TstCardList::everyCardAndTheModes()
{
    QVERIFY(openList(u"Query"_s));
    QCOMPARE(w->windowTitle(), u"贵宾卡信息"_s);
    QCOMPARE(listed(), (QStringList{u"A001"_s, u"A002"_s, u"A003"_s, u"A004"_s, u"A005"_s, u"A006"_s}));
    QVERIFY(w->counterLabel()->text().startsWith(u"记录: "_s));
    QCOMPARE(w->grid()->textAt(0, u"卡类型"_s), u"金卡"_s);
    const QStringList changing{u"NewCard"_s, u"Edit"_s, u"Lost"_s, u"RLost"_s, u"Remove"_s};
    for (const QString &key : changing)
        QVERIFY2(!w->toolButton(key)->isEnabled(), qPrintable(key));
    QVERIFY(w->toolButton(u"SeItem"_s)->isEnabled());
    // the repair gave the null gift money its 0
    QCOMPARE(TestDb::rows(u"select count(*) from Cards where GiftMoney is null"_s), QStringList{u"0"_s});
    QPointer<frmCard> first = w.data();
    QVERIFY(openList(u"Edit"_s));
    QVERIFY(first.isNull() || first.data() != w.data());
    for (const QString &key : changing)
        QVERIFY2(w->toolButton(key)->isEnabled(), qPrintable(key));
}

void TstCardList::statusFilter_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("未发行") << u"未发行"_s << QStringList{u"A002"_s, u"A006"_s};
    QTest::newRow("已发行") << u"已发行"_s << QStringList{u"A001"_s, u"A004"_s, u"A005"_s};
    QTest::newRow("未挂失") << u"未挂失"_s << QStringList{u"A001"_s, u"A002"_s, u"A004"_s, u"A005"_s, u"A006"_s};
    QTest::newRow("已挂失") << u"已挂失"_s << QStringList{u"A003"_s};
}

void TstCardList::statusFilter()
{
    QFETCH(QString, status);
    QFETCH(QStringList, cards);
    QVERIFY(openList(u"Edit"_s));
    w->statusBox()->setCurrentIndex(w->statusBox()->findText(status));
    query();
    QCOMPARE(listed(), cards);
    // with a type as well
    w->typeBox()->setCurrentIndex(w->typeBox()->findText(u"银卡"_s));
    query();
    for (const QString &card : listed())
        QCOMPARE(w->grid()->textAt(rowOf(u"卡号"_s, card), u"卡类型"_s), u"银卡"_s);
}

// the cards keep their type when the type is deleted: the type list offers it by its code, after the
// catalogue's types, and chosen it lists those cards
void TstCardList::typeGoneFromTheCatalogue()
{
    DBConn().exec(u"delete from CardTypes where CardType='02'"_s);
    QVERIFY(openList(u"Query"_s));
    QStringList offered;
    for (int i = 0; i < w->typeBox()->count(); ++i)
        offered << w->typeBox()->itemText(i);
    QCOMPARE(offered, (QStringList{u"(全部)"_s, u"金卡"_s, u"02"_s}));
    w->typeBox()->setCurrentIndex(2);
    query();
    QCOMPARE(listed(), (QStringList{u"A003"_s, u"A004"_s, u"A005"_s, u"A006"_s}));
}

void TstCardList::namelessTypeShowsItsCode_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::newRow("empty") << QVariant(u""_s);
    QTest::newRow("blanks") << QVariant(u"  "_s);
}

// a card type without a name shows its code: in the list, its type box and the list's print alike
void TstCardList::namelessTypeShowsItsCode()
{
    QFETCH(QVariant, name);
    DBConn().exec(u"update CardTypes set CardName=? where CardType='02'"_s, {name});
    QVERIFY(openList(u"Query"_s));
    QCOMPARE(w->grid()->textAt(rowOf(u"卡号"_s, u"A003"_s), u"卡类型"_s), u"02"_s);
    QCOMPARE(w->grid()->textAt(rowOf(u"卡号"_s, u"A001"_s), u"卡类型"_s), u"金卡"_s);
    QStringList offered;
    for (int i = 0; i < w->typeBox()->count(); ++i)
        offered << w->typeBox()->itemText(i);
    QCOMPARE(offered, (QStringList{u"(全部)"_s, u"金卡"_s, u"02"_s}));

    ReportEngine::setReportFolder(QDir(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR")).filePath(u"report"_s));
    QHash<QString, QString> printed;   // card -> its type as printed
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        for (int i = 0; i < r.rows().recordCount(); ++i)
            printed.insert(r.rows().valueAt(i, 0).toString(), r.rows().valueAt(i, 1).toString());
    });
    QTest::mouseClick(w->toolButton(u"printreport"_s), Qt::LeftButton);
    ReportEngine::setPreviewHook({});
    ReportEngine::setReportFolder(QString());
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    for (const QString &card : {u"A001"_s, u"A003"_s})
        QCOMPARE(printed.value(card), w->grid()->textAt(rowOf(u"卡号"_s, card), u"卡类型"_s));
}

void TstCardList::issueDays()
{
    QVERIFY(openList(u"Edit"_s));
    type(4, u"2024-06-01"_s);
    query();
    QCOMPARE(listed(), (QStringList{u"A001"_s, u"A003"_s, u"A004"_s}));
    type(3, u"2024-03-05"_s);
    query();
    QCOMPARE(listed(), (QStringList{u"A001"_s, u"A003"_s}));
    QCOMPARE(g().QueryWhereParams, (QVariantList{u"2024-03-05"_s, u"2024-06-01"_s}));

    type(3, u"2024-13-01"_s);
    type(4, QString());
    query();
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().constLast().text, u"领卡日期格式非法！"_s);
    QCOMPARE(Messages::shown().constLast().title, u"贵宾卡信息"_s);
    QCOMPARE(listed(), (QStringList{u"A001"_s, u"A003"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(w->textBox(3)->hasFocus(), kLongWait);
}

void TstCardList::nameIsLiteral()
{
    QVERIFY(openList(u"Query"_s));
    type(1, u"甲'"_s);
    query();
    QCOMPARE(listed(), QStringList{u"A001"_s});
    // the kept formula selects the same card
    const Dialect &d = DBConn().dialect();
    FormulaCompiler::Resolver res;
    res.field = [](const QString &table, const QString &field) { return SqlPiece{table + u'.' + field, {}, true}; };
    const SqlPiece piece = FormulaCompiler(d, res).compile(w->selectionFormula());
    QCOMPARE(TestDb::rows(u"select CardNo from Cards where "_s + piece.text + u" order by CardNo"_s, piece.params),
             QStringList{u"A001"_s});

    type(1, u"50%"_s);
    query();
    QCOMPARE(listed(), QStringList{u"A002"_s});
    type(1, u"_"_s);
    query();
    QVERIFY(listed().isEmpty());
    QCOMPARE(w->counterLabel()->text(), u"记录: 0/0"_s);
}

void TstCardList::birthdayOverTheYearEnd()
{
    QVERIFY(openList(u"Query"_s));
    QVERIFY(!w->birthdayPicker(0)->isEnabled());
    w->birthdayPicker(0)->setDate(QDate(2024, 12, 20));
    w->birthdayPicker(1)->setDate(QDate(2025, 1, 10));
    query();
    QCOMPARE(listed().size(), 6);   // unchecked: no birthday condition
    QTest::mouseClick(w->birthdayCheck(), Qt::LeftButton, {}, QPoint(6, w->birthdayCheck()->height() / 2));
    QVERIFY(w->birthdayPicker(0)->isEnabled() && w->birthdayPicker(1)->isEnabled());
    query();
    QCOMPARE(listed(), (QStringList{u"A004"_s, u"A005"_s}));
    w->birthdayPicker(0)->setDate(QDate(2024, 1, 5));
    w->birthdayPicker(1)->setDate(QDate(2024, 1, 5));
    query();
    QCOMPARE(listed(), QStringList{u"A005"_s});
}

void TstCardList::colours()
{
    QVERIFY(openList(u"Query"_s));
    const int col = w->grid()->columnIndex(u"卡号"_s);
    auto colour = [&](const QString &card) {
        const QModelIndex i = w->grid()->view()->model()->index(rowOf(u"卡号"_s, card), col);
        return i.data(Qt::BackgroundRole).value<QBrush>().color();
    };
    QCOMPARE(colour(u"A003"_s), QColor(235, 191, 148));   // lost and expired
    QCOMPARE(colour(u"A002"_s), QColor(255, 0, 0));       // no end day
    QCOMPARE(colour(u"A004"_s), QColor(255, 0, 0));       // ends today, with a time
    QVERIFY(colour(u"A001"_s) != QColor(255, 0, 0));
}

void TstCardList::totals()
{
    QVERIFY(openList(u"Query"_s));
    QCOMPARE(w->totalsLabel()->text(),
             u"余额合计:110.25;赠送金额合计:5.00;积分合计:3.00; 已消费次数:2; 已消费金额:3.50; 已领卡:4; 已到期:3"_s);
    type(0, u"A001"_s);
    query();
    QCOMPARE(listed(), QStringList{u"A001"_s});
    QCOMPARE(w->totalsLabel()->text(),
             u"余额合计:100.25;赠送金额合计:5.00;积分合计:2.00; 已消费次数:0; 已消费金额:0.00; 已领卡:1; 已到期:0"_s);
    type(0, u"A00"_s);   // the number is exact
    query();
    QCOMPARE(w->totalsLabel()->text(), u"余额合计:;赠送金额合计:;积分合计:; 已消费次数:0; 已消费金额:0.00; 已领卡:; 已到期:"_s);
}

void TstCardList::enterQueriesAndTotalsAreRead()
{
    QVERIFY(openList(u"Query"_s));
    type(0, u"A001"_s);
    QTest::keyClick(w->textBox(0), Qt::Key_Return);
    QCOMPARE(listed(), QStringList{u"A001"_s});
    QAccessibleInterface *totals = QAccessible::queryAccessibleInterface(w->totalsLabel());
    QCOMPARE(totals->text(QAccessible::Name), u"合计"_s);
    QCOMPARE(totals->text(QAccessible::Value), w->totalsLabel()->text());
    QVERIFY(totals->text(QAccessible::Value).startsWith(u"余额合计:100.25"_s));
    QCOMPARE(QAccessible::queryAccessibleInterface(w->typeBox())->text(QAccessible::Name), u"卡类型"_s);
}

void TstCardList::failingQueryKeepsTheRows()
{
    QVERIFY(openList(u"Query"_s));
    const QString before = w->totalsLabel()->text();
    DBConn().exec("alter table Cards rename to Cards_Away");
    query();
    QCOMPARE(Messages::shown().size(), 1);
    QVERIFY(Messages::shown().constLast().text.startsWith(u"查询贵宾卡出错\n"_s));
    QCOMPARE(listed().size(), 6);
    QCOMPARE(w->totalsLabel()->text(), before);
}

void TstCardList::figuresPastTheRange_data()
{
    QTest::addColumn<QString>("balances");   // "card=figure" written by another program
    QTest::addColumn<QString>("cell");       // what A001's balance shows
    QTest::addColumn<QStringList>("told");   // what the one message names
    QTest::newRow("one card past the range") << u"A001=1e16"_s << u"超出范围"_s << QStringList{u"卡号 A001 的余额"_s};
    QTest::newRow("three cards whose sum is past it") << u"A001=5e14 A003=5e14 A005=5e14"_s << u"500000000000000.00"_s
                                                      << QStringList{u"余额合计"_s, u"卡号 A001 的金额 500000000000000.00"_s};
}

// A balance past what money holds, or balances whose sum is: the list opens in both modes, the figure's
// cell and the totals line say that it cannot be shown, and the manager is told once, in Chinese, which
// card holds it; the rows listed to be mended are the cards behind the totals, not the rows of another
// table the window reads (a card type's price near the range).
void TstCardList::figuresPastTheRange()
{
    QFETCH(QString, balances);
    QFETCH(QString, cell);
    QFETCH(QStringList, told);
    {
        const Database::EmbeddedOnly otherProgram;
        for (const QString &b : balances.split(u' '))
            DBConn().exec(u"update Cards set RemainNum=%1 where CardNo='%2'"_s.arg(b.section(u'=', 1), b.section(u'=', 0, 0)));
        DBConn().exec(u"update CardTypes set Sell_Price=6e14 where CardType='01'"_s);
    }
    for (const QString &mode : {u"Edit"_s, u"Query"_s}) {
        Messages::clear();
        QVERIFY2(openList(mode), qPrintable(Messages::lastText()));
        QVERIFY(w->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(listed().size(), 6);
        QCOMPARE(w->grid()->textAt(0, u"余额"_s), cell);
        QVERIFY2(w->totalsLabel()->text().startsWith(u"余额合计:超出范围;"_s), qPrintable(w->totalsLabel()->text()));
        const QList<Messages::Shown> said = Messages::shown();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().icon, Messages::Information);
        for (const QString &t : told)
            QVERIFY2(said.first().text.contains(t), qPrintable(said.first().text));
        QVERIFY2(!said.first().text.contains(QRegularExpression(u"[A-Za-z]{3,}"_s)), qPrintable(said.first().text));
        for (const QString &line : said.first().text.section(u"请修改：\n"_s, 1).split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(u"卡号 "_s), qPrintable(said.first().text));
        w->close();
    }
}

QB_TEST_MAIN(TstCardList)
#include "tst_cardlist.moc"
