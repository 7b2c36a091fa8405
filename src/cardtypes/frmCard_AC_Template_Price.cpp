#include "frmCard_AC_Template_Price.h"

#include "CardTypeTexts.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/TextUtil.h"
#include "core/ui/SelectOnFocus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;
using TemplateItems::Kind;

namespace {
const QString kTemplateBaoJian = u"保健"_s;


void numberKeys(QLineEdit *box)
{
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), box));
}
}

frmCard_AC_Template_Price::frmCard_AC_Template_Price(Kind kind, QWidget *parent)
    : FunctionWindow(kind == Kind::TopUp ? u"定义充值模板赠送项目"_s : u"贵宾卡积分兑换划卡/赠送项目"_s, parent),
      m_kind(kind)
{
    m_template = g().FormParam.toLongLong();
    statusBar()->hide();
    if (topUp()) {
        m_title = new QLabel(u"充值模板赠送项目"_s, this);
        body()->addWidget(m_title);
        m_category = addQueryField(u"项目类型："_s, new QComboBox);
    }
    addTool(u"Add"_s, u"  添 加  "_s, [this] { openPanel(true); });
    addTool(u"Edit"_s, u"修 改"_s, [this] { openPanel(false); });
    addTool(u"Del"_s, u"删 除"_s, [this] { deleteItem(); });
    if (!topUp())
        addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    m_grid = addGrid();
    if (topUp())
        m_grid->setColumns({
            GridColumn(u"ID"_s, u"ID"_s).hidden(),
            GridColumn(u"项目"_s, u"PriceID"_s).values({}),
            GridColumn(u"是否赠送"_s, u"FreeBL"_s).checkBox(),
            GridColumn(u"数量"_s, u"ItemNum"_s),
            GridColumn(u"标准单价"_s, u"ItemMoney"_s),
            GridColumn(u"帐面金额"_s, u"AccountMoney"_s),
            GridColumn(u"有效期"_s, u"ExpireDate"_s).values({}),
            GridColumn(u"使用周期"_s, u"TimesLimit"_s).values({}),
        });
    else
        m_grid->setColumns({
            GridColumn(u"ID"_s, u"ID"_s).hidden(),
            GridColumn(u"项目"_s, u"PriceName"_s),
            GridColumn(u"赠送"_s, u"FreeBL"_s).checkBox(),
            GridColumn(u"数量"_s, u"ItemNum"_s),
            GridColumn(u"标准单价"_s, u"ItemMoney"_s),
            GridColumn(u"帐面金额"_s, u"AccountMoney"_s),
        });
    m_grid->setReadOnly();

    m_panel = addEditPanel(u"保 存"_s, topUp() ? u"取 消"_s : u"关 闭"_s);
    m_item = m_panel->addField(topUp() ? u"项 目："_s : u"项 目"_s, new QComboBox);
    m_gift = new QCheckBox(topUp() ? u"赠送"_s : u"赠送项目"_s);
    m_panel->addField(topUp() ? u"是否赠送："_s : QString(), m_gift);
    m_gift->setAccessibleName(m_gift->text());
    m_qty = m_panel->addField(topUp() ? u"数 量："_s : u"数 量"_s, new QLineEdit);
    m_price = m_panel->addField(topUp() ? u"标准单价："_s : u"标准单价"_s, new QLineEdit);
    m_book = m_panel->addField(topUp() ? u"帐面金额："_s : u"帐面金额"_s, new QLineEdit);
    for (auto [name, box] : {std::pair{u"数量"_s, m_qty}, {u"标准单价"_s, m_price}, {u"帐面金额"_s, m_book}}) {
        box->setAccessibleName(name);
        setRefusalFocus(name, box);
    }
    setRefusalFocus(u"项目"_s, m_item);
    m_item->setAccessibleName(u"项目"_s);
    if (topUp()) {
        numberKeys(m_qty);
        numberKeys(m_price);
        selectAllOnFocus(m_qty);
        auto *expiryRow = new QWidget;
        auto *er = new QHBoxLayout(expiryRow);
        er->setContentsMargins(0, 0, 0, 0);
        m_expiry = new QLineEdit(expiryRow);
        m_expiryUnit = new QComboBox(expiryRow);
        m_expiryUnit->addItems({u"日"_s, u"月"_s, u"年"_s});
        er->addWidget(m_expiry);
        er->addWidget(m_expiryUnit);
        er->addWidget(new QLabel(u"不填即示为长期"_s, expiryRow));
        m_panel->addField(u"有效期："_s, expiryRow);
        m_expiry->setAccessibleName(u"有效期"_s);
        m_expiryUnit->setAccessibleName(u"有效期单位"_s);
        setRefusalFocus(u"有效期"_s, m_expiry);
        setRefusalFocus(u"有效期单位"_s, m_expiryUnit);
        auto *periodRow = new QWidget;
        auto *pr = new QHBoxLayout(periodRow);
        pr->setContentsMargins(0, 0, 0, 0);
        auto *group = new QButtonGroup(periodRow);
        const QString words[4] = {u"无限制"_s, u"每日"_s, u"每周"_s, u"每月"_s};
        for (int i = 0; i < 4; ++i) {
            m_period[i] = new QRadioButton(words[i], periodRow);
            m_period[i]->setAccessibleName(words[i]);
            group->addButton(m_period[i], i);
            pr->addWidget(m_period[i]);
        }
        m_periodCount = new QLineEdit(periodRow);
        pr->addWidget(m_periodCount);
        pr->addWidget(new QLabel(u"次"_s, periodRow));
        m_panel->addField(u"使用周期："_s, periodRow);
        m_periodCount->setAccessibleName(u"次数"_s);
        setRefusalFocus(u"次数"_s, m_periodCount);
    }
    m_panel->onAccept([this] { return save(); });
    resize(820, 480);

    Database &db = DBConn();
    if (topUp()) {
        db.execEach(db.dialect().addColumns(u"Card_AC_Template_Prices"_s, {u"AccountMoney money NULL"_s}));
        m_category->addItem(kTemplateBaoJian);
        if (HasBeautyTables())
            m_category->addItem(u"美容"_s);
        m_category->setCurrentIndex(0);
        connect(m_category, &QComboBox::currentIndexChanged, this, [this] { loadCategory(); });
        try {
            Recordset rs = db.query(u"Select TempLate_Name From Card_AC_Template Where ID=?"_s, {m_template});
            if (!rs.isEmpty())
                m_title->setText(rs.text(u"TempLate_Name"_s) + u"----充值模板赠送项目"_s);
        } catch (const DbError &e) {
            errorBox(u"读取模板出错:"_s, e.text());
        }
    }
    loadCategory();
}

