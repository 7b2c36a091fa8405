#include "salaries/B_S_Item.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportFormula.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

B_S_Item::B_S_Item(QWidget *parent) : FunctionWindow(u"设置薪资项目"_s, parent)
{
    setObjectName(u"B_S_Item"_s);
    addTool(u"Add"_s, u"添加"_s, [this] { addTable(); })->setToolTip(u"添加新的工资表名"_s);
    addTool(u"Edit"_s, u"改名及重置"_s, [this] { editTable(); })->setToolTip(u"修改当前工资表名称"_s);
    addTool(u"Print"_s, u"打印"_s, [this] { print(); })->setToolTip(u"打印当前工资表"_s);
    addTool(u"Close"_s, u"关闭"_s, [this] { close(); })->setToolTip(u"关闭本窗口"_s);

    m_tables = addQueryField(u"薪资表名:"_s, new QComboBox);
    m_tables->setMinimumWidth(180);
    connect(m_tables, &QComboBox::activated, this, [this](int i) { selectTable(i); });
    m_ranks = addQueryField(u"适用级别:"_s, new QLineEdit);
    m_ranks->setReadOnly(true);
    m_ranks->setMinimumWidth(240);

    m_grid = addGrid();
    m_grid->setReadOnly();
    m_grid->onRowChange([this](int) { showItem(); });

    auto *frame = new QGroupBox(this);
    auto *form = new QGridLayout(frame);
    m_code = new QLabel(u"S0"_s, frame);
    m_code->setAccessibleName(u"项目代码"_s);
    const auto labelled = [&](const QString &caption, QWidget *box, int row, int col, int span = 1) {
        auto *l = new QLabel(caption, frame);
        l->setBuddy(box);
        box->setAccessibleName(QString(caption).remove(u':'));
        form->addWidget(l, row, col);
        form->addWidget(box, row, col + 1, 1, span);
    };
    form->addWidget(m_code, 0, 0);
    m_name = new QLineEdit(frame);
    labelled(u"项目名称:"_s, m_name, 0, 1);
    m_carry = new QLineEdit(frame);
    labelled(u"继承上月项目代号:"_s, m_carry, 0, 3);
    m_order = new QLineEdit(frame);
    labelled(u"顺序:"_s, m_order, 0, 5);
    m_formula = new QPlainTextEdit(frame);
    m_formula->setFixedHeight(60);
    m_formula->setTabChangesFocus(true);
    labelled(u"计算公式:"_s, m_formula, 1, 1, 5);
    m_print = new QCheckBox(u"允许打印"_s, frame);
    m_print->setAccessibleName(m_print->text());
    form->addWidget(m_print, 0, 7);
    m_save = new QPushButton(u"保存"_s, frame);
    m_save->setAccessibleName(m_save->text());
    m_save->setEnabled(false);
    form->addWidget(m_save, 1, 7);
    body()->addWidget(frame);
    m_record = std::make_unique<RecordSave>(frame);
    setRefusalFocus(Salaries::kOrderBox, m_order);

    const auto edited = [this] {
        if (!m_showing)
            m_save->setEnabled(true);
    };
    for (QLineEdit *b : {m_name, m_carry, m_order})
        connect(b, &QLineEdit::textChanged, this, edited);
    connect(m_formula, &QPlainTextEdit::textChanged, this, edited);
    connect(m_print, &QCheckBox::clicked, this, edited);
    connect(m_save, &QPushButton::clicked, this, [this] { saveItem(); });

    setRecordCounter(m_grid);
    g().DialogOK = 0;
    try {
        Recordset items = DBConn().query(u"select * from S_Item order by ItemFlag,S_Ord"_s);
        items.setEditable(u"S_Item"_s, u"id"_s);   // the item's save: only what was typed, over what was read
        m_grid->setRecordset(items);
    } catch (const DbError &e) {
        errorBox(u"读取薪资项目出错"_s, e.text());
    }
    LoadSalaryTables();
    BindItemGrid();
    showItem();
    setWindowState(Qt::WindowMaximized);
}

void B_S_Item::LoadSalaryTables()
{
    m_ranks->clear();
    try {
        m_entries = Salaries::ReadSalaryTables();
    } catch (const DbError &e) {
        errorBox(u"读取薪资表出错"_s, e.text());
        m_entries.clear();
    }
    m_tables->clear();
    if (m_entries.isEmpty()) {
        Messages::info(this, u"没有设置薪资表名称信息！"_s, u"错误"_s);
        m_grid->recordset().setFilter(u"ItemFlag=-1"_s);
        m_grid->refresh();
        return;
    }
    for (const Salaries::SalaryTable &t : std::as_const(m_entries))
        m_tables->addItem(t.name);
    selectTable(0);
}

void B_S_Item::selectTable(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_tables->setCurrentIndex(index);
    m_grid->recordset().setFilter(u"ItemFlag=%1"_s.arg(m_entries.at(index).itemFlag));
    m_ranks->setText(m_entries.at(index).ranks);
    BindItemGrid();
}

int B_S_Item::selectedFlag() const
{
    const int i = m_tables->currentIndex();
    return i >= 0 && i < m_entries.size() ? m_entries.at(i).itemFlag : -1;
}

