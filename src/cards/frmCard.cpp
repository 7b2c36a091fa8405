#include "frmCard.h"
#include "CardListLook.h"

#include "CardRemoval.h"
#include "CardState.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/Messages.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
const QString ListTitle = u"贵宾卡信息"_s;
const QString AllEntry = u"(全部)"_s;
// the keys that change cards, off in query mode
const char *const ChangingKeys[] = {"NewCard", "Edit", "Lost", "RLost", "Remove"};
}

frmCard::frmCard(QWidget *parent) : FunctionWindow(ListTitle, parent)
{
    setObjectName(u"frmCard"_s);
    addTool(u"Query"_s, u"刷 新"_s, [this] {
        m_text[0]->setFocus();
        queryCardList();
    })->setToolTip(u"录入贵宾详细资料/查阅消费记录"_s);
    addTool(u"NewCard"_s, u"新制卡"_s, [this] {
        g().FormParam = u"AddNew"_s;
        g().FormParam2 = QString();
        Windows::open(u"frmCard_Add"_s, Windows::Modal, this);
        queryCardList();
    });
    addTool(u"Edit"_s, u"登 记"_s, [this] { openEditor(false); });
    addTool(u"Lost"_s, u"挂 失"_s, [this] { openEditor(true); })->setToolTip(u"挂失贵宾卡"_s);
    addTool(u"RLost"_s, u"撤消挂失"_s, [this] { cancelLoss(); })->setToolTip(u"撤消已挂失的卡"_s);
    addTool(u"Remove"_s, u"删 除"_s, [this] { removeCard(); })->setToolTip(u"删除贵宾卡"_s);
    // the card windows of the current row, with its number
    auto showCard = [this](const char *window, bool byNumber) {
        const QString cardNo = cell(u"卡号"_s);
        if (byNumber ? cardNo.isEmpty() : !hasCurrentRow())
            return;
        g().FormParam = cardNo;
        Windows::open(QString::fromLatin1(window), Windows::Modal, this);
    };
    addTool(u"SeItem"_s, u"赠送明细"_s, [showCard] { showCard("frmCard_Item", false); });
    addTool(u"InfoList"_s, u"详细信息"_s, [showCard] { showCard("frmCard_Info", true); });
    QAction *exportKey = addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    exportKey->setToolTip(u"打印当前贵宾卡资料列表"_s);
    auto *exportMenu = new QMenu(this);
    QAction *printTable = exportMenu->addAction(u"打印表格"_s);
    printTable->setObjectName(u"PrintTable"_s);
    connect(printTable, &QAction::triggered, this, [this] { printTableView(); });
    exportKey->setMenu(exportMenu);
    if (QToolButton *b = toolButton(u"ExportFile"_s))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    addTool(u"printreport"_s, u"打印报表"_s, [this] { printCardReport(); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    // the filter panel
    m_type = addQueryField(u"卡类型"_s, new ConditionBox);
    m_text[0] = addQueryField(u"卡号"_s, new QLineEdit);
    m_text[1] = addQueryField(u"客户名称"_s, new QLineEdit);
    m_text[2] = addQueryField(u"联系电话"_s, new QLineEdit);
    m_text[3] = new QLineEdit;
    m_text[4] = new QLineEdit;
    addQueryRange(u"领卡日期"_s, m_text[3], m_text[4]);
    m_text[4]->setToolTip(u"单纯数字视为领卡月份，否则为领卡日期"_s);
    m_text[3]->setAccessibleName(u"领卡日期起"_s);
    m_text[4]->setAccessibleName(u"领卡日期止"_s);
    for (QLineEdit *box : m_text)
        selectAllOnFocus(box);
    m_status = addQueryField(u"状态"_s, new QComboBox);
    QWidget *panel = queryPanel();
    m_birthday = new QCheckBox(u"客户生日"_s, panel);
    m_birthday->setAccessibleName(u"客户生日"_s);
    m_birthPicker[0] = new DateTimeBox(DateTimeBox::Date, panel);
    m_birthPicker[1] = new DateTimeBox(DateTimeBox::Date, panel);
    addQueryGroup({m_birthday, m_birthPicker[0], new QLabel(u"至"_s, panel), m_birthPicker[1]});
    for (int k = 0; k < 2; ++k) {
        m_birthPicker[k]->setDisplayFormat(u"MM-dd"_s);
        m_birthPicker[k]->setAccessibleName(k == 0 ? u"客户生日起"_s : u"客户生日止"_s);
        m_birthPicker[k]->setEnabled(false);
    }
    connect(m_birthday, &QCheckBox::toggled, this, [this](bool on) {
        for (QDateTimeEdit *p : m_birthPicker)
            p->setEnabled(on);
    });

    m_grid = addGrid();
    m_grid->setCaption(u"贵宾卡发卡信息"_s);
    m_grid->setColumns({
        GridColumn(u"Id"_s, u"Id"_s).hidden(),
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"标识码"_s, u"IDCardNO"_s),
        GridColumn(u"卡类型"_s, u"CardType"_s).dropDown(),
        GridColumn(u"隶属主卡"_s, u"BossCardNo"_s),
        GridColumn(u"客户名称"_s, u"ClientName"_s),
        GridColumn(u"有效开始日期"_s, u"StartDay"_s).date(),
        GridColumn(u"有效结束日期"_s, u"EndDay"_s).date(),
        GridColumn(u"面值"_s, u"ValiNum"_s),
        GridColumn(u"余额"_s, u"RemainNum"_s),
        GridColumn(u"赠送金额"_s, u"GiftMoney"_s),
        GridColumn(u"积分"_s, u"JiFen"_s),
        GridColumn(u"消费次数"_s, u"UseTimes"_s),
        GridColumn(u"已消费金额"_s, u"UseMoney"_s),
        GridColumn(u"领卡人"_s, u"ReplName"_s),
        GridColumn(u"领卡日期"_s, u"ReplDay"_s).date(),
        GridColumn(u"已领月数"_s, u"ReplMonth"_s),
        GridColumn(u"证件号码"_s, u"ClientIDNo"_s),
        GridColumn(u"客户生日"_s, u"Birthday"_s),
        GridColumn(u"性别"_s, u"ClientSex"_s),
        GridColumn(u"职业"_s, u"ClientProfession"_s),
        GridColumn(u"联系电话"_s, u"Tele"_s),
        GridColumn(u"联系地址"_s, u"Addr"_s),
        GridColumn(u"邮编"_s, u"ClientPostCode"_s),
        GridColumn(u"电子邮件"_s, u"ClientEMail"_s),
        GridColumn(u"备注"_s, u"Explain"_s),
        GridColumn(u"挂失原因"_s, u"LostReason"_s),
        GridColumn(u"挂失日期"_s, u"LostDate"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"修改日期"_s, u"ModiDate"_s),
    });
    m_grid->setReadOnly();
    CardListLook::colourCardNumbers(m_grid);
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"合计"_s);
    statusBar()->addWidget(m_totals, 1);
    setFitToMainWindow(false, 700, 25);

    m_queryMode = g().FormParam.toString() == u"Query"_s;
    if (m_queryMode)
        for (const char *key : ChangingKeys)
            setToolEnabled(QString::fromLatin1(key), false);
    setUpColumns();
    attempt(u"更新贵宾卡赠送金额出错"_s, [] { DBConn().exec(u"Update Cards Set GiftMoney=0 Where GiftMoney Is Null"_s); });
    const QDate today = QDateTime::fromString(GetServerTime(), u"yyyy-MM-dd hh:mm:ss"_s).date();
    for (QDateTimeEdit *p : m_birthPicker)
        p->setDate(today.isValid() ? today : QDate::currentDate());
    queryCardList();
}

