#include "main/TestMain.h"
#include "core/report/ReportFormula.h"

#include <QDateTime>
#include <QtTest>

using namespace Qt::StringLiterals;

// A preset list condition turned into a report selection formula.
class TstPresetFormula : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rendered_data();
    void rendered();
};

void TstPresetFormula::rendered_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("formula");
    QTest::newRow("checkout lines") << u"Orders"_s << u"RecvTime"_s
        << u"Orders.RecvTime>=? And Orders.RecvTime<=? And Orders.EmpCode=?"_s
        << QVariantList{u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s, u"008"_s}
        << u"{%Sdate}>='2024-05-01 08:00:00' And {%Sdate}<='2024-05-02 07:59:59' And {Orders.EmpCode}='008'"_s;
    QTest::newRow("items, kinds, quote, exact case") << u"Orders"_s << u"RecvTime"_s
        << u"Orders.RecvTime>=? And (Orders.PriceID =? Or Orders.PriceId =?) And (Orders.WorkSele =?) And Orders.EmpCode=?"_s
        << QVariantList{QDateTime(QDate(2024, 5, 1), QTime(8, 0)), u"P1"_s, u"P2"_s, 2, u"0'8"_s}
        << u"{%Sdate}>='2024-05-01 08:00:00' And ({Orders.PriceID} ='P1' Or Orders.PriceId ='P2')"
           " And ({Orders.WorkSele} =2) And {Orders.EmpCode}='0''8'"_s;
    QTest::newRow("service orders") << u"Center_Orders"_s << u"ModiTime"_s
        << u"Center_Orders.ModiTime<=? And Center_Orders.PriceID=? And Center_Orders.EmpCode=?"_s
        << QVariantList{u"2024-05-02 07:59:59"_s, u"P1"_s, u"008"_s}
        << u"{%Sdate}<='2024-05-02 07:59:59' And {Center_Orders.PriceID}='P1' And {Center_Orders.EmpCode}='008'"_s;
    QTest::newRow("a plain number") << u"Orders"_s << u"RecvTime"_s << u"Orders.ItemNum>?"_s
        << QVariantList{0.5} << u"Orders.ItemNum>0.5"_s;
}

void TstPresetFormula::rendered()
{
    QFETCH(QString, table);
    QFETCH(QString, time);
    QFETCH(QString, text);
    QFETCH(QVariantList, params);
    QTEST(PresetFormula(SqlPiece{text, params}, table, time), "formula");
}

QB_TEST_MAIN(TstPresetFormula)
#include "tst_presetformula.moc"
