/*
 * Builds the cases by which tests drive the windows that save a record or a list read earlier. A
 * case joins table, key and column names with functions that seed the rows, open the window, find
 * the box to type in and press save. windows() and listWindows() pair a title with the function
 * making its case, and addWindowRows() turns the first of them into test rows. OpenCase runs a
 * case: rows() seeds and gives the key, open() takes that key, and prepare() reopens a closed
 * window and brings up its editing. The helpers at the top type into boxes, read them back, and
 * compare stored rows as text. Many windows take their record or mode from the shared g(), so a
 * case sets those values before it makes the window.
 */
#include "allwindows/SaveCases.h"

#include "core/data/DbWords.h"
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
#include "clockstats/StatTemplate.h"
#include "clockstats/frmEmp_SumZS_Template_List.h"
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
#include "salaries/report_item.h"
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
#include <QListWidget>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace SaveCases {

// Gives a box's content in the form typeInto() takes it, so that a value typed can be compared
// with the value read back. The casts are tried in turn. A selection list with P01 and P03 chosen
// reads "P01,P03".
QString boxText(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(box))
        return e->toPlainText();
    // A line without two spaces in a row comes back whole, so an entry such as "(无)" serves as its
    // own code; the item list case looks up its free lines that way.
    if (auto *c = qobject_cast<QComboBox *>(box))   // a list of "code  name" lines: the code
        return c->currentText().section(u"  "_s, 0, 0);
    if (auto *l = qobject_cast<QListWidget *>(box)) {   // the codes chosen, in list order
        QStringList codes;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected())
                codes << l->item(i)->text().section(u"  "_s, 0, 0);
        return codes.join(u',');
    }
    // A widget of another kind ends here, and so does a null box, since qobject_cast of null is
    // null: both read as empty text.
    return QString();
}

// Puts a value into a box much as an operator would, by key and mouse events, so that the handlers
// of the window run; only the combo box is set by its index. The box must not be null, for the
// focus is set on it before its kind is looked at.
void typeInto(QWidget *box, const QString &text)
{
    box->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        // The old text is selected and deleted first, or the new one would be added to it. With an
        // empty text nothing is typed after the Delete and the box stays empty, which is how the
        // statistics template case clears a column's name.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(box)) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    } else if (auto *c = qobject_cast<QComboBox *>(box)) {   // the line of that code chosen
        // The loop does not stop at a match, so of two lines with the same code the last is
        // chosen. A code not in the list leaves the choice as it was, without a word.
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).section(u"  "_s, 0, 0) == text)
                c->setCurrentIndex(i);
    } else if (auto *l = qobject_cast<QListWidget *>(box)) {   // exactly the lines of those codes, clicked
        // Empty parts are dropped, so "P02" and ",P02," choose the same line, and an empty text
        // asks for no line at all.
        const QStringList codes = text.split(u',', Qt::SkipEmptyParts);
        for (int i = 0; i < l->count(); ++i) {
            QListWidgetItem *item = l->item(i);
            if (item->isSelected() != codes.contains(item->text().section(u"  "_s, 0, 0))) {
                // A line scrolled out of view has its rectangle outside the viewport, and the
                // click would miss it.
                l->scrollToItem(item);
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
            }
        }
    }
}

// Finds a text box by its accessible name, which must match exactly. Other widgets of that name, a
// label for one, are passed over. The first match is taken whether visible or not, and null is
// returned when there is none.
QWidget *named(QWidget *w, const QString &name)
{
    const QList<QWidget *> all = w->findChildren<QWidget *>();
    for (QWidget *c : all)
        if (c->accessibleName() == name && (qobject_cast<QLineEdit *>(c) || qobject_cast<QPlainTextEdit *>(c)))
            return c;
    return nullptr;
}

// Finds a visible push button by caption. Spaces are taken out of the button's text but not out of
// the caption asked for, so "确定" finds a button reading "确 定", while a caption passed with a space
// finds nothing. The mnemonic counts as part of the text, as in "保存(&S)". Callers click the result
// unchecked, so the window must be showing the button by then.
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
    // Null must be caught before the number test; an empty text is no number either, falls through
    // to the end and gives the same empty result.
    if (v.isNull())
        return QString();
    bool ok = false;
    // The whole text must read as a number for this to apply: 12.50 and 12.5 both become "12.5",
    // and a code such as 000001 becomes "1". A time like 9:00 is no number and stays as text.
    const double x = v.toString().toDouble(&ok);
    if (ok)
        return QString::number(x, 'g', 15);
    QString t = v.toString();
    // The 19 characters are a date, a space and a time: "2024-01-01 00:00:00" loses its last 9 and
    // leaves "2024-01-01". A time other than midnight is kept, since it says something.
    if (t.size() == 19 && t.endsWith(u" 00:00:00"_s))
        t.chop(9);
    return t;
}

// Reads the case's row as text by field name, for changedBeyond() to compare before and after a
// save. An empty result means that the row is not there. Names are put in lower case, so a caller
// looking up a case's field must lower it too.
QHash<QString, QString> storedRow(const SaveCase &c, const QVariant &key)
{
    QHash<QString, QString> out;
    // Table and key column come from the case and are written into the statement, as names cannot
    // be bound; only the key's value is. Of several rows with that key the first is read.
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
    // Goes over the fields of the earlier row only, so both rows should come from storedRow() with
    // the same columns. The lines follow the hash, in no fixed order. A tele going from empty to
    // 13 is reported as "tele:  -> 13".
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // The case lists its columns as the table spells them ("ModiDate") while the rows have
        // them in lower case ("modidate"), hence the comparison without regard to case.
        if (allowed.contains(it.key(), Qt::CaseInsensitive))
            continue;
        // A field missing from the later row gives a null text, which equals an empty one. When
        // the row has vanished, then, just the fields that held something are reported.
        if (after.value(it.key()) != it.value())
            out << u"%1: %2 -> %3"_s.arg(it.key(), it.value(), after.value(it.key()));
    }
    return out;
}