QString frmCard_AC_Template_Price::category() const
{
    return m_category ? m_category->currentText() : kTemplateBaoJian;
}

void frmCard_AC_Template_Price::loadCategory()
{
    Database &db = DBConn();
    m_itemCodes.clear();
    m_item->clear();
    QList<GridValueItem> names;
    try {
        QString sql;
        if (!topUp())
            sql = u"Select PriceID,PriceName From Prices Where PriceID<>'' And PriceName<>'' Order By PriceID"_s;
        else if (category() == kTemplateBaoJian)
            sql = u"select PriceID,PriceName From Prices Order By PriceID"_s;
        else
            sql = u"Select Sortbh as PriceID,SortName as PriceName From mr_F_Sort Where layer=2 order by Sortbh"_s;
        Recordset rs = db.query(sql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(u"PriceID"_s);
            m_itemCodes << code;
            m_item->addItem(code + u"  "_s + rs.text(u"PriceName"_s));
            names.append({code, rs.text(u"PriceName"_s)});
        }
        if (topUp())
            m_grid->setRecordset(db.queryEditable(
                u"SELECT * FROM Card_AC_Template_Prices Where SourceID=? and PriceType=? Order By PriceID"_s,
                u"Card_AC_Template_Prices"_s, u"ID"_s, {m_template, category()}));
        else {
            Recordset items = db.query(
                u"SELECT Card_JFExchange_Template_Prices.*, Prices.PriceName FROM Card_JFExchange_Template_Prices "
                "LEFT OUTER JOIN Prices ON Card_JFExchange_Template_Prices.PriceID = Prices.PriceID "
                "Where Card_JFExchange_Template_Prices.SourceID=? And Card_JFExchange_Template_Prices.PriceType=? "
                "Order By Card_JFExchange_Template_Prices.PriceID"_s,
                {m_template, kTemplateBaoJian});
            // an item's save: over what was read of it
            items.setEditable(u"Card_JFExchange_Template_Prices"_s, u"ID"_s);
            m_grid->setRecordset(items);
        }
    } catch (const DbError &e) {
        errorBox(u"读取项目出错:"_s, e.text());
    }
    if (topUp()) {
        m_grid->setValueItems(u"项目"_s, names);
        buildPeriodTexts();
    }
}

