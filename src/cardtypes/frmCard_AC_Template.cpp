#include "frmCard_AC_Template.h"

#include "CardTypeDetail.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/RuleTexts.h"
#include "core/data/Settings.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QLayout>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TemplateItems::Kind;

namespace {
const QString kUpgrade = u"升级卡类型"_s;
const QString kApply = u"适用卡类型"_s;
const QString kItems = u"(划卡/赠送)项目"_s;
const QString kName = u"模板名称"_s;
}

frmCard_AC_Template::KindSetup frmCard_AC_Template::kindSetup(Kind kind)
{
    if (kind == Kind::TopUp)
        return {u"定义贵宾卡充值模板"_s, u"Card_AC_Template"_s, u"Card_AC_Template_Prices"_s,
                u"frmCard_AC_Template_Price"_s, u"TempLate_Name"_s, u"Apply_CardType"_s,
                {{u"售价"_s, u"Sell_Price"_s}, {u"获取金额"_s, u"Gain_Money"_s}, {u"赠送金额"_s, u"Gain_GiftMoney"_s},
                 {u"赠送积分"_s, u"Gain_JF"_s}, {u"有效期延长月数"_s, u"SetValidity"_s}}};
    return {u"定义贵宾卡积分兑换模板"_s, u"Card_JFExchange_Template"_s, u"Card_JFExchange_Template_Prices"_s,
            u"frmCard_JFExchange_Template_Price"_s, u"TemplateName"_s, u"ApplyCardType"_s,
            {{u"使用积分"_s, u"UseJiFen"_s}, {u"获取金额"_s, u"GainMoney"_s}, {u"赠送金额"_s, u"GainGiftMoney"_s}}};
}

QList<GridColumn> frmCard_AC_Template::columns()
{
    QList<GridColumn> cols{
        GridColumn(u"ID"_s, u"ID"_s).hidden().locked(),
        GridColumn(u"序号"_s, u"Tno"_s),
        // a template is known by its name (the database holds none without one)
        GridColumn(kName, m_setup.nameField).required(),
    };
    for (const auto &[caption, field] : std::as_const(m_setup.amounts))
        cols << GridColumn(caption, field);
    if (m_kind == Kind::TopUp)
        cols << GridColumn(kUpgrade, u"SetCardType"_s).values(upgradeTypes()).dropDown();
    cols << GridColumn(kApply).locked().onButton([this] { openPicker(); })
         << GridColumn(kItems).locked().onButton([this] { openItems(); })
         << GridColumn(u"操作员"_s, u"UserCode"_s).locked()
         << GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked()
         << GridColumn(m_setup.applyField, m_setup.applyField).hidden().locked();
    return cols;
}

frmCard_AC_Template::frmCard_AC_Template(Kind kind, QWidget *parent)
    : FunctionWindow(kindSetup(kind).caption, parent), m_kind(kind), m_setup(kindSetup(kind))
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns(columns());
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) {
        if (!m_writeNow)
            return;
        m_writeNow = false;
        // "(无)" is written at once, once the cell's editor is done with
        QMetaObject::invokeMethod(this, [this] { m_grid->writeRow(); }, Qt::QueuedConnection);
    });
    m_grid->onBeforeDelete([this](GridDelete &e) { beforeDelete(e); });

    if (kind == Kind::TopUp) {
        m_downgrade = new QCheckBox(u"充值时允许卡类型由高等级向低等级转换"_s, this);
        m_downgrade->setAccessibleName(m_downgrade->text());
        body()->addWidget(m_downgrade);
        m_downgrade->setChecked(GetSysSetup(downgradeMain(), downgradeSub(), u"否"_s, QString()).toString() == u"是");
        connect(m_downgrade, &QCheckBox::clicked, this, [this](bool on) { saveDowngrade(on); });
    } else {
        body()->setContentsMargins(2, 2, 2, 2);   // the grid keeps 30 twips from each edge
    }

    m_picker = new PickListPanel(this, u"确 认"_s, u"取 消"_s);
    m_picker->addList(kApply, u',');
    m_picker->setKeepUnlistedCodes(true);
    m_picker->onAccept([this] { return confirmPicker(); });

    resize(900, 520);
    try {
        m_grid->setRecordset(DBConn().queryEditable(
            u"Select * From %1 Order By Tno,%2"_s.arg(m_setup.table, m_setup.nameField), m_setup.table, u"ID"_s));
    } catch (const DbError &e) {
        errorBox(u"读取模板出错:"_s, e.text());
    }
}