// Tells whether a message shown contains the refusal. It goes over whatever Messages::shown()
// holds, so a refusal left there by an earlier step counts as well. The text looked for should not
// be empty, since an empty text is contained in any message.
bool refusedAsChanged(const QString &refusal)
{
    // (a refusal in the database's words as the manager reads them)
    const QString said = DbWords::said(refusal);
    for (const Messages::Shown &m : Messages::shown())
        if (m.text.contains(said))
            return true;
    return false;
}

// Joins the texts of the messages shown into one line, in the order held, to go with a failed
// check; with no message it is empty.
QString messages()
{
    QStringList out;
    for (const Messages::Shown &m : Messages::shown())
        out << m.text;
    return out.join(u" | "_s);
}

namespace {

// ---- the windows

QWidget *shown(QWidget *w)
{
    // Waits for the window to be on screen before handing it back, because clicks and visibility
    // checks need it there. The same pointer is returned, so a case can make, show and return its
    // window in one expression; the window belongs to whoever called open().
    WindowTestBase::verifyExposed(w);
    return w;
}
// The card editor takes its mode, its list and its record from g(), so a case for it must fill all
// three before the window is made. The save may also write the columns in stamps, which are
// therefore not counted as unwanted changes.
SaveCase cardEditor()
{
    SaveCase c;
    c.table = u"Cards"_s;
    c.key = u"Id"_s;
    c.rows = [] {
        DBConn().exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡')"_s);
        // The card's end is set a year from today, so that the card is still running on whatever
        // day the test is run.
        DBConn().exec(u"insert into Cards (CardNo,CardType,ClientSex,StartDay,EndDay,ClientName) values "
                      "('K1','01',1,'2024-01-01',?,'甲')"_s,
                      {QDate::currentDate().addYears(1).toString(u"yyyy-MM-dd"_s)});
        return DBConn().scalar(u"select Id from Cards where CardNo='K1'"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        g().FormParam = u"Edit"_s;
        // The list is opened as editable with its table and key column, since the editor is to
        // save through it; EditRecordID then names the row within it.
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
        // The answer is put in place before the click, for the question comes up while the click
        // is being handled and there is no later moment to answer it.
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<frmCard_Edit *>(w)->saveButton(), Qt::LeftButton);
    };
    return c;
}

// The staff editor gets a list standing on the record, not a key. The staff row names its
// department, job and level by their names, so the code rows with those names are seeded along
// with it.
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
        // The row just inserted has the highest ID, which makes max(ID) its key; other cases here
        // read their keys the same way.
        return db.scalar(u"select max(ID) from S_Employee"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        Database &db = DBConn();
        // The list holds staff in service only, so the seeded row must count as in service or
        // find() would have nothing to stand on.
        Recordset list = db.queryEditable(u"select * from S_Employee where "_s + StaffRecord::inService(db.dialect())
                                              + u" order by CODE"_s,
                                          u"S_Employee"_s, u"ID"_s);
        // The list is moved to the row before it is handed over, as the editor works on the row
        // the list stands on.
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

// The key is not used in opening: the editor is given the technicians' list on its first row by
// code, so the seeded technician 001 must come first.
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
        // EmpOld is added to the list as a constant 0 beside the table's own columns. This list is
        // read with query(), unlike the staff list, which is opened for editing.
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

// Drives the items of a salary table, where the row to edit is chosen in the window's own grid
// after it has opened.
SaveCase salaryItems()
{
    SaveCase c;
    c.table = u"S_Item"_s;
    c.key = u"id"_s;
    c.rows = [] {
        SalaryFixture::addStaff();
        const int n = SalaryFixture::addTable();
        SalaryFixture::setItem(n, 1, u"基本工资"_s);
        // The table also holds items other than the one named here, so the key is read by table
        // number and item code together, not as the highest id.
        return DBConn().scalar(u"select id from S_Item where ItemFlag=? and S_CODE='S1'"_s, {n});
    };
    c.open = [](const QVariant &key) -> QWidget * {
        auto *w = static_cast<B_S_Item *>(shown(new B_S_Item));
        // The row is found by its id and not by its place, so the case does not hang on the grid's
        // order. If the id is not there, the current row stays as the window left it.
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->valueAt(r, u"id"_s) == key)
                w->grid()->setCurrentRow(r);
        return w;
    };
    c.box = [](QWidget *w) { return static_cast<B_S_Item *>(w)->nameBox(); };
    c.field = u"S_Name"_s;
    c.shownField = u"S_Ord"_s;
    // A number is given because S_Ord holds one; it has to differ from the order stored, or the
    // change would not be seen.
    c.shownValue = 9;
    c.hiddenField = u"S_RepName"_s;
    c.hiddenValue = u"另一表"_s;
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        static_cast<B_S_Item *>(w)->saveButton()->click();
    };
    return c;
}

// The operators' window is used by a logged-in manager to edit another person's row, keyed by the
// code and not by a number.
SaveCase operators()
{
    SaveCase c;
    c.table = u"Users"_s;
    c.key = u"UserCode"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Roles (RoleId,RoleName,RoleLevel,HouTai) values (1,'经理',3,1),(4,'员工',null,1)"_s);
        DBConn().exec(u"insert into Users (UserCode,ChineseName,RoleID,Availability,PassWord,OwnerPwd,CardNo,Depart_Name) "
                      "values ('boss','老板',1,1,'b','','',''),('c1','员工甲',4,1,'c','','','')"_s);
        // The window opens in the name of boss, who holds the role with level 3, while the row
        // edited is c1, whose role has no level. This must be set before the window is made, and
        // rows() runs before open().
        g().LoginUserCode = u"boss"_s;
        return QVariant(u"c1"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new frmUsers); };
    c.edit = [](QWidget *w) {
        auto *u = static_cast<frmUsers *>(w);
        // prepare() calls edit again on a window that stayed open. If the panel is still up it
        // must be left alone, for choosing the row and pressing Edit again would start the editing
        // over.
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

// The contract editor opens with its fields locked, and its tools are actions, so they are
// triggered and not clicked.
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
        // The editor is told its contract by number through this global, which has to be set
        // before it is made.
        g().ContractEditID = key.toInt();
        return shown(new frmSet_Contract_Edit);
    };
    c.edit = [](QWidget *w) {
        auto *e = static_cast<frmSet_Contract_Edit *>(w);
        // Edit is triggered only while the fields are off, so that an editing already begun is not
        // begun again.
        if (!e->fieldsEnabled())
            e->tool(u"Edit"_s)->trigger();
    };
    c.box = [](QWidget *w) { return named(w, u"单位名称"_s); };
    c.field = u"ContractName"_s;
    c.vanished = u"未到找到该合约记录"_s;
    c.shownField = u"Tel"_s;
    c.hiddenField = u"ARMoney"_s;
    c.hiddenValue = 12.5;
    c.stamps = {u"HelpTxt"_s, u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) { static_cast<frmSet_Contract_Edit *>(w)->tool(u"Save"_s)->trigger(); };
    return c;
}