void frmCard_AC_Template_Price::buildPeriodTexts()
{
    const Recordset &rs = m_grid->recordset();
    if (rs.recordCount() == 0)
        return;
    QList<GridValueItem> expiry, period;
    const int e = rs.fieldIndex(u"ExpireDate"_s), t = rs.fieldIndex(u"TimesLimit"_s);
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString ex = e >= 0 ? rs.valueAt(r, e).toString() : QString();
        const QString tl = t >= 0 ? rs.valueAt(r, t).toString() : QString();
        if (!ex.isEmpty())
            expiry.append({ex, CardTypeTexts::expiryText(ex)});
        if (!tl.isEmpty())
            period.append({tl, CardTypeTexts::timesLimitText(tl)});
    }
    m_grid->setValueItems(u"有效期"_s, expiry);
    m_grid->setValueItems(u"使用周期"_s, period);
}

void frmCard_AC_Template_Price::openPanel(bool adding)
{
    if (!adding && (m_grid->currentRow() < 0 || m_grid->value(u"ID"_s).isNull()))
        return;
    m_editing = adding ? 0 : m_grid->value(u"ID"_s).toLongLong();
    // locks the category list with the toolbar and the grid
    m_panel->open(adding, [this, adding] {
        m_item->setCurrentIndex(-1);
        m_gift->setChecked(false);
        m_qty->clear();
        m_price->clear();
        m_book->clear();
        if (topUp()) {
            m_expiry->clear();
            m_expiryUnit->setCurrentIndex(-1);
            m_period[0]->setChecked(true);
            m_periodCount->clear();
        }
        if (!adding) {
            const Recordset &rs = m_grid->recordset();
            const int row = m_grid->currentRow();
            auto field = [&](const QString &f) { return rs.valueAt(row, rs.fieldIndex(f)); };
            m_item->setCurrentIndex(int(m_itemCodes.indexOf(field(u"PriceID"_s).toString())));
            m_qty->setText(TextUtil::numberBoxText(field(u"ItemNum"_s)));
            m_price->setText(TextUtil::numberBoxText(field(u"ItemMoney"_s)));
            m_book->setText(TextUtil::numberBoxText(field(u"AccountMoney"_s)));
            m_gift->setChecked(field(u"FreeBL"_s).toBool());
            if (topUp()) {
                const QStringList ex = field(u"ExpireDate"_s).toString().split(u',');
                if (ex.size() == 2) {
                    const int unit = int(TextUtil::leadingNumber(ex.at(0)));
                    m_expiryUnit->setCurrentIndex(unit == 2 ? 1 : unit == 3 ? 2 : 0);
                    m_expiry->setText(QString::number(qint64(TextUtil::leadingNumber(ex.at(1)))));
                }
                const CardTypeTexts::TimesLimit t = CardTypeTexts::readTimesLimit(field(u"TimesLimit"_s).toString());
                if (t.period != CardTypeTexts::NoLimit) {
                    m_period[int(t.period)]->setChecked(true);
                    m_periodCount->setText(QString::number(t.count));
                }
            }
        }
    });
}

bool frmCard_AC_Template_Price::save()
{
    TemplateItems::Input in;
    in.itemChosen = m_item->currentIndex() >= 0 && m_item->currentIndex() < m_itemCodes.size();
    in.quantity = m_qty->text();
    in.price = m_price->text();
    in.book = m_book->text();
    if (topUp()) {
        in.expiryCount = m_expiry->text();
        in.expiryUnit = m_expiryUnit->currentIndex();
        for (int i = 0; i < 4; ++i)
            if (m_period[i]->isChecked())
                in.period = i;
        in.periodCount = m_periodCount->text();
    }
    if (const Check r = TemplateItems::check(m_kind, in)) {
        refuse(*r);
        return false;
    }
    const QString code = m_itemCodes.at(m_item->currentIndex());
    return topUp() ? saveTopUp(in, code) : savePointsExchange(in, code);
}

