#include "techaccounts/frmrepEmpZh.h"
#include "core/data/MoneyRange.h"

#include "techaccounts/TechLedger.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/NumberRule.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/FillCombo.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/TreeUtil.h"

#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
const QString LedgerCaption = u"技师帐户情况表"_s;
const QString DayShown = u"yyyy年MM月dd日"_s;
const QString Tip = u"提示"_s;
QString twoBlanks(const QString &code, const QString &name) { return code + u"  "_s + name; }
}

frmrepEmpZh::frmrepEmpZh(QWidget *parent) : FunctionWindow(LedgerCaption, parent)
{
    setObjectName(u"frmrepEmpZh"_s);
    setToolMatch(LowerCaseKey);
    struct ToolDef {
        const char *key;
        const char16_t *caption, *tip;
    };
    static const ToolDef browse[] = {
        {"add", u"添加", u"添加技师帐户金额"}, {"Import", u"导入提成", u"自动导入当前月份的提成数据"},
        {"edit", u"修改", u"修改技师帐户金额"}, {"delete", u"删除", u"删除记帐记录"}, {nullptr, nullptr, nullptr},
        {"Print", u"当前技师", u"打印当前技师帐户"}, {"PrintAll", u"所有技师", u"打印全部技师帐户"},
        {"PrintTotal", u"汇总表", u"打印按项目汇总表"}, {nullptr, nullptr, nullptr}, {"Close", u"  关闭  ", u"关闭本窗口"},
        {"ok", u"确认", u""}, {nullptr, nullptr, nullptr}, {"undo", u"  取消  ", u""},
    };
    for (int i = 0; i < 13; ++i) {
        const ToolDef &t = browse[i];
        QAction *a;
        if (!t.key) {
            a = toolBar()->addSeparator();
        } else {
            a = addTool(QString::fromLatin1(t.key), QString::fromUtf16(t.caption));
            a->setToolTip(QString::fromUtf16(t.tip));
        }
        (i < 10 ? m_browseTools : m_editTools) << a;
    }
    onTool(u"close"_s, [this] { close(); });
    onTool(u"add"_s, [this] { add(); });
    onTool(u"edit"_s, [this] { edit(); });
    onTool(u"ok"_s, [this] { save(); });
    onTool(u"undo"_s, [this] { undo(); });
    onTool(u"delete"_s, [this] { remove(); });
    onTool(u"print"_s, [this] { print(0); });
    onTool(u"printall"_s, [this] { print(1); });
    onTool(u"printtotal"_s, [this] { print(2); });
    onTool(u"import"_s, [this] { import(); });
    statusBar()->hide();

    // the query frame
    auto *frame = new QGroupBox(u"查询条件"_s, this);
    frame->setAccessibleName(frame->title());
    auto *q = new QHBoxLayout(frame);
    m_period = new QCheckBox(u"记帐日期"_s, frame);
    q->addWidget(m_period);
    for (int i = 0; i < 4; ++i) {
        m_picker[i] = new DateTimeBox(QDate::currentDate());
        m_picker[i]->setDisplayFormat(DayShown);
        m_picker[i]->setCalendarPopup(true);
    }
    m_picker[0]->setAccessibleName(u"记帐日期"_s);
    m_picker[1]->setAccessibleName(u"至"_s);
    q->addWidget(m_picker[0]);
    q->addWidget(m_picker[1]);
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) {
        m_picker[0]->setEnabled(on);
        m_picker[1]->setEnabled(on);
    });
    m_kind = new QComboBox(frame);
    m_kind->setEditable(true);
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    m_kind->setAccessibleName(u"项目类别"_s);
    m_techFilter = new QLineEdit(frame);
    m_techFilter->setAccessibleName(u"工号姓名"_s);
    m_query = new QPushButton(u"查询"_s, frame);
    for (auto [label, w] : {std::pair<const char16_t *, QWidget *>{u"项目类别", m_kind}, {u"工号姓名", m_techFilter}}) {
        auto *l = new QLabel(QString::fromUtf16(label), frame);
        l->setBuddy(w);
        q->addWidget(l);
        q->addWidget(w);
    }
    q->addWidget(m_query);
    connect(m_query, &QPushButton::clicked, this, [this] { query(); });
    connect(m_techFilter, &QLineEdit::returnPressed, this, [this] { query(); });
    body()->addWidget(frame);

    // the tree, the grid and the entry panel
    auto *row = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setAccessibleName(u"工号姓名"_s);
    m_tree->setFixedWidth(170);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { selectTechnician(node); });
    row->addWidget(m_tree);
    auto *right = new QVBoxLayout;
    m_grid = new DataGrid(this);
    right->addWidget(m_grid, 1);
    row->addLayout(right, 1);
    body()->addLayout(row, 1);

    m_grid->setColumns({
        GridColumn(u"编号"_s, u"id"_s),
        GridColumn(u"员工号"_s, u"EmpCode"_s),
        GridColumn(u"员工姓名"_s, u"EmpName"_s),
        GridColumn(u"记帐日期"_s, u"InTime"_s).date(),
        GridColumn(u"项目类别"_s, u"ItemKind"_s),
        GridColumn(u"摘    要"_s, u"Discrible"_s),
        GridColumn(u"借方金额"_s, u"AddMoney"_s),
        GridColumn(u"贷方金额"_s, u"DecMoney"_s),
        GridColumn(u"记帐人"_s, u"UserCode"_s),
        GridColumn(u"记帐时间"_s, u"ModiTime"_s).monthDay(true),
        GridColumn(u"经手人"_s, u"AppName"_s),
        GridColumn(u"经手日期"_s, u"AppTime"_s).date(),
    });
    m_grid->setReadOnly();
    m_grid->view()->setAccessibleName(u"帐户明细"_s);
    m_grid->onHeaderClick([](int) {});   // this list does not sort
    m_grid->onColumnSetup([this] {
        attempt(u"查询时出现错误，原因："_s, [this] {
            m_grid->setValueItems(u"记帐人"_s, GridValues::fromQuery(u"select usercode,ChineseName from Users"_s));
        });
    });
    m_grid->onRowChange([this](int) { ShowCurrentEntry(); });

    m_panel = new QGroupBox(this);
    m_panel->setAccessibleName(u"记帐"_s);
    auto *form = new QGridLayout(m_panel);
    const char16_t *labels[BoxCount] = {u"工号姓名:", u"摘   要:", u"借方金额:", u"贷方金额:", u"帐户总余额:",
                                        u"经手人:", u"记帐人:", u"记帐时间:"};
    for (int b = 0; b < BoxCount; ++b) {
        m_box[b] = new QLineEdit(m_panel);
        m_box[b]->setAccessibleName(QString::fromUtf16(labels[b]).chopped(1).remove(u' '));
        selectAllOnFocus(m_box[b]);
    }
    m_box[TechBox]->setEnabled(false);
    for (Box b : {BalanceBox, UserBox, TimeBox})
        m_box[b]->setReadOnly(true);
    // plain decimal amounts only, so that "1,000" is never taken as 1
    const QRegularExpression plain(u"-?\\d*\\.?\\d*"_s);
    for (Box b : {DebitBox, CreditBox})
        m_box[b]->setValidator(new QRegularExpressionValidator(plain, m_box[b]));
    QPalette red = m_box[CreditBox]->palette();
    red.setColor(QPalette::Text, Qt::red);
    m_box[CreditBox]->setPalette(red);
    m_picker[3]->setToolTip(u"请用鼠标单击"_s);
    m_picker[2]->setAccessibleName(u"记帐日期"_s);
    m_picker[3]->setAccessibleName(u"经手日期"_s);
    m_picker[3]->installEventFilter(this);
    m_entryKind = new QComboBox(m_panel);
    m_entryKind->setEditable(true);
    m_entryKind->setInsertPolicy(QComboBox::NoInsert);
    m_entryKind->setAccessibleName(u"项目类别"_s);
    m_pickButton = new QPushButton(u"选择"_s, m_panel);
    auto place = [form, this](int r, int c, const QString &label, QWidget *w) {
        auto *l = new QLabel(label, m_panel);
        l->setBuddy(w);
        form->addWidget(l, r, c);
        form->addWidget(w, r, c + 1);
    };
    place(0, 0, QString::fromUtf16(labels[TechBox]), m_box[TechBox]);
    form->addWidget(m_pickButton, 0, 2);
    place(0, 3, u"记帐日期:"_s, m_picker[2]);
    place(1, 0, QString::fromUtf16(labels[TextBox]), m_box[TextBox]);
    place(1, 3, u"项目类别:"_s, m_entryKind);
    place(2, 0, QString::fromUtf16(labels[DebitBox]), m_box[DebitBox]);
    place(2, 3, QString::fromUtf16(labels[CreditBox]), m_box[CreditBox]);
    place(2, 5, QString::fromUtf16(labels[BalanceBox]), m_box[BalanceBox]);
    place(3, 0, QString::fromUtf16(labels[AppNameBox]), m_box[AppNameBox]);
    place(3, 3, u"经手日期:"_s, m_picker[3]);
    place(4, 0, QString::fromUtf16(labels[UserBox]), m_box[UserBox]);
    place(4, 3, QString::fromUtf16(labels[TimeBox]), m_box[TimeBox]);
    right->addWidget(m_panel);
    // Enter moves on
    connect(m_box[TextBox], &QLineEdit::returnPressed, m_entryKind, [this] { m_entryKind->setFocus(); });
    connect(m_box[DebitBox], &QLineEdit::returnPressed, this, [this] { m_box[CreditBox]->setFocus(); });
    connect(m_box[CreditBox], &QLineEdit::returnPressed, this, [this] { m_box[AppNameBox]->setFocus(); });
    connect(m_box[AppNameBox], &QLineEdit::returnPressed, this, [this] {
        setAppDateBlank(false);
        m_picker[3]->setFocus();
    });
    setRefusalFocus(QString::fromUtf8(TechLedger::DebitBox), m_box[DebitBox]);

    m_pick = new PickListPanel(this);
    m_pick->addList(u"请选定员工"_s);
    m_pick->onAccept([this] {
        QStringList picked;
        QListWidget *list = m_pick->list(0);
        const QStringList codes = m_pick->selectedCodes(0);
        for (int i = 0; i < list->count(); ++i)
            if (codes.contains(list->item(i)->data(Qt::UserRole).toString()))
                picked << list->item(i)->text() + u',';
        m_picked = picked.join(QString());
        if (!m_picked.isEmpty())
            m_box[TechBox]->setText(m_picked);
        return true;
    });
    connect(m_pickButton, &QPushButton::clicked, this, [this] {
        if (attempt(u"查询时出现错误，原因："_s, [this] {
                m_pick->fill(0, u"select Empcode,EmpName from Employee order by empcode"_s, u"Empcode"_s, u"EmpName"_s, {},
                             PickListPanel::CodeTwoBlanks);
            }))
            m_pick->openOver(this, u"pick"_s);
    });

    // the item kinds: three fixed ones while the table knows at most two
    m_kind->addItem(u"(全部)"_s);
    attempt(u"查询时出现错误，原因："_s, [this] {
        const QString kinds = u"select distinct ItemKind from EmpMoney order by ItemKind asc"_s;
        FillCombo(kinds, 1, m_kind);
        FillCombo(kinds, 1, m_entryKind);
    });
    if (m_kind->count() <= 3) {
        for (QComboBox *b : {m_kind, m_entryKind}) {
            b->clear();
            b->addItems({u"提成"_s, u"押金"_s, u"罚款"_s});
        }
    }
    m_kind->setCurrentIndex(0);
    setFitToMainWindow(true, 700, 0);
    SetBrowseMode(true);
    ClearEntryPanel();
    query();
}