// Drives the editor of an item category, a small dialog opened by the number left in g(). It needs
// no edit step: its box can be typed in as soon as it is shown.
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
    c.vanished = u"该类别已被删除！"_s;
    c.shownField = u"TNo"_s;
    // The stored TNo is 1, so 9 stands out as a change.
    c.shownValue = 9;
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) { QTest::mouseClick(button(w, u"确定"_s), Qt::LeftButton); };
    return c;
}

// The window shows many settings at once and takes no key; the case follows a single one of them,
// the Ticket/TickCode row, through the box that holds its value.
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
    // The box is found by object name, which must stay that of the setting seeded above, or the
    // case would type into one row and compare another.
    c.box = [](QWidget *w) { return w->findChild<QLineEdit *>(u"Text1(3)"_s); };
    c.field = u"Item_Value"_s;
    c.hiddenField = u"Item_Remark"_s;
    c.hiddenValue = u"R9"_s;
    c.vanished.clear();   // a setting without its row holds its default: the save sets it
    c.save = [](QWidget *w) {
        // button() finds visible buttons only, so the first tab is brought up before the button is
        // looked for.
        static_cast<Sys_Setup *>(w)->tabs()->setCurrentIndex(0);
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(button(w, u"保存(&S)"_s), Qt::LeftButton);
    };
    return c;
}

// Needs three levels of rows: a sheet, a part of it that points to the sheet by SourceID, and the
// commission line that points to the part. The line's editor is opened over the list window, and
// the list's current row tells it which line to edit.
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
        // The list window is told the sheet by id and name here, in rows(), since open() may run
        // again later and then finds the list already loaded.
        g().FormParam = sheet;
        g().FormParam2 = u"五月"_s;
        // The line hangs on the part and not on the sheet. Its numbers agree with each other: 3
        // pieces at 15 make 45.
        return QVariant(db.insertIdentity(
            u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum, ChangeItemNum, EmpSumPrice, "
            "EmpSumMoney, UserCode, ModiTime) values (?, '002', '足浴', 3, 3, 15, 45, 'X1', '2024-01-01 10:00:00')"_s,
            {sub}));
    };
    c.open = [](const QVariant &) -> QWidget * {
        auto *list = qobject_cast<frmEmpGongZi_List *>(Windows::instance(u"frmEmpGongZi_List"_s));
        // The list outlives the editor, which closes on its save. When prepare() opens the editor
        // again, the list is found and used as it stands; only the first time is it loaded, sized
        // and clicked.
        if (!list) {
            list = qobject_cast<frmEmpGongZi_List *>(Windows::load(u"frmEmpGongZi_List"_s));
            list->resize(1100, 600);
            WindowTestBase::verifyExposed(list);
            QTreeWidget *t = list->tree();
            // A click at the item's place needs the tree laid out and on screen, hence the size
            // and the wait before it. The second top-level entry is the one chosen.
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(1)).center());
        }
        // The row is set each time, also with a list found again, because the editor is given no
        // key of its own.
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
    // Typing 4 for the quantity at the stored rate of 15 makes the sum 60, so this column changes
    // with the save though nobody typed it.
    c.stamps = {u"EmpSumMoney"_s};   // the rate times the quantity
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(button(w, u"确认"_s), Qt::LeftButton);
    };
    return c;
}

// Two shift types are seeded and the second is edited, so the case also has a neighbouring row in
// the grid and must pick its own by code.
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
        // An enabled frame means the editing is on; choosing the row and pressing Edit is then
        // left out, as it would drop what is being edited.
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
    // The seeded row has 0 here and the other row 1, so 2 cannot be taken for either of them.
    c.hiddenValue = 2;
    c.stamps = {u"Modi_Name"_s, u"Modi_Date"_s};
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<FrmARoll *>(w)->toolButton(u"Ok"_s), Qt::LeftButton);
    };
    return c;
}

// The box of this case is a list of items and not a text box, so the values typed are item codes
// and typeInto() clicks the lines until just those are chosen.
SaveCase bedFee()
{
    SaveCase c;
    c.table = u"HouseType_Bed_Prices"_s;
    c.key = u"HouseType"_s;
    c.rows = [] {
        // Four items are needed for four different choices: P01 is stored, P02 and P03 are typed,
        // and P04 is the other station's. With fewer, two of them would be the same and a lost
        // choice would not show.
        DBConn().exec(u"insert into Prices (PriceID,PriceName) values ('P01','足浴'),('P02','推拿'),('P03','按摩'),('P04','刮痧')"_s);
        DBConn().exec(u"insert into HouseType_Bed_Prices (HouseType,PriceID) values ('H1','P01')"_s);
        return QVariant(u"H1"_s);
    };
    c.open = [](const QVariant &key) -> QWidget * {
        // Both the room type's code and its name are handed over, the code being the key of the
        // row.
        g().FormParam = key;
        g().FormParam2 = u"大房"_s;
        return shown(new frmHouseType_Bed_Price);
    };
    c.box = [](QWidget *w) { return static_cast<frmHouseType_Bed_Price *>(w)->itemList(); };
    c.field = u"PriceID"_s;
    c.vanished.clear();   // no row is no bed fee: the item chosen is set
    c.typed = {u"P02"_s, u"P03"_s};
    c.theirs = u"P04"_s;
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmHouseType_Bed_Price *>(w)->okButton(), Qt::LeftButton);
    };
    return c;
}

