#include "main/TestMain.h"
#include "app/AllWindows.h"
#include "cards/frmCard_Edit.h"
#include "cardfix/frmCard_CMEdit.h"
#include "cardtypes/CardTypeTexts.h"
#include "cardtypes/frmCard_AC_Template_Price.h"
#include "cardtypes/frmCard_Type.h"
#include "cardtypes/frmCard_Type_Detail.h"
#include "commissions/Ladder.h"
#include "commissions/frmEmpGongZi_List.h"
#include "commissions/frmEmpGongZi_PriceTC.h"
#include "commissions/frmEmpGongZi_PriceTC_List.h"
#include "commissions/frmEmpGongZi_PriceTC_NSet.h"
#include "commissions/frmEmpGongZi_TCEdit.h"
#include "catalogue/frmSet_PriceSortAdd.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Recordset.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "groups/frmGroup_Booking_Add.h"
#include "login/frmUsers.h"
#include "rooms/RoomTiming.h"
#include "rooms/RoundingRules.h"
#include "rooms/frmSet_HouseType_Time.h"
#include "rooms/frmHouseType_Bed_Price.h"
#include "rooms/frmSet_HTSet.h"
#include "salaries/B_S_Item.h"
#include "salaries/B_Set_Salary.h"
#include "salesreports/frmSet_Contract_Edit.h"
#include "staff/A_EmpEnter.h"
#include "staff/CodeTree.h"
#include "staff/StaffRecord.h"
#include "staffattendance/FrmARoll.h"
#include "sysparams/Sys_Setup.h"
#include "sysparams/Sys_Setup_PaiType.h"
#include "support/GridDriver.h"
#include "support/OtherStation.h"
#include "support/SalaryFixture.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"
#include "technicians/frmEmp_Edit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Every window that saves a record it read earlier, under another station's hand: between the window's
// read and its save another station changes the row (a field the window shows, and one it does not).
// The save keeps the other station's change or refuses with a message; it never writes a value it did
// not read or the operator did not type. Then the other station changes the very field the operator
// types: the save is refused, and the save after the refusal goes through. A window the census has no
// way to drive fails it, with the reason.
namespace {

struct SaveCase {
    QString table, key;
    std::function<QVariant()> rows;                          // rows of its own: the key of the row edited
    std::function<QWidget *(const QVariant &key)> open;      // the window on that row, shown
    std::function<void(QWidget *)> edit;                     // what comes before typing (an edit panel opened)
    std::function<QWidget *(QWidget *)> box;                 // the box typed into
    QString field;                                           // its column
    QString shownField;                                      // a field the window shows, changed meanwhile
                                                             // (none where the record is one value)
    QVariant shownValue = u"O1"_s;
    QString hiddenField;                                     // a field it does not show, changed meanwhile
                                                             // (none where it shows every field)
    QVariant hiddenValue;
    QStringList stamps;                                      // fields every save writes (operator, time, derived)
    QStringList typed{u"T1"_s, u"T2"_s};                     // what the operator types, the first time and then
    QVariant theirs = u"O2"_s;                               // what the other station writes where the operator types
    std::function<QVariant(const QVariant &)> storedAs;      // a typed value as the field stores it (none: as typed)
    std::function<void(QWidget *)> save;                     // presses the save, answering its questions
    QString refusal = Recordset::conflictText();             // the window's words for a row changed meanwhile
};

QString boxText(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(box))
        return e->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(box))   // a list of "code  name" lines: the code
        return c->currentText().section(u"  "_s, 0, 0);
    return QString();
}

void typeInto(QWidget *box, const QString &text)
{
    box->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(box)) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    } else if (auto *c = qobject_cast<QComboBox *>(box)) {   // the line of that code chosen
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).section(u"  "_s, 0, 0) == text)
                c->setCurrentIndex(i);
    }
}

QWidget *named(QWidget *w, const QString &name)
{
    const QList<QWidget *> all = w->findChildren<QWidget *>();
    for (QWidget *c : all)
        if (c->accessibleName() == name && (qobject_cast<QLineEdit *>(c) || qobject_cast<QPlainTextEdit *>(c)))
            return c;
    return nullptr;
}

QPushButton *button(QWidget *w, const QString &caption)
{
    const QList<QPushButton *> all = w->findChildren<QPushButton *>();
    for (QPushButton *b : all)
        if (b->text().remove(u' ') == caption && b->isVisible())
            return b;
    return nullptr;
}

// a value as the window shows it: Null and an empty text alike, a date without a midnight time,
// numbers by value
QString asShown(const QVariant &v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    const double x = v.toString().toDouble(&ok);
    if (ok)
        return QString::number(x, 'g', 15);
    QString t = v.toString();
    if (t.size() == 19 && t.endsWith(u" 00:00:00"_s))
        t.chop(9);
    return t;
}

QHash<QString, QString> storedRow(const SaveCase &c, const QVariant &key)
{
    QHash<QString, QString> out;
    Recordset r = DBConn().query(u"select * from %1 where %2=?"_s.arg(c.table, c.key), {key});
    if (r.isEmpty())
        return out;
    for (int k = 0; k < r.fieldCount(); ++k)
        out.insert(r.fieldName(k).toLower(), asShown(r.value(k)));
    return out;
}

