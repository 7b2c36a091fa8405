#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cards/CardsWindows.h"
#include "cards/frmCard_Edit.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The card editor: navigation, the boxes' rules, saving and loss registration.
class TstCardEdit : public QObject, public WindowTest<frmCard_Edit> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerCardsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void navigation();
    void lossRegistration();
    void receiverAndClient();
    void sexAndType();
    void refusedWrite();
    void lostCardRefused();
    void correctedSaveAfterRefusal();

private:
    frmCard_Edit *openOn(const QString &mode, const QString &cardNo)
    {
        g().FormParam = mode;
        g().FormParam2 = QString();
        g().EditRecordset = DBConn().queryEditable(u"select * from Cards order by CardNo"_s, u"Cards"_s, u"Id"_s);
        g().EditRecordID = DBConn().scalar(u"select Id from Cards where CardNo=?"_s, {cardNo}).toInt();
        return open();
    }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    static QString one(const QString &sql) { return TestDb::rows(sql).value(0); }
};

void TstCardEdit::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    c.exec("insert into CardTypes (CardType, CardName) values ('01','金卡')");
    const QString future = QDate::currentDate().addYears(1).toString(u"yyyy-MM-dd"_s);
    c.exec("insert into Cards (CardNo, CardType, ClientSex, StartDay, EndDay, ClientName) values"
           " ('K1','01',1,'2024-01-01',?,null),('K2','01',2,'2024-01-01',?,null),('K3','99',null,'2024-01-01',?,null)",
           {future, future, future});
}

void TstCardEdit::navigation()
{
    openOn(u"Edit"_s, u"K2"_s);
    QCOMPARE(w->windowTitle(), u"贵宾卡详细信息登记"_s);
    QCOMPARE(w->box(u"卡号"_s)->text(), u"K2"_s);
    QCOMPARE(w->positionBox()->text(), u"2/3"_s);
    click(w->navButton(u"First"_s));
    const int first = g().EditRecordID;
    click(w->navButton(u"Previous"_s));
    QCOMPARE(w->box(u"卡号"_s)->text(), u"K1"_s);
    QCOMPARE(g().EditRecordID, first);
    click(w->navButton(u"Last"_s));
    const int last = g().EditRecordID;
    click(w->navButton(u"Next"_s));
    QCOMPARE(w->box(u"卡号"_s)->text(), u"K3"_s);
    QCOMPARE(w->positionBox()->text(), u"3/3"_s);
    QCOMPARE(g().EditRecordID, last);
}

