/*
 * Shows the archived rows of technicians who left, filtered by the boxes above a read-only grid.
 * The constructor builds the tools, boxes and columns; the query tool then turns the box texts
 * into a condition held in the shared Globals, runs it and hands the result to the grid. Printing
 * and export work on that grid's view, so they follow the last successful query.
 */
#include "frmEmpLoy_OutJob_List.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/QueryConditions.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/SelectOnFocus.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

frmEmpLoy_OutJob_List::frmEmpLoy_OutJob_List(QWidget *parent) : FunctionWindow(u"员工离职变动情况查询"_s, parent)
{
    setObjectName(u"frmEmpLoy_OutJob_List"_s);
    addTool(u"View"_s, u"查 询"_s, [this] { query(); });
    addTool(u"Print"_s, u"打 印"_s, [this] {
        GridPrintSettings settings;
        settings.header = windowTitle();
        GridPrintPreview(this, m_grid->view(), settings);
    });
    addTool(u"ExportFile"_s, u"导表表格"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Close"_s, u"退  出"_s, [this] { close(); });

    m_state = addQueryField(u"在/离职"_s, new QComboBox);
    m_state->addItems({u"(全部)"_s, u"在职"_s, u"已离职"_s});
    m_code = addQueryField(u"员工号"_s, new QLineEdit);
    m_name = addQueryField(u"姓名/艺名"_s, new QLineEdit);
    m_birth = addQueryField(u"出生日期年龄"_s, new QLineEdit);
    m_birth->setToolTip(u"生日必须是月-日五位字符,如07-09 中间用,号格开则为区间条件"_s);
    m_date = addQueryField(u"离职日期"_s, new QLineEdit);
    m_date->setToolTip(u"当在职/离职选择为全部时，则本日期查到的是入职/离职日期之一满足即可；中间用,号格开则为区间条件"_s);
    for (QLineEdit *box : {m_code, m_name, m_birth, m_date})
        selectAllOnFocus(box);

    m_grid = addGrid();
    // Each column is bound by field name to the result of query(). EmpOld is no stored field but
    // the alias computed there, so the two names must stay equal. Job kind and operator are stored
    // as codes and shown through their lookup statements.
    m_grid->setColumns({
        GridColumn(u"原工号"_s, u"Source_EmpCode"_s),
        GridColumn(u"当前工号"_s, u"EmpCode"_s),
        GridColumn(u"员工姓名"_s, u"EmpName"_s),
        GridColumn(u"艺名"_s, u"DearName"_s),
        GridColumn(u"部门"_s, u"Depart_Name"_s).align(Qt::AlignCenter),
        GridColumn(u"性别"_s, u"sex"_s).values({{0, u"女"_s}, {1, u"男"_s}}),
        GridColumn(u"盲人技师"_s, u"BlindMan"_s).checkBox(),
        GridColumn(u"出生日期"_s, u"BirthDay"_s).date(),
        GridColumn(u"年龄"_s, u"EmpOld"_s),
        GridColumn(u"工种名称"_s, u"JobCode"_s).valuesFrom(u"select JobCode, JobName from JobKind"_s),
        GridColumn(u"籍贯"_s, u"FromPlace"_s),
        GridColumn(u"证件号码"_s, u"IdCode"_s),
        GridColumn(u"联系电话"_s, u"Tele"_s),
        GridColumn(u"联系地址"_s, u"Addr"_s),
        GridColumn(u"技能评述"_s, u"Special"_s),
        GridColumn(u"备注"_s, u"Explain"_s),
        GridColumn(u"入职日期"_s, u"InJobDate"_s).date(),
        GridColumn(u"离职日期"_s, u"OutJobDate"_s).date(),
        GridColumn(u"离职原因"_s, u"OutReason"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).valuesFrom(u"select UserCode, ChineseName from Users"_s),
        GridColumn(u"修改日期"_s, u"ModiDate"_s).date(),
    });
    m_grid->setReadOnly();
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow();
}

void frmEmpLoy_OutJob_List::query()
{
    Globals &G = g();
    const Dialect &d = DBConn().dialect();
    // This starts the condition anew and supplies the "where" that later conditions build on. The
    // date comparison also drops rows whose leaving date is null, since SQL does not count a null
    // comparison as true.
    G.QueryWhere = d.blanks(u" where COALESCE(EmpCode,'')<>''"_s) + u" and OutJobDate>'1900-01-01'"_s;
    // The parameters live in the shared Globals, so those of an earlier query must go, or they
    // would no longer match the placeholders of the new condition.
    G.QueryWhereParams.clear();
    AddWhereCond(m_code->text(), u"EmpCode"_s, QString(), u"text"_s);
    AddWhereCond(m_name->text(), u"EmpName"_s, u"DearName"_s, u"text"_s);
    const QString birth = m_birth->text();
    if (!birth.isEmpty()) {
        // The shape of the text picks its meaning. Without a dash, 30 is an age; five characters
        // such as 07-09, or eleven such as 07-09,08-15, are month and day; other lengths, such as
        // 1990-05-01, are compared as full dates.
        if (!birth.contains(u'-'))
            AddWhereCond(birth, d.yearsBetween(u"BirthDay"_s, d.nowDateTime()), QString(), u"Val"_s);
        else if (birth.size() == 5 || birth.size() == 11)
            AddWhereCond(birth, d.monthDay(u"BirthDay"_s), QString(), u"text"_s);
        else
            AddWhereCond(birth, u"BirthDay"_s, QString(), u"Date"_s);
    }
    AddWhereCond(m_date->text(), u"OutJobDate"_s, QString(), u"Date"_s);
    // a failing query says why instead of showing an empty list as if nothing matched
    attempt(u"查询离职变动情况出错"_s, [&] {
        // The age column uses the same expression as the age filter, so the two agree. If the
        // query throws, setRecordset is not reached and the grid keeps its earlier rows.
        m_grid->setRecordset(DBConn().query(u"select *,"_s + d.yearsBetween(u"BirthDay"_s, d.nowDateTime())
                                                + u" AS EmpOld from EmpLoyee_OutJob_List"_s + G.QueryWhere
                                                + u" order by Source_EmpCode,EmpCode"_s,
                                            G.QueryWhereParams));
    });
}