// the fields that differ, other than those the save may write
QStringList changedBeyond(const QHash<QString, QString> &before, const QHash<QString, QString> &after,
                          const QStringList &allowed)
{
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (allowed.contains(it.key(), Qt::CaseInsensitive))
            continue;
        if (after.value(it.key()) != it.value())
            out << u"%1: %2 -> %3"_s.arg(it.key(), it.value(), after.value(it.key()));
    }
    return out;
}

bool refusedAsChanged(const QString &refusal)
{
    for (const Messages::Shown &m : Messages::shown())
        if (m.text.contains(refusal))
            return true;
    return false;
}

QString messages()
{
    QStringList out;
    for (const Messages::Shown &m : Messages::shown())
        out << m.text;
    return out.join(u" | "_s);
}

// ---- the windows

QWidget *shown(QWidget *w)
{
    WindowTestBase::verifyExposed(w);
    return w;
}

SaveCase cardEditor()
{
    SaveCase c;
    c.table = u"Cards"_s;
    c.key = u"Id"_s;
    c.rows = [] {
        DBConn().exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡')"_s);
        DBConn().exec(u"insert into Cards (CardNo,CardType,ClientSex,StartDay,EndDay,ClientName) values "
                      "('K1','01',1,'2024-01-01',?,'甲')"_s,
                      {QDate::currentDate().addYears(1).toString(u"yyyy-MM-dd"_s)});
        return DBConn().scalar(u"select Id from Cards where CardNo='K1'"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        g().FormParam = u"Edit"_s;
        g().EditRecordset = DBConn().queryEditable(u"select * from Cards order by CardNo"_s, u"Cards"_s, u"Id"_s);
        g().EditRecordID = key.toInt();
        return shown(new frmCard_Edit);
    };
    c.box = [](QWidget *w) { return named(w, u"客户名称"_s); };
    c.field = u"ClientName"_s;
    c.shownField = u"Tele"_s;
    c.hiddenField = u"JiFen"_s;
    c.hiddenValue = 55;
    c.stamps = {u"ModiDate"_s, u"UserCode"_s, u"ReplName"_s, u"ReplDay"_s, u"ClientKind"_s};
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<frmCard_Edit *>(w)->saveButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase staffEditor()
{
    SaveCase c;
    c.table = u"S_Employee"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        Database &db = DBConn();
        db.exec(u"insert into S_Depart (Kind,Code,Name,CodeLevel) values ('01','01','前厅','1')"_s);
        db.exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values ('B0','02','足疗','B0'),('B1','02','高级','B1')"_s);
        db.exec(u"insert into S_Employee (CODE,Name,DEP_CODE,Kind_Code,LevelB,SEX,InJob_Date,Bron_Date) "
                "values ('001','甲','前厅','足疗','高级','女','2020-01-02','1990-05-06')"_s);
        return db.scalar(u"select max(ID) from S_Employee"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        Database &db = DBConn();
        Recordset list = db.queryEditable(u"select * from S_Employee where "_s + StaffRecord::inService(db.dialect())
                                              + u" order by CODE"_s,
                                          u"S_Employee"_s, u"ID"_s);
        list.find(u"ID=%1"_s.arg(key.toInt()));
        EditNavigation::handOver(list, u"Edit"_s, QVariant(), false, u"ID"_s);
        g().StaffListFilter = u"0"_s;
        return shown(new A_EmpEnter);
    };
    c.box = [](QWidget *w) { return static_cast<A_EmpEnter *>(w)->text(u"姓名"_s); };
    c.field = u"Name"_s;
    c.shownField = u"Now_Tele"_s;
    c.hiddenField = u"ROLL_CODE"_s;
    c.hiddenValue = 9;
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});   // go on editing
        static_cast<A_EmpEnter *>(w)->saveButton()->click();
    };
    return c;
}

SaveCase technicianEditor()
{
    SaveCase c;
    c.table = u"Employee"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        Database &db = DBConn();
        db.exec(u"insert into JobKind (JobCode,JobName) values ('01','技师')"_s);
        db.exec(u"insert into Employee (EmpCode,EmpName,JobCode,Sex,BirthDay,InJobDate,HelpTxt,DearName) "
                "values ('001','甲','01',0,'1990-05-06','2020-01-02','001','')"_s);
        return db.scalar(u"select max(ID) from Employee"_s);
    };
    c.open = [](const QVariant &) -> QWidget * {
        Recordset list = DBConn().query(u"select *, 0 AS EmpOld from Employee order by EmpCode"_s);
        list.moveFirst();
        EditNavigation::handOver(list, u"Edit"_s, QVariant(), false, u"ID"_s);
        return shown(new frmEmp_Edit);
    };
    c.box = [](QWidget *w) { return static_cast<frmEmp_Edit *>(w)->box(u"姓名"_s); };
    c.field = u"EmpName"_s;
    c.shownField = u"Tele"_s;
    c.hiddenField = u"PriceList"_s;
    c.hiddenValue = u"P9"_s;
    c.stamps = {u"ModiDate"_s, u"UserCode"_s};
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});   // go on editing
        static_cast<frmEmp_Edit *>(w)->saveButton()->click();
    };
    return c;
}

