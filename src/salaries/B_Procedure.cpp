#include "salaries/B_Procedure.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Windows.h"
#include "salaries/SalaryTables.h"

namespace {
const QString kNoSheet = u"没有选定报表，不能编辑！"_s;
}

B_Procedure::B_Procedure(QWidget *parent) : FunctionWindow(u"设置薪资表"_s, parent)
{
    setObjectName(u"B_Procedure"_s);
    g().SalaryListChanged = 0;
    const auto tool = [this](const QString &key, const QString &caption, const QString &tip, std::function<void()> f) {
        addTool(key, caption, [f] {
            g().SalaryListChanged = 0;
            if (f)
                f();
        })->setToolTip(tip);
    };
    tool(u"Add"_s, u"添加"_s, u"添加当前薪资表数据"_s, [this] { addSheet(); });
    tool(u"Edit"_s, u"修改及重置"_s, u"修改及重置当前薪资表数据"_s, [this] { openSheet(u"Edit"_s); });
    tool(u"Delete"_s, u"删除"_s, u"删除当前薪资表数据"_s, [this] { deleteSheet(); });
    tool(u"View"_s, u"查阅"_s, u"查阅当前薪资表数据"_s, [this] { openSheet(u"View"_s); });
    tool(u"print"_s, u"打印"_s, QString(), {});
    tool(u"Close"_s, u"关闭"_s, u"关闭本窗口"_s, [this] { close(); });

    m_grid = addGrid();
    m_grid->setReadOnly();
    for (const QString &key : {u"Edit"_s, u"Delete"_s, u"View"_s})
        setToolNeedsRow(key, m_grid, kNoSheet, u"错误"_s);
    m_grid->onHeaderClick([this](int column) {
        const QString field = m_grid->column(column).field;
        m_sortOrder = field != m_sortField || m_sortOrder == u"Desc"_s ? u"Asc"_s : u"Desc"_s;
        m_sortField = field;
        if (!field.isEmpty())
            m_grid->sortBy(field, m_sortOrder);
        BindSheetGrid();
    });
    setRecordCounter(m_grid);
    readList();
    setWindowState(Qt::WindowMaximized);
}

void B_Procedure::readList()
{
    attempt(u"读取薪资表出错"_s, [this] {
        m_grid->setRecordset(DBConn().query(
            u"SELECT DISTINCT S_Salary.year, S_Salary.month, S_Item_Rank.S_Name, S_Salary.ItemFlag"
            " FROM S_Salary INNER JOIN S_Item_Rank ON S_Salary.ItemFlag = S_Item_Rank.ItemFlag"
            " order by S_Salary.year desc, S_Salary.month desc"_s));
    });
    BindSheetGrid();
}

void B_Procedure::BindSheetGrid()
{
    m_grid->setColumns({
        GridColumn(u"年份"_s, u"year"_s).width(1500 / 15),
        GridColumn(u"月份"_s, u"month"_s).width(1500 / 15),
        GridColumn(u"薪资表名称"_s, u"S_Name"_s).width(3600 / 15),
        GridColumn(u"ItemFlag"_s, u"ItemFlag"_s).hidden(),
    });
    m_grid->refresh();
}

void B_Procedure::addSheet()
{
    Windows::open(u"B_Proc_New"_s, Windows::Modal, this);
    if (g().SalaryListChanged < 1)
        return;
    Messages::info(this, u"新增薪资表成功！"_s, u"提示"_s);
    readList();
    g().SalaryListChanged = 0;
}

void B_Procedure::openSheet(const QString &mode)
{
    g().FormParam = mode;
    g().FindFilter = m_grid->value(u"year"_s);
    g().FindFormula = m_grid->value(u"month"_s).toString();
    g().SelItemIndex = m_grid->value(u"ItemFlag"_s).toInt();
    g().FindSortField = m_grid->value(u"S_Name"_s);
    Windows::open(u"B_Salary"_s, Windows::Modal, this);
}

void B_Procedure::deleteSheet()
{
    const Salaries::SheetMonth m{m_grid->value(u"year"_s).toInt(), m_grid->value(u"month"_s).toInt()};
    const int flag = m_grid->value(u"ItemFlag"_s).toInt();
    const QString question = u"一定要删除%1年%2月之%3吗？"_s.arg(m.year).arg(m.month).arg(m_grid->value(u"S_Name"_s).toString());
    if (Messages::show(this, question, u"删除"_s, Messages::Question, Messages::YesNo) != Messages::AnsYes)
        return;
    if (Messages::show(this, question, u"删除"_s, Messages::Warning, Messages::YesNo) != Messages::AnsYes)
        return;
    if (!attempt(u"删除薪资表出错"_s, [&] { Salaries::DeleteSheet(m, flag); }))
        return;
    readList();
}