std::optional<std::pair<QDate, QDate>> frmrepEmpZh::chosenPeriod() const
{
    if (!m_period->isChecked())
        return std::nullopt;
    return std::pair{m_picker[0]->date(), m_picker[1]->date()};
}

QString frmrepEmpZh::chosenKind() const
{
    const QString k = m_kind->currentText();
    return k == u"(全部)"_s ? QString() : k;
}

void frmrepEmpZh::query()
{
    const auto period = chosenPeriod();
    const QString periodText = period ? period->first.toString(u"yyyy-MM-dd"_s) + u"至"_s
                                            + period->second.toString(u"yyyy-MM-dd"_s) + u' '
                                      : QString();
    m_grid->setCaption(m_empCode + m_empName + periodText + u"之帐户情况明细表"_s);
    QueryCondition c(u"id>0"_s);
    c.add(TechLedger::listCondition(period, chosenKind()));
    c.add(WhereCond(m_techFilter->text(), u"EmpCode"_s, u"EmpName"_s, u"text"_s));
    attempt(u"查询时出现错误，原因："_s, [this, &c] { BuildTechnicianTree(c); });
}

void frmrepEmpZh::BuildTechnicianTree(const QueryCondition &c)
{
    ClearTreeView(m_tree);
    auto *root = new QTreeWidgetItem(m_tree, {u"工号姓名"_s});
    root->setData(0, Qt::UserRole, u"root"_s);
    Recordset rs = DBConn().query(u"select distinct EmpCode,EmpName from EmpMoney"_s + c.where() + u" order by Empcode"_s,
                                  c.params);
    m_techText.clear();
    QTreeWidgetItem *first = nullptr;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString text = twoBlanks(rs.text(u"EmpCode"_s), rs.text(u"EmpName"_s));
        auto *node = new QTreeWidgetItem(root, {text});
        node->setData(0, Qt::UserRole, QVariant(u'\'' + text + u'\''));
        if (!first)
            first = node;
    }
    root->setExpanded(true);
    if (first) {
        m_techText = first->text(0);
        m_tree->setCurrentItem(first);
    }
    LoadTechnicianEntries();
}