SaveCase salaryItems()
{
    SaveCase c;
    c.table = u"S_Item"_s;
    c.key = u"id"_s;
    c.rows = [] {
        SalaryFixture::addStaff();
        const int n = SalaryFixture::addTable();
        SalaryFixture::setItem(n, 1, u"基本工资"_s);
        return DBConn().scalar(u"select id from S_Item where ItemFlag=? and S_CODE='S1'"_s, {n});
    };
    c.open = [](const QVariant &key) -> QWidget * {
        auto *w = static_cast<B_S_Item *>(shown(new B_S_Item));
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->valueAt(r, u"id"_s) == key)
                w->grid()->setCurrentRow(r);
        return w;
    };
    c.box = [](QWidget *w) { return static_cast<B_S_Item *>(w)->nameBox(); };
    c.field = u"S_Name"_s;
    c.shownField = u"S_Ord"_s;
    c.shownValue = 9;
    c.hiddenField = u"S_RepName"_s;
    c.hiddenValue = u"另一表"_s;
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        static_cast<B_S_Item *>(w)->saveButton()->click();
    };
    return c;
}

SaveCase operators()
{
    SaveCase c;
    c.table = u"Users"_s;
    c.key = u"UserCode"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Roles (RoleId,RoleName,RoleLevel,HouTai) values (1,'经理',3,1),(4,'员工',null,1)"_s);
        DBConn().exec(u"insert into Users (UserCode,ChineseName,RoleID,Availability,PassWord,OwnerPwd,CardNo,Depart_Name) "
                      "values ('boss','老板',1,1,'b','','',''),('c1','员工甲',4,1,'c','','','')"_s);
        g().LoginUserCode = u"boss"_s;
        return QVariant(u"c1"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new frmUsers); };
    c.edit = [](QWidget *w) {
        auto *u = static_cast<frmUsers *>(w);
        if (u->editPanel()->isVisible())
            return;
        const int r = WindowTestBase::rowOf(u->grid(), u"工号"_s, u"c1"_s);
        u->grid()->setCurrentRow(r);
        QTest::mouseClick(u->toolButton(u"Edit"_s), Qt::LeftButton);
    };
    c.box = [](QWidget *w) { return w->findChild<QLineEdit *>(u"Text1_1"_s); };
    c.field = u"ChineseName"_s;
    c.shownField = u"CardNo"_s;
    c.hiddenField = u"OwnerPwd"_s;
    c.hiddenValue = u"x9"_s;
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmUsers *>(w)->editPanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase contractEditor()
{
    SaveCase c;
    c.table = u"Contracts"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Contracts (ContractNo,ContractName,ContractDate,StartDate,EndDate,Contact) "
                      "values ('C00001','甲公司','2016-01-01','2016-01-01','2036-01-01','张先生')"_s);
        return DBConn().scalar(u"select max(ID) from Contracts"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        g().ContractEditID = key.toInt();
        return shown(new frmSet_Contract_Edit);
    };
    c.edit = [](QWidget *w) {
        auto *e = static_cast<frmSet_Contract_Edit *>(w);
        if (!e->fieldsEnabled())
            e->tool(u"Edit"_s)->trigger();
    };
    c.box = [](QWidget *w) { return named(w, u"单位名称"_s); };
    c.field = u"ContractName"_s;
    c.shownField = u"Tel"_s;
    c.hiddenField = u"ARMoney"_s;
    c.hiddenValue = 12.5;
    c.stamps = {u"HelpTxt"_s, u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) { static_cast<frmSet_Contract_Edit *>(w)->tool(u"Save"_s)->trigger(); };
    return c;
}

SaveCase priceTypeEditor()
{
    SaveCase c;
    c.table = u"PricesType"_s;
    c.key = u"PriceType"_s;
    c.rows = [] {
        DBConn().exec(u"insert into PricesType (PriceTypeName,Layer,TNo) values ('足浴','01',1)"_s);
        return DBConn().scalar(u"select max(PriceType) from PricesType"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        g().PriceTypeEditID = key.toInt();
        return shown(new frmSet_PriceSortAdd);
    };
    c.box = [](QWidget *w) { return named(w, u"类别名称"_s); };
    c.field = u"PriceTypeName"_s;
    c.shownField = u"TNo"_s;
    c.shownValue = 9;
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) { QTest::mouseClick(button(w, u"确定"_s), Qt::LeftButton); };
    return c;
}

SaveCase parameters()
{
    SaveCase c;
    c.table = u"System_Setup"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('Ticket','TickCode','000001')"_s);
        return DBConn().scalar(u"select max(ID) from System_Setup"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new Sys_Setup); };
    c.box = [](QWidget *w) { return w->findChild<QLineEdit *>(u"Text1(3)"_s); };
    c.field = u"Item_Value"_s;
    c.hiddenField = u"Item_Remark"_s;
    c.hiddenValue = u"R9"_s;
    c.save = [](QWidget *w) {
        static_cast<Sys_Setup *>(w)->tabs()->setCurrentIndex(0);
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(button(w, u"保存(&S)"_s), Qt::LeftButton);
    };
    return c;
}

