/*
 * Lists the monthly salary sheets with their output selections and runs the tool commands on the
 * current row. readList() fills the grid, sheet() turns the current row into a year, month and
 * table key, and the commands build on that key. Data passes to and from the other windows through
 * the shared Globals: a command sets the fields, opens the window modally and then reads the
 * answer from the same fields. The condition left there by find() is used later by print() and
 * output(), so the constructor empties it first.
 */
#include "salaries/B_S_Out.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/SafeFile.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportFormula.h"
#include "core/ui/Windows.h"
#include "salaries/SalaryFind.h"

#include <QDir>

B_S_Out::B_S_Out(QWidget *parent) : FunctionWindow(u"输出薪资报表"_s, parent)
{
    setObjectName(u"B_S_Out"_s);
    // SalaryListChanged is zeroed before each command, so a non-zero value seen in edit() can only
    // have been set during that command.
    const auto tool = [this](const QString &key, const QString &caption, const QString &tip, std::function<void()> f) {
        addTool(key, caption, [f] {
            g().SalaryListChanged = 0;
            f();
        })->setToolTip(tip);
    };
    tool(u"Edit"_s, u"改报表项目"_s, u"修改薪资报表项目"_s, [this] { edit(); });
    tool(u"View"_s, u"输出到文件"_s, u"将指定报表数据存为文件"_s, [this] { output(); });
    tool(u"Find"_s, u"查找"_s, QString(), [this] { find(); });
    tool(u"Print"_s, u"打印"_s, QString(), [this] { print(); });
    tool(u"Close"_s, u"关闭"_s, QString(), [this] { close(); });
    m_grid = addGrid();
    m_grid->setReadOnly();
    m_grid->onRowChange([this](int) {
        if (m_grid->hasCurrentRow())
            g().SelItemIndex = m_grid->value(u"ItemFlag"_s).toInt();
    });
    // These four commands read the current row. Close is not among them, so the window can still
    // be closed when the list is empty.
    const QList<QPair<QString, QString>> needs = {{u"Edit"_s, u"没有选定报表，不能编辑！"_s},
                                                  {u"View"_s, u"没有选定报表，不能输出！"_s},
                                                  {u"Find"_s, u"没有选定报表，不能查找！"_s},
                                                  {u"Print"_s, u"没有选定报表，不能打印！"_s}};
    for (const auto &[key, message] : needs)
        setToolNeedsRow(key, m_grid, message, u"错误"_s);
    setRecordCounter(m_grid);

    Globals &gl = g();
    gl.FindFilter.clear();
    gl.FindFormula.clear();
    gl.FindSortField.clear();
    gl.SalaryListChanged = 0;
    readList();
    setWindowState(Qt::WindowMaximized);
}

void B_S_Out::readList()
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    // one line per sheet and selection, with the creator and time of the sheet's earliest row
    attempt(u"读取薪资表出错"_s, [&] {
        // A sheet is one group of year, month and ItemFlag. The join repeats it for each distinct
        // selection of its table, so a sheet with two selections gives two lines and one with none
        // gives no line. The creator is the first row by Prof_date, then id; topPrefix and
        // limitSuffix put the one-row limit where the dialect wants it.
        m_grid->setRecordset(db.query(
            u"select sh.year, sh.month, (select max(r.S_Name) from S_Item_Rank r where r.ItemFlag=sh.ItemFlag) as S_Name, "
            "sel.SelRepName, (select %1 x.Prof_Name from S_Salary x where x.year=sh.year and x.month=sh.month "
            "and x.ItemFlag=sh.ItemFlag order by x.Prof_date, x.id %2) as Prof_Name, sh.Prof_date, sh.ItemFlag "
            "from (select year, month, ItemFlag, min(Prof_date) as Prof_date from S_Salary group by year, month, ItemFlag) sh "
            "inner join (select distinct ItemFlag, SelRepName from Self_Item) sel on sel.ItemFlag = sh.ItemFlag "
            "where exists (select 1 from S_Item_Rank r where r.ItemFlag=sh.ItemFlag) "
            "order by sh.Prof_date desc, sh.year desc, sh.month desc"_s.arg(d.topPrefix(1), d.limitSuffix(1))));
    });
    BindOutputGrid();
}