void frmrepEmpZh::selectTechnician(QTreeWidgetItem *node)
{
    if (!node) {
        Messages::show(this, u"请先选择一个项目，再单击本按纽！"_s, u"设置信息代码"_s, Messages::Information);
        return;
    }
    const QString key = node->data(0, Qt::UserRole).toString().trimmed();
    if (key == u"root"_s)
        return;
    m_techText = key.mid(1, key.size() - 2);
    attempt(u"查询时出现错误，原因："_s, [this] { LoadTechnicianEntries(); });
}

void frmrepEmpZh::LoadTechnicianEntries()
{
    const int split = m_techText.indexOf(u"  "_s);
    m_empCode = (split < 0 ? m_techText : m_techText.left(split)).trimmed();
    m_empName = split < 0 ? QString() : m_techText.mid(split + 2);
    QueryCondition c(u"EmpCode=? and EmpName=?"_s, {m_empCode, m_empName});
    c.add(TechLedger::listCondition(chosenPeriod(), chosenKind()));
    m_grid->setRecordset(DBConn().queryEditable(u"select * from EmpMoney"_s + c.where() + u" order by InTime"_s,
                                                u"EmpMoney"_s, u"id"_s, c.params));
    if (m_grid->rowCount() == 0)
        ClearEntryPanel();
    else
        ShowCurrentEntry();
    ShowAccountBalance();
}