SaveCase commissionRow()
{
    SaveCase c;
    c.table = u"EmpGongZi_OrderList"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        Database &db = DBConn();
        db.exec(u"insert into Employee (EmpCode, EmpName) values ('002', '乙')"_s);
        const int sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('五月', 0)"_s));
        const int sub = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) "
                                              "values (?, 'S1', '2024-05-01 08:00:00', '2024-05-02 07:59:59')"_s,
                                              {sheet}));
        g().FormParam = sheet;
        g().FormParam2 = u"五月"_s;
        return QVariant(db.insertIdentity(
            u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum, ChangeItemNum, EmpSumPrice, "
            "EmpSumMoney, UserCode, ModiTime) values (?, '002', '足浴', 3, 3, 15, 45, 'X1', '2024-01-01 10:00:00')"_s,
            {sub}));
    };
    c.open = [](const QVariant &) -> QWidget * {
        auto *list = qobject_cast<frmEmpGongZi_List *>(Windows::instance(u"frmEmpGongZi_List"_s));
        if (!list) {
            list = qobject_cast<frmEmpGongZi_List *>(Windows::load(u"frmEmpGongZi_List"_s));
            list->resize(1100, 600);
            WindowTestBase::verifyExposed(list);
            QTreeWidget *t = list->tree();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(1)).center());
        }
        list->grid()->setCurrentRow(0);
        return shown(new frmEmpGongZi_TCEdit);
    };
    c.box = [](QWidget *w) { return static_cast<frmEmpGongZi_TCEdit *>(w)->quantityBox(); };
    c.field = u"ChangeItemNum"_s;
    c.shownField = u"EmpSumPrice"_s;
    c.shownValue = 20;
    c.hiddenField = u"ItemNum"_s;
    c.hiddenValue = 9;
    c.typed = {u"4"_s, u"5"_s};
    c.theirs = 6;
    c.stamps = {u"EmpSumMoney"_s};   // the rate times the quantity
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(button(w, u"确认"_s), Qt::LeftButton);
    };
    return c;
}

SaveCase shiftTypes()
{
    SaveCase c;
    c.table = u"C_RollType_K"_s;
    c.key = u"TypeId"_s;
    c.rows = [] {
        DBConn().exec(u"insert into C_RollType_K (TypeId,TypeName,WorkStart,WorkEnd,ValidTime,AllDayRest,WorkEndIsNext,"
                      "CheckEnd,CheckRest,RestStart,RestStartIsNext,RestEnd,RestEndIsNext) values "
                      "(1,'全天休息','9:00','18:00','8:00',1,0,0,0,'0:00',0,'0:00',0),"
                      "(2,'班2','9:00','18:00','8:00',0,0,0,0,'0:00',0,'0:00',0)"_s);
        return QVariant(2);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new FrmARoll); };
    c.edit = [](QWidget *w) {
        auto *f = static_cast<FrmARoll *>(w);
        if (f->frame()->isEnabled())
            return;
        f->grid()->setCurrentRow(WindowTestBase::rowOf(f->grid(), u"代码"_s, u"2"_s));
        QTest::mouseClick(f->toolButton(u"Edit"_s), Qt::LeftButton);
    };
    c.box = [](QWidget *w) { return static_cast<FrmARoll *>(w)->nameBox(); };
    c.field = u"TypeName"_s;
    c.shownField = u"WorkEnd"_s;
    c.shownValue = u"19:00"_s;
    c.hiddenField = u"AllDayRest"_s;
    c.hiddenValue = 2;
    c.stamps = {u"Modi_Name"_s, u"Modi_Date"_s};
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<FrmARoll *>(w)->toolButton(u"Ok"_s), Qt::LeftButton);
    };
    return c;
}

SaveCase bedFee()
{
    SaveCase c;
    c.table = u"HouseType_Bed_Prices"_s;
    c.key = u"HouseType"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Prices (PriceID,PriceName) values ('P01','足浴'),('P02','推拿'),('P03','按摩'),('P04','刮痧')"_s);
        DBConn().exec(u"insert into HouseType_Bed_Prices (HouseType,PriceID) values ('H1','P01')"_s);
        return QVariant(u"H1"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        g().FormParam = key;
        g().FormParam2 = u"大房"_s;
        return shown(new frmHouseType_Bed_Price);
    };
    c.box = [](QWidget *w) { return static_cast<frmHouseType_Bed_Price *>(w)->itemList(); };
    c.field = u"PriceID"_s;
    c.typed = {u"P02"_s, u"P03"_s};
    c.theirs = u"P04"_s;
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmHouseType_Bed_Price *>(w)->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase departmentCodes()
{
    SaveCase c;
    c.table = u"S_Depart"_s;
    c.key = u"Code"_s;
    c.rows = [] {
        DBConn().exec(u"insert into S_Depart (Kind,Code,Name,CodeLevel) values ('01','','前厅','0'),('01','0101','收银','01')"_s);
        return QVariant(u"0101"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        g().FindFormula = u"01"_s + key.toString();
        g().FindFilter = u"修改"_s;
        g().SelItemIndex = -1;
        return shown(new CodeTreeDialog(departmentTable(), nullptr));
    };
    c.box = [](QWidget *w) { return static_cast<CodeTreeDialog *>(w)->nameBox(); };
    c.field = u"Name"_s;
    c.save = [](QWidget *w) { QTest::mouseClick(static_cast<CodeTreeDialog *>(w)->okButton(), Qt::LeftButton); };
    return c;
}

SaveCase roundingRules()
{
    SaveCase c;
    c.table = u"System_Setup"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) values (?,?,'15','')"_s,
                      {RoundingRules::Main, RoundingRules::HalfClockKey});
        return DBConn().scalar(u"select max(ID) from System_Setup"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new frmSet_HTSet); };
    c.box = [](QWidget *w) { return static_cast<frmSet_HTSet *>(w)->box(0); };
    c.field = u"Item_Value"_s;
    c.hiddenField = u"Item_Remark"_s;
    c.hiddenValue = u"R9"_s;
    c.typed = {u"20"_s, u"25"_s};
    c.theirs = u"30"_s;
    c.save = [](QWidget *w) { QTest::mouseClick(static_cast<frmSet_HTSet *>(w)->saveButton(), Qt::LeftButton); };
    return c;
}

