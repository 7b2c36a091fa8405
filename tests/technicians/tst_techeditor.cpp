#include "main/TestMain.h"
#include "cards/HolderPhoto.h"
#include "technicians/TechnicianWindows.h"
#include "technicians/frmEmp_Edit.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Workstation.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QAccessible>
#include <QtTest>

using namespace Qt::StringLiterals;

// The technician editor: loading in its modes, navigation, new records, the card read and the photo.
class TstTechEditor : public QObject, public WindowTest<frmEmp_Edit> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerTechnicianWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void photoFit_data();
    void photoFit();
    void storedPhotoIsFitted();
    void defaultBirthDate_data();
    void defaultBirthDate();
    void editShowsAndNavigates();
    void missingDatesStayEmpty();
    void newRecordKeepsSomeBoxes();
    void editOnEmptyListStartsNew();
    void modes();
    void cardRead();
    void clearCardAsksTwice();
    void enterMovesAlong();

private:
    static void tech(const QString &code, const QString &name, const QString &card = QString(),
                     const QVariant &out = QVariant());
    // the list's hand-over, as the list does it, then the editor opened
    void openOn(const QString &mode, const QString &code);
    QString workstationRows() const
    {
        return TestDb::rows(u"select RequestType, ReturnTime, ReturnValue from Request_Affirm where Computer_Name=?"_s,
                            {GetPCName()}).join(u'|');
    }
};

void TstTechEditor::init()
{
    WindowTest::init(u"008"_s);
    DBConn().exec(u"insert into JobKind (JobCode,JobName) values ('01','技师'),('02','按摩师')"_s);
    DBConn().exec(u"insert into S_Depart (Code,Name) values ('1','前厅'),('2','足疗部')"_s);
    DBConn().exec(u"insert into C_Rolls (RollId,RollName) values (1,'早班'),(2,'晚班')"_s);
}

void TstTechEditor::tech(const QString &code, const QString &name, const QString &card, const QVariant &out)
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName,CardNo,OutJobDate,JobCode,Sex,BirthDay,InJobDate) "
                  "values (?,?,?,?,'01',0,'1990-05-06','2020-01-02')"_s,
                  {code, name, card, out});
}

void TstTechEditor::openOn(const QString &mode, const QString &code)
{
    Recordset list = DBConn().query(u"select *, 0 AS EmpOld from Employee order by EmpCode"_s);
    list.moveFirst();
    if (!code.isEmpty())
        QVERIFY(list.find(u"EmpCode='%1'"_s.arg(code)));
    EditNavigation::handOver(list, mode, QVariant(), mode == u"AddNew"_s, u"ID"_s);
    open();
}

void TstTechEditor::photoFit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("drawn");
    QTest::newRow("wide, height reached") << QSize(400, 300) << QRectF(0.5, 0, 115, 86);
    QTest::newRow("smaller keeps its size") << QSize(50, 40) << QRectF(33, 23, 50, 40);
    QTest::newRow("upright") << QSize(300, 600) << QRectF(36.5, 0, 43, 86);
    QTest::newRow("wide, width first") << QSize(464, 100) << QRectF(0, 30.5, 116, 25);
}

void TstTechEditor::photoFit()
{
    QFETCH(QSize, picture);
    QFETCH(QRectF, drawn);
    QCOMPARE(HolderPhoto::fit(picture, QSize(116, 86)), drawn);
}

void TstTechEditor::storedPhotoIsFitted()
{
    tech(u"004"_s, u"丁"_s);
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    img.save(&buf, "PNG");
    DBConn().exec(u"insert into Photos (ItemType,ItemCode,Photo) values ('Employee','004',?)"_s, {bytes});
    openOn(u"Edit"_s, u"004"_s);
    QCOMPARE(w->photo()->contentsRect().size(), QSize(116, 86));
    QCOMPARE(w->photo()->drawnRect(), QRectF(0.5, 0, 115, 86));
    // an unreadable picture leaves the area empty
    DBConn().exec(u"update Photos set Photo=?"_s, {QByteArray("no picture")});
    QVERIFY(!w->showPhoto(u"004"_s));
    QVERIFY(w->photo()->isEmpty());
}

void TstTechEditor::defaultBirthDate_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("years");
    QTest::newRow("25") << "25" << 25;
    QTest::newRow("16") << "16" << 18;
    QTest::newRow("60") << "60" << 18;
    QTest::newRow("a word") << "多" << 18;
}