void frmrepEmpZh::setAppDateBlank(bool blank)
{
    m_appBlank = blank;
    QDateTimeEdit *p = m_picker[3];
    if (blank) {
        p->setSpecialValueText(u" "_s);
        p->setDate(p->minimumDate());
    } else {
        if (p->date() == p->minimumDate())
            p->setDate(QDate::currentDate());
        p->setSpecialValueText(QString());
    }
}

bool frmrepEmpZh::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_picker[3] && m_appBlank && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::FocusIn))
        setAppDateBlank(false);
    return FunctionWindow::eventFilter(o, e);
}

void frmrepEmpZh::ShowCurrentEntry()
{
    if (m_grid->currentRow() < 0)
        return;
    auto v = [this](const char *f) { return m_grid->value(QString::fromLatin1(f)); };
    m_box[TechBox]->setText(twoBlanks(v("EmpCode").toString(), v("EmpName").toString()));
    m_box[TextBox]->setText(v("Discrible").toString());
    for (auto [b, f] : {std::pair{DebitBox, "AddMoney"}, std::pair{CreditBox, "DecMoney"}})
        m_box[b]->setText(v(f).isNull() ? u"0"_s : MoneyRange::shown(v(f), b == DebitBox ? u"增加金额"_s : u"减少金额"_s));
    m_box[AppNameBox]->setText(v("AppName").toString());
    m_box[UserBox]->setText(v("UserCode").toString());
    m_box[TimeBox]->setText(m_grid->textAt(m_grid->currentRow(), u"ModiTime"_s).isEmpty()
                                ? QString()
                                : GridFormat::apply(v("ModiTime"), u"yyyy-MM-dd hh:mm:ss"_s));
    m_picker[2]->setDate(GridFormat::apply(v("InTime"), u"yyyy-MM-dd"_s).isEmpty()
                             ? QDate::currentDate()
                             : QDate::fromString(GridFormat::apply(v("InTime"), u"yyyy-MM-dd"_s), u"yyyy-MM-dd"_s));
    if (v("AppTime").isNull()) {
        setAppDateBlank(true);
    } else {
        setAppDateBlank(false);
        m_picker[3]->setDate(QDate::fromString(GridFormat::apply(v("AppTime"), u"yyyy-MM-dd"_s), u"yyyy-MM-dd"_s));
    }
    m_entryKind->setCurrentText(v("ItemKind").toString());
}

