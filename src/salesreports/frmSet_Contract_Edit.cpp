#include "frmSet_Contract_Edit.h"

#include "ContractRegister.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/DateTimeBox.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const char *const kTools[][2] = {{"Add", "新 增"},  {"Edit", "修 改"},         {"Del", "删 除"},
                                 {"Save", "保 存"}, {"CancelChange", "取消更改"}, {"Quit", "退 出"}};
}

frmSet_Contract_Edit::frmSet_Contract_Edit(QWidget *parent) : FormWindow(u"合约单位编辑"_s, parent)
{
    setObjectName(u"frmSet_Contract_Edit"_s);
    m_bar = new QToolBar(this);
    m_bar->setAccessibleName(u"工具栏"_s);
    for (const auto &t : kTools) {
        const QString key = QString::fromLatin1(t[0]);
        QAction *a = m_bar->addAction(QString::fromUtf8(t[1]));
        a->setObjectName(key);
        m_tools.insert(key, a);
    }
    layout()->setMenuBar(m_bar);
    connect(m_tools[u"Add"_s], &QAction::triggered, this, [this] { addContract(); });
    connect(m_tools[u"Edit"_s], &QAction::triggered, this, [this] { editContract(); });
    connect(m_tools[u"Del"_s], &QAction::triggered, this, [this] { deleteContract(); });
    connect(m_tools[u"Save"_s], &QAction::triggered, this, [this] { SaveContract(); });
    connect(m_tools[u"CancelChange"_s], &QAction::triggered, this, [this] { cancelChange(); });
    connect(m_tools[u"Quit"_s], &QAction::triggered, this, [this] { close(); });

    auto text = [this](const char *column, const char *label) {
        auto *box = addField(QString::fromUtf8(label), new QLineEdit);
        m_texts.insert(QString::fromLatin1(column), box);
        setRefusalFocus(QString::fromLatin1(column), box);
        connect(box, &QLineEdit::textChanged, this, [this] { changed(); });
        m_fields << box;
    };
    auto date = [this](const QString &label) {
        auto *box = addField(label, new DateTimeBox(DateTimeBox::Date));
        connect(box, &QDateTimeEdit::dateChanged, this, [this] { changed(); });
        m_fields << box;
        return box;
    };
    text("ContractNo", "合约号");
    text("ContractName", "单位名称");
    text("Addr", "地 址");
    text("PostCode", "编邮");
    m_date[0] = date(u"签订日期"_s);
    m_date[1] = date(u"有效期"_s);
    m_date[2] = date(u"至"_s);
    auto *sale = new QWidget;
    auto *saleRow = new QHBoxLayout(sale);
    saleRow->setContentsMargins(0, 0, 0, 0);
    auto *options = new QButtonGroup(this);
    const QString optionText[] = {u"楼面员工"_s, u"技师"_s};
    for (int i = 0; i < 2; ++i) {
        m_option[i] = new QRadioButton(optionText[i]);
        m_option[i]->setAccessibleName(optionText[i]);
        options->addButton(m_option[i], i);
        saleRow->addWidget(m_option[i]);
        connect(m_option[i], &QRadioButton::clicked, this, [this, i] { fillSaleUsers(i); });
    }
    m_saleUser = new QComboBox;
    m_saleUser->setEditable(true);
    m_saleUser->setAccessibleName(u"销售人"_s);
    saleRow->addWidget(m_saleUser, 1);
    addField(u"销售人"_s, sale);
    setRefusalFocus(u"SaleUser"_s, m_saleUser);
    connect(m_saleUser, &QComboBox::editTextChanged, this, [this] { changed(); });
    connect(m_saleUser, &QComboBox::activated, this, [this] { changed(); });
    m_fields << m_option[0] << m_option[1] << m_saleUser;
    text("BankName", "银行名称");
    text("BankCode", "银行帐号");
    text("Contact", "联系人");
    text("Tel", "联系电话");
    text("Department", "部门");
    text("Duty", "职务");
    text("TelMobile", "手 机");
    text("Fax", "传真");
    text("EMail", "电子邮件");
    m_remark = addField(u"备 注"_s, new QPlainTextEdit);
    m_remark->setMaximumHeight(80);
    setRefusalFocus(u"Remark"_s, m_remark);
    connect(m_remark, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    m_fields << m_remark;

    m_id = g().ContractEditID;
    m_record = std::make_unique<RecordSave>(this);
    LoadContract();
}

bool frmSet_Contract_Edit::fieldsEnabled() const
{
    return m_texts.value(u"ContractNo"_s)->isEnabled();
}

void frmSet_Contract_Edit::setMode(Mode m)
{
    const bool view = m == View;
    m_tools[u"Add"_s]->setEnabled(view);
    m_tools[u"Edit"_s]->setEnabled(view);
    m_tools[u"Del"_s]->setEnabled(view);
    m_tools[u"Save"_s]->setEnabled(false);
    m_tools[u"CancelChange"_s]->setEnabled(!view);
    for (QWidget *f : m_fields)
        f->setEnabled(!view);
}

void frmSet_Contract_Edit::changed()
{
    if (!m_loading && fieldsEnabled())
        m_tools[u"Save"_s]->setEnabled(true);
}

void frmSet_Contract_Edit::LoadContract()
{
    m_loading = true;
    try {
        if (m_id == 0) {
            const QDate today = QDate::fromString(GetServerTime().left(10), u"yyyy-MM-dd"_s);
            for (QLineEdit *box : std::as_const(m_texts))
                box->clear();
            m_texts[u"ContractNo"_s]->setText(ContractRegister::nextContractNo());
            m_date[0]->setDate(today);
            m_date[1]->setDate(today);
            m_date[2]->setDate(today.addMonths(240));
            m_saleUser->setEditText(QString());
            m_remark->clear();
            setMode(New);
        } else {
            Recordset r = DBConn().query(u"SELECT * FROM Contracts WHERE ID=?"_s, {m_id});
            r.setEditable(u"Contracts"_s, u"ID"_s);
            r.moveFirst();
            m_row = r;
            if (r.eof()) {
                m_loading = false;
                info(u"系统出错，未能找到该合约，可能是已被删除。"_s);
                return;
            }
            for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it)
                it.value()->setText(r.text(it.key()));
            const QString dates[] = {u"ContractDate"_s, u"StartDate"_s, u"EndDate"_s};
            for (int i = 0; i < 3; ++i)
                m_date[i]->setDate(QDate::fromString(r.text(dates[i]).left(10), u"yyyy-MM-dd"_s));
            m_saleUser->setEditText(r.text(u"SaleUser"_s));
            m_remark->setPlainText(r.text(u"Remark"_s));
            setMode(View);
        }
    } catch (const DbError &e) {
        errorBox(u"加载时出错，原因："_s, e.text());
    }
    m_loading = false;
    m_record->shown();
}

