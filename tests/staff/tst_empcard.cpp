#include "main/TestMain.h"
#include "cards/HolderPhoto.h"
#include "staff/A_EmpEnter.h"
#include "staff/StaffRecord.h"
#include "staff/StaffWindows.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Workstation.h"
#include "core/ui/CardNumberBox.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "support/WorkSpan.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The staff card read at the reader, its clearing and the staff picture.
class TstEmpCard : public QObject, public WindowTest<A_EmpEnter> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerStaffWindows(); }
    void init();
    void cleanup()
    {
        setFileDialogHook({});
        WindowTest::cleanup();
    }
    void cardRead();
    void clearAsksTwice_data();
    void clearAsksTwice();
    void typedCardHeldRefused();
    void picture();

private:
    static void staff(const QString &code, const QString &card, const QString &leave = QString(),
                      const QString &photo = QString());
    void openOn(const QString &code);
    QVariant column(const QString &code, const QString &col) const
    {
        return DBConn().scalar(u"select %1 from S_Employee where CODE=?"_s.arg(col), {code});
    }
};

void TstEmpCard::init()
{
    WindowTest::init(u"001"_s);
    Database &db = DBConn();
    db.exec(u"insert into S_Depart (Kind,Code,Name,CodeLevel) values ('01','01','前厅','1')"_s);
    db.exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values ('B0','01','足疗','B0'),('B1','01','高级','B1')"_s);
}

void TstEmpCard::staff(const QString &code, const QString &card, const QString &leave, const QString &photo)
{
    DBConn().exec(u"insert into S_Employee (CODE,Name,DEP_CODE,Kind_Code,LevelB,SEX,InJob_Date,Bron_Date,CardNo,"
                  "Leave_Date,photo) values (?,?,'前厅','足疗','高级','女','2020-01-02','1990-05-06',?,?,?)"_s,
                  {code, u"员工"_s + code, card, leave.isEmpty() ? QVariant() : QVariant(leave), photo});
}

void TstEmpCard::openOn(const QString &code)
{
    Database &db = DBConn();
    Recordset list = db.queryEditable(u"select * from S_Employee where "_s + StaffRecord::inService(db.dialect())
                                          + u" order by CODE"_s,
                                      u"S_Employee"_s, u"ID"_s);
    QVERIFY(list.find(u"CODE='%1'"_s.arg(code)));
    EditNavigation::handOver(list, u"Edit"_s, QVariant(), false, u"ID"_s);
    g().StaffListFilter = u"0"_s;
    open();
}

void TstEmpCard::cardRead()
{
    const WorkSpan span;
    staff(u"021"_s, u"C100"_s);
    staff(u"030"_s, u"C200"_s, u"2024-01-31"_s);
    staff(u"040"_s, u"C400"_s);
    openOn(u"040"_s);
    CardNumberBox *card = w->cardBox();
    w->text(u"姓名"_s)->setFocus();
    card->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(card->request()->isPolling(), kLongWait);
    const QStringList rows = TestDb::rows(u"select RequestType, SendTime from Request_Affirm where Computer_Name=?"_s,
                                          {GetPCName()});
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.first().startsWith(u"技师发卡 "_s));
    const QDateTime sent = QDateTime::fromString(rows.first().section(u' ', 1), u"yyyy-MM-dd hh:mm:ss"_s);
    QCOMPARE(span.misses(sent), QString());
    const int id = card->request()->requestId();
    auto answer = [id, card](const QString &number) {
        DBConn().exec(u"update Request_Affirm set ReturnTime='2026-01-01 10:00:00', ReturnValue=? where ID=?"_s,
                      {number, id});
        card->request()->tick();
    };
    const QString waiting = u"select ID, ReturnTime, ReturnValue from Request_Affirm"_s;
    for (const auto &[number, held] : {std::pair{u"C100"_s, u"021"_s}, std::pair{u"C400"_s, u"040"_s}}) {
        answer(number);
        QCOMPARE(Messages::lastText(), u"该卡已发给 "_s + held + u" 号员工"_s);
        QCOMPARE(Messages::shown().last().title, u"员工信息"_s);
        QCOMPARE(card->text(), u"C400"_s);
        QCOMPARE(TestDb::rows(waiting), QStringList{u"%1 null null"_s.arg(id)});
    }
    // a holder who left: No keeps everything, Yes takes the card from that row at once
    Messages::script({Messages::AnsNo});
    answer(u"C200"_s);
    QCOMPARE(Messages::lastText(), u"工号:030已离职，是否将卡号发给该工号？"_s);
    QCOMPARE(card->text(), u"C400"_s);
    Messages::script({Messages::AnsYes});
    answer(u"C200"_s);
    QCOMPARE(card->text(), u"C200"_s);
    QCOMPARE(column(u"030"_s, u"CardNo"_s).toString(), QString());
    Messages::script({Messages::AnsYes});
    w->cancelButton()->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(column(u"030"_s, u"CardNo"_s).toString(), QString());
    QCOMPARE(column(u"040"_s, u"CardNo"_s).toString(), u"C400"_s);
    // the request row stays when the window closes
    QCOMPARE(TestDb::rows(waiting).size(), 1);
}