bool frmCard_AC_Template_Price::saveTopUp(const TemplateItems::Input &in, const QString &code)
{
    Recordset &rs = m_grid->recordset();
    const bool adding = m_editing == 0;
    const auto write = [&] {
        rs.setValue(u"PriceID"_s, code);
        rs.setValue(u"ItemNum"_s, TemplateItems::amount(m_kind, u"数量"_s, in.quantity));
        rs.setValue(u"ItemMoney"_s, TemplateItems::amount(m_kind, u"标准单价"_s, in.price));
        rs.setValue(u"AccountMoney"_s, TemplateItems::amount(m_kind, u"帐面金额"_s, in.book));
        rs.setValue(u"FreeBL"_s, m_gift->isChecked() ? 1 : 0);
        rs.setValue(u"ExpireDate"_s, TemplateItems::expiryText(in));
        rs.setValue(u"TimesLimit"_s, TemplateItems::periodText(in));
        rs.update();
    };
    try {
        if (adding) {
            rs.addNew();
            rs.setValue(u"SourceID"_s, m_template);
            rs.setValue(u"PriceType"_s, category());
            write();
        } else {
            rs.setAbsolutePosition(m_grid->currentRow() + 1);
            // over the row as read: a refusal leaves it so, and another station's change shows in the panel
            m_panel->writeRecord(rs, write);
        }
    } catch (const DbError &e) {
        // nothing half written stays behind: a new row goes, an edited one shows what was read
        if (adding)
            rs.cancelUpdate();
        m_grid->refresh();
        buildPeriodTexts();
        errorBox(u"保存出错:"_s, e.text());
        return false;
    }
    const int row = rs.absolutePosition() - 1;
    m_grid->refresh();
    m_grid->setCurrentRow(row);
    buildPeriodTexts();
    return true;
}

bool frmCard_AC_Template_Price::savePointsExchange(const TemplateItems::Input &in, const QString &code)
{
    Database &db = DBConn();
    const int gift = m_gift->isChecked() ? 1 : 0;
    int same = 0;
    // the items of this template only (the old test looked at every template)
    if (!attempt(u"检查项目出错:"_s, [&] {
            same = db.scalar(u"Select Count(*) From Card_JFExchange_Template_Prices Where ID<>? And SourceID=? "
                             "And PriceType=? And PriceID=? And COALESCE(FreeBL,0)=?"_s,
                             {m_editing, m_template, kTemplateBaoJian, code, gift}).toInt();
        }))
        return false;
    if (same > 0) {
        refuse({u"已存在相同项目的记录，不允许重复！"_s, u"项目"_s});
        return false;
    }
    const QVariant qty = TemplateItems::amount(m_kind, u"数量"_s, in.quantity);
    const QVariant price = TemplateItems::amount(m_kind, u"标准单价"_s, in.price);
    const QVariant book = TemplateItems::amount(m_kind, u"帐面金额"_s, in.book);
    Recordset &rs = m_grid->recordset();
    const bool written = attempt(u"保存出错:"_s, [&] {
        if (m_editing != 0) {
            // over the row as read: a refusal leaves it so, and another station's change shows in the panel
            rs.setAbsolutePosition(m_grid->currentRow() + 1);
            try {
                m_panel->writeRecord(rs, [&] {
                    rs.setValue(u"PriceID"_s, code);
                    rs.setValue(u"FreeBL"_s, gift);
                    rs.setValue(u"ItemNum"_s, qty);
                    rs.setValue(u"ItemMoney"_s, price);
                    rs.setValue(u"AccountMoney"_s, book);
                    m_grid->operatorStamp(true);
                    rs.update();
                });
            } catch (const DbError &) {
                m_grid->refresh();
                throw;
            }
        } else {
            db.exec(u"Insert Into Card_JFExchange_Template_Prices (SourceID,PriceID,FreeBL,ItemNum,ItemMoney,"
                    "AccountMoney,PriceType,UserCode,ModiTime) Values (?,?,?,?,?,?,?,?,%1)"_s
                        .arg(db.dialect().nowDateTime()),
                    {m_template, code, gift, qty, price, book, kTemplateBaoJian, loginUser()});
        }
    });
    if (!written)
        return false;
    try {
        m_grid->requery();
    } catch (const DbError &e) {
        errorBox(u"读取项目出错:"_s, e.text());
    }
    return true;
}

void frmCard_AC_Template_Price::deleteItem()
{
    if (m_grid->currentRow() < 0 || m_grid->value(u"ID"_s).isNull())
        return;
    if (!ask(deleteQuestion()))
        return;
    const qint64 id = m_grid->value(u"ID"_s).toLongLong();
    const QString table = topUp() ? u"Card_AC_Template_Prices"_s : u"Card_JFExchange_Template_Prices"_s;
    if (!attempt(u"删除出错:"_s, [&] { DBConn().exec(u"Delete From %1 Where ID=?"_s.arg(table), {id}); }))
        return;
    try {
        m_grid->requery();
    } catch (const DbError &e) {
        errorBox(u"读取项目出错:"_s, e.text());
    }
    if (topUp())
        buildPeriodTexts();
}
