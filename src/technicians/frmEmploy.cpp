/*
 * Shows the Employee rows that match the filter boxes in an editable grid and starts the editor,
 * delete, print, export and staff copy from there. queryTechnicians puts its condition and
 * parameters into the shared Globals and opens the grid's recordset with them. Edits typed into
 * the grid pass beforeCellUpdate before they are accepted. The editor receives the same recordset
 * through EditNavigation, and the list is queried again once that window returns. Deleting by
 * button or in the grid asks TechnicianRecord::deleteRefusal whether the technician may go.
 */
#include "frmEmploy.h"

#include "StaffCopy.h"
#include "TechnicianRecord.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ProgressReport.h"
#include "core/data/QueryConditions.h"
#include "core/data/Settings.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString Title = u"技师信息"_s;
const QString LeftTitle = u"提示"_s;
// Serves both as the column's caption and as the key for opening the picker and setting the value
// items, so all three uses must share one string.
const QString ItemsColumn = u"上钟项目列表"_s;
}

frmEmploy::frmEmploy(QWidget *parent) : FunctionWindow(Title, parent)
{
    setObjectName(u"frmEmploy"_s);
    addTool(u"View"_s, u"查 询"_s, [this] { queryTechnicians(); })->setToolTip(u"按指定条件查询员工列表"_s);
    addTool(u"AddNew"_s, u"新 增"_s, [this] { edit(u"AddNew"_s); });
    addTool(u"Edit"_s, u"详情登记"_s, [this] { edit(u"Edit"_s); })->setToolTip(u"录入员工详细资料（包含发遥控器）"_s);
    addTool(u"InJob"_s, u"入职登记"_s, [this] { edit(u"InJob"_s); })->setToolTip(u"为已离职的工号安排新员工"_s);
    addTool(u"Remove"_s, u"离职处理"_s, [this] { edit(u"Remove"_s); })->setToolTip(u"登记员工离职日期及离职原因"_s);
    addTool(u"Delete"_s, u"删 除"_s, [this] { deleteTechnician(); });
    addTool(u"print"_s, u"打 印"_s, [this] { print(); });
    addTool(u"ExportFile"_s, u"导出表格"_s, [this] { ExportGrid(this, m_grid->view()); });
    // shown from the start: only this command writes the punches that would otherwise show it
    addTool(u"OutPut"_s, u"导出"_s, [this] { copyToStaff(); })->setToolTip(u"将技师资料导出到员工表（以便统一考勤）"_s);
    addTool(u"Close"_s, u"退 出"_s, [this] { close(); });

    // queryTechnicians compares the texts of these entries, not only their index, so a changed
    // wording must be changed there too.
    m_state = addQueryField(u"在/离职"_s, new QComboBox);
    m_state->addItems({u"(全部)"_s, u"在职"_s, u"已离职"_s});
    m_job = addQueryField(u"工  种"_s, new QComboBox);
    m_code = addQueryField(u"技师号"_s, new QLineEdit);
    m_name = addQueryField(u"姓名/艺名"_s, new QLineEdit);
    m_birth = addQueryField(u"出生日期年龄"_s, new QLineEdit);
    m_birth->setToolTip(u"生日必须是月-日五位字符,如07-09"_s);
    m_date = addQueryField(u"入/离职日期"_s, new QLineEdit);
    m_date->setToolTip(u"当在职/离职选择为全部时，则本日期查到的是入职/离职日期之一满足即可"_s);
    for (QLineEdit *box : {m_code, m_name, m_birth, m_date})
        selectAllOnFocus(box);
    m_progress = new QProgressBar(queryPanel());
    m_progress->setAccessibleName(u"进度"_s);
    m_progress->hide();
    queryPanel()->layout()->addWidget(m_progress);

    m_grid = addGrid();
    m_grid->setCaption(Title);
    // The captions are the keys by which the rest of the class reads and writes cells; renaming
    // one here means renaming it in beforeCellUpdate, edit, deleteTechnician and the handlers
    // below. EmpOld is computed by the query and is no column of the table, hence locked.
    m_grid->setColumns({
        GridColumn(u"Id"_s, u"Id"_s).hidden(),
        GridColumn(u"技师号"_s, u"EmpCode"_s),
        GridColumn(u"数字工号"_s, u"EmpNum"_s),
        GridColumn(u"技师姓名"_s, u"EmpName"_s),
        GridColumn(u"部门"_s, u"Depart_Name"_s).dropDown().align(Qt::AlignCenter),
        GridColumn(u"性别"_s, u"sex"_s).values({{0, u"女"_s}, {1, u"男"_s}}).dropDown(),
        GridColumn(u"特色技师"_s, u"BlindMan"_s).checkBox(),
        GridColumn(u"工种名称"_s, u"JobCode"_s).dropDown(),
        GridColumn(u"班组"_s, u"RollId"_s).dropDown().align(Qt::AlignCenter),
        GridColumn(u"技能评述"_s, u"Special"_s),
        GridColumn(ItemsColumn, u"PriceList"_s).locked().onButton([this] { openItems(); }),
        GridColumn(u"证件号码"_s, u"IdCode"_s),
        GridColumn(u"出生日期"_s, u"BirthDay"_s).date(),
        GridColumn(u"年龄"_s, u"EmpOld"_s).locked(),
        GridColumn(u"籍贯"_s, u"FromPlace"_s),
        GridColumn(u"联系电话"_s, u"Tele"_s),
        GridColumn(u"联系地址"_s, u"Addr"_s),
        GridColumn(u"相片"_s, u"PhotoFile"_s).hidden(),
        GridColumn(u"备注"_s, u"Explain"_s),
        GridColumn(u"入职日期"_s, u"InJobDate"_s),
        GridColumn(u"离职日期"_s, u"OutJobDate"_s).locked().date(),
        GridColumn(u"离职原因"_s, u"OutReason"_s),
        GridColumn(u"工号助记码"_s, u"HelpTxt"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"修改时间"_s, u"ModiDate"_s).locked().dateTime(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true, false);   // the register stamps with the workstation clock
    m_grid->setButtonsNeedSavedRow(true, u"Id"_s);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    // A technician with a leaving date is read-only in the grid. An index outside the data counts
    // as changeable, otherwise a new row could not be typed in.
    m_grid->onRowChange([this](int) {
        const int row = m_grid->currentRow();
        m_grid->setAllowChange(row < 0 || row >= m_grid->rowCount() || m_grid->textAt(row, u"离职日期"_s).isEmpty());
    });
    // Column 1 is 技师号, because the hidden Id is column 0. The row test comes first so that textAt
    // is not asked for a row beyond the data.
    m_grid->onCellStyle([this](int row, int column, GridStyle &style) {
        if (column == 1 && row < m_grid->rowCount() && !m_grid->textAt(row, u"离职日期"_s).isEmpty())
            style.background = QColor(255, 255, 0);
    });
    m_grid->onBeforeDelete([this](GridDelete &e) {
        if (m_grid->text(u"离职日期"_s).isEmpty())
            e.cancel = Messages::show(this, u"该技师未离职，确认要删除吗？"_s, LeftTitle, Messages::Warning,
                                      Messages::YesNo, Messages::AnsYes)
                != Messages::AnsYes;
        // The code is read now and captured by value, so the recheck does not depend on which row
        // is current when it runs.
        const QString code = m_grid->value(u"技师号"_s).toString();
        e.recheck = [code] { return TechnicianRecord::deleteRefusal(code); };
    });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow();

    m_items = new PickListPanel(this);
    m_items->addList(u"允许上钟的项目列表"_s, u'/', true);
    m_items->setStampOnConfirm(false);
    m_items->onConfirmed([this] { loadAllowedItems(); });

    // The numeric code column is hidden unless the setting says 是; the default is 否. If reading
    // the setting fails, the hiding is skipped and the column stays visible.
    try {
        if (GetSysSetup(u"控制器"_s, u"是否使用中文技师工号"_s, u"否"_s, QString()).toString() != u"是"_s)
            m_grid->setColumnVisible(u"数字工号"_s, false);
    } catch (const DbError &e) {
        errorBox(u"读取设置出错"_s, e.text());
    }
    // The mnemonics are written before the list is queried, so the first list already shows them.
    fillMnemonics();
    loadValueLists();
    loadAllowedItems();
    queryTechnicians();
}

// Derives HelpTxt from EmpCode for rows that have a code but no mnemonic yet. Existing mnemonics
// are left alone, so later openings touch only rows that still lack one. All rows share one
// transaction, committed after the last update.
void frmEmploy::fillMnemonics()
{
    attempt(u"更新工号助记码出错"_s, [] {
        Recordset r = DBConn().queryEditable(
            DBConn().dialect().blanks(u"select ID, EmpCode, HelpTxt from Employee where EmpCode<>'' and COALESCE(HelpTxt,'')=''"_s),
            u"Employee"_s, u"ID"_s);
        Transaction tx;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            r.setValue(u"HelpTxt"_s, TechnicianRecord::mnemonic(r.text(u"EmpCode"_s)));
            r.update();
        }
        tx.commit();
    });
}

// Fills the job filter and the grid's drop-down texts. The lists are collected in locals and set
// after the catch, so a failure halfway still shows what was read: if the S_Depart query fails,
// the jobs are complete while rolls and users are empty.
void frmEmploy::loadValueLists()
{
    m_job->clear();
    m_job->addItem(u"(全部)"_s);
    // m_jobCodes must grow in step with the box. Entry 0 has an empty code, so the second JobKind
    // row is box entry 2 and its code is m_jobCodes.at(2).
    m_jobCodes = {QString()};
    QList<GridValueItem> jobs, departs{{QString(), u" "_s}}, rolls, users;
    try {
        for (const GridValueItem &j : GridValues::fromQuery(u"select JobCode, JobName from JobKind"_s)) {
            m_jobCodes << j.value.toString();
            m_job->addItem(j.text);
            jobs << j;
        }
        // Employee rows hold the department's name rather than its code, so the name is both value
        // and text. The blank entry that departs starts with allows a department to be cleared.
        for (const GridValueItem &d : GridValues::fromQuery(u"select Name from S_Depart where Code<>''"_s))
            departs.append({d.value, d.value.toString()});
        rolls = GridValues::fromQuery(u"select RollId, RollName from C_Rolls order by RollId"_s);
        users = GridValues::fromQuery(u"select UserCode, ChineseName from Users"_s);
    } catch (const DbError &e) {
        errorBox(u"读取代码表出错"_s, e.text());
    }
    m_grid->setValueItems(u"工种名称"_s, jobs);
    m_grid->setValueItems(u"部门"_s, departs);
    m_grid->setValueItems(u"班组"_s, rolls);
    m_grid->setValueItems(u"操作员"_s, users);
}

// Gives the items column a readable text for each distinct PriceList stored in Employee. It runs
// again after each confirmed pick, because a pick can store a combination that had no text yet.
void frmEmploy::loadAllowedItems()
{
    QList<GridValueItem> shown;
    try {
        const QList<GridValueItem> items = GridValues::fromQuery(
            u"select PriceID, PriceName from Prices where COALESCE(TcEnable,0)<>0 order by PriceID"_s);
        // The picker's lines are filled once, on the first load that finds any items; later calls
        // renew only the grid's texts.
        if (m_allowedItems.isEmpty() && !items.isEmpty()) {
            m_allowedItems = items;
            QList<GridValueItem> lines;
            for (const GridValueItem &i : items)
                lines.append({i.value, PickListPanel::rowText(i.value.toString(), i.text, PickListPanel::CodeTwoBlanks)});
            m_items->fill(0, lines);
        }
        if (!items.isEmpty()) {
            QHash<QString, QString> names;
            for (const GridValueItem &i : items)
                names.insert(i.value.toString(), i.text);
            // Ids that are not commission-enabled are left out of the text: a list of ids 1, 2 and
            // 3 where 2 is not enabled shows the names of 1 and 3 joined by a slash. The stored
            // value itself is unchanged.
            for (const GridValueItem &l : GridValues::fromQuery(u"select distinct PriceList from Employee where PriceList<>''"_s)) {
                QStringList parts;
                for (const QString &id : TechnicianRecord::priceListIds(l.value.toString()))
                    if (names.contains(id))
                        parts << names.value(id);
                shown.append({l.value, parts.join(u'/')});
            }
        }
    } catch (const DbError &e) {
        errorBox(u"读取上钟项目出错"_s, e.text());
    }
    m_grid->setValueItems(ItemsColumn, shown);
}

void frmEmploy::queryTechnicians()
{
    Globals &G = g();
    m_reportFormula.clear();
    // A condition that holds for each saved row, so every later one can simply start with "and".
    // The parameters are cleared along with it because the question marks are matched to them by
    // position.
    G.QueryWhere = u" where ID Is Not Null"_s;
    G.QueryWhereParams.clear();
    auto formula = [this](const QString &part) {
        if (!m_reportFormula.isEmpty())
            m_reportFormula += u" And "_s;
        m_reportFormula += part;
    };
    // Report formulas take no parameters, so values are written in as literals with inner quotes
    // doubled: A'1 becomes 'A''1'.
    auto quoted = [](const QString &v) { return u"'"_s + QString(v).replace(u'\'', u"''"_s) + u"'"_s; };
    if (m_state->currentIndex() > 0) {
        if (m_state->currentText() == u"在职"_s) {
            G.QueryWhere += u" and OutJobDate Is Null"_s;
            formula(u"{Employee.OutJobDate}=''"_s);
        } else {
            G.QueryWhere += u" and OutJobDate Is Not Null"_s;
            formula(u"{Employee.OutJobDate}<>''"_s);
        }
    }
    if (const int k = m_job->currentIndex(); k > 0 && k < m_jobCodes.size()) {
        G.QueryWhere += u" and JobCode=?"_s;
        G.QueryWhereParams << m_jobCodes.at(k);
        formula(u"{Employee.JobCode}="_s + quoted(m_jobCodes.at(k)));
    }
    AddWhereCond(m_code->text(), u"EmpCode"_s, QString(), u"text"_s);
    if (!m_code->text().isEmpty())
        formula(u"{Employee.EmpCode}="_s + quoted(m_code->text()));
    AddWhereCond(m_name->text(), u"EmpName"_s, u"DearName"_s, u"text"_s);
    if (!m_name->text().isEmpty())
        formula(u"{Employee.EmpName}="_s + quoted(m_name->text()));
    const Dialect &d = DBConn().dialect();
    const QString birth = m_birth->text();
    // The form of the text picks the comparison. Without a hyphen, as in 30, it is an age in
    // years; with one and 5 or 11 characters, as in 07-09, it is month and day; anything else,
    // such as 1990-07-09 with 10 characters, is a full birth date.
    if (!birth.isEmpty()) {
        if (!birth.contains(u'-'))
            AddWhereCond(birth, d.yearsBetween(u"BirthDay"_s, d.nowDateTime()), QString(), u"Val"_s);
        else if (birth.size() == 5 || birth.size() == 11)
            AddWhereCond(birth, d.monthDay(u"BirthDay"_s), QString(), u"text"_s);
        else
            AddWhereCond(birth, u"BirthDay"_s, QString(), u"Date"_s);
    }
    // The state box decides which date is meant; with 全部 both columns are passed.
    if (const QString date = m_date->text(); !date.isEmpty()) {
        if (m_state->currentText() == u"在职"_s)
            AddWhereCond(date, u"InJobDate"_s, QString(), u"Date"_s);
        else if (m_state->currentText() == u"已离职"_s)
            AddWhereCond(date, u"OutJobDate"_s, QString(), u"Date"_s);
        else
            AddWhereCond(date, u"InJobDate"_s, u"OutJobDate"_s, u"Date"_s);
    }
    // The table name and ID key make the result editable, so grid edits can be written back to
    // Employee although EmpOld is a computed column.
    attempt(u"查询技师出错"_s, [&] {
        m_grid->setRecordset(DBConn().queryEditable(
            u"select *,"_s + d.yearsBetween(u"BirthDay"_s, d.nowDateTime()) + u" AS EmpOld from Employee"_s
                + G.QueryWhere + u" Order By EmpCode"_s,
            u"Employee"_s, u"ID"_s, G.QueryWhereParams));
    });
}

// Decides whether a typed value is accepted; setting e.cancel rejects it. A code must exist before
// any other cell can be filled, so on a new row it has to be entered first. When the code cell
// itself is edited, the new value is judged, since the grid still holds the old one.
void frmEmploy::beforeCellUpdate(GridCellUpdate &e)
{
    auto refuse = [&](const QString &text, const QString &title = Title) {
        Messages::show(this, text, title, Messages::Warning);
        e.cancel = true;
    };
    const bool codeEdit = e.caption == u"技师号"_s;
    const QString code = (codeEdit ? e.newValue : m_grid->value(u"技师号"_s)).toString();
    if (code.trimmed().isEmpty())
        return refuse(TechnicianRecord::EmptyCode);
    if (codeEdit) {
        if (!e.oldValue.toString().isEmpty()) {
            e.cancel = true;   // a code once set is changed only in the editor
            return;
        }
        if (const Check c = TechnicianRecord::blankCheck(code))
            return refuse(c->message);
        // Starts as taken and is cleared only by a completed check; a database error cancels the
        // edit as well. The row's own Id is passed along, which is 0 for a new row because its Id
        // is null.
        bool taken = true;
        if (!attempt(u"检查技师号出错"_s, [&] { taken = TechnicianRecord::codeTaken(code, m_grid->value(u"Id"_s).toInt()); })) {
            e.cancel = true;
            return;
        }
        if (taken)
            return refuse(TechnicianRecord::DuplicateCode);
        m_grid->setValue(u"工号助记码"_s, TechnicianRecord::mnemonic(code));
    }
    const QDate today = QDate::currentDate();
    if (m_grid->value(u"Id"_s).isNull()) {
        // a new row: its defaults fill only what is still empty
        if (m_grid->value(u"入职日期"_s).toString().isEmpty())
            m_grid->setValue(u"入职日期"_s, today.toString(u"yyyy-MM-dd"_s));
        if (m_grid->value(u"出生日期"_s).toString().isEmpty())
            m_grid->setValue(u"出生日期"_s,
                             TechnicianRecord::listDefaultBirth(g().CfgEmpOld, today).toString(u"yyyy-MM-dd"_s));
        if (m_grid->value(u"性别"_s).toString().isEmpty())
            m_grid->setValue(u"性别"_s, 0);
    } else if (!m_grid->text(u"离职日期"_s).isEmpty()) {
        // The row-change handler already locks such rows; this refuses an edit that still arrives
        // here, and says why.
        return refuse(u"该技师已离职，你不能再修改他的资料！"_s, LeftTitle);
    }
}

void frmEmploy::openItems()
{
    if (m_allowedItems.isEmpty() || m_grid->value(u"Id"_s).isNull())
        return;
    m_items->open(m_grid, ItemsColumn, PickListPanel::Centred);
}

// Lists the ids of the loaded rows, so the report follows the grid and not the filter boxes as
// they stand now. Ids 3, 7 and 12 give "{Employee.ID} in [3,7,12]"; with no ids the formula asks
// for ID 0 instead of leaving the brackets empty. Rows without an id are skipped.
QString frmEmploy::printSelection() const
{
    QStringList ids;
    Recordset &rs = m_grid->recordset();
    const int id = rs.fieldIndex(u"ID"_s);
    for (int r = 0; r < rs.recordCount(); ++r)
        if (!rs.valueAt(r, id).isNull())
            ids << QString::number(rs.valueAt(r, id).toLongLong());
    if (ids.isEmpty())
        return u"{Employee.ID}=0"_s;
    return u"{Employee.ID} in ["_s + ids.join(u',') + u"]"_s;
}

// Uses the report template when its file exists, otherwise prints the grid as it stands under the
// window's title.
void frmEmploy::print()
{
    const QString path = ReportEngine::templatePath(u"EmployeeList.rpt"_s);
    if (ReportEngine::templateExists(path)) {
        ReportEngine r;
        r.setTemplate(path);
        r.setSelectionFormula(printSelection());
        printReport(this, r);
        return;
    }
    GridPrintSettings settings;
    settings.header = windowTitle();
    GridPrintPreview(this, m_grid->view(), settings);
}

// Opens the editor in the given mode. Edit stops on a row without a code but goes on when there is
// no row at all; InJob and Remove need a code, and InJob also a leaving date, since it reuses the
// number of someone who has left.
void frmEmploy::edit(const QString &mode)
{
    const bool hasRow = m_grid->currentRow() >= 0 && !m_grid->isOnNewRowLine();
    const QString code = hasRow ? m_grid->text(u"技师号"_s) : QString();
    if (mode == u"Edit"_s && hasRow && code.isEmpty())
        return;
    if ((mode == u"InJob"_s || mode == u"Remove"_s) && code.isEmpty())
        return;
    if (mode == u"InJob"_s && m_grid->text(u"离职日期"_s).isEmpty())
        return;
    // A half-typed row has to be stored before its recordset is handed over; if it cannot be
    // written, the editor does not open.
    if (!m_grid->writeRow())
        return;
    EditNavigation::handOver(m_grid->recordset(), mode, QVariant(), mode == u"AddNew"_s, u"ID"_s);
    if (mode == u"AddNew"_s)
        g().EditRecordPos = 0;
    Windows::open(u"frmEmp_Edit"_s, Windows::NewInstance, this);
    // Releases the shared handle to the old rows before the list is queried afresh.
    g().EditRecordset = Recordset();
    requeryKeepingPlace();
}

// Remembers the top visible row and the current row's distance from it, as row numbers. With top
// 40 and current 45 the offset is 5; if only 43 rows come back, top stays 40 and the current row
// becomes 42, the last one.
void frmEmploy::requeryKeepingPlace()
{
    QTableView *view = m_grid->view();
    int top = view->rowAt(0);
    if (top < 0)
        top = 0;
    int current = m_grid->currentRow();
    // With no current row, or on the line for a new one, the top row takes its place and the
    // offset is 0.
    if (current < 0 || m_grid->isOnNewRowLine())
        current = top;
    const int offset = current - top;
    attempt(u"刷新技师列表出错"_s, [this] { m_grid->requery(); });
    const int count = m_grid->rowCount();
    if (count == 0)
        return;
    top = std::min(top, count - 1);
    view->doItemsLayout();   // the scroll range of the new rows, before scrolling
    view->verticalScrollBar()->setValue(top);
    m_grid->setCurrentRow(std::min(top + offset, count - 1));
    // Making a row current can scroll the view, so the top row is set a second time.
    view->verticalScrollBar()->setValue(top);
}

void frmEmploy::deleteTechnician()
{
    if (m_grid->currentRow() < 0 || m_grid->value(u"Id"_s).isNull())
        return;
    if (m_grid->text(u"离职日期"_s).isEmpty()
        && !Messages::question(this, u"该技师未离职，确认要删除吗？"_s, LeftTitle))
        return;
    if (!Messages::question(this, u"是否要确认要删除该技师吗？"_s, LeftTitle))
        return;
    const QVariant id = m_grid->value(u"Id"_s).toLongLong();
    const QString code = m_grid->value(u"技师号"_s).toString();
    QString refusal;
    // The refusal is looked up inside the transaction that deletes, so check and delete belong
    // together. A refusal returns without a commit and attempt can still report success, which is
    // why refusal is tested before done. After a database error neither branch applies and the
    // list stays as it was.
    const bool done = attempt(u"删除技师出错"_s, [&] {
        Transaction tx;
        refusal = TechnicianRecord::deleteRefusal(code);
        if (!refusal.isEmpty())
            return;
        DBConn().exec(u"delete from Employee where ID=?"_s, {id});
        tx.commit();
    });
    if (!refusal.isEmpty()) {
        Messages::show(this, refusal, Title, Messages::Warning);
        return;
    }
    if (done)
        requeryKeepingPlace();
}

namespace {
// the copy's questions, caption and progress on the list window
class CopyHost : public StaffCopy::Host, public ProgressReport {
public:
    // Both pointers are borrowed: the host lives on the stack of copyToStaff, and the window and
    // its bar outlive it.
    CopyHost(frmEmploy *w, QProgressBar *bar) : m_w(w), m_bar(bar) {}
    bool confirm(const QString &text) override { return Messages::question(m_w, text, u"提示"_s, true); }
    void inform(const QString &text, const QString &title) override { Messages::info(m_w, text, title); }
    void warn(const QString &text, const QString &title) override { Messages::warning(m_w, text, title); }
    void setCaption(const QString &text) override { m_w->setWindowTitle(text); }
    void begin(int total) override
    {
        m_bar->setRange(0, total);
        m_bar->setValue(0);
        m_bar->show();
    }
    // Steps are relative: step(10) at 30 moves the bar to 40.
    void step(int steps) override { m_bar->setValue(m_bar->value() + steps); }
    void end() override { m_bar->hide(); }

private:
    frmEmploy *m_w;
    QProgressBar *m_bar;
};
}

// One object plays both roles, so it is passed twice: as the host that asks and informs, and as
// the progress report.
void frmEmploy::copyToStaff()
{
    CopyHost host(this, m_progress);
    try {
        StaffCopy::run(host, &host);
    } catch (const DbError &e) {
        errorBox(u"导出技师信息出错"_s, e.text());
    }
}