void frmCard::setUpColumns()
{
    m_status->addItems({AllEntry, u"未发行"_s, u"已发行"_s, u"未挂失"_s, u"已挂失"_s});
    m_status->setCurrentIndex(0);
    CardListLook::loadTypesAndOperators(this, m_grid, m_type);
    m_grid->setValueItems(u"性别"_s, {{0, u"女"_s}, {1, u"男"_s}});
}

CardListQuery::Filter frmCard::filter() const
{
    CardListQuery::Filter f;
    f.typeCode = m_type->code();
    f.cardNo = m_text[0]->text();
    f.name = m_text[1]->text();
    f.tele = m_text[2]->text();
    f.firstDay = m_text[3]->text();
    f.lastDay = m_text[4]->text();
    f.birthday = m_birthday->isChecked();
    f.birthFrom = m_birthPicker[0]->date();
    f.birthTo = m_birthPicker[1]->date();
    f.status = m_status->currentText();
    return f;
}

void frmCard::queryCardList()
{
    const CardListQuery::Filter f = filter();
    if (const auto bad = CardListQuery::badIssueDay(f)) {
        QLineEdit *box = m_text[3 + *bad];
        info(u"领卡日期格式非法！"_s);
        box->setFocus();
        return;
    }
    const Database &db = DBConn();
    const CardListQuery::Query q = CardListQuery::build(f, db.dialect());
    Globals &G = g();
    G.QueryWhere = q.where;
    G.QueryWhereParams = q.params;
    m_formula = q.formula;
    attempt(u"查询贵宾卡出错"_s, [&] {
        m_grid->setRecordset(DBConn().queryEditable(CardListQuery::listSql(db.dialect(), q.where), u"Cards"_s,
                                                    u"Id"_s, q.params));
    });
    try {
        QVariantList params{QDate::currentDate().toString(u"yyyy-MM-dd"_s)};
        params += q.params;
        Recordset r = DBConn().query(CardListQuery::totalsSql(db.dialect(), q.where), params);
        if (!r.eof()) {
            QVariantList row;
            for (int c = 0; c < 7; ++c)
                row << r.value(c);
            m_totals->setText(CardListQuery::totalsText(row));
        }
    } catch (const MoneyOverflow &) {
        // the server refuses a sum past what money holds: the amounts say so, the counts are not known
        const QVariant past = std::numeric_limits<double>::infinity();
        m_totals->setText(CardListQuery::totalsText({past, past, past, QVariant(), past, QVariant(), QVariant()}));
    } catch (const DbError &) {
        // a failing totals query leaves the line as it was
    }
}