void TstTechEditor::defaultBirthDate()
{
    QFETCH(QString, setting);
    QFETCH(int, years);
    DBConn().exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('EmpDefault','Old',?)"_s, {setting});
    openOn(u"AddNew"_s, QString());
    QCOMPARE(w->birthBox()->date(), QDate::currentDate().addYears(-years));
    QCOMPARE(w->box(u"年龄"_s)->text(), QString::number(years));
}

void TstTechEditor::editShowsAndNavigates()
{
    for (int i = 1; i <= 25; ++i)
        tech(u"%1"_s.arg(i, 3, 10, QChar(u'0')), u"技师%1"_s.arg(i));
    DBConn().exec(u"update Employee set Sex=1, Depart_Name='足疗部', RollId=2, JobCode='02', CardNo='C3' where EmpCode='003'"_s);
    openOn(u"Edit"_s, u"003"_s);
    QCOMPARE(w->positionBox()->text(), u" 3/ 25"_s);
    QCOMPARE(w->box(u"工号"_s)->text(), u"003"_s);
    QCOMPARE(w->sexBox()->currentText(), u"男"_s);
    QCOMPARE(w->departBox()->currentText(), u"足疗部"_s);
    QCOMPARE(w->rollBox()->currentText(), u"晚班"_s);
    QCOMPARE(w->jobBox()->currentText(), u"02  按摩师"_s);
    QCOMPARE(w->box(u"卡号"_s)->text(), u"C3"_s);
    QCOMPARE(w->birthBox()->date(), QDate(1990, 5, 6));
    QVERIFY(w->recordFrame()->isEnabled());
    QVERIFY(!w->leavingFrame()->isEnabled());
    w->navButton(u"First"_s)->click();
    QCOMPARE(w->positionBox()->text(), u" 1/ 25"_s);
    w->navButton(u"Previous"_s)->click();
    QCOMPARE(w->positionBox()->text(), u" 1/ 25"_s);
    QCOMPARE(w->box(u"工号"_s)->text(), u"001"_s);
    w->navButton(u"Next"_s)->click();
    QCOMPARE(w->box(u"工号"_s)->text(), u"002"_s);
    QCOMPARE(g().EditRecordID, DBConn().scalar(u"select ID from Employee where EmpCode='002'"_s).toInt());
    w->navButton(u"Last"_s)->click();
    w->navButton(u"Next"_s)->click();
    QCOMPARE(w->positionBox()->text(), u" 25/ 25"_s);
    QCOMPARE(w->box(u"工号"_s)->text(), u"025"_s);
    // a birth date sets the age
    w->birthBox()->setDate(QDate(QDate::currentDate().year() - 30, 12, 31));
    QCOMPARE(w->box(u"年龄"_s)->text(), u"30"_s);
    // a job code that matches no job kind shows an empty box
    DBConn().exec(u"update Employee set JobCode='99' where EmpCode='001'"_s);
    openOn(u"Edit"_s, u"001"_s);
    QCOMPARE(w->jobBox()->currentText(), QString());
    QVERIFY(!w->checkRequiredEntries());
}

void TstTechEditor::missingDatesStayEmpty()
{
    tech(u"001"_s, u"甲"_s);
    tech(u"002"_s, u"乙"_s);
    DBConn().exec(u"update Employee set BirthDay=NULL, InJobDate=NULL where EmpCode='002'"_s);
    openOn(u"Edit"_s, u"001"_s);
    w->navButton(u"Next"_s)->click();
    QCOMPARE(w->box(u"工号"_s)->text(), u"002"_s);
    QVERIFY(w->birthBox()->isEmpty());
    QVERIFY(w->entryBox()->isEmpty());
    w->storeRecord();
    Recordset &rs = w->navigator().recordset();
    QVERIFY(rs.value(u"BirthDay"_s).isNull());
    QVERIFY(rs.value(u"InJobDate"_s).isNull());
    QCOMPARE(rs.value(u"CardNo"_s).toString(), QString());
    QCOMPARE(rs.value(u"HelpTxt"_s).toString(), u"002"_s);
}

