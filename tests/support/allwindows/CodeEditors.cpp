#include "allwindows/CodeEditors.h"

#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "cards/frmCard_Add.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "coupons/frmCoupon_Add.h"
#include "login/frmUsers.h"
#include "salesreports/frmSet_Contract.h"
#include "salesreports/frmSet_Contract_Edit.h"
#include "staff/A_EmpEnter.h"
#include "staff/A_Employee.h"
#include "staff/CodeTree.h"
#include "staffattendance/FrmARoll.h"
#include "support/WindowTest.h"
#include "technicians/frmEmp_Edit.h"
#include "technicians/frmEmploy.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace CodeEditors {

namespace {

// the window of the menu item, shown
template <class W> W *menuWindow(const QString &caption)
{
    for (const MenuWindows::Item &item : MenuWindows::all())
        if (item.caption == caption) {
            auto *w = qobject_cast<W *>(MenuWindows::open(item));
            if (w)
                WindowTestBase::expose(w);
            MenuWindows::settle();
            return w;
        }
    return nullptr;
}

// the window a press on `opener` opens modally, opened non-modally instead (on the globals the opener
// set for it) so that the census drives it, and shown; nullptr when the press opens none
template <class W> W *openedBy(QWidget *opener, const std::function<void()> &press)
{
    QWidget *opened = WindowRuns::openedBy(opener, [&] {
        press();
        return true;
    });
    auto *w = qobject_cast<W *>(opened);
    if (w)
        WindowTestBase::expose(w);
    MenuWindows::settle();
    return w;
}

// types over what the box holds as an operator does: keys for what a keyboard types (the box's key
// filters see them), the input method's insertion for Chinese
void type(QWidget *box, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(box);
    if (!e)
        return;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(e, char(c.unicode()));
        else
            e->insert(QString(c));
    }
}

// a toolbar button, also one the toolbar's overflow holds
void tool(FunctionWindow *w, const QString &key)
{
    if (QToolButton *b = w ? w->toolButton(key) : nullptr; b && b->isEnabled())
        b->click();
}

void click(QPushButton *b)
{
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
}

// the first entry of a choice list that is not empty and not `but`
void chooseFirst(QComboBox *c, const QString &but = QString())
{
    for (int i = 0; c && i < c->count(); ++i)
        if (!c->itemText(i).trimmed().isEmpty() && c->itemText(i) != but) {
            c->setCurrentIndex(i);
            return;
        }
}

// makes the row showing `text` in the column current, as a click on it does
bool rowOf(DataGrid *grid, const QString &column, const QString &text)
{
    const int r = grid ? WindowTestBase::rowOf(grid, column, text) : -1;
    if (r >= 0)
        grid->setCurrentRow(r);
    return r >= 0;
}

// ---- the editors

// the operators' edit panel: the manager who keeps the operators holds the highest role
Editor operators()
{
    Editor e;
    e.name = u"操作员表维护 (edit panel)"_s;
    e.modules = {u"frmUsers"_s};
    e.table = u"Users"_s;
    const auto manager = [] {
        const Recordset top = DBConn().query(u"select u.UserCode, r.RoleName from Users u inner join Roles r on "
                                              "u.RoleID=r.RoleId order by r.RoleLevel desc, r.RoleId"_s);
        g().LoginUserCode = top.text(u"UserCode"_s);
        return top.text(u"RoleName"_s);
    };
    const auto fill = [](frmUsers *w, const QString &code) {
        type(w->findChild<QLineEdit *>(u"Text1_0"_s), code);
    };
    e.add = [=](const QString &code) {
        const QString role = manager();
        auto *w = menuWindow<frmUsers>(u"操作员表维护"_s);
        if (!w)
            return;
        tool(w, u"Add"_s);
        fill(w, code);
        type(w->findChild<QLineEdit *>(u"Text1_1"_s), u"甲"_s);
        auto *roles = w->findChild<QComboBox *>(u"Combo1_0"_s);
        roles->setCurrentIndex(roles->findText(role));
        click(w->editPanel()->okButton());
    };
    e.change = [=](const QString &from, const QString &to) {
        manager();
        auto *w = menuWindow<frmUsers>(u"操作员表维护"_s);
        if (!w || !rowOf(w->grid(), u"工号"_s, from))
            return;
        tool(w, u"Edit"_s);
        fill(w, to);
        Messages::script({Messages::AnsYes});   // 是否要更改该操作员的工号
        click(w->editPanel()->okButton());
    };
    return e;
}