void TstEmpCard::clearAsksTwice_data()
{
    QTest::addColumn<QList<Messages::Answer>>("answers");
    QTest::addColumn<QString>("card");
    QTest::newRow("No first") << QList<Messages::Answer>{Messages::AnsNo} << u"C1"_s;
    QTest::newRow("No second") << QList<Messages::Answer>{Messages::AnsYes, Messages::AnsNo} << u"C1"_s;
    QTest::newRow("no answer is No") << QList<Messages::Answer>{} << u"C1"_s;
    QTest::newRow("two Yes") << QList<Messages::Answer>{Messages::AnsYes, Messages::AnsYes} << QString();
}

void TstEmpCard::clearAsksTwice()
{
    QFETCH(QList<Messages::Answer>, answers);
    QFETCH(QString, card);
    staff(u"001"_s, u"C1"_s);
    openOn(u"001"_s);
    Messages::script(answers);
    QTest::mouseClick(w->clearCardButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().first().text, u"是否清除当前员工的卡号？"_s);
    QCOMPARE(w->cardBox()->text(), card);
    Messages::clear();
    Messages::script({Messages::AnsNo});
    w->saveButton()->click();
    QCOMPARE(column(u"001"_s, u"CardNo"_s).toString(), card);
}

void TstEmpCard::typedCardHeldRefused()
{
    staff(u"001"_s, u"C1"_s);
    staff(u"002"_s, u"C2"_s);
    staff(u"003"_s, u"C3"_s, u"2024-01-01"_s);
    openOn(u"001"_s);
    w->cardBox()->setText(u"C2"_s);
    w->saveButton()->click();
    QCOMPARE(Messages::lastText(), u"该卡已发给 002 号员工"_s);
    QCOMPARE(column(u"001"_s, u"CardNo"_s).toString(), u"C1"_s);
    w->cardBox()->setText(u"C3"_s);   // a leaver's card may be typed
    Messages::script({Messages::AnsNo});
    w->saveButton()->click();
    QCOMPARE(column(u"001"_s, u"CardNo"_s).toString(), u"C3"_s);
}

void TstEmpCard::picture()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"a.bmp"_s);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(good, "BMP"));
    const QString text = dir.filePath(u"b.bmp"_s);
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    staff(u"001"_s, QString(), QString(), good);
    staff(u"002"_s, QString(), QString(), dir.filePath(u"moved.bmp"_s));
    openOn(u"001"_s);
    QVERIFY(!w->picture()->isEmpty());
    QCOMPARE(w->picture()->drawnRect(), QRectF(QPointF(0, 0), w->picture()->contentsRect().size()));
    FileDialogRequest asked;
    QString chosen;
    setFileDialogHook([&](const FileDialogRequest &r) {
        asked = r;
        return chosen;
    });
    QTest::mouseDClick(w->picture(), Qt::LeftButton);   // cancelled: nothing changes
    QCOMPARE(asked.title, u"查找平面图文件"_s);
    QVERIFY(asked.initialFolder.endsWith(u"/maps"_s));
    QCOMPARE(w->pictureBox()->text(), good);
    chosen = text;
    QTest::mouseDClick(w->picture(), Qt::LeftButton);
    QVERIFY(w->picture()->isEmpty());
    QVERIFY(w->pictureBox()->text().isEmpty());
    // a moved file: an empty box, the path kept and saved as it was
    w->navButton(u"Next"_s)->click();
    QVERIFY(w->picture()->isEmpty());
    QCOMPARE(w->pictureBox()->text(), dir.filePath(u"moved.bmp"_s));
    Messages::script({Messages::AnsNo});
    w->saveButton()->click();
    QCOMPARE(column(u"002"_s, u"photo"_s).toString(), dir.filePath(u"moved.bmp"_s));
}

QB_TEST_MAIN(TstEmpCard)
#include "tst_empcard.moc"
