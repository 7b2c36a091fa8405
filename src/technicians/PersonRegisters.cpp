#include "PersonRegisters.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
struct Register {
    const char *option;
    const char *table;
    // the columns between 姓名 and 操作员: caption, field
    QList<std::pair<const char *, const char *>> columns;
    bool endFollowsStart;   // an empty end date takes the start date
};

const Register &reg(int index)
{
    static const Register regs[] = {
        {"请假缺勤登记", "PersonHoliday", {{"开始时间", "StartTime"}, {"结束时间", "EndTime"}, {"类型", "KindType"}, {"备注", "Explain"}}, true},
        {"考核登记", "PersonCheck", {{"考核开始日期", "StartTime"}, {"考核结束日期", "EndTime"}, {"考核类型", "KindName"}, {"备注", "Explain"}}, true},
        {"培训登记", "PersonTrain", {{"培训开始日期", "StartTime"}, {"培训结束日期", "EndTime"}, {"培训类型", "KindName"}, {"备注", "Explain"}}, true},
        {"体检登记", "PersonBody", {{"体检日期", "StartTime"}, {"体检项目", "KindName"}, {"备注", "Explain"}}, false},
        {"借领物品", "PersonBorrow", {{"借领日期", "StartTime"}, {"借领物品名称", "KindName"}, {"归还日期", "EndTime"}, {"备注", "Explain"}}, false},
    };
    return regs[index];
}
}

PersonRegisters::PersonRegisters(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        m_options[i] = new QRadioButton(QString::fromUtf8(reg(i).option), this);
        m_options[i]->setAccessibleName(m_options[i]->text());
        row->addWidget(m_options[i]);
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { choose(i); });
    }
    m_options[0]->hide();
    m_options[1]->setChecked(true);
    row->addStretch();
    m_print = new QPushButton(u"打印(&P)"_s, this);
    m_print->setAccessibleName(u"打印"_s);
    m_print->hide();
    connect(m_print, &QPushButton::clicked, this, [this] {
        GridPrintSettings settings;
        settings.header = m_grid->caption();
        GridPrintPreview(this, m_grid->view(), settings);
    });
    row->addWidget(m_print);
    layout->addLayout(row);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    m_counter = new QLabel(this);
    layout->addWidget(m_counter);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !Messages::question(this, FunctionWindow::deleteQuestion()); });
    connect(m_grid, &DataGrid::positionChanged, this, [this] { updateCounter(); });
}

void PersonRegisters::choose(int index)
{
    const int previous = m_index;
    // the row being edited is written before another register comes; a refused row stays
    if (m_grid->recordset().isOpen() && !m_grid->writeRow()) {
        m_options[previous]->setChecked(true);
        return;
    }
    m_index = index;
    m_options[index]->setChecked(true);
    if (loadRegister() || previous == index)
        return;
    m_index = previous;
    m_options[previous]->setChecked(true);
    loadRegister();
}

bool PersonRegisters::loadRegister()
{
    const Register &r = reg(m_index);
    QList<GridColumn> cols{GridColumn(u"工号"_s, u"EmpCode"_s).locked().width(60), GridColumn(u"姓名"_s, u"EmpName"_s).width(108)};
    for (const auto &[caption, field] : r.columns)
        cols << GridColumn(QString::fromUtf8(caption), QString::fromLatin1(field)).width(108);
    cols << GridColumn(u"操作员"_s, u"UserCode"_s).locked().width(60)
         << GridColumn(u"修改时间"_s, u"ModiTime"_s).dateTime();
    const QString code = m_code ? m_code() : QString();
    const QString name = m_name ? m_name() : QString();
    try {
        Recordset rs = DBConn().queryEditable(
            u"select * from %1 where EmpCode=? and (EmpName=? or COALESCE(EmpName,'A')='A') order by EmpCode,StartTime"_s
                .arg(QString::fromLatin1(r.table)),
            QString::fromLatin1(r.table), u"ID"_s, {code, name});
        m_grid->setColumns(cols);
        formatGrid();
        m_grid->setAllowAdd(m_adding);
        m_grid->setAllowDelete(true);
        m_grid->setRecordset(rs);
    } catch (const DbError &) {
        // a register that cannot be read gives way to the previous one (choose)
        m_grid->setRecordset(Recordset());
        updateCounter();
        return false;
    }
    m_grid->setCaption(code + u" - "_s + name + u"  "_s + QString::fromUtf8(r.option) + u"情况"_s);
    updateCounter();
    return true;
}

void PersonRegisters::formatGrid()
{
    if (m_index <= 2) {
        for (int c : {2, 3})
            m_index == 0 ? m_grid->column(c).dateTime() : m_grid->column(c).date();
        if (m_index == 0) {
            m_grid->column(2).width(140);
            m_grid->column(3).width(140);
        }
    } else {
        m_grid->column(2).date();
    }
    QList<GridValueItem> users;
    try {
        users = GridValues::fromQuery(u"select UserCode, ChineseName from Users"_s);
    } catch (const DbError &e) {
        Messages::error(this, u"读取操作员出错"_s, e.text());
    }
    m_grid->column(u"操作员"_s).values(users);
    if (m_index == 0)
        m_grid->column(u"类型"_s)
            .values({{0, u"病假"_s}, {1, u"事假"_s}, {2, u"其它假"_s}, {3, u"缺勤"_s}, {4, u"轮休"_s}})
            .dropDown();
}

void PersonRegisters::beforeCellUpdate(GridCellUpdate &e)
{
    auto empty = [&](int column) {
        const QVariant v = e.column == column ? e.newValue : m_grid->value(m_grid->column(column).caption);
        return v.isNull() || v.toString().isEmpty();
    };
    auto set = [&](int column, const QVariant &v) {
        if (e.column == column)
            e.newValue = v;
        else
            m_grid->setValue(m_grid->column(column).caption, v);
    };
    const QString code = m_code ? m_code() : QString();
    const QString name = m_name ? m_name() : QString();
    if (empty(0)) {
        set(0, code);
        set(1, name);
    }
    if (empty(1))
        set(1, name);
    const QDateTime now = QDateTime::currentDateTime();
    if (empty(2))
        set(2, m_index == 0 ? now.toString(u"yyyy-MM-dd hh:mm:ss"_s) : now.date().toString(u"yyyy-MM-dd"_s));
    if (reg(m_index).endFollowsStart && empty(3))
        set(3, e.column == 2 ? e.newValue : m_grid->value(m_grid->column(2).caption));
    const int n = m_grid->columnCount();
    set(n - 1, now.toString(u"yyyy-MM-dd hh:mm:ss"_s));
    set(n - 2, loginUser());
}

void PersonRegisters::updateCounter()
{
    const Recordset &rs = m_grid->recordset();
    const int count = rs.isOpen() ? rs.recordCount() : 0;
    const int row = m_grid->currentRow();
    m_counter->setText(RecordCounter::text(row >= 0 && row < count ? row + 1 : 0, count, RecordCounter::Prefixed));
}