void B_S_Out::BindOutputGrid()
{
    // Each width is divided by 15, so 1500 becomes 100. ItemFlag is hidden but must stay among the
    // columns' fields, because sheet() and the row-change handler read it.
    m_grid->setColumns({
        GridColumn(u"年份"_s, u"year"_s).width(1500 / 15),
        GridColumn(u"月份"_s, u"month"_s).width(1500 / 15),
        GridColumn(u"薪资表名称"_s, u"S_Name"_s).width(3600 / 15),
        GridColumn(u"报表名称"_s, u"SelRepName"_s).width(2760 / 15),
        GridColumn(u"制单人"_s, u"Prof_Name"_s).width(1500 / 15),
        GridColumn(u"制单日期"_s, u"Prof_date"_s).width(1500 / 15).dateTime(),
        GridColumn(u"ItemFlag"_s, u"ItemFlag"_s).hidden(),
    });
    m_grid->refresh();
}

SalaryOutput::SheetKey B_S_Out::sheet() const
{
    return {m_grid->value(u"year"_s).toInt(), m_grid->value(u"month"_s).toInt(), m_grid->value(u"ItemFlag"_s).toInt()};
}

void B_S_Out::edit()
{
    Globals &gl = g();
    // The key is copied before the window opens, because readList() replaces the recordset it was
    // read from.
    const SalaryOutput::SheetKey s = sheet();
    gl.SalaryHandoffText = QString::number(s.itemFlag);
    gl.PrintSelection = m_grid->value(u"SelRepName"_s);
    Windows::open(u"report_item"_s, Windows::Modal, this);
    if (gl.SalaryListChanged == 0)
        return;
    // the deleted selection's lines are gone from the list until it is opened again
    readList();
    // Year and month come from the row chosen earlier, table and selection from the globals as
    // they stand after the window closes. The last two go into one arg() call, so a percent sign
    // in a selection name is not taken for a placeholder.
    m_grid->recordset().setFilter(u"year=%1 and month=%2 and ItemFlag=%3 and SelRepName=%4"_s.arg(s.year).arg(s.month)
                                      .arg(gl.SalaryHandoffText, filterQuoted(gl.PrintSelection.toString())));
    BindOutputGrid();
    gl.SalaryListChanged = 0;
}

void B_S_Out::find()
{
    g().SelItemIndex = m_grid->value(u"ItemFlag"_s).toInt();
    g().PrintChoice.clear();
    AskQueryCondition(this, u"Q_Salary"_s);
}