void frmrepEmpZh::ClearEntryPanel()
{
    for (Box b : {TechBox, TextBox, AppNameBox, UserBox, TimeBox, BalanceBox})
        m_box[b]->clear();
    m_box[DebitBox]->setText(u"0"_s);
    m_box[CreditBox]->setText(u"0"_s);
    m_picker[2]->setDate(QDate::currentDate());
    if (!m_appBlank)
        m_picker[3]->setDate(QDate::currentDate());
    m_entryKind->setCurrentIndex(-1);
    m_entryKind->setEditText(QString());
}

void frmrepEmpZh::ShowAccountBalance()
{
    std::optional<Money> total = Money();
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const std::optional<Money> out = MoneyRange::read(m_grid->valueAt(r, u"DecMoney"_s));
        total = MoneyRange::sum(MoneyRange::sum(total, MoneyRange::read(m_grid->valueAt(r, u"AddMoney"_s))),
                                out ? std::optional<Money>(-*out) : std::nullopt);
    }
    m_box[BalanceBox]->setText(MoneyRange::text(total, u"帐户余额"_s));
}

void frmrepEmpZh::SetBrowseMode(bool browse)
{
    m_panel->setEnabled(!browse);
    m_query->setEnabled(browse);
    m_tree->setEnabled(browse);
    m_grid->setEnabled(browse);
    for (QAction *a : std::as_const(m_browseTools))
        a->setVisible(browse);
    for (QAction *a : std::as_const(m_editTools))
        a->setVisible(!browse);
}

void frmrepEmpZh::add()
{
    m_pickButton->setEnabled(true);
    m_editMode = u"add"_s;
    m_picked.clear();
    m_techBeforeAdd = m_box[TechBox]->text();
    ClearEntryPanel();
    SetBrowseMode(false);
    m_box[TechBox]->setText(m_techBeforeAdd);
}

void frmrepEmpZh::edit()
{
    if (m_techText.isEmpty() || m_grid->currentRow() < 0)
        return;
    m_editId = m_grid->value(u"id"_s).toLongLong();
    m_editMode = u"edit"_s;
    m_pickButton->setEnabled(false);
    SetBrowseMode(false);
    m_box[DebitBox]->setFocus();
}

void frmrepEmpZh::undo()
{
    m_editMode.clear();
    SetBrowseMode(true);
    ShowCurrentEntry();
}

void frmrepEmpZh::save()
{
    if (m_editMode == u"add"_s && m_box[TechBox]->text().isEmpty()) {
        refuse({u"必须至少选定一名员工!"_s, QString::fromUtf8(TechLedger::DebitBox)}, Messages::Warning, Tip);
        return;
    }
    // a typed amount that is no plain number or beyond a money column is refused, never taken as 0
    std::optional<Money> amounts[2];
    const int boxes[2] = {DebitBox, CreditBox};
    for (int k = 0; k < 2; ++k) {
        const QString text = m_box[boxes[k]]->text();
        amounts[k] = TechLedger::amount(text);
        if (!amounts[k]) {
            const QString field = k == 0 ? u"借方金额"_s : u"贷方金额"_s;
            const QString why = NumberRule::amount(field, text).refusal;
            refuse({why.isEmpty() ? u"%1应为数字，请重输！"_s.arg(field) : why, field}, Messages::Warning, Tip);
            return;
        }
    }
    const Money debit = *amounts[0];
    const Money credit = *amounts[1];
    if (auto r = TechLedger::checkAmounts(debit, credit)) {
        refuse(*r, Messages::Information, Tip);
        return;
    }
    TechLedger::Entry e;
    e.inTime = m_picker[2]->date();
    e.kind = m_entryKind->currentText();
    e.text = m_box[TextBox]->text();
    e.debit = debit;
    e.credit = credit;
    e.appName = m_box[AppNameBox]->text();
    e.appTime = m_appBlank ? QDate::currentDate() : m_picker[3]->date();
    const QDateTime now = ServerTime::localNow();
    bool requery = false;
    if (m_editMode == u"add"_s && m_box[TechBox]->text() != m_techBeforeAdd && m_picked.isEmpty())
        return;   // nothing picked: stays in edit mode
    const bool ok = attempt(u"保存时出错，原因："_s, [&] {
        if (m_editMode == u"edit"_s) {
            Recordset &rs = m_grid->recordset();
            rs.setValue(u"Discrible"_s, e.text);
            rs.setValue(u"AddMoney"_s, debit.toVariant());
            rs.setValue(u"DecMoney"_s, credit.toVariant());
            rs.setValue(u"UserCode"_s, g().LoginUserCode.toString());
            rs.setValue(u"ModiTime"_s, now.toString(u"yyyy-MM-dd hh:mm:ss"_s));
            rs.setValue(u"InTime"_s, e.inTime.toString(u"yyyy-MM-dd"_s));
            rs.setValue(u"AppName"_s, e.appName);
            rs.setValue(u"AppTime"_s, e.appName.isEmpty() ? QVariant() : QVariant(e.appTime.toString(u"yyyy-MM-dd"_s)));
            rs.setValue(u"ItemKind"_s, e.kind);
            rs.update();
            m_grid->requery(u"id="_s + QString::number(m_editId));
        } else if (m_box[TechBox]->text() == m_techBeforeAdd) {
            e.code = m_empCode.trimmed();
            e.name = m_empName.trimmed();
            TechLedger::insert(e, g().LoginUserCode.toString(), now);
            m_grid->requery();
            m_grid->setCurrentRow(m_grid->rowCount() - 1);
        } else {
            Transaction tx;
            for (const QString &item : m_picked.split(u',', Qt::SkipEmptyParts)) {
                const int split = item.indexOf(u"  "_s);
                e.code = (split < 0 ? item : item.left(split)).trimmed();
                e.name = split < 0 ? QString() : item.mid(split + 2).trimmed();
                TechLedger::insert(e, g().LoginUserCode.toString(), now);
            }
            tx.commit();
            m_empCode = e.code;
            m_empName = e.name;
            requery = true;
        }
    });
    if (!ok)
        return;   // the message is shown; the entry stays open for another try
    m_editMode.clear();
    SetBrowseMode(true);
    if (requery)
        query();
    ShowAccountBalance();
}