void TstTechEditor::newRecordKeepsSomeBoxes()
{
    tech(u"001"_s, u"甲"_s, u"C1"_s);
    DBConn().exec(u"update Employee set Sex=1, Depart_Name='前厅', RollId=1, EmpStature='170', EmpAvoi='60' where EmpCode='001'"_s);
    openOn(u"Edit"_s, u"001"_s);
    QTest::mouseClick(w->newButton(), Qt::LeftButton);
    QCOMPARE(w->mode(), u"AddNew"_s);
    QCOMPARE(g().FormParam.toString(), u"AddNew"_s);
    QCOMPARE(w->box(u"工号"_s)->text(), u"002"_s);
    for (const char *b : {"卡号", "身高", "体重", "姓名"})
        QCOMPARE(w->box(QString::fromUtf8(b))->text(), QString());
    QCOMPARE(w->sexBox()->currentText(), u"男"_s);
    QCOMPARE(w->departBox()->currentText(), u"前厅"_s);
    QCOMPARE(w->rollBox()->currentText(), u"早班"_s);
    QCOMPARE(w->birthBox()->date(), QDate(1990, 5, 6));
    QCOMPARE(w->entryBox()->date(), QDate::currentDate());
    QCOMPARE(w->jobBox()->currentIndex(), 0);
    QVERIFY(w->positionBox()->isHidden());
    QVERIFY(w->navigationBar()->isHidden());
    QStringList opened;
    intercept([&](const QString &cls, Windows::Mode) {
        opened << cls;
        return true;
    });
    QTest::mouseClick(w->photoButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"新增时选保存再更改照片"_s);
    // an edited, unsaved code refuses too; the saved code opens the photo editor for it
    openOn(u"Edit"_s, u"001"_s);
    w->box(u"工号"_s)->setText(u"009"_s);
    QTest::mouseClick(w->photoButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"技师工号已更改请保存后再更改照片"_s);
    QVERIFY(opened.isEmpty());
    w->box(u"工号"_s)->setText(u"001"_s);
    QTest::mouseClick(w->photoButton(), Qt::LeftButton);
    QCOMPARE(opened, QStringList({u"frmCard_Edit_Photo"_s}));
    QCOMPARE(g().PhotoItemType, u"Employee"_s);
    QCOMPARE(g().PhotoItemCode, u"001"_s);
}

void TstTechEditor::editOnEmptyListStartsNew()
{
    openOn(u"Edit"_s, QString());
    QCOMPARE(w->mode(), u"AddNew"_s);
    QCOMPARE(w->box(u"工号"_s)->text(), u"001"_s);
    QVERIFY(w->positionBox()->isHidden());
    // numeric codes go by value
    for (int i = 1; i <= 10; ++i)
        DBConn().exec(u"insert into Employee (EmpCode) values (?)"_s, {QString::number(i)});
    openOn(u"AddNew"_s, QString());
    QCOMPARE(w->box(u"工号"_s)->text(), u"11"_s);
}