QString frmCard::cell(const QString &caption) const
{
    return m_grid->currentRow() >= 0 ? m_grid->text(caption) : QString();
}

bool frmCard::hasCurrentRow() const
{
    return !cell(u"Id"_s).isEmpty();
}

void frmCard::requeryList(const QString &findCriteria)
{
    attempt(u"查询贵宾卡出错"_s, [&] { m_grid->requery(findCriteria); });
}

void frmCard::openEditor(bool lost)
{
    if (!hasCurrentRow() || cell(u"卡号"_s).isEmpty())
        return;
    if (!m_grid->text(u"挂失日期"_s).isEmpty()) {
        Messages::info(this, u"此卡已挂失，不能登记。"_s, QApplication::applicationDisplayName());
        return;
    }
    EditNavigation::handOver(m_grid, lost ? u"Remove"_s : u"Edit"_s, lost ? u"登记挂失贵宾卡"_s : QString(), false);
    Windows::open(u"frmCard_Edit"_s, Windows::NewInstance, this);
    g().EditRecordset = Recordset();
    if (!lost) {
        // the editor wrote through a clone of the list's rows: shown without a new query
        m_grid->refresh();
        return;
    }
    if (Windows::replied(Windows::FormParam2Set))
        EditNavigation::takeBack(m_grid);
}

void frmCard::cancelLoss()
{
    if (!hasCurrentRow() || cell(u"挂失日期"_s).isEmpty())
        return;
    const QString cardNo = m_grid->text(u"卡号"_s);
    if (cardNo.contains(u'-') && m_grid->text(u"挂失原因"_s) == u"初始化"_s) {
        info(u"该卡是初始化的，不可以撤消挂失！"_s);
        return;
    }
    if (!Messages::question(this, u"是否撤消此卡："_s + cardNo + u"挂失操作？"_s,
                            QApplication::applicationDisplayName()))
        return;
    const QString here = u"Id="_s + m_grid->text(u"Id"_s);
    m_grid->setValue(u"LostDate"_s, QVariant());
    m_grid->setValue(u"LostReason"_s, QVariant());
    // a failed write has been shown with the database's text; the list shows what is stored
    if (!m_grid->writeRow())
        m_grid->takeBackRow();
    requeryList(here);
}

void frmCard::removeCard()
{
    const QString cardNo = cell(u"卡号"_s);
    if (!hasCurrentRow() || cardNo.isEmpty())
        return;
    if (const Check r = CardRemoval::rowCheck(m_grid->text(u"领卡日期"_s), m_grid->text(u"挂失日期"_s))) {
        refuse(*r);
        return;
    }
    if (!ask(u"是否要删除贵宾卡 "_s + cardNo
             + u"，删除后该卡的所有记录将会一起删除，并且可能会造成关于该卡的财务数据不对，是否继续删除？"_s))
        return;
    if (const Check r = CardRemoval::check(cardNo, loginUser())) {
        refuse(*r);
        return;
    }
    try {
        if (const Check r = CardRemoval::remove(cardNo, loginUser())) {
            refuse(*r);
            return;
        }
    } catch (const DbError &e) {
        Messages::error(this, u"处理时出错，原因："_s, e.text(), windowTitle());
        return;
    }
    requeryList();
    info(u"删除卡操作完成！"_s);
}

void frmCard::printTableView()
{
    GridPrintSettings settings;
    settings.header = windowTitle();
    GridPrintPreview(this, m_grid->view(), settings);
}

void frmCard::printCardReport()
{
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(u"Cards.rpt"_s));
    report.setSelectionFormula(m_formula);
    Progress progress(this);
    report.setProgress(&progress);
    printReport(this, report, ReportText::NotFoundNotPrintable, ReportText::PrintError);
}