// Drives the code tree on the table of departments. The seeded rows are the kind itself, with an
// empty code, and below it the department that is renamed.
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
        // The kind and the code are joined to name the entry: kind 01 and code 0101 give "010101".
        // FindFilter says that the entry is to be changed, and both are set before the dialog is
        // made.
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

// One rounding setting out of the system table, shown in the first box of its window. The values
// 15, 20, 25 and 30 all differ, so it is plain whose value was stored.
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
    c.vanished.clear();   // a setting without its row holds its default: the save sets it
    c.hiddenField = u"Item_Remark"_s;
    c.hiddenValue = u"R9"_s;
    c.typed = {u"20"_s, u"25"_s};
    c.theirs = u"30"_s;
    c.save = [](QWidget *w) { QTest::mouseClick(static_cast<frmSet_HTSet *>(w)->saveButton(), Qt::LeftButton); };
    return c;
}

// The categories are edited in a panel inside the window, opened from the first action of the
// toolbar after the row has been chosen.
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
        // The row is found by the number shown in the grid, 1, which is the TypeIndex seeded above
        // and not the ID the case has as its key.
        p->grid()->setCurrentRow(WindowTestBase::rowOf(p->grid(), u"编号"_s, u"1"_s));
        p->toolBar()->actions().at(0)->trigger();
    };
    // The search is kept to the edit panel, so a box of the same name elsewhere in the window
    // cannot be taken for it.
    c.box = [](QWidget *w) { return named(static_cast<Sys_Setup_PaiType *>(w)->editPanel(), u"类别名称"_s); };
    c.field = u"TypeName"_s;
    c.shownField = u"SpecialList"_s;
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<Sys_Setup_PaiType *>(w)->editPanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

// The name of a salary table is kept in each of its item rows, so the case watches one of them,
// the one with the lowest id, to stand for the table.
SaveCase salaryTableName()
{
    SaveCase c;
    c.table = u"S_Item"_s;
    c.key = u"id"_s;
    c.rows = [] {
        SalaryFixture::addStaff();
        const int n = SalaryFixture::addTable();
        // Here EditRecordID is the number of the salary table, not the id returned as the key of
        // the case.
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
    c.vanished = Recordset::conflictText();   // one of the table's items gone: the table changed
    c.hiddenField = u"S_CAL"_s;
    c.hiddenValue = u"[基本工资]*2"_s;
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<B_Set_Salary *>(w)->okButton(), Qt::LeftButton);
    };
    return c;
}

// The ladder editor is the third window of a chain: the rules, the rates of a rule, then the
// ladder of a rate line. Each takes what it shows from the current row of the one before, so the
// order of loading and choosing rows in open() must be kept.
SaveCase commissionLadder()
{
    SaveCase c;
    c.table = u"EmpGongZi_PriceTC"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        Database &db = DBConn();
        db.exec(u"insert into Prices (PriceID, PriceName) values ('P01', '足浴')"_s);
        // The first row is the rule, the second a line of it for item P01; the key returned is the
        // line's.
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
        // The line is found by its ID as text, after the window is on screen, and has to be
        // current before the ladder editor is made.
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
    // The box takes a bare amount while the column holds a ladder text in the manner of
    // ",0.5-10,". What is expected in the table is therefore the ladder written from that single
    // amount. The amount read is used unchecked, so each value of this case must read as money.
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

// Follows the price within a timed rule, where the column holds the whole rule as one text and the
// window shows its parts in boxes.
SaveCase timedRoomRule()
{
    // Static because rows() and storedAs() both use it after this function has returned; a plain
    // local would be gone by then, unless captured.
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
        // Only one room type is seeded, so its rule is in row 0. The button in the cell is pressed
        // only while the panel is closed.
        if (!t->rulePanel()->isVisible())
            GridDriver::clickCellButton(t->ruleGrid(), 0, u"分时间段计费规则"_s);
    };
    c.box = [](QWidget *w) { return static_cast<frmSet_HouseType_Time *>(w)->priceBox(); };
    c.field = u"Item_Value"_s;
    c.hiddenField = u"Item_Remark"_s;
    c.hiddenValue = u"R9"_s;
    c.typed = {u"60"_s, u"65"_s};
    c.theirs = u"70"_s;
    // The seeded rule is decoded, given the new price and encoded again, so the comparison also
    // fails if the save alters another part of the rule.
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

// Works on the same table as the card editor, but the window is opened by card number and gives
// its refusals in words of its own, which the case names in place of the general ones.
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
        // The window is told the card's number, while the case keeps the Id as the key for reading
        // the row.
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
    // 100 is stored, 120 and 130 are typed and 140 is the other station's, so the amount found in
    // the row tells which save wrote it.
    c.theirs = 140;
    c.refusal = u"该卡的资料已被其他操作更改"_s;
    c.vanished = u"该卡已被其他操作删除"_s;
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes, Messages::AnsYes});   // the money changed; confirmed
        QTest::mouseClick(static_cast<frmCard_CMEdit *>(w)->saveButton(), Qt::LeftButton);
    };
    return c;
}

// card type 01 and the two items its details name
void cardTypeWithItems()
{
    // Must run before the detail rows are inserted, since those name the type and its items. P02
    // is not used by the seeded details; it is there for the cases that change an item list to
    // ",P02,", which the window shows by name.
    DBConn().exec(u"insert into CardTypes (CardType, CardName) values ('01','金卡')"_s);
    DBConn().exec(u"insert into Prices (PriceID, PriceName) values ('P01','足浴'),('P02','推拿')"_s);
}