void B_S_Out::print()
{
    Globals &gl = g();
    gl.SalaryHandoffText = u"请选择打印方式"_s;
    // PrintSelection is emptied first, so it stays empty unless the dialog is confirmed.
    // PrintChoice must not be "0" here, as that would open the dialog in its output form.
    gl.PrintSelection = QString();
    gl.PrintChoice = u"1"_s;
    Windows::open(u"B_S_Print"_s, Windows::Modal, this);
    if (gl.PrintSelection.toString().isEmpty())
        return;
    const SalaryOutput::SheetKey s = sheet();
    gl.SelItemIndex = s.itemFlag;
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(gl.PrintSelection.toString()));
    report.setSelectionFormula(QString());
    report.setGroupCondition(0, QString());
    if (!gl.FindSortField.toString().isEmpty())
        report.setGroupCondition(0, u"Group2;{Q_Salary."_s + gl.FindSortField.toString() + u"};ANYCHANGE;"_s
                                        + gl.FindSortOrder);
    // The report is limited to one sheet, for example year 2024, month 5 and table 3, and then
    // narrowed further by the condition from find(), if there is one.
    QString selection = u"{Q_Salary.year}=%1 and {Q_Salary.month}=%2 and {Q_Salary.ItemFlag}=%3"_s.arg(s.year).arg(s.month)
                            .arg(s.itemFlag);
    if (!gl.FindFormula.isEmpty())
        selection += u" and "_s + gl.FindFormula;
    report.setSelectionFormula(selection);
    QList<SalaryOutput::Item> items;
    if (!attempt(u"读取报表项目出错"_s, [&] {
            items = SalaryOutput::SelectionItems(s.itemFlag, m_grid->value(u"SelRepName"_s).toString());
        }))
        return;
    // All 25 column pairs are blanked first, so columns without an item show no caption and a
    // field minus itself. Indexes 0 to 2 are kept for the title and the extra column; pair 0 takes
    // 3 and 4, pair 24 takes 51 and 52.
    for (int i = 0; i < 25; ++i) {
        report.setFormula(3 + 2 * i, u"xm%1=''"_s.arg(i));
        report.setFormula(4 + 2 * i, u"FLD%1={Q_Salary.S0}-{Q_Salary.S0}"_s.arg(i));
    }
    report.setFormula(0, u"bt="_s + formulaQuoted(m_grid->value(u"S_Name"_s).toString() + u"之"_s
                                                  + m_grid->value(u"SelRepName"_s).toString()));
    const bool accounts = gl.PrintChoice == u"1"_s;
    report.setFormula(1, accounts ? u"xt1='帐    号'"_s : u"xt1='工    种'"_s);
    report.setFormula(2, accounts ? u"xt2={S_Employee.Bank_No}"_s : u"xt2={Q_Salary.Kind_Code}"_s);
    // The item at position 2 overwrites indexes 7 and 8, that is xm2 and FLD2. The indexes must
    // follow the same arithmetic as the blanking loop.
    for (int i = 0; i < items.size(); ++i) {
        report.setFormula(3 + 2 * i, u"xm%1="_s.arg(i) + formulaQuoted(items.at(i).name));
        report.setFormula(4 + 2 * i, u"FLD%1={Q_Salary.%2}"_s.arg(i).arg(items.at(i).code));
    }
    printReport(this, report);
}

void B_S_Out::output()
{
    Globals &gl = g();
    const SalaryOutput::SheetKey s = sheet();
    const QString selection = m_grid->value(u"SelRepName"_s).toString();
    QList<SalaryOutput::Item> items;
    if (!attempt(u"读取报表项目出错"_s, [&] { items = SalaryOutput::SelectionItems(s.itemFlag, selection); }))
        return;
    // Checked before the dialog, so the user is not asked for a format when there is nothing to
    // write.
    if (items.isEmpty()) {
        Messages::info(this, u"输出项目没有定义，不能输出！"_s, u"错误"_s);
        return;
    }
    gl.SelItemIndex = s.itemFlag;
    gl.SalaryHandoffText = u"请选择输出方式"_s;
    gl.PrintChoice = u"0"_s;
    gl.PrintSelection = QString();
    Windows::open(u"B_S_Print"_s, Windows::Modal, this);
    if (gl.PrintSelection.toString().isEmpty())
        return;
    // PrintChoice went in as "0" to select the output form; by now the dialog has replaced it with
    // its answer on account numbers, and the next line replaces that with the file name.
    const QString file = gl.PrintChoice == u"1"_s ? SalaryOutput::kFileWithAccounts : SalaryOutput::kFile;
    gl.PrintChoice = file;
    // the bank list first (only once the dialog was confirmed); a failure keeps the earlier list
    if (!attempt(u"生成银行转帐清单出错"_s, [&] { SalaryOutput::RebuildBankList(s, items); }))
        return;
    QByteArray bytes;
    if (!attempt(u"读取薪资表出错"_s, [&] { bytes = SalaryOutput::SalaryText(s, items, gl.FindFilter.toString()); }))
        return;
    QString error;
    // The name is resolved against the process's current directory, so the file lands wherever
    // that points at the time.
    if (!SafeFile::write(QDir::current().filePath(file), bytes, &error)) {
        Messages::show(this, error, u"错误"_s, Messages::Critical);   // names the file and why
        return;
    }
    Messages::info(this, u"报表输出完毕！请查阅:"_s + file, u"完成"_s);
}