SaveCase tagCategories()
{
    SaveCase c;
    c.table = u"QzPaiType"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into QzPaiType (TypeIndex,TypeName,SpecialList,PriceList) values (1,'甲','推拿','')"_s);
        return DBConn().scalar(u"select max(ID) from QzPaiType"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new Sys_Setup_PaiType); };
    c.edit = [](QWidget *w) {
        auto *p = static_cast<Sys_Setup_PaiType *>(w);
        if (p->editPanel()->isVisible())
            return;
        p->grid()->setCurrentRow(WindowTestBase::rowOf(p->grid(), u"编号"_s, u"1"_s));
        p->toolBar()->actions().at(0)->trigger();
    };
    c.box = [](QWidget *w) { return named(static_cast<Sys_Setup_PaiType *>(w)->editPanel(), u"类别名称"_s); };
    c.field = u"TypeName"_s;
    c.shownField = u"SpecialList"_s;
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<Sys_Setup_PaiType *>(w)->editPanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase salaryTableName()
{
    SaveCase c;
    c.table = u"S_Item"_s;
    c.key = u"id"_s;
    c.rows = [] {
        SalaryFixture::addStaff();
        const int n = SalaryFixture::addTable();
        g().EditRecordID = n;
        return DBConn().scalar(u"select min(id) from S_Item where ItemFlag=?"_s, {n});
    };
    c.open = [](const QVariant &key) -> QWidget * {
        // the caller hands over the table's name as its list shows it
        g().FindFormula = DBConn().scalar(u"select S_RepName from S_Item where id=?"_s, {key}).toString();
        return shown(new B_Set_Salary);
    };
    c.box = [](QWidget *w) { return static_cast<B_Set_Salary *>(w)->nameBox(); };
    c.field = u"S_RepName"_s;
    c.hiddenField = u"S_CAL"_s;
    c.hiddenValue = u"[基本工资]*2"_s;
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<B_Set_Salary *>(w)->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase commissionLadder()
{
    SaveCase c;
    c.table = u"EmpGongZi_PriceTC"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        Database &db = DBConn();
        db.exec(u"insert into Prices (PriceID, PriceName) values ('P01', '足浴')"_s);
        const QVariant rule = db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values ('A')"_s);
        return QVariant(db.insertIdentity(u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC_List) "
                                          "values (?, 'P01', ',0.5-10,')"_s,
                                          {rule}));
    };
    c.open = [](const QVariant &key) -> QWidget * {
        auto *rules = qobject_cast<frmEmpGongZi_PriceTC *>(Windows::load(u"frmEmpGongZi_PriceTC"_s));
        rules->grid()->setCurrentRow(WindowTestBase::rowOf(rules->grid(), u"规则名称"_s, u"A"_s));
        auto *rates = qobject_cast<frmEmpGongZi_PriceTC_List *>(Windows::load(u"frmEmpGongZi_PriceTC_List"_s));
        rates->resize(1000, 450);
        WindowTestBase::verifyExposed(rates);
        rates->grid()->setCurrentRow(WindowTestBase::rowOf(rates->grid(), u"ID"_s, key.toString()));
        return shown(new frmEmpGongZi_PriceTC_NSet);
    };
    c.box = [](QWidget *w) { return static_cast<frmEmpGongZi_PriceTC_NSet *>(w)->amountBox(0); };
    c.field = u"PaiZhongTC_List"_s;
    c.shownField = u"DianZhongTC_List"_s;   // shown with its kind
    c.shownValue = u",0.5-3,"_s;
    c.hiddenField = u"PaiZhongTC"_s;
    c.hiddenValue = 9;
    c.typed = {u"5"_s, u"6"_s};
    c.theirs = u"7"_s;
    c.storedAs = [](const QVariant &v) { return QVariant(Ladder::write({*Money::fromText(v.toString())})); };
    // the kind's ladder is the first of every other kind without one
    c.stamps = {u"CallZhongTC_List"_s, u"CardPrice_EmpTC_List"_s, u"GroupPrice_EmpTC_List"_s,
                u"FeePrice_EmpTC_List"_s, u"Card_PriceMoneyTC_List"_s, u"Card_FreePriceMoneyTC_List"_s};
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<frmEmpGongZi_PriceTC_NSet *>(w)->saveButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase timedRoomRule()
{
    static const QString rule = u"/,2,/09:00:00/10:00:00/0/50/25/"_s;
    SaveCase c;
    c.table = u"System_Setup"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into HouseTypes (HouseType, TypeName) values ('01','豪华房')"_s);
        DBConn().exec(u"insert into System_Setup (Main_Item, Sub_Item, Item_Value, Item_Remark) values (?,'01',?,'')"_s,
                      {RoomTiming::RuleMain, rule});
        return DBConn().scalar(u"select max(ID) from System_Setup"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new frmSet_HouseType_Time); };
    c.edit = [](QWidget *w) {
        auto *t = static_cast<frmSet_HouseType_Time *>(w);
        if (!t->rulePanel()->isVisible())
            GridDriver::clickCellButton(t->ruleGrid(), 0, u"分时间段计费规则"_s);
    };
    c.box = [](QWidget *w) { return static_cast<frmSet_HouseType_Time *>(w)->priceBox(); };
    c.field = u"Item_Value"_s;
    c.hiddenField = u"Item_Remark"_s;
    c.hiddenValue = u"R9"_s;
    c.typed = {u"60"_s, u"65"_s};
    c.theirs = u"70"_s;
    c.storedAs = [](const QVariant &v) {   // the rule with that price per clock
        RoomTiming::Rule r = RoomTiming::decode(rule);
        r.price = v.toDouble();
        return QVariant(RoomTiming::encode(r));
    };
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmSet_HouseType_Time *>(w)->rulePanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase cardCorrection()
{
    SaveCase c;
    c.table = u"Cards"_s;
    c.key = u"Id"_s;
    c.rows = [] {
        DBConn().exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡')"_s);
        DBConn().exec(u"insert into Cards (CardNo,CardType,ClientSex,StartDay,EndDay,ClientName,RemainNum,GiftMoney,JiFen) "
                      "values ('K1','01',1,'2024-01-01',?,'甲',100,0,0)"_s,
                      {QDate::currentDate().addYears(1).toString(u"yyyy-MM-dd"_s)});
        return DBConn().scalar(u"select Id from Cards where CardNo='K1'"_s);
    };
    c.open = [](const QVariant &) -> QWidget * {
        g().FormParam = u"K1"_s;
        return shown(new frmCard_CMEdit);
    };
    c.box = [](QWidget *w) { return static_cast<frmCard_CMEdit *>(w)->moneyBox(); };
    c.field = u"RemainNum"_s;
    c.shownField = u"GiftMoney"_s;
    c.shownValue = 5;
    c.hiddenField = u"Tele"_s;
    c.hiddenValue = u"555"_s;
    c.typed = {u"120"_s, u"130"_s};
    c.theirs = 140;
    c.refusal = u"该卡的资料已被其他操作更改"_s;
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes, Messages::AnsYes});   // the money changed; confirmed
        QTest::mouseClick(static_cast<frmCard_CMEdit *>(w)->saveButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase cardTypeRebate()
{
    SaveCase c;
    c.table = u"CardTypes_Item_Rebate"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡')"_s);
        DBConn().exec(u"insert into Prices (PriceID, PriceName) values ('P01','足浴'),('P02','推拿')"_s);
        DBConn().exec(u"insert into CardTypes_Item_Rebate (CardType,PriceType,Rebate_Rate,PriceList,HouseType_List,"
                      "HandType_List) values ('01','保健',0.9,',P01,','','')"_s);
        return DBConn().scalar(u"select max(ID) from CardTypes_Item_Rebate"_s);
    };
    c.open = [](const QVariant &) -> QWidget * {
        g().FormParam = u"01"_s;
        return shown(new frmCard_Type_Detail);
    };
    c.edit = [](QWidget *w) {
        auto *d = static_cast<frmCard_Type_Detail *>(w);
        if (d->rulePanel()->isVisible())
            return;
        d->ruleTool(u"Edit"_s)->trigger();
    };
    c.box = [](QWidget *w) { return static_cast<frmCard_Type_Detail *>(w)->rateBox(); };
    c.field = u"Rebate_Rate"_s;
    c.shownField = u"PriceList"_s;   // shown by name
    c.shownValue = u",P02,"_s;
    c.typed = {u"0.8"_s, u"0.7"_s};
    c.theirs = 0.6;
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmCard_Type_Detail *>(w)->rulePanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase templateItems()
{
    SaveCase c;
    c.table = u"Card_AC_Template_Prices"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Prices (PriceID, PriceName) values ('P01','足浴')"_s);
        DBConn().exec(u"insert into Card_AC_Template_Prices (SourceID,PriceType,PriceID,FreeBL,ItemNum,ItemMoney,"
                      "AccountMoney,ExpireDate,TimesLimit) values (1,'保健','P01',0,2,50,0,'','')"_s);
        return DBConn().scalar(u"select max(ID) from Card_AC_Template_Prices"_s);
    };
    c.open = [](const QVariant &) -> QWidget * {
        g().FormParam = 1;
        return shown(new frmCard_AC_Template_Price);
    };
    c.edit = [](QWidget *w) {
        auto *t = static_cast<frmCard_AC_Template_Price *>(w);
        if (t->panel()->isVisible())
            return;
        t->grid()->setCurrentRow(0);
        t->toolAction(u"Edit"_s)->trigger();
    };
    c.box = [](QWidget *w) { return static_cast<frmCard_AC_Template_Price *>(w)->quantityBox(); };
    c.field = u"ItemNum"_s;
    c.shownField = u"ItemMoney"_s;
    c.shownValue = 60;
    c.typed = {u"3"_s, u"4"_s};
    c.theirs = 5;
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmCard_AC_Template_Price *>(w)->panel()->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase cardTypeLimit()
{
    SaveCase c;
    c.table = u"CardTypes"_s;
    c.key = u"CardType"_s;
    c.rows = [] {
        DBConn().exec(u"insert into CardTypes (CardType, CardName, TimesLimit) values ('01','金卡',?)"_s,
                      {CardTypeTexts::writeTimesLimit(CardTypeTexts::PerDay, 2)});
        return QVariant(u"01"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new frmCard_Type); };
    c.edit = [](QWidget *w) {
        auto *t = static_cast<frmCard_Type *>(w);
        if (!t->limitPanel()->isVisible())
            GridDriver::clickCellButton(t->grid(), WindowTestBase::rowOf(t->grid(), u"编号"_s, u"01"_s), u"消费次数限制"_s);
    };
    c.box = [](QWidget *w) { return static_cast<frmCard_Type *>(w)->countBox(); };
    c.field = u"TimesLimit"_s;
    c.shownField = u"CardName"_s;
    c.typed = {u"3"_s, u"4"_s};
    c.theirs = u"5"_s;
    c.storedAs = [](const QVariant &v) {   // so many times a day
        return QVariant(CardTypeTexts::writeTimesLimit(CardTypeTexts::PerDay, v.toLongLong()));
    };
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmCard_Type *>(w)->limitPanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase groupBooking()
{
    SaveCase c;
    c.table = u"Group_Booking"_s;
    c.key = u"BookingNo"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Group_Booking (BookingNo,GroupName,BookingDate,Booking_GuestNum,GuideNum,Booking_SZNum,"
                      "Hint_Money_One,Hint_Money_Two,Hint_Money_Three,GuideName,TelNo,Remark,Guide_Tele) values "
                      "('000001','甲团','2030-06-01 10:00:00',10,1,0,0,0,0,'张','','','')"_s);
        return QVariant(u"000001"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        g().FormParam = key;
        return shown(new frmGroup_Booking_Add);
    };
    c.box = [](QWidget *w) { return named(w, u"联系人"_s); };
    c.field = u"GuideName"_s;
    c.shownField = u"TelNo"_s;
    c.hiddenField = u"Guide_Tele"_s;
    c.hiddenValue = u"555"_s;
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<frmGroup_Booking_Add *>(w)->saveButton(), Qt::LeftButton);
    };
    return c;
}