// the details of card type 01, shown
QWidget *openCardTypeDetail(const QVariant &)
{
    // The argument is not used, as the type seeded is 01 in each of these cases. Taking a QVariant
    // lets this one function serve both kinds of case, since the name a list case passes converts
    // to it.
    g().FormParam = u"01"_s;
    return shown(new frmCard_Type_Detail);
}

// Drives the rebate rules on the second tab of the card type's details, edited in a panel of the
// window.
SaveCase cardTypeRebate()
{
    SaveCase c;
    c.table = u"CardTypes_Item_Rebate"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        cardTypeWithItems();
        DBConn().exec(u"insert into CardTypes_Item_Rebate (CardType,PriceType,Rebate_Rate,PriceList,HouseType_List,"
                      "HandType_List) values ('01','保健',0.9,',P01,','','')"_s);
        return DBConn().scalar(u"select max(ID) from CardTypes_Item_Rebate"_s);
    };
    c.open = openCardTypeDetail;
    c.edit = [](QWidget *w) {
        auto *d = static_cast<frmCard_Type_Detail *>(w);
        // The tab comes before the check: a panel on a tab that is not in front counts as not
        // visible, and an editing still open would be taken for closed and started again.
        d->tabs()->setCurrentIndex(1);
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

// Drives the items of a recharge template. exchangeItems() starts from this case and replaces
// parts of it, so a change made here reaches that one too.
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
        // The template's number, the same 1 as in the SourceID of the seeded row; with another
        // number the grid would not hold that row.
        g().FormParam = 1;
        return shown(new frmCard_AC_Template_Price);
    };
    c.edit = [](QWidget *w) {
        auto *t = static_cast<frmCard_AC_Template_Price *>(w);
        // With the panel up, the row and the Edit action are left alone, so that a repeated
        // prepare() does not reopen the editing.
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

// Drives the limit on uses, which the window shows as a count and the table keeps as a coded text
// together with its period.
SaveCase cardTypeLimit()
{
    SaveCase c;
    c.table = u"CardTypes"_s;
    c.key = u"CardType"_s;
    c.rows = [] {
        // The text is written by the same function the expected values come from, so the case does
        // not fix the form of the text itself. It starts at 2 a day.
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
    // A typed 3 is expected in the table as the text for 3 times per day; the period stays as it
    // was seeded.
    c.storedAs = [](const QVariant &v) {   // so many times a day
        return QVariant(CardTypeTexts::writeTimesLimit(CardTypeTexts::PerDay, v.toLongLong()));
    };
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmCard_Type *>(w)->limitPanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

// The second way into the window of timed rooms: here the item charged is chosen from a list by
// name, while the row stores its id.
SaveCase timedRoomItem()
{
    SaveCase c;
    c.table = u"System_Setup"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        DBConn().exec(u"insert into HouseTypes (HouseType, TypeName) values ('01','豪华房')"_s);
        DBConn().exec(u"insert into Prices (PriceID,PriceName) values ('P01','钟点房'),('P02','包房'),('P03','茶室'),"
                      "('P04','雅座')"_s);
        DBConn().exec(u"insert into System_Setup (Main_Item, Sub_Item, Item_Value, Item_Remark) values (?,'01','P01','')"_s,
                      {RoomTiming::TimedItemMain});
        return DBConn().scalar(u"select max(ID) from System_Setup"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new frmSet_HouseType_Time); };
    c.edit = [](QWidget *w) {
        auto *t = static_cast<frmSet_HouseType_Time *>(w);
        if (!t->itemPanel()->isVisible())
            GridDriver::clickCellButton(t->houseGrid(), 0, u"计时项目"_s);
    };
    c.box = [](QWidget *w) { return static_cast<frmSet_HouseType_Time *>(w)->itemList(); };
    c.field = u"Item_Value"_s;
    c.hiddenField = u"Item_Remark"_s;
    c.hiddenValue = u"R9"_s;
    // These have to be the names seeded above, letter for letter, as typeInto() chooses a line by
    // its text and storedAs() looks up the id by it.
    c.typed = {u"包房"_s, u"茶室"_s};   // the list shows the items' names
    c.theirs = u"雅座"_s;
    c.storedAs = [](const QVariant &v) {
        // Turns a name into the id stored, so "包房" is expected as P02. A name that is not in the
        // table gives an empty text, so a new item must be added both here and in the rows.
        const QHash<QString, QString> ids{{u"钟点房"_s, u"P01"_s}, {u"包房"_s, u"P02"_s}, {u"茶室"_s, u"P03"_s}, {u"雅座"_s, u"P04"_s}};
        return QVariant(ids.value(v.toString()));
    };
    c.vanished = Recordset::conflictText();   // no item now: another station's choice too
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmSet_HouseType_Time *>(w)->itemPanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

// Drives the lines of items straight on the first tab, with no panel to open and so no edit step.
// cardTypeItemList() uses the same window to add, turn and remove lines.
SaveCase cardTypeItems()
{
    SaveCase c;
    c.table = u"CardTypes_Item_Prices"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        cardTypeWithItems();
        DBConn().exec(u"insert into CardTypes_Item_Prices (CardType,PriceID,FreeBL,ItemNum,ItemMoney,AccountMoney,PriceType) "
                      "values ('01','P01',0,2,50,null,'保健')"_s);
        return DBConn().scalar(u"select max(ID) from CardTypes_Item_Prices"_s);
    };
    c.open = openCardTypeDetail;
    // Just one line is seeded, so it stands in the first row of boxes.
    c.box = [](QWidget *w) { return static_cast<frmCard_Type_Detail *>(w)->quantityBox(0); };
    c.field = u"ItemNum"_s;
    c.shownField = u"ItemMoney"_s;
    c.shownValue = 60;
    c.typed = {u"3"_s, u"4"_s};
    c.theirs = 5;
    c.vanished = Recordset::conflictText();   // the list is read anew
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<frmCard_Type_Detail *>(w)->saveItemsButton(), Qt::LeftButton);
    };
    return c;
}