void B_S_Item::BindItemGrid()
{
    if (g().DialogOK != 0 && selectedFlag() >= 0) {
        Recordset &rs = m_grid->recordset();
        rs.setFilter(QString());
        attempt(u"读取薪资项目出错"_s, [&] { rs.requery(); });
        rs.setFilter(u"ItemFlag=%1"_s.arg(selectedFlag()));
        m_ranks->setText(m_entries.at(m_tables->currentIndex()).ranks);
    }
    g().DialogOK = 0;
    m_grid->setColumns({
        GridColumn(u"id"_s, u"id"_s).hidden(),
        GridColumn(u"项目代码"_s, u"S_CODE"_s).width(800 / 15),
        GridColumn(u"项目名称"_s, u"S_Name"_s).width(1500 / 15),
        GridColumn(u"计算公式"_s, u"S_CAL"_s).width(4500 / 15),
        GridColumn(u"薪资表名称"_s, u"S_RepName"_s).width(2400 / 15),
        GridColumn(u"继承上月项目"_s, u"Last_Code"_s).width(1200 / 15),
        GridColumn(u"允许打印"_s, u"S_DISP"_s).values({{1, u"是"_s}, {0, u"否"_s}}),
        GridColumn(u"排列顺序"_s, u"S_Ord"_s),
        GridColumn(u"序号"_s, u"ItemFlag"_s),
    });
    m_grid->refresh();
}

void B_S_Item::showItem()
{
    m_showing = true;
    m_carry->clear();
    m_name->clear();
    m_formula->clear();
    if (m_grid->hasCurrentRow()) {
        m_code->setText(m_grid->value(u"S_CODE"_s).toString());
        m_carry->setText(m_grid->value(u"Last_Code"_s).toString());
        m_name->setText(m_grid->value(u"S_Name"_s).toString());
        m_formula->setPlainText(m_grid->value(u"S_CAL"_s).toString());
        m_order->setText(m_grid->value(u"S_Ord"_s).toString());
        m_print->setChecked(m_grid->value(u"S_DISP"_s).toInt() == 1);
        m_itemId = m_grid->value(u"id"_s).toInt();
    }
    m_save->setEnabled(false);
    m_record->shown();
    m_showing = false;
}

void B_S_Item::saveItem()
{
    const QString formula = m_formula->toPlainText();
    const Checked<int> order = Salaries::CheckItem(m_name->text(), formula, m_carry->text(), m_order->text());
    if (!order.passed()) {
        refuse(*order.refusal, Messages::Information, u"错误"_s);
        return;
    }
    if (!Messages::question(this, u"一定要保存刚才的修改？"_s, u"保存"_s))
        return;
    const int id = m_itemId;
    Recordset &rs = m_grid->recordset();
    const bool saved = attempt(u"保存薪资项目出错"_s, [&] {
        if (!rs.find(u"id=%1"_s.arg(id)))
            throw DbConflict(Recordset::conflictText());
        m_record->write(
            rs,
            [&] {
                rs.setValue(u"S_DISP"_s, m_print->isChecked() ? 1 : 0);
                rs.setValue(u"Last_Code"_s, m_carry->text());
                rs.setValue(u"S_Name"_s, m_name->text());
                rs.setValue(u"S_Ord"_s, order.value);
                rs.setValue(u"S_CAL"_s, formula);
                rs.update();
            },
            [&] {
                m_grid->refresh();
                showItem();
            });
    });
    if (!saved) {
        m_save->setEnabled(!m_record->typedBoxes().isEmpty());
        return;
    }
    attempt(u"读取薪资项目出错"_s, [&] { m_grid->requery(u"id=%1"_s.arg(id)); });
    BindItemGrid();
    showItem();
}

void B_S_Item::addTable()
{
    g().FindFormula.clear();
    g().EditRecordID = -1;
    g().DialogOK = 0;
    Windows::open(u"B_Set_Salary"_s, Windows::Modal, this);
    if (g().DialogOK <= 0)
        return;
    attempt(u"读取薪资项目出错"_s, [&] { m_grid->recordset().requery(); });
    g().DialogOK = 0;
    LoadSalaryTables();
    if (m_tables->count() > 0)
        selectTable(m_tables->count() - 1);
    showItem();
}

void B_S_Item::editTable()
{
    if (!m_grid->hasCurrentRow()) {
        Messages::info(this, u"没有选定员工，不能编辑！"_s, u"错误"_s);
        return;
    }
    const int flag = selectedFlag();
    g().DialogOK = 0;
    g().EditRecordID = flag;
    g().FindFormula = m_tables->currentText();
    Windows::open(u"B_Set_Salary"_s, Windows::Modal, this);
    if (g().DialogOK <= 0)
        return;
    attempt(u"读取薪资项目出错"_s, [&] { m_grid->recordset().requery(); });
    g().DialogOK = 0;
    LoadSalaryTables();
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).itemFlag == flag)
            selectTable(i);
    showItem();
}

void B_S_Item::print()
{
    if (!m_grid->hasCurrentRow())
        return;
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(u"b_Sitem.rpt"_s));
    report.setSelectionFormula(u"{S_Item.ItemFlag}=%1"_s.arg(selectedFlag()));
    report.setFormula(0, QString());
    report.setFormula(1, u"ycczym= "_s + formulaQuoted(loginUser()));
    printReport(this, report);
}
