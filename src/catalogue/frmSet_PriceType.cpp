/*
 * Edits a two-level class table: a row with a blank ParentCode is a main class, and a row whose
 * ParentCode holds a main class's TypeCode is its sub-class. Both grids show rows of
 * Price_SetType. A row change in the upper grid runs loadSubClasses, which binds the lower grid to
 * the children of that row. Children refer to their parent by code and not by ID, so the handlers
 * refuse to change or delete the code of a main class that has children.
 */
#include "frmSet_PriceType.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kMainCode = u"主类代码"_s;
const QString kMainName = u"主类名称"_s;
const QString kSubCode = u"子类代码"_s;
const QString kSubName = u"子类名称"_s;
}

frmSet_PriceType::frmSet_PriceType(QWidget *parent) : FunctionWindow(u"设置项目类别"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_main = addGrid();
    m_main->setCaption(u"主类设置"_s);
    m_main->setColumns({
        GridColumn(kMainCode, u"TypeCode"_s),
        GridColumn(kMainName, u"TypeName"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).hidden(),
        GridColumn(u"修改时间"_s, u"ModiTime"_s).hidden(),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
    });
    m_main->setAllowAdd(true);
    m_main->setAllowDelete(true);
    m_main->onRowChange([this](int) { loadSubClasses(); });
    m_main->onBeforeCellUpdate([this](GridCellUpdate &e) {
        // Column 0 is the class code; the name may change freely. A row without an ID is not
        // stored yet, so there is nothing to protect.
        if (e.column != 0 || m_main->text(u"ID"_s).isEmpty())
            return;
        // The children are stored under the code as it was before the edit, so the old value is
        // looked up.
        if (hasSubClasses(e.oldValue.toString())) {
            info(u"该主类已设有子类，不可以更改代码！"_s);
            e.cancel = true;
        }
    });
    m_main->onBeforeDelete([this](GridDelete &e) {
        if (!ask(u"是否要删除该主类？"_s)) {
            e.cancel = true;
            return;
        }
        if (hasSubClasses(m_main->text(kMainCode))) {
            info(u"该主类已设有子类，请先将所包含的子类删除后再操作！"_s);
            e.cancel = true;
        }
    });

    m_sub = addGrid();
    m_sub->setCaption(u"包含子类设置"_s);
    m_sub->setColumns({
        GridColumn(kSubCode, u"TypeCode"_s),
        GridColumn(kSubName, u"TypeName"_s),
        GridColumn(kMainCode, u"ParentCode"_s).hidden(),
        GridColumn(u"操作员"_s, u"UserCode"_s).hidden(),
        GridColumn(u"修改时间"_s, u"ModiTime"_s).hidden(),
    });
    m_sub->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (m_sub->text(kSubCode).isEmpty()) {
            info(u"子类代码不可以为空!"_s);
            e.cancel = true;
            return;
        }
        // The parent code is a hidden column, so it is filled here from the current main class.
        // Without it loadSubClasses would not find the row again.
        if (m_sub->text(kMainCode).isEmpty())
            m_sub->setValue(kMainCode, m_main->text(kMainCode));
        // Prices.PriceType holds item-type ids: a class name is not written into it
    });
    m_sub->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该记录?"_s); });
    auto *note = new QLabel(u"说明：子类代码不可与主类代码或其它子类代码重复"_s, this);
    body()->addWidget(note);
    resize(560, 520);

    // NULL and an empty ParentCode both count as "no parent". The handlers and m_sub are set up
    // first because loadSubClasses needs them.
    m_main->setRecordset(DBConn().queryEditable(
        DBConn().dialect().blanks(u"Select * From Price_SetType Where COALESCE(ParentCode,'')='' Order By TypeCode"_s),
        u"Price_SetType"_s, u"ID"_s));
    // An empty main grid has no row whose change could set up the lower grid, so this is done
    // directly.
    if (m_main->rowCount() == 0)
        loadSubClasses();
}

bool frmSet_PriceType::hasSubClasses(const QString &mainCode)
{
    return DBConn().query(u"Select ID From Price_SetType Where ParentCode=?"_s, {mainCode}).recordCount() > 0;
}

void frmSet_PriceType::loadSubClasses()
{
    // A main row still being typed has no ID, and its sub-classes have to wait until it is stored.
    const bool written = m_main->currentRow() >= 0 && !m_main->text(u"ID"_s).isEmpty();
    if (written) {
        m_sub->setRecordset(DBConn().queryEditable(
            u"Select * From Price_SetType Where ParentCode=? Order By TypeCode"_s,
            u"Price_SetType"_s, u"ID"_s, {m_main->text(kMainCode)}));
        m_sub->setCaption(m_main->text(kMainName) + u"  所包含的子类设置"_s);
    } else {
        // Binds an empty list with the same columns, so rows of the previous main class do not
        // stay on screen.
        m_sub->setRecordset(DBConn().query(u"Select * From Price_SetType Where ID=0"_s));
        m_sub->setCaption(u"包含子类设置"_s);
    }
    m_sub->setAllowAdd(written);
    m_sub->setAllowChange(written);
    m_sub->setAllowDelete(written);
}