void frmrepEmpZh::remove()
{
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0)
        return;
    const QString owner = m_grid->value(u"UserCode"_s).toString();
    if (!owner.isEmpty() && owner != g().LoginUserCode.toString()) {
        Messages::show(this, u"该条记录不是您登录的，您无权删除它！"_s, u"确认前提示"_s, Messages::Critical);
        return;
    }
    const QString what = m_box[TechBox]->text() + m_picker[2]->date().toString(u"yyyy-MM-dd"_s) + m_box[TextBox]->text()
        + u"记帐项吗？"_s;
    if (Messages::show(this, u"您确认要立即删除付款"_s + what, u"确认删除"_s, Messages::Question, Messages::OkCancel)
        != Messages::AnsOk)
        return;
    if (Messages::show(this, u"请再次确认，要立即删除付款"_s + what, u"确认删除"_s, Messages::Warning, Messages::OkCancel)
        != Messages::AnsOk)
        return;
    attempt(u"删除时出错，原因："_s, [this] { m_grid->recordset().deleteCurrent(); });
    m_grid->refresh();
    ShowAccountBalance();
}

void frmrepEmpZh::import()
{
    std::optional<TechLedger::ImportSource> source;
    if (!attempt(u"导入提成时出错，原因："_s, [&] { source = TechLedger::importSource(g().LoginUserCode.toString()); }) || !source)
        return;
    const QString calculated = source->calculated.date().toString(u"yyyy-MM-dd"_s);
    const QString rest = calculated + u"计算出来的"_s + source->periodText + u"的提成数据吗？"_s;
    if (Messages::show(this, u"确认导入"_s + rest, Tip, Messages::Information, Messages::YesNo) != Messages::AnsYes)
        return;
    if (Messages::show(this, u"请再次确认，要立即导入"_s + rest, Tip, Messages::Information, Messages::YesNo) != Messages::AnsYes)
        return;
    attempt(u"导入提成时出错，原因："_s, [&] {
        TechLedger::importCommissions(g().LoginUserCode.toString(), source->periodText, QDate::currentDate(), ServerTime::localNow());
    });
    query();
}

void frmrepEmpZh::print(int kind)
{
    const auto printKind = kind == 0 ? TechLedger::Print::Current : kind == 1 ? TechLedger::Print::All : TechLedger::Print::Total;
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(kind == 2 ? u"EmpMoneyTotal.rpt"_s : u"EmpMoney.rpt"_s));
    r.setSelectionFormula(TechLedger::selectionFormula(printKind, chosenPeriod(), m_box[TechBox]->text(), chosenKind()));
    r.setFormula(0, u"czyxm='"_s + g().LoginUserName.toString().replace(u'\'', u"''"_s) + u'\'');
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