SaveCase exchangeItems()
{
    SaveCase c = templateItems();
    c.table = u"Card_JFExchange_Template_Prices"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Prices (PriceID, PriceName) values ('P01','足浴')"_s);
        DBConn().exec(u"insert into Card_JFExchange_Template_Prices (SourceID,PriceType,PriceID,FreeBL,ItemNum,ItemMoney,"
                      "AccountMoney) values (1,'保健','P01',0,2,50,0)"_s);
        return DBConn().scalar(u"select max(ID) from Card_JFExchange_Template_Prices"_s);
    };
    c.open = [](const QVariant &) -> QWidget * {
        g().FormParam = 1;
        return shown(new frmCard_JFExchange_Template_Price);
    };
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    return c;
}

// every window that saves a record it read earlier, and how the census drives it (none: not reached)
QList<std::pair<QString, std::function<SaveCase()>>> windows()
{
    return {
        {u"贵宾卡详细信息登记 (frmCard_Edit)"_s, cardEditor},
        {u"员工资料 (A_EmpEnter)"_s, staffEditor},
        {u"技师资料 (frmEmp_Edit)"_s, technicianEditor},
        {u"设置薪资项目 (B_S_Item)"_s, salaryItems},
        {u"用户表维护 (frmUsers)"_s, operators},
        {u"合约单位编辑 (frmSet_Contract_Edit)"_s, contractEditor},
        {u"项目类别编辑 (frmSet_PriceSortAdd)"_s, priceTypeEditor},
        {u"参数设置 (Sys_Setup)"_s, parameters},
        {u"更改提成记录 (frmEmpGongZi_TCEdit)"_s, commissionRow},
        {u"定义班别 (FrmARoll)"_s, shiftTypes},
        {u"定义床位费 (frmHouseType_Bed_Price)"_s, bedFee},
        {u"部门代码 (CodeTree)"_s, departmentCodes},
        {u"技师提成规则按同一次上钟数明细定义 (frmEmpGongZi_PriceTC_NSet)"_s, commissionLadder},
        {u"登记团体预约信息 (frmGroup_Booking_Add)"_s, groupBooking},
        {u"设置计时规则 (frmSet_HTSet)"_s, roundingRules},
        {u"设置薪资表名称 (B_Set_Salary)"_s, salaryTableName},
        {u"贵宾卡类型设置 (frmCard_Type)"_s, cardTypeLimit},
        {u"贵宾卡类型明细定义 (frmCard_Type_Detail)"_s, cardTypeRebate},
        {u"定义充值模板赠送项目 (frmCard_AC_Template_Price)"_s, templateItems},
        {u"贵宾卡积分兑换划卡/赠送项目 (frmCard_JFExchange_Template_Price)"_s, exchangeItems},
        {u"按房间类型定义计时的计费项目 (frmSet_HouseType_Time)"_s, timedRoomRule},
        {u"设置上钟附加牌类别 (Sys_Setup_PaiType)"_s, tagCategories},
        {u"贵宾卡金额与项目更改 (frmCard_CMEdit)"_s, cardCorrection},
    };
}

} // namespace

