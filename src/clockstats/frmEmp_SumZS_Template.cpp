/*
 * Lists the names of the stored statistics templates and lets the operator add, change or delete
 * one. The templates live in System_Setup under StatTemplate::kMainItem, with the template's name
 * as Sub_Item. Adding and changing open the same editor window, and after each action the list is
 * read again from the database.
 */
#include "frmEmp_SumZS_Template.h"

#include "clockstats/StatTemplate.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

frmEmp_SumZS_Template::frmEmp_SumZS_Template(QWidget *parent) : FunctionWindow(u"统计模板定义"_s, parent)
{
    setObjectName(u"frmEmp_SumZS_Template"_s);
    addTool(u"add"_s, u"    新  增    "_s, [this] {
        // An empty name stands for a new template; change() passes the selected name to the same
        // window.
        Windows::showWith(u"frmEmp_SumZS_Template_List"_s, QString());
        reload();
    });
    addTool(u"change"_s, u"   修  改   "_s, [this] { change(); });
    addTool(u"del"_s, u"   删  除   "_s, [this] { remove(); });
    addTool(u"exit"_s, u"   退  出   "_s, [this] { close(); });
    m_grid = addGrid();
    m_grid->setReadOnly();
    reload();
}

void frmEmp_SumZS_Template::reload()
{
    try {
        const Database &db = DBConn();
        m_grid->setRecordset(DBConn().query(u"Select Distinct Sub_Item As 模板名称 From System_Setup Where Main_Item=? And %1<>''"
                                            " Order By Sub_Item"_s.arg(db.dialect().blank(u"Sub_Item"_s)),
                                            {StatTemplate::kMainItem}));
    } catch (const DbError &e) {
        errorBox(u"读取统计模板时出错，原因："_s, e.text());   // the list stays as it was
    }
}

QString frmEmp_SumZS_Template::currentName() const
{
    // Without a current row the name is empty, which makes change() and remove() do nothing.
    return m_grid->currentRow() < 0 ? QString() : m_grid->value(u"模板名称"_s).toString();
}

void frmEmp_SumZS_Template::change()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    Windows::showWith(u"frmEmp_SumZS_Template_List"_s, name);
    reload();
}

void frmEmp_SumZS_Template::remove()
{
    const QString name = currentName();
    if (name.isEmpty() || !ask(u"是否要删除该模板的设置？删除后将不能够恢复！"_s))
        return;
    try {
        // A template is every row that carries its name, so this one statement removes all its
        // settings together.
        DBConn().exec(u"Delete From System_Setup Where Main_Item=? And Sub_Item=?"_s, {StatTemplate::kMainItem, name});
    } catch (const DbError &e) {
        errorBox(u"删除模板时出错，原因："_s, e.text());
        return;
    }
    reload();
}