void TstTechEditor::modes()
{
    tech(u"001"_s, u"甲"_s, QString(), u"2024-01-31"_s);
    DBConn().exec(u"update Employee set OutReason='辞职' where EmpCode='001'"_s);
    tech(u"002"_s, u"乙"_s);
    openOn(u"InJob"_s, u"001"_s);
    QCOMPARE(w->saveButton()->text(), u"入职登记"_s);
    QVERIFY(!w->newButton()->isEnabled());
    QVERIFY(!w->navigationBar()->isEnabled());
    QVERIFY(!w->box(u"工号"_s)->isEnabled());
    QVERIFY(w->leaveBox()->text().isEmpty());
    QCOMPARE(w->reasonBox()->currentText(), QString());
    w->storeRecord();
    QVERIFY(w->navigator().recordset().value(u"OutJobDate"_s).isNull());
    QCOMPARE(w->navigator().recordset().value(u"OutReason"_s).toString(), QString());

    Messages::clear();
    openOn(u"Remove"_s, u"002"_s);
    QCOMPARE(w->saveButton()->text(), u"离职处理"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(w->saveButton())->text(QAccessible::Name), u"离职处理"_s);
    QVERIFY(!w->recordFrame()->isEnabled());
    QVERIFY(w->leavingFrame()->isEnabled());
    QVERIFY(w->navigationBar()->isEnabled());
    QCOMPARE(w->leaveBox()->text(), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    QCOMPARE(Messages::lastText(), u"离职处理时, 请务必要填写离职原因"_s);
    QCOMPARE(Messages::shown().last().title, u"错误"_s);
    // a technician who left shows the stored date
    openOn(u"Remove"_s, u"001"_s);
    QCOMPARE(w->leaveBox()->text(), u"2024-01-31"_s);
    QCOMPARE(w->reasonBox()->currentText(), u"辞职"_s);
}

void TstTechEditor::cardRead()
{
    tech(u"002"_s, u"乙"_s, u"C100"_s);
    tech(u"003"_s, u"丙"_s, u"C200"_s, u"2024-01-31"_s);
    tech(u"004"_s, u"丁"_s, u"C400"_s);
    DBConn().exec(u"insert into Request_Affirm (RequestType,Computer_Name) values ('操作员发卡',?)"_s, {GetPCName()});
    openOn(u"Edit"_s, u"004"_s);
    QLineEdit *card = w->box(u"卡号"_s);
    w->box(u"姓名"_s)->setFocus();
    card->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w->cardRequest()->isPolling(), kLongWait);
    w->box(u"姓名"_s)->setFocus();
    card->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w->cardRequest()->isPolling(), kLongWait);
    QCOMPARE(workstationRows(), u"技师发卡 null null"_s);
    const int id = w->cardRequest()->requestId();
    auto answer = [id](const QString &number) {
        DBConn().exec(u"update Request_Affirm set ReturnTime='2026-01-01 10:00:00', ReturnValue=? where ID=?"_s, {number, id});
    };
    answer(u"C100"_s);
    w->cardRequest()->tick();
    QCOMPARE(Messages::lastText(), u"该卡已发给 002 号技师"_s);
    QCOMPARE(card->text(), u"C400"_s);
    QCOMPARE(workstationRows(), u"技师发卡 null null"_s);
    QCOMPARE(w->cardRequest()->requestId(), id);
    // a holder who left: No keeps everything, Yes clears that card at once
    answer(u"C200"_s);
    Messages::script({Messages::AnsNo});
    w->cardRequest()->tick();
    QCOMPARE(Messages::lastText(), u"工号:003已离职，是否将卡号发给该工号？"_s);
    QCOMPARE(card->text(), u"C400"_s);
    answer(u"C200"_s);
    Messages::script({Messages::AnsYes});
    w->cardRequest()->tick();
    QCOMPARE(card->text(), u"C200"_s);
    QCOMPARE(DBConn().scalar(u"select CardNo from Employee where EmpCode='003'"_s).toString(), QString());
    QVERIFY(!DBConn().scalar(u"select CardNo from Employee where EmpCode='003'"_s).isNull());
    w->close();
    QCOMPARE(DBConn().scalar(u"select CardNo from Employee where EmpCode='003'"_s).toString(), QString());
    QCOMPARE(DBConn().scalar(u"select CardNo from Employee where EmpCode='004'"_s).toString(), u"C400"_s);
}

void TstTechEditor::clearCardAsksTwice()
{
    tech(u"001"_s, u"甲"_s, u"C1"_s);
    openOn(u"Edit"_s, u"001"_s);
    Messages::script({Messages::AnsYes, Messages::AnsNo});
    QTest::mouseClick(w->clearCardButton(), Qt::LeftButton);
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(Messages::shown().at(1).text, u"请再次确认，是否要立即清除当前技师的卡号？"_s);
    QCOMPARE(w->box(u"卡号"_s)->text(), u"C1"_s);
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    QTest::mouseClick(w->clearCardButton(), Qt::LeftButton);
    QCOMPARE(w->box(u"卡号"_s)->text(), QString());
    // with no answer scripted the default is No
    w->box(u"卡号"_s)->setText(u"C1"_s);
    QTest::mouseClick(w->clearCardButton(), Qt::LeftButton);
    QCOMPARE(w->box(u"卡号"_s)->text(), u"C1"_s);
}

void TstTechEditor::enterMovesAlong()
{
    tech(u"001"_s, u"甲"_s);
    openOn(u"Edit"_s, u"001"_s);
    w->activateWindow();
    w->box(u"工号"_s)->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w->box(u"工号"_s)->hasFocus(), kLongWait);
    const QList<QWidget *> order = {w->box(u"姓名"_s), w->sexBox(), w->birthBox(), w->box(u"身高"_s), w->box(u"体重"_s),
                                    w->box(u"卡号"_s), w->departBox(), w->jobBox(), w->rollBox(), w->box(u"籍贯"_s)};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(next->hasFocus() || next->isAncestorOf(QApplication::focusWidget()), qPrintable(next->accessibleName()));
    }
}

QB_TEST_MAIN(TstTechEditor)
#include "tst_techeditor.moc"