class TstSaveCensus : public QObject, public WindowTest<QWidget> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerAllWindows(); }
    void init() { WindowTest::init(u"007"_s); }
    void cleanup() { WindowTest::cleanup(); }
    void everySaveUnderAnotherStation_data();
    void everySaveUnderAnotherStation();
};

void TstSaveCensus::everySaveUnderAnotherStation_data()
{
    QTest::addColumn<int>("index");
    const auto all = windows();
    for (int k = 0; k < all.size(); ++k)
        QTest::newRow(qPrintable(all.at(k).first)) << k;
}

void TstSaveCensus::everySaveUnderAnotherStation()
{
    QFETCH(int, index);
    const auto entry = windows().at(index);
    if (!entry.second)
        QFAIL(qPrintable(u"not reached: no way to drive the save of "_s + entry.first));
    const SaveCase c = entry.second();
    const QVariant key = c.rows();
    QWidget *win = c.open(key);
    QVERIFY(win);
    w = win;
    const auto prepare = [&] {
        if (!win->isVisible()) {   // a dialog that closes on its save: opened again on the row
            delete win;
            win = c.open(key);
            w = win;
        }
        if (c.edit)
            c.edit(win);
    };
    const auto save = [&] {
        Messages::clear();
        c.save(win);
    };
    prepare();
    QWidget *box = c.box(win);
    QVERIFY2(box, "the box typed into is not found");
    const QStringList mayWrite = QStringList{c.field} + c.stamps;

    // another station changes a field shown and one not shown; the operator types another field
    OtherStation other(db->path());
    QStringList sets;
    QVariantList values;
    if (!c.shownField.isEmpty()) {
        sets << c.shownField + u"=?"_s;
        values << c.shownValue;
    }
    if (!c.hiddenField.isEmpty()) {
        sets << c.hiddenField + u"=?"_s;
        values << c.hiddenValue;
    }
    if (!sets.isEmpty()) {   // a record of one value: only the operator's field, below
        const int written = other.exec(u"update %1 set %2 where %3=?"_s.arg(c.table, sets.join(u','), c.key), values << key);
        QVERIFY2(written == 1, qPrintable(other.error()));
    }
    const QHash<QString, QString> theirs = storedRow(c, key);
    const auto stored = [&](const QVariant &v) { return c.storedAs ? c.storedAs(v) : v; };
    const QString t1 = asShown(stored(c.typed.at(0))), t2 = asShown(stored(c.typed.at(1)));
    typeInto(box, c.typed.at(0));
    save();
    QHash<QString, QString> now = storedRow(c, key);
    if (now.value(c.field.toLower()) != t1) {
        QVERIFY2(refusedAsChanged(c.refusal), qPrintable(u"not saved and not refused as changed: "_s + messages()));
        QVERIFY2(changedBeyond(theirs, now, {}).isEmpty(), qPrintable(changedBeyond(theirs, now, {}).join(u"; "_s)));
        prepare();
        QCOMPARE(asShown(boxText(c.box(win))), asShown(c.typed.at(0)));   // the typing kept: it does not collide
        save();
        now = storedRow(c, key);
        QVERIFY2(now.value(c.field.toLower()) == t1, qPrintable(u"the save after the refusal: "_s + messages()));
    }
    QVERIFY2(changedBeyond(theirs, now, mayWrite).isEmpty(), qPrintable(changedBeyond(theirs, now, mayWrite).join(u"; "_s)));

    // another station changes the very field the operator types: refused, then saved after the refusal
    prepare();
    QVERIFY2(other.exec(u"update %1 set %2=? where %3=?"_s.arg(c.table, c.field, c.key), {stored(c.theirs), key}) == 1,
             qPrintable(other.error()));
    const QHash<QString, QString> before = storedRow(c, key);
    typeInto(c.box(win), c.typed.at(1));
    save();
    now = storedRow(c, key);
    QVERIFY2(refusedAsChanged(c.refusal), qPrintable(u"a change of another station overwritten: "_s + messages()));
    QVERIFY2(changedBeyond(before, now, {}).isEmpty(), qPrintable(changedBeyond(before, now, {}).join(u"; "_s)));
    prepare();
    QCOMPARE(asShown(boxText(c.box(win))), asShown(c.theirs));   // what is stored now, where the typing collided
    typeInto(c.box(win), c.typed.at(1));
    save();
    now = storedRow(c, key);
    QVERIFY2(now.value(c.field.toLower()) == t2, qPrintable(u"the save after the refusal: "_s + messages()));
    QVERIFY2(changedBeyond(before, now, mayWrite).isEmpty(), qPrintable(changedBeyond(before, now, mayWrite).join(u"; "_s)));
}

QB_TEST_MAIN(TstSaveCensus)
#include "tst_savecensus.moc"