// The counterpart of cardTypeRebate() for the third tab. This one has a grid, and the row must be
// chosen before Edit is triggered.
SaveCase cardTypeRatio()
{
    SaveCase c;
    c.table = u"CardTypes_Item_GiftPayRate"_s;
    c.key = u"ID"_s;
    c.rows = [] {
        cardTypeWithItems();
        DBConn().exec(u"insert into CardTypes_Item_GiftPayRate (CardType,PriceList,PayRate) values ('01',',P01,',0.5)"_s);
        return DBConn().scalar(u"select max(ID) from CardTypes_Item_GiftPayRate"_s);
    };
    c.open = openCardTypeDetail;
    c.edit = [](QWidget *w) {
        auto *d = static_cast<frmCard_Type_Detail *>(w);
        // As with the rebates, the tab is brought to the front before the panel is looked at, or
        // an open panel would seem closed.
        d->tabs()->setCurrentIndex(2);
        if (d->ratioPanel()->isVisible())
            return;
        d->ratioGrid()->setCurrentRow(0);
        d->ratioTool(u"Edit"_s)->trigger();
    };
    c.box = [](QWidget *w) { return static_cast<frmCard_Type_Detail *>(w)->ratioBox(); };
    c.field = u"PayRate"_s;
    c.shownField = u"PriceList"_s;   // shown by name
    c.shownValue = u",P02,"_s;
    c.typed = {u"0.4"_s, u"0.3"_s};
    c.theirs = 0.2;
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmCard_Type_Detail *>(w)->ratioPanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

// Drives the roles that may go beyond the limit, a set of ticks stored as one text. Unlike the
// other cases here, two changes to the same column can be joined, so the case states the joined
// result.
SaveCase cardTypeRoles()
{
    SaveCase c;
    c.table = u"CardTypes"_s;
    c.key = u"CardType"_s;
    c.rows = [] {
        // Three roles are needed: one each for the two values typed and a third that only the
        // other station ticks.
        DBConn().exec(u"insert into Roles (RoleId,RoleName) values (1,'经理'),(2,'收银'),(3,'前台')"_s);
        DBConn().exec(u"insert into CardTypes (CardType, CardName, TimesLimitRole) values ('01','金卡',',1,')"_s);
        return QVariant(u"01"_s);
    };
    c.open = [](const QVariant &) -> QWidget * { return shown(new frmCard_Type); };
    c.edit = [](QWidget *w) {
        auto *t = static_cast<frmCard_Type *>(w);
        if (!t->rolePanel()->isVisible())
            GridDriver::clickCellButton(t->grid(), WindowTestBase::rowOf(t->grid(), u"编号"_s, u"01"_s),
                                        u"消费次数超出授权"_s);
    };
    c.box = [](QWidget *w) { return static_cast<frmCard_Type *>(w)->rolePanel()->list(0); };
    c.field = u"TimesLimitRole"_s;
    c.shownField = u"CardName"_s;
    c.typed = {u"2"_s, u"1"_s};
    c.theirs = u"2,3"_s;
    // the operator's ticks follow through: role 2 cleared, role 1 ticked, role 3 as the other station set it
    c.afterConflict = u"1,3"_s;
    // The column keeps a comma at both ends: "2" is stored as ",2," and the joined "1,3" as
    // ",1,3,". With ",2," read by the window and ",2,3," written by the other station, typing "1"
    // is to end in ",1,3,".
    c.storedAs = [](const QVariant &v) { return QVariant(u","_s + v.toString() + u","_s); };
    c.stamps = {u"UserCode"_s, u"ModiTime"_s};
    c.save = [](QWidget *w) {
        QTest::mouseClick(static_cast<frmCard_Type *>(w)->rolePanel()->okButton(), Qt::LeftButton);
    };
    return c;
}

// Drives a booking found by its number, which is a text with leading zeros. It is returned as
// text, so that the search by key compares it in that form.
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

// Takes the case of the recharge template and replaces the table, the rows, the opening and the
// stamps. The steps for edit, box and save are kept, and they cast the window to
// frmCard_AC_Template_Price, so they hold only while the exchange window is derived from that
// class.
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

// ---- the lists

ListCase cardTypeItemList()
{
    // The lines of one card type and category are the list here, each line known by its item. The
    // first two items named are stored, the third exists as an item but has no line yet, so it is
    // free to be added.
    ListCase c;
    c.module = u"CardTypeDetail"_s;
    c.table = u"CardTypes_Item_Prices"_s;
    c.lineKey = u"PriceID"_s;
    c.scope = [] { return u"CardType='01' and PriceType='保健'"_s; };
    c.field = u"ItemNum"_s;
    c.theirs = 7;
    c.a = u"P01"_s;
    c.b = u"P02"_s;
    c.c = u"P03"_s;
    c.rows = [] {
        cardTypeWithItems();
        DBConn().exec(u"insert into Prices (PriceID, PriceName) values ('P03','拔罐'),('P04','刮痧')"_s);
        DBConn().exec(u"insert into CardTypes_Item_Prices (CardType,PriceID,FreeBL,ItemNum,ItemMoney,PriceType) "
                      "values ('01','P01',0,2,50,'保健'),('01','P02',0,1,80,'保健')"_s);
    };
    c.open = openCardTypeDetail;
    // the screen row showing the item ("(无)": the first free row)
    const auto lineOf = [](QWidget *w, const QString &key) {
        // Looks the item up on the screen at each use, since a line has no fixed place. It answers
        // -1 when none of the 12 rows shows the item, and the callers pass that on unchecked, so
        // they must name an item that is there.
        auto *d = static_cast<frmCard_Type_Detail *>(w);
        for (int i = 0; i < 12; ++i)
            if (boxText(d->itemBox(i)) == key)
                return i;
        return -1;
    };
    c.turn = [lineOf](QWidget *w, const QString &from, const QString &to) {
        typeInto(static_cast<frmCard_Type_Detail *>(w)->itemBox(lineOf(w, from)), to);
    };
    c.add = [lineOf](QWidget *w, const QString &key) {
        auto *d = static_cast<frmCard_Type_Detail *>(w);
        // The free row is looked up once and kept: as soon as the item is chosen the row no longer
        // reads "(无)", and a second search would give the next free row for the quantity and
        // price.
        const int i = lineOf(w, u"(无)"_s);
        typeInto(d->itemBox(i), key);
        typeInto(d->quantityBox(i), u"1"_s);
        typeInto(d->priceBox(i), u"10"_s);
    };
    c.clear = [lineOf](QWidget *w, const QString &key) {
        // A line is taken away by setting its item to none; its quantity and price are not
        // touched.
        typeInto(static_cast<frmCard_Type_Detail *>(w)->itemBox(lineOf(w, key)), u"(无)"_s);
    };
    c.change = [lineOf](QWidget *w, const QString &key) {
        typeInto(static_cast<frmCard_Type_Detail *>(w)->quantityBox(lineOf(w, key)), u"3"_s);
    };
    c.theirLine = [](OtherStation &other, const QString &, const QString &key) {
        // Tells whether exactly one row went in, so that a test can see that the other station's
        // line is really there before it saves. The list's name is not needed, as the type is
        // fixed.
        return other.exec(u"insert into CardTypes_Item_Prices (CardType,PriceType,PriceID,FreeBL,ItemNum,ItemMoney) "
                          "values ('01','保健',?,0,1,10)"_s, {key}) == 1;
    };
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        QTest::mouseClick(static_cast<frmCard_Type_Detail *>(w)->saveItemsButton(), Qt::LeftButton);
    };
    c.saved = u"赠送项目保存完成"_s;
    return c;
}