void frmCard_AC_Template::resizeEvent(QResizeEvent *e)
{
    FunctionWindow::resizeEvent(e);
    if (m_picker && m_picker->isVisible())
        placePanel(m_picker);
}

QList<GridValueItem> frmCard_AC_Template::upgradeTypes() const
{
    QList<GridValueItem> items{{QString(), u"(无)"_s}};
    try {
        Recordset rs = DBConn().query(u"Select * From CardTypes Order By CardType"_s);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            items.append({rs.text(u"CardType"_s), rs.text(u"CardName"_s)});
    } catch (const DbError &) {
        // the list offers "(无)" alone; the grid opens all the same
    }
    return items;
}

void frmCard_AC_Template::beforeCellUpdate(GridCellUpdate &e)
{
    if (m_grid->value(kName).isNull())
        m_grid->setValue(kName, QString(u""_s));
    if (e.caption == kUpgrade && e.newValue.toString().isEmpty()) {
        m_grid->setValue(kUpgrade, QVariant());   // "(无)" stores Null
        m_writeNow = true;
    }
    for (const auto &[caption, field] : std::as_const(m_setup.amounts))
        if (m_grid->value(caption).toString().isEmpty())
            m_grid->setValue(caption, u"0"_s);
    m_grid->operatorStamp();
}

void frmCard_AC_Template::beforeDelete(GridDelete &e)
{
    if (!ask(u"是否真的要删除该模板记录？"_s)) {
        e.cancel = true;
        return;
    }
    const QVariant id = m_grid->valueAt(e.row, u"ID"_s);
    if (id.isNull())
        return;
    // the template's items go in the delete's transaction, so that neither goes without the other
    const QString items = m_setup.itemsTable;
    e.recheck = [items, id] {
        DBConn().exec(u"Delete From %1 Where SourceID=?"_s.arg(items), {id});
        return QString();
    };
}

void frmCard_AC_Template::openPicker()
{
    if (m_grid->currentRow() < 0 || m_grid->value(u"ID"_s).isNull())
        return;
    const QString stored = m_grid->value(m_setup.applyField).toString();
    QList<GridValueItem> types;
    try {
        types = GridValues::fromQuery(u"Select CardType, CardName From CardTypes Order By CardType"_s);
    } catch (const DbError &e) {
        errorBox(u"读取贵宾卡类型出错:"_s, e.text());
        return;
    }
    // the ticked types first in the stored order, then the others in code order
    QList<GridValueItem> shown;
    QStringList ticked;
    for (const QString &code : CodeLists::read(stored))
        for (const GridValueItem &t : std::as_const(types))
            if (t.value.toString() == code && !ticked.contains(code)) {
                shown << t;
                ticked << code;
            }
    for (const GridValueItem &t : std::as_const(types))
        if (!ticked.contains(t.value.toString()))
            shown << t;
    m_picker->fill(0, shown);
    m_picker->open(m_grid, m_setup.applyField, PickListPanel::Centred);
    m_picker->select(0, ticked);
}

bool frmCard_AC_Template::confirmPicker()
{
    const QString text = m_picker->joinedText(m_setup.applyField, m_grid->value(m_setup.applyField).toString());
    if (const Check r = CardTypeDetail::fitsColumn(m_setup.table, m_setup.applyField, text, kApply)) {
        refuse({r->message, QString()});
        return false;
    }
    try {
        m_grid->setValue(m_setup.applyField, text);
        m_grid->operatorStamp();
    } catch (const DbError &e) {
        errorBox(u"保存出错:"_s, e.text());
        return false;
    }
    // a failed write is shown with the database's text and the panel stays open
    return m_grid->writeRow();
}

void frmCard_AC_Template::openItems()
{
    if (m_grid->currentRow() < 0 || m_grid->value(u"ID"_s).isNull())
        return;
    g().FormParam = m_grid->value(u"ID"_s).toLongLong();
    Windows::open(m_setup.itemsWindow, Windows::Modal, this);
}

void frmCard_AC_Template::saveDowngrade(bool on)
{
    attempt(u"保存设置出错:"_s, [on] { SaveSysSetup(downgradeMain(), downgradeSub(), on ? u"是"_s : u"否"_s); });
}