void frmSet_Contract_Edit::fillSaleUsers(int option)
{
    const QString kept = m_saleUser->currentText();
    m_loading = true;
    m_saleUser->clear();
    m_saleUser->setEditText(kept);
    const QString sql = option == 0 ? u"SELECT Code, Name FROM S_Employee WHERE Code<>'' AND Leave_Date IS NULL"
                                      " AND LevelB<>'技师' ORDER BY Code"_s
                                    : u"SELECT EmpCode, EmpName FROM Employee WHERE EmpCode<>'' AND OutJobDate IS NULL"
                                      " ORDER BY EmpCode"_s;
    attempt(u"加载时出错，原因："_s, [&] {
        Recordset r = DBConn().query(sql);
        for (r.moveFirst(); !r.eof(); r.moveNext())
            m_saleUser->addItem(r.value(1).isNull() ? r.value(0).toString()
                                                    : r.value(0).toString() + u"  "_s + r.value(1).toString());
    });
    m_saleUser->setEditText(kept);
    m_loading = false;
}

void frmSet_Contract_Edit::SaveContract()
{
    QLineEdit *no = m_texts[u"ContractNo"_s];
    const bool dirty = m_tools[u"Save"_s]->isEnabled();
    m_loading = true;
    no->setText(no->text().trimmed());
    m_loading = false;
    ContractRegister::Contract c;
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it)
        c.texts.insert(it.key(), it.value()->text());
    c.texts.insert(u"SaleUser"_s, m_saleUser->currentText());
    c.texts.insert(u"Remark"_s, m_remark->toPlainText());
    c.contractDate = m_date[0]->date();
    c.startDate = m_date[1]->date();
    c.endDate = m_date[2]->date();
    ContractRegister::Saved saved;
    const bool editing = m_id != 0 && m_row.isOpen() && !m_row.eof();
    const bool written = attempt(u"保存时出错，原因："_s, [&] {
        if (!editing) {
            saved = ContractRegister::save(m_id, c);
            return;
        }
        m_record->write(
            m_row, [&] { saved = ContractRegister::save(m_id, c, &m_row); },
            [this] {
                LoadContract();
                setMode(Edit);
            });
    });
    if (!written) {
        m_tools[u"Save"_s]->setEnabled(dirty);
        return;
    }
    if (saved.refusal) {
        m_tools[u"Save"_s]->setEnabled(dirty);
        refuse(*saved.refusal);
        return;
    }
    m_id = saved.id;
    m_loading = true;
    m_saleUser->setEditText(m_saleUser->currentText().trimmed());
    m_loading = false;
    setMode(View);
    g().ContractSaved = 1;
}

void frmSet_Contract_Edit::deleteContract()
{
    if (m_id == 0)
        return;
    if (!ask(u"是否要删除该合约单位？"_s, true))
        return;
    Check refused;
    if (!attempt(u"删除时出错，原因："_s, [&] { refused = ContractRegister::remove(m_id); }))
        return;
    if (refused) {
        // a contract deleted elsewhere: the list reads the register again
        if (refused->message == ContractRegister::notFoundText())
            g().ContractSaved = 1;
        info(refused->message);
        return;
    }
    g().ContractSaved = 1;
    m_closing = true;
    close();
}

void frmSet_Contract_Edit::addContract()
{
    if (m_tools[u"Save"_s]->isEnabled() && !ask(u"该合约已更改，是否不保存？"_s, true))
        return;
    m_id = 0;
    LoadContract();
}

void frmSet_Contract_Edit::editContract()
{
    setMode(Edit);
}

void frmSet_Contract_Edit::cancelChange()
{
    if (m_tools[u"Save"_s]->isEnabled() && !ask(u"该合约已更改，是否撤消更改的操作？"_s, false))
        return;
    LoadContract();
}

void frmSet_Contract_Edit::closeEvent(QCloseEvent *e)
{
    if (!m_closing && m_tools[u"Save"_s]->isEnabled() && !ask(u"该合约已更改，是否不保存而退出？"_s, true)) {
        e->ignore();
        return;
    }
    FormWindow::closeEvent(e);
}