Editor technicians()
{
    Editor e;
    e.name = u"登记技师基本信息 / 技师详细信息 (frmEmp_Edit)"_s;
    e.modules = {u"frmEmploy"_s, u"frmEmp_Edit"_s, u"TechnicianRecord"_s};
    e.table = u"Employee"_s;
    e.add = [](const QString &code) {
        auto *list = menuWindow<frmEmploy>(u"登记技师基本信息"_s);
        auto *w = openedBy<frmEmp_Edit>(list, [&] { tool(list, u"AddNew"_s); });
        if (!w)
            return;
        type(w->box(u"工号"_s), code);
        type(w->box(u"姓名"_s), u"甲"_s);
        chooseFirst(w->jobBox());
        Messages::script({Messages::AnsNo});   // 是否继续新增其它技师信息
        click(w->saveButton());
    };
    e.change = [](const QString &from, const QString &to) {
        auto *list = menuWindow<frmEmploy>(u"登记技师基本信息"_s);
        if (!list || !rowOf(list->grid(), u"技师号"_s, from))
            return;
        auto *w = openedBy<frmEmp_Edit>(list, [&] { tool(list, u"Edit"_s); });
        if (!w)
            return;
        type(w->box(u"工号"_s), to);
        Messages::script({Messages::AnsNo});   // 是否继续编辑
        click(w->saveButton());
    };
    return e;
}

Editor staff()
{
    Editor e;
    e.name = u"员工入职及变更登记 / 员工信息 (A_EmpEnter)"_s;
    e.modules = {u"A_Employee"_s, u"A_EmpEnter"_s, u"StaffRecord"_s};
    e.table = u"S_Employee"_s;
    e.add = [](const QString &code) {
        auto *list = menuWindow<A_Employee>(u"员工入职及变更登记"_s);
        auto *w = openedBy<A_EmpEnter>(list, [&] { tool(list, u"Add"_s); });
        if (!w)
            return;
        type(w->field(u"编号"_s), code);
        type(w->field(u"姓名"_s), u"甲"_s);
        chooseFirst(qobject_cast<QComboBox *>(w->field(u"部门名称"_s)));
        chooseFirst(qobject_cast<QComboBox *>(w->field(u"员工级别"_s)), u"技师"_s);
        chooseFirst(qobject_cast<QComboBox *>(w->field(u"工种"_s)));
        Messages::script({Messages::AnsNo});   // 是否继续输入其它员工信息
        click(w->saveButton());
    };
    e.change = [](const QString &from, const QString &to) {
        auto *list = menuWindow<A_Employee>(u"员工入职及变更登记"_s);
        if (!list || !rowOf(list->grid(), u"员工编号"_s, from))
            return;
        auto *w = openedBy<A_EmpEnter>(list, [&] { tool(list, u"Edit"_s); });
        if (!w)
            return;
        type(w->field(u"编号"_s), to);
        Messages::script({Messages::AnsNo});   // 是否继续编辑
        click(w->saveButton());
    };
    return e;
}

// the shift types: nothing opens the window, it is opened by its name
Editor shiftTypes()
{
    Editor e;
    e.name = u"定义班别 (FrmARoll)"_s;
    e.modules = {u"FrmARoll"_s, u"ShiftTypes"_s};
    e.table = u"C_RollType_K"_s;
    e.number = true;
    const auto open = [] {
        auto *w = qobject_cast<FrmARoll *>(Windows::open(u"FrmARoll"_s, Windows::NewNonModal));
        if (w)
            WindowTestBase::expose(w);
        return w;
    };
    const auto save = [](FrmARoll *w) {
        Messages::script({Messages::AnsYes});   // 一定要保存刚才的…结果
        tool(w, u"Ok"_s);
    };
    e.add = [=](const QString &code) {
        FrmARoll *w = open();
        if (!w)
            return;
        tool(w, u"Add"_s);
        type(w->codeBox(), code);
        type(w->nameBox(), u"班"_s + code.trimmed());
        w->picker(1)->setTime(QTime(18, 0));   // the end of work
        w->picker(4)->setTime(QTime(8, 0));    // the working time of a day
        save(w);
    };
    e.change = [=](const QString &from, const QString &to) {
        FrmARoll *w = open();
        if (!w || !rowOf(w->grid(), u"代码"_s, from))
            return;
        tool(w, u"Edit"_s);
        type(w->codeBox(), to);
        save(w);
    };
    return e;
}

// the dialog a press opens over the node of a code tree's window
CodeTreeDialog *treeDialog(const QString &menuItem, const QString &nodeKey, const QString &press)
{
    auto *w = menuWindow<CodeTreeWindow>(menuItem);
    QTreeWidgetItem *node = w ? w->node(nodeKey) : nullptr;
    if (!node)
        return nullptr;
    w->tree()->setCurrentItem(node);
    return openedBy<CodeTreeDialog>(w, [&] { click(w->button(press)); });
}