void TstCardEdit::lossRegistration()
{
    openOn(u"Remove"_s, u"K1"_s);
    QCOMPARE(Messages::shown().value(0).text, u"挂失处理时, 请务必要填写挂失原因"_s);
    QCOMPARE(w->box(u"挂失日期"_s)->text(), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    QCOMPARE(w->saveButton()->text(), u"挂失处理"_s);
    w->reasonList()->setEditText(u"   "_s);
    click(w->saveButton());
    QCOMPARE(Messages::lastText(), u"一定要填写挂失原因，请重新输入！"_s);
    w->reasonList()->setEditText(u"丢'卡"_s);
    w->box(u"挂失日期"_s)->setText(u"2024/3/7"_s);
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(w->saveButton());
    QCOMPARE(Messages::shown().constLast().text, u"请确认，K1 是否于2024/3/7日挂失？"_s);
    QCOMPARE(TestDb::rows(u"select substr(LostDate,1,10), LostReason, UserCode from Cards where CardNo='K1'"_s),
             QStringList{u"2024-03-07 丢'卡 007"_s});
    QCOMPARE(g().FormParam2.toString(), u"Remove"_s);
}

void TstCardEdit::receiverAndClient()
{
    openOn(u"Edit"_s, u"K2"_s);
    QLineEdit *client = w->box(u"客户名称"_s), *receiver = w->box(u"领卡人"_s), *day = w->box(u"领卡日期"_s);
    client->setFocus();
    QTest::keyClicks(client, u"Li"_s);
    w->box(u"职业"_s)->setFocus();
    QCOMPARE(receiver->text(), u"Li"_s);
    QCOMPARE(day->text(), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    day->setText(u"2024-13-01"_s);
    receiver->setFocus();
    w->box(u"职业"_s)->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(Messages::lastText(), u"领卡日期格式错误！"_s, kLongWait);
    QTRY_VERIFY_WITH_TIMEOUT(day->hasFocus(), kLongWait);
    // a day the shared database's datetime cannot hold is refused in the window's words
    Messages::clear();
    day->setText(u"1752-12-31"_s);
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    click(w->saveButton());
    QCOMPARE(Messages::lastText(), u"领卡日期格式错误！"_s);
    QCOMPARE(TestDb::rows(u"select COALESCE(ReplDay,'none') from Cards where CardNo='K2'"_s), QStringList{u"none"_s});
}

void TstCardEdit::sexAndType()
{
    openOn(u"Edit"_s, u"K1"_s);
    QCOMPARE(w->sexList()->currentText(), u"男"_s);
    QCOMPARE(w->typeList()->currentText(), u"01  金卡"_s);
    click(w->navButton(u"Next"_s));
    QCOMPARE(w->sexList()->currentText(), u"男"_s);   // 2
    click(w->navButton(u"Next"_s));
    QCOMPARE(w->sexList()->currentText(), QString());
    QCOMPARE(w->typeList()->currentText(), QString());   // no list entry, not the previous card's
    // saving "男" stores 1, the empty entry Null
    click(w->navButton(u"First"_s));
    Messages::script({Messages::AnsYes});
    click(w->saveButton());
    QCOMPARE(Messages::lastText(), u"已成功保存所修改的内容！"_s);
    QCOMPARE(g().FormParam2.toString(), u"OK"_s);
    QCOMPARE(w->box(u"卡号"_s)->text(), u"K2"_s);   // on to the next card
    QCOMPARE(one(u"select ClientSex from Cards where CardNo='K1'"_s), u"1"_s);
    w->sexList()->setCurrentIndex(0);
    Messages::script({Messages::AnsYes});
    click(w->saveButton());
    QCOMPARE(one(u"select ClientSex from Cards where CardNo='K2'"_s), u"null"_s);
}

void TstCardEdit::refusedWrite()
{
    DBConn().exec("create trigger NoSave before update on Cards begin select raise(abort, 'card refused'); end");
    openOn(u"Edit"_s, u"K1"_s);
    w->box(u"联系电话"_s)->setText(u"555"_s);
    Messages::script({Messages::AnsYes});
    click(w->saveButton());
    QVERIFY(Messages::lastText().startsWith(u"保存出错，原因：\n\n"_s));
    QVERIFY(Messages::lastText().contains(u"card refused"_s));
    QCOMPARE(one(u"select COALESCE(Tele,'') from Cards where CardNo='K1'"_s), QString());
    QCOMPARE(g().FormParam2.toString(), QString());
    QCOMPARE(w->box(u"卡号"_s)->text(), u"K1"_s);
}

void TstCardEdit::lostCardRefused()
{
    DBConn().exec("update Cards set LostDate='2024-01-02', LostReason='丢' where CardNo='K1'");
    openOn(u"Edit"_s, u"K1"_s);
    QCOMPARE(w->box(u"挂失日期"_s)->text(), u"2024-01-02"_s);
    click(w->saveButton());
    QCOMPARE(Messages::lastText(), u"此卡已挂失，不能作任何修改"_s);
    click(w->navButton(u"Next"_s));
    QCOMPARE(w->box(u"挂失日期"_s)->text(), QString());   // not the previous card's
}

// a save refused for a character the database cannot hold leaves the card as read: the corrected
// save goes through, judged against what was read
void TstCardEdit::correctedSaveAfterRefusal()
{
    openOn(u"Edit"_s, u"K1"_s);
    w->box(u"领卡日期"_s)->setText(u"2024-03-01"_s);
    w->box(u"客户名称"_s)->setText(u"\U0001F600王"_s);
    Messages::script({Messages::AnsYes});
    click(w->saveButton());
    QVERIFY2(Messages::lastText().endsWith(u"不能存入数据库，请修改！"_s), qPrintable(Messages::lastText()));
    QCOMPARE(one(u"select COALESCE(ClientName,'-') from Cards where CardNo='K1'"_s), u"-"_s);
    QCOMPARE(w->box(u"卡号"_s)->text(), u"K1"_s);
    Messages::clear();
    w->box(u"客户名称"_s)->setText(u"王"_s);
    Messages::script({Messages::AnsYes});
    click(w->saveButton());
    QCOMPARE(Messages::lastText(), u"已成功保存所修改的内容！"_s);
    QCOMPARE(one(u"select ClientName from Cards where CardNo='K1'"_s), u"王"_s);
}

QB_TEST_MAIN(TstCardEdit)
#include "tst_cardedit.moc"