ListCase salarySelection()
{
    // The number of the salary table is known only once rows() has made the table, yet the scope
    // and the other station's insert need it later. Static, it outlives this function; scope is a
    // function for the same reason and must be called after rows().
    static int table = 0;
    ListCase c;
    c.module = u"SalaryOutput"_s;
    c.table = u"Self_Item"_s;
    c.lineKey = u"S_CODE"_s;
    // The table number is written in, while the question mark is left for the selection's name to
    // be bound by the caller.
    c.scope = [] { return u"ItemFlag=%1 and SelRepName=?"_s.arg(table); };
    c.name = u"甲"_s;
    c.nameField = u"SelRepName"_s;
    c.field = u"S_Ord"_s;
    c.theirs = 9;
    c.a = u"S0"_s;
    c.b = u"S1"_s;
    c.c = u"S2"_s;
    c.rows = [] {
        SalaryFixture::addStaff();
        table = SalaryFixture::addTable();
        // Four items are made, and the selection takes S0 and S1, so S2 is in the table's list and
        // still free to be added.
        for (int k = 0; k < 4; ++k)
            SalaryFixture::setItem(table, k, u"项%1"_s.arg(k));
        DBConn().exec(u"insert into Self_Item (ItemFlag,S_Ord,S_CODE,SelRepName) values (?,0,'S0','甲'),(?,1,'S1','甲')"_s,
                      {table, table});
    };
    c.open = [](const QString &name) -> QWidget * {
        auto *r = static_cast<report_item *>(shown(new report_item));
        // An index of 0 or more means the name is a stored selection; -1 means a new one. Setting
        // the index by code does not send the combo box's activated signal as an operator's choice
        // does, so the selection is chosen by a call.
        if (const int i = r->selectionBox()->findText(name); i >= 0) {
            r->selectionBox()->setCurrentIndex(i);
            r->chooseSelection();
        } else {
            r->selectionBox()->setEditText(name);   // a new selection's name typed
        }
        return r;
    };
    c.noTurn = u"a line of a selection is an item: lines are added and removed, never turned to another item"_s;
    const auto pick = [](QListWidget *list, const QString &key) {
        // Makes the line with that code current in either of the two lists. When no line has it,
        // the current line stays, and the button pressed next would act on that one.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().section(u"  "_s, 0, 0) == key)
                list->setCurrentRow(i);
    };
    c.add = [pick](QWidget *w, const QString &key) {
        auto *r = static_cast<report_item *>(w);
        pick(r->tableItems(), key);
        QTest::mouseClick(r->addButton_(), Qt::LeftButton);
    };
    c.clear = [pick](QWidget *w, const QString &key) {
        auto *r = static_cast<report_item *>(w);
        pick(r->selectionItems(), key);
        QTest::mouseClick(r->removeButton(), Qt::LeftButton);
    };
    c.theirLine = [](OtherStation &other, const QString &name, const QString &key) {
        // True when the one row was inserted. It gets the order 5, away from the 0 and 1 of the
        // seeded lines.
        return other.exec(u"insert into Self_Item (ItemFlag,S_Ord,S_CODE,SelRepName) values (?,5,?,?)"_s,
                          {table, key, name}) == 1;
    };
    c.save = [](QWidget *w) { QTest::mouseClick(static_cast<report_item *>(w)->saveButton(), Qt::LeftButton); };
    c.saved = u"保存成功"_s;
    return c;
}