// a code tree's codes under one kind (a lower department, an information code), or under the root (a
// top-level department: a kind of two characters and an empty code, `kind` empty), added and changed in
// its dialog over the tree
Editor codeTree(const QString &menuItem, const QString &table, const QString &kind)
{
    Editor e;
    e.name = menuItem + u" / "_s + (kind.isEmpty() ? u"本单位"_s : kind) + u" (CodeTreeDialog)"_s;
    e.modules = {u"CodeTree"_s};
    e.table = table;
    if (kind.isEmpty()) {
        e.after = {QString()};
        e.freeCodes = u"Z%1"_s;
    } else {
        e.kind = {kind};
    }
    const auto key = [kind](const QString &code) { return u"'"_s + kind + code + u"'"_s; };
    e.add = [=](const QString &code) {
        CodeTreeDialog *d = treeDialog(menuItem, kind.isEmpty() ? u"root"_s : key(QString()), u"新增"_s);
        if (!d)
            return;
        type(d->codeBox(), code);
        type(d->nameBox(), u"名"_s + code.trimmed());
        click(d->okButton());
    };
    e.change = [=](const QString &from, const QString &to) {
        CodeTreeDialog *d = treeDialog(menuItem, key(from), u"修改"_s);
        if (!d)
            return;
        type(d->codeBox(), to);
        click(d->okButton());
    };
    return e;
}

Editor contracts()
{
    Editor e;
    e.name = u"合约单位 / 合约单位编辑 (frmSet_Contract_Edit)"_s;
    e.modules = {u"frmSet_Contract"_s, u"frmSet_Contract_Edit"_s, u"ContractRegister"_s};
    e.table = u"Contracts"_s;
    const auto save = [](frmSet_Contract_Edit *w) {
        if (QAction *a = w->tool(u"Save"_s))
            a->trigger();
    };
    e.add = [=](const QString &code) {
        auto *list = menuWindow<frmSet_Contract>(u"合约单位"_s);
        auto *w = openedBy<frmSet_Contract_Edit>(list, [&] { tool(list, u"Add"_s); });
        if (!w)
            return;
        type(w->textBox(u"ContractNo"_s), code);
        type(w->textBox(u"ContractName"_s), u"甲公司"_s);
        save(w);
    };
    e.change = [=](const QString &from, const QString &to) {
        auto *list = menuWindow<frmSet_Contract>(u"合约单位"_s);
        if (!list || !rowOf(list->grid(), u"合约号"_s, from))
            return;
        auto *w = openedBy<frmSet_Contract_Edit>(list, [&] { tool(list, u"Edit"_s); });
        if (!w)
            return;
        if (QAction *a = w->tool(u"Edit"_s))
            a->trigger();
        type(w->textBox(u"ContractNo"_s), to);
        save(w);
    };
    return e;
}

// blank cards made over a range of numbers: a range of one card
Editor cardBatch()
{
    Editor e;
    e.name = u"登记发行贵宾卡 / 新制卡 (frmCard_Add)"_s;
    e.modules = {u"frmCard_Add"_s, u"CardBatch"_s};
    e.table = u"Cards"_s;
    e.add = [](const QString &code) {
        auto *list = menuWindow<FunctionWindow>(u"登记发行贵宾卡"_s);
        auto *w = openedBy<frmCard_Add>(list, [&] { tool(list, u"NewCard"_s); });
        if (!w)
            return;
        chooseFirst(w->typeBox());
        type(w->startBox(), code);
        type(w->endBox(), code);
        click(w->confirmButton());
    };
    e.fixed = u"a card keeps the number it was made with"_s;
    return e;
}

// coupons issued over a range of numbers: a range of one coupon
Editor couponBatch()
{
    Editor e;
    e.name = u"登记发行优惠券 / 发行 (frmCoupon_Add)"_s;
    e.modules = {u"frmCoupon_Add"_s, u"CouponIssue"_s};
    e.table = u"Coupons"_s;
    e.freeCodes = u"99%1"_s;   // a coupon's number is digits
    e.add = [](const QString &code) {
        auto *list = menuWindow<FunctionWindow>(u"登记发行优惠券"_s);
        auto *w = openedBy<frmCoupon_Add>(list, [&] { tool(list, u"NewCoupon"_s); });
        if (!w)
            return;
        chooseFirst(w->typeBox());
        type(w->startBox(), code);
        type(w->endBox(), code);
        QTest::keyClick(w->endBox(), Qt::Key_Return);   // on to the type: the count shows, 新增确认 opens
        click(w->confirmButton());
    };
    e.fixed = u"a coupon keeps the number it was issued with"_s;
    return e;
}

} // namespace

QList<Editor> all()
{
    return {operators(),
            technicians(),
            staff(),
            shiftTypes(),
            codeTree(u"设置部门"_s, u"S_Depart"_s, u"01"_s),
            codeTree(u"设置部门"_s, u"S_Depart"_s, QString()),
            codeTree(u"设置信息代码"_s, u"MS_Code"_s, u"B0"_s),
            contracts(),
            cardBatch(),
            couponBatch()};
}

}
