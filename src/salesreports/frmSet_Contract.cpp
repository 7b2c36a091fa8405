#include "frmSet_Contract.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Windows.h"

#include <QLineEdit>
#include <QShowEvent>

using namespace Qt::StringLiterals;

frmSet_Contract::frmSet_Contract(QWidget *parent) : FunctionWindow(u"合约单位"_s, parent)
{
    setObjectName(u"frmSet_Contract"_s);
    addTool(u"Query"_s, u"查 询"_s, [this] { QueryContracts(); });
    addTool(u"Add"_s, u"新 增"_s, [this] { editContract(0); });
    addTool(u"Edit"_s, u"明 细"_s, [this] { editCurrent(); });
    addTool(u"PrintTable"_s, u"打印表格"_s, [this] {
        GridPrintSettings settings;
        settings.header = windowTitle();
        GridPrintPreview(this, m_grid->view(), settings);
    });
    addTool(u"Close"_s, u"退 出"_s, [this] { close(); });
    const QString labels[] = {u"合约号"_s, u"单位名称"_s, u"联系人"_s, u"联系电话"_s, u"手机"_s};
    for (int i = 0; i < 5; ++i) {
        m_search[i] = addQueryField(labels[i], new QLineEdit);
        connect(m_search[i], &QLineEdit::returnPressed, this, [this] { QueryContracts(); });
    }
    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"合约单位"_s);
    m_grid->setCaption(u"合约单位"_s);
    m_grid->setColumns({GridColumn(u"编号"_s, u"ID"_s), GridColumn(u"合约号"_s, u"ContractNo"_s),
                        GridColumn(u"合约单位"_s, u"ContractName"_s),
                        GridColumn(u"签订日期"_s, u"ContractDate"_s).date(),
                        GridColumn(u"有效开始日期"_s, u"StartDate"_s).date(),
                        GridColumn(u"有效结束日期"_s, u"EndDate"_s).date(), GridColumn(u"销售人"_s, u"SaleUser"_s),
                        GridColumn(u"信用额"_s, u"ARCredit"_s), GridColumn(u"应收帐额"_s, u"ARMoney"_s),
                        GridColumn(u"银行名称"_s, u"BankName"_s), GridColumn(u"银行帐号"_s, u"BankCode"_s),
                        GridColumn(u"联系人"_s, u"Contact"_s), GridColumn(u"联系电话"_s, u"Tel"_s),
                        GridColumn(u"手机"_s, u"TelMobile"_s), GridColumn(u"传真"_s, u"Fax"_s),
                        GridColumn(u"电子邮件"_s, u"EMail"_s), GridColumn(u"地址"_s, u"Addr"_s),
                        GridColumn(u"备注"_s, u"Remark"_s), GridColumn(u"操作员"_s, u"UserCode"_s),
                        GridColumn(u"操作时间"_s, u"ModiTime"_s)});
    m_grid->setReadOnly();
    // a double-click on a header or the empty area reaches no cell
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            editCurrent();
    });
    setRecordCounter(m_grid, RecordCounter::Plain);
}

void frmSet_Contract::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    attempt(u"加载时出错，原因："_s, [] { ContractRegister::fillHelpTexts(); });
    QueryContracts();
}

void frmSet_Contract::QueryContracts()
{
    QStringList texts;
    for (QLineEdit *box : m_search) {
        if (box->text().contains(u'\'') || box->text().contains(u'"')) {
            info(u"合约号、单位名称、联系人、联系电话或手机不能包括有引号"_s);
            return;
        }
        texts << box->text();
    }
    m_query = ContractRegister::listQuery(texts);
    requery();
}

void frmSet_Contract::requery()
{
    try {
        m_grid->setRecordset(DBConn().query(m_query.sql, m_query.params));
    } catch (const DbError &e) {
        errorBox(u"加载时出错，原因："_s, e.text());
    }
}

void frmSet_Contract::editCurrent()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const QVariant id = m_grid->valueAt(row, u"ID"_s);
    if (id.isNull() || id.toString().isEmpty())
        return;
    editContract(id.toInt());
}

void frmSet_Contract::editContract(int id)
{
    g().ContractEditID = id;
    g().ContractSaved = 0;
    Windows::open(u"frmSet_Contract_Edit"_s, Windows::Modal, this);
    if (g().ContractSaved)
        requery();
}