ListCase statisticsTemplate()
{
    // A template is a set of rows in the settings table, a row for each column: Sub_Item has the
    // template's name, Item_Value the column's number and Item_Remark its definition as one text.
    ListCase c;
    c.module = u"StatTemplate"_s;
    c.table = u"System_Setup"_s;
    c.lineKey = u"Item_Value"_s;
    // The main item is written into the condition, and the template's name is bound to the
    // question mark, as in the salary selection.
    c.scope = [] { return u"Main_Item='%1' and Sub_Item=?"_s.arg(StatTemplate::kMainItem); };
    c.name = u"T"_s;
    c.nameField = u"Sub_Item"_s;
    c.field = u"Item_Remark"_s;
    c.theirs = u"B/他改/N/[M0]/3"_s;
    c.a = u"00"_s;
    c.b = u"01"_s;
    c.c = u"02"_s;
    c.rows = [] {
        DBConn().exec(u"insert into Prices (PriceID,PriceName,TCEnable) values ('001','足疗',1)"_s);
        DBConn().exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) values "
                      "(?,'T','00','A/头钟/Y/,001,/Null/Null/0/0'),(?,'T','01','B/合计/N/[M0]/2')"_s,
                      {StatTemplate::kMainItem, StatTemplate::kMainItem});
    };
    c.open = [](const QString &name) -> QWidget * {
        // The table is asked whether the template exists, so the same function opens a stored one
        // and begins a new one. For a new one the window is opened with an empty name, which is
        // typed in once it is shown.
        const bool stored = DBConn().scalar(u"select count(*) from System_Setup where Main_Item=? and Sub_Item=?"_s,
                                            {StatTemplate::kMainItem, name}).toInt() > 0;
        g().FormParam = stored ? name : QString();   // a new template: its name typed
        auto *t = static_cast<frmEmp_SumZS_Template_List *>(shown(new frmEmp_SumZS_Template_List));
        if (!stored)
            typeInto(t->nameBox(), name);
        return t;
    };
    c.noTurn = u"a column keeps its number: a move rewrites the columns' definitions where they stand"_s;
    c.add = [](QWidget *w, const QString &key) {   // a formula column (the formula is edited in a window of its own)
        auto *t = static_cast<frmEmp_SumZS_Template_List *>(w);
        // The line key is the column's number with a leading zero: "02" becomes 2 and is the index
        // of the row on the screen.
        const int n = key.toInt();
        typeInto(t->row(n).name, u"C2"_s);
        t->row(n).kind->setCurrentIndex(1);
        // The formula goes into the model and into the box alike, because the window that would
        // set it is not opened here; with only one of them set, the screen and the model would
        // disagree.
        t->model().columns[size_t(n)].formula = u"[M0]"_s;
        t->row(n).formula->setText(u"[M0]"_s);
    };
    c.clear = [](QWidget *w, const QString &key) {
        // Emptying the name is how a column is removed here: typeInto() deletes the old text and,
        // given an empty one, types nothing.
        typeInto(static_cast<frmEmp_SumZS_Template_List *>(w)->row(key.toInt()).name, QString());
    };
    c.change = [](QWidget *w, const QString &key) {
        typeInto(static_cast<frmEmp_SumZS_Template_List *>(w)->row(key.toInt()).name, u"Renamed"_s);
    };
    c.theirLine = [](OtherStation &other, const QString &name, const QString &key) {
        return other.exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) values (?,?,?,"
                          "'B/他加/N/[M0]/5')"_s, {StatTemplate::kMainItem, name, key}) == 1;
    };
    c.save = [](QWidget *w) {
        Messages::script({Messages::AnsYes});
        // This is the window's own button(), asked with the caption as written, space included,
        // and not the helper of this namespace, which takes a caption without spaces.
        QTest::mouseClick(static_cast<frmEmp_SumZS_Template_List *>(w)->button(u"保 存"_s), Qt::LeftButton);
    };
    c.saved = u"保存成功"_s;
    return c;
}

// every window that saves a record it read earlier, and how the census drives it (none: not reached)
} // namespace

// Pairs a title with the function that makes the case, not with a finished case, so that going
// over the list builds none of them.
QList<std::pair<QString, std::function<ListCase()>>> listWindows()
{
    return {
        {u"贵宾卡类型明细定义, 划卡/赠送项目 (frmCard_Type_Detail)"_s, cardTypeItemList},
        {u"定义报表项目 (report_item)"_s, salarySelection},
        {u"模板明细定义 (frmEmp_SumZS_Template_List)"_s, statisticsTemplate},
    };
}

// The place of an entry in this list is the index that addWindowRows() hands to a test. A window
// with several cases has a title for each, and the titles must stay different, since they become
// the names of the test rows.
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
        {u"按房间类型定义计时的计费项目, 计时项目 (frmSet_HouseType_Time)"_s, timedRoomItem},
        {u"贵宾卡类型明细定义, 划卡/赠送项目 (frmCard_Type_Detail)"_s, cardTypeItems},
        {u"贵宾卡类型明细定义, 赠送金额自动支付项目 (frmCard_Type_Detail)"_s, cardTypeRatio},
        {u"贵宾卡类型设置, 消费次数超出授权 (frmCard_Type)"_s, cardTypeRoles},
        {u"设置上钟附加牌类别 (Sys_Setup_PaiType)"_s, tagCategories},
        {u"贵宾卡金额与项目更改 (frmCard_CMEdit)"_s, cardCorrection},
    };
}

// Fills a test's data with one row per window, named by its title. A row carries only the index,
// so the test must take its case from windows() by that number; it is to be called where QTest
// collects a test's data.
void addWindowRows()
{
    QTest::addColumn<int>("index");
    const auto all = windows();
    for (int k = 0; k < all.size(); ++k)
        QTest::newRow(qPrintable(all.at(k).first)) << k;
}

// Seeds the rows and opens the window on them. The key is set from rows() in the initializer list,
// which is done before the body calls open(), so the rows exist when the window reads them. The
// window pointer is noted in shown as well as in win, and prepare() renews both together.
OpenCase::OpenCase(const SaveCase &sc, QPointer<QWidget> &w) : c(sc), shown(w), key(sc.rows())
{
    win = c.open(key);
    shown = win;
}

void OpenCase::prepare()
{
    // Expects the window object to be still there, only hidden, since it is asked for its
    // visibility and then deleted. The old one goes before the new one is made. A window that
    // stayed open is kept, with whatever it has read so far.
    if (!win->isVisible()) {   // a dialog that closes on its save: opened again on the row
        delete win;
        win = c.open(key);
        shown = win;
    }
    // Some cases have no edit step, as their box can be used at once. The others check for
    // themselves whether the editing is already on, so calling prepare() again does no harm to it.
    if (c.edit)
        c.edit(win);
}

}
