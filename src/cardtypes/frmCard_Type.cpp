#include "frmCard_Type.h"

#include "CardTypeStore.h"
#include "CardTypeTexts.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/RuleTexts.h"
#include "core/ui/Windows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kDetail = u"明细定义"_s;
const QString kCardTypeCode = u"编号"_s;
const QString kReplacement = u"结余不足时折扣代替的贵宾卡类型"_s;
const QString kLimit = u"消费次数限制"_s;
const QString kLimitRole = u"消费次数超出授权"_s;
const QString kInputRole = u"手工录入卡号权限"_s;
const QString kRolesSql = u"Select RoleId,RoleName From Roles Order By RoleId"_s;
}

frmCard_Type::frmCard_Type(QWidget *parent) : FunctionWindow(u"贵宾卡类型设置"_s, parent)
{
    toolBar()->hide();
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kDetail).locked().onButton([this] { openDetail(); }),
        GridColumn(kCardTypeCode, u"CardType"_s),
        GridColumn(u"名称"_s, u"CardName"_s),
        GridColumn(u"等级"_s, u"CardRank"_s),
        GridColumn(u"面值"_s, u"Valinum"_s).hidden(),
        GridColumn(u"售价"_s, u"Sell_Price"_s),
        GridColumn(u"有效月数"_s, u"ValiMonth"_s),
        GridColumn(u"折扣率"_s, u"BrokeRate"_s),
        GridColumn(u"允许自定义折扣"_s, u"BrokeCustom"_s).checkBox(),
        GridColumn(u"贵宾卡付款时禁止折扣"_s, u"BrokeDisabled_CardPay"_s).checkBox(),
        GridColumn(u"赠送金额付款时禁止折扣"_s, u"BrokeDisabled_GiftMoneyPay"_s).checkBox(),
        GridColumn(u"结余为零时禁止折扣"_s, u"BrokeDisabled_Zero"_s).checkBox(),
        GridColumn(u"结余小于消费额时禁止折扣"_s, u"BrokeDisabled_LessPay"_s).checkBox(),
        // built once here: a type added while the window is open is offered at the next opening
        GridColumn(kReplacement, u"BrokeDisabled_RepCardType"_s).values(replacementTypes()).dropDown(),
        GridColumn(u"手机号码卡"_s, u"MPhoneCard"_s).checkBox(),
        GridColumn(kLimit, u"TimesLimit"_s).values({}).locked().onButton([this] { openLimitPanel(); }),
        GridColumn(kLimitRole, u"TimesLimitRole"_s).values({}).locked().onButton([this] { openRolePanel(); }),
        GridColumn(kInputRole, u"InputCardNoRole"_s).values({}).locked().onButton([this] { openInputPanel(); }),
        GridColumn(u"提示充值的最小值"_s, u"TipLeastMoney"_s),
        GridColumn(u"积分倍率"_s, u"JiFen_Multiple"_s),
        GridColumn(u"赠送金额自动支付比例"_s, u"GiftMoneyPayRate"_s).plainNumber(),
        GridColumn(u"充值获取赠送金额使用时间限制(小时)"_s, u"GiftMoneyACLimit"_s),
        GridColumn(u"发行时自动设置有效期"_s, u"AutoSetValidity"_s).checkBox(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onBeforeDelete([this](GridDelete &e) { beforeDelete(e); });
    m_grid->onWriteRow([this](int row) { carryCode(row); });
    m_grid->onColumnSetup([this] {
        FillTimesLimitList();
        FillTimesLimitRoleList();
        FillInputCardNoRoleList();
    }, DataGrid::SetupRuns::EveryLoad);   // the lists show the rows' own values
    setRecordCounter(m_grid);

    // the limit panel
    m_limitPanel = addEditPanel(u"确 认"_s, u"取 消"_s);
    auto *options = new QWidget;
    auto *optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(options);
    const QString words[4] = {u"无限制"_s, u"每日"_s, u"每周"_s, u"每月"_s};
    for (int i = 0; i < 4; ++i) {
        m_period[i] = new QRadioButton(words[i], options);
        m_period[i]->setAccessibleName(words[i]);
        group->addButton(m_period[i], i);
        optionRow->addWidget(m_period[i]);
    }
    m_period[0]->setChecked(true);
    m_limitPanel->form()->addRow(options);
    auto *countRow = new QWidget;
    auto *countLay = new QHBoxLayout(countRow);
    countLay->setContentsMargins(0, 0, 0, 0);
    m_count = new QLineEdit(u"1"_s, countRow);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setAccessibleName(u"次数"_s);
    countLay->addWidget(m_count);
    countLay->addWidget(new QLabel(u"次"_s, countRow));
    m_limitPanel->addField(u"次数"_s, countRow);
    m_count->setAccessibleName(u"次数"_s);
    setRefusalFocus(u"次数"_s, m_count);
    m_limitPanel->onAccept([this] { return confirmLimit(); });

    // the override-role panel: its heading is the column's caption
    m_rolePanel = new PickListPanel(this, u"确 定"_s, u"取 消"_s);
    m_rolePanel->addList(kLimitRole, u',', true);
    m_rolePanel->setKeepUnlistedCodes(true);
    m_rolePanel->onAccept([this] { return confirmRoles(); });

    // the hand-typed-number panel
    m_inputPanel = new PickListPanel(this, u"确 定"_s, u"取 消"_s);
    m_inputPanel->addNote(u"手工录入卡号设限设置"_s);
    m_inputPanel->addList(u"操作员权限控制"_s, u',');
    m_sms = new QCheckBox(u"允许短信验证"_s, m_inputPanel);
    m_inputPanel->extraLayout()->addWidget(m_sms);
    const QString checks[3] = {u"禁止付款消费"_s, u"禁止积分"_s, u"禁止折扣"_s};
    for (int i = 0; i < 3; ++i) {
        m_inputChecks[i] = new QCheckBox(checks[i], m_inputPanel);
        m_inputPanel->extraLayout()->addWidget(m_inputChecks[i]);
    }
    for (QCheckBox *b : {m_sms, m_inputChecks[0], m_inputChecks[1], m_inputChecks[2]})
        b->setAccessibleName(b->text());
    m_inputPanel->onAccept([this] { return confirmInput(); });

    setDesignSize(15060, 9120);
    EnsureCardTypeColumns();
    OpenCardTypeGrid();
}

void frmCard_Type::EnsureCardTypeColumns()
{
    Database &db = DBConn();
    db.execEach(db.dialect().addColumns(u"CardTypes"_s, {u"BrokeDisabled_CardPay bit NULL"_s}));
    db.execEach(db.dialect().addColumns(u"CardTypes"_s, {u"TipLeastMoney money NULL"_s}));
}

void frmCard_Type::OpenCardTypeGrid()
{
    try {
        m_grid->setRecordset(DBConn().queryEditable(u"Select * From CardTypes Order By CardType"_s,
                                                   u"CardTypes"_s, u"CardType"_s));
    } catch (const DbError &e) {
        errorBox(u"读取贵宾卡类型出错:"_s, e.text());
    }
}

QList<GridValueItem> frmCard_Type::replacementTypes() const
{
    QList<GridValueItem> items{{QString(), QString()}};
    try {
        items += GridValues::fromQuery(u"Select CardType, CardName From CardTypes Where CardType<>'' And "
                                       "CardName<>'' Order By CardType"_s);
    } catch (const DbError &) {
        // the list offers the empty entry alone; the grid opens all the same
    }
    return items;
}

QHash<qint64, QString> frmCard_Type::roleNames() const
{
    QHash<qint64, QString> roles;
    Recordset rs = DBConn().query(u"Select RoleId,RoleName From Roles"_s);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        roles.insert(rs.value(u"RoleId"_s).toLongLong(), rs.text(u"RoleName"_s));
    return roles;
}

void frmCard_Type::FillTimesLimitList()
{
    const Recordset &rs = m_grid->recordset();
    if (rs.recordCount() == 0)
        return;
    QList<GridValueItem> items;
    const int f = rs.fieldIndex(u"TimesLimit"_s);
    for (int r = 0; r < rs.recordCount() && f >= 0; ++r) {
        const QString stored = rs.valueAt(r, f).toString();
        if (!stored.isEmpty())
            items.append({stored, CardTypeTexts::timesLimitText(stored)});
    }
    m_grid->setValueItems(kLimit, items);
}

void frmCard_Type::FillTimesLimitRoleList()
{
    fillRoleTexts(kLimitRole, u"TimesLimitRole"_s, CardTypeTexts::roleNames);
}

void frmCard_Type::FillInputCardNoRoleList()
{
    fillRoleTexts(kInputRole, u"InputCardNoRole"_s, CardTypeTexts::inputCardNoText);
}

// the value list of a column holding role texts: each stored text shown through `show`
void frmCard_Type::fillRoleTexts(const QString &caption, const QString &field,
                                 QString (*show)(const QString &, const QHash<qint64, QString> &))
{
    m_grid->setValueItems(caption, {});
    const Recordset &rs = m_grid->recordset();
    if (rs.recordCount() == 0)
        return;
    try {
        const QHash<qint64, QString> roles = roleNames();
        QList<GridValueItem> items;
        const int f = rs.fieldIndex(field);
        for (int r = 0; r < rs.recordCount() && f >= 0; ++r) {
            const QString stored = rs.valueAt(r, f).toString();
            if (!stored.isEmpty())
                items.append({stored, show(stored, roles)});
        }
        m_grid->setValueItems(caption, items);
    } catch (const DbError &) {
        // without the roles the column shows the stored texts
    }
}

QString frmCard_Type::currentCode() const
{
    return m_grid->currentRow() < 0 ? QString() : m_grid->value(kCardTypeCode).toString();
}

bool frmCard_Type::testInUse(const QString &code, bool &inUse)
{
    try {
        inUse = CardTypeStore::inUse(code);
        return true;
    } catch (const DbError &e) {
        errorBox(u"检查该卡类型是否已发行卡出错:"_s, e.text());
        return false;
    }
}

void frmCard_Type::beforeCellUpdate(GridCellUpdate &e)
{
    if (e.column == 1) {
        // only a code that is stored is guarded: a new row's code is still the operator's to type
        const QVariant stored = m_grid->recordset().storedKeyAt(m_grid->currentRow());
        const QString old = stored.toString();
        if (!stored.isNull() && !old.isEmpty()) {
            bool used = false;
            if (!testInUse(old, used)) {
                e.cancel = true;
                return;
            }
            if (used) {
                info(u"该卡类型已发行卡，不可以更改卡编号"_s);
                e.cancel = true;
                return;
            }
        }
        if (e.newValue.toString().contains(u' ')) {
            info(u"编号不可以包含空格"_s);
            e.cancel = true;
            return;
        }
    }
    // an empty cell among these gets its value on every accepted edit
    static const QList<QPair<QString, int>> fills = {
        {u"折扣率"_s, 1}, {u"积分倍率"_s, 0}, {u"有效月数"_s, 360},
        {u"面值"_s, 0}, {u"售价"_s, 0}, {u"赠送金额自动支付比例"_s, 0},
    };
    for (const auto &[caption, value] : fills)
        if (m_grid->value(caption).toString().isEmpty())
            m_grid->setValue(caption, value);
    // the operator and the time are stamped after the update (setAutoStamp)
}

void frmCard_Type::beforeDelete(GridDelete &e)
{
    const Recordset &rs = m_grid->recordset();
    const QVariant storedKey = rs.storedKeyAt(e.row);
    const QString code = storedKey.isNull() ? m_grid->valueAt(e.row, kCardTypeCode).toString() : storedKey.toString();
    bool used = false;
    if (!testInUse(code, used)) {
        e.cancel = true;
        return;
    }
    if (used) {
        info(u"该卡类型已发行卡，不可以删除"_s);
        e.cancel = true;
        return;
    }
    if (!ask(u"是否确认删除此类型？"_s)) {
        e.cancel = true;
        return;
    }
    if (storedKey.isNull())
        return;   // a row never written has nothing of its own in the database
    // the type's item rows removed in the delete's transaction: kept when pay-ratio or pay-rate rows
    // still name the type and the database refuses the delete (told as the data layer words it)
    e.recheck = [code] {
        CardTypeStore::removeItems(code);
        return QString();
    };
}

void frmCard_Type::carryCode(int row)
{
    const QVariant stored = m_grid->recordset().storedKeyAt(row);
    const QString code = m_grid->valueAt(row, kCardTypeCode).toString();
    if (stored.isNull() || stored.toString() == code)
        return;
    // a card of the type may have been issued since the edit was accepted
    if (CardTypeStore::inUse(stored.toString()))
        throw DbError(u"该卡类型已发行卡，不可以更改卡编号"_s);
    CardTypeStore::carryCode(stored.toString(), code);
}

void frmCard_Type::openDetail()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    g().FormParam = code;
    Windows::open(u"frmCard_Type_Detail"_s, Windows::Modal, this);
}

bool frmCard_Type::writePanelValue(const QString &column, const QString &text, const std::function<void()> &showAgain)
{
    QVariant read;
    try {
        read = m_grid->value(column);
        m_grid->setValue(column, text);
        m_grid->operatorStamp();
    } catch (const DbError &e) {
        errorBox(u"保存出错:"_s, e.text());
        return false;
    }
    // a failed write is shown with the database's text; the panel stays open
    if (!m_grid->writeRow()) {
        if (m_grid->lastWriteChangedMeanwhile()) {
            showAgain();   // the panel shows the row as stored now
        } else {
            // the cell holds what was read again: a later write of the row does not carry the refused value
            m_grid->setValue(column, read);
        }
        return false;
    }
    if (column == kLimit)
        FillTimesLimitList();
    else if (column == kLimitRole)
        FillTimesLimitRoleList();
    else
        FillInputCardNoRoleList();
    return true;
}

void frmCard_Type::openLimitPanel()
{
    if (currentCode().isEmpty())
        return;
    m_limitPanel->open(false, [this] { showLimit(); });
}

void frmCard_Type::showLimit()
{
    const CardTypeTexts::TimesLimit t = CardTypeTexts::readTimesLimit(m_grid->value(kLimit).toString());
    m_period[int(t.period)]->setChecked(true);
    m_count->setText(QString::number(t.period == CardTypeTexts::NoLimit ? 1 : t.count));
}

bool frmCard_Type::confirmLimit()
{
    int period = 0;
    for (int i = 0; i < 4; ++i)
        if (m_period[i]->isChecked())
            period = i;
    QString text;
    if (period != CardTypeTexts::NoLimit) {
        qint64 count = 0;
        if (const Check r = CardTypeTexts::checkCount(m_count->text(), count)) {
            refuse(*r);
            return false;
        }
        text = CardTypeTexts::writeTimesLimit(CardTypeTexts::Period(period), count);
    }
    return writePanelValue(kLimit, text, [this] { m_limitPanel->record().showAgain([this] { showLimit(); }); });
}

void frmCard_Type::openRolePanel()
{
    if (currentCode().isEmpty())
        return;
    m_rolePanel->fill(0, kRolesSql, u"RoleId"_s, u"RoleName"_s, {}, PickListPanel::CodeTwoBlanks);
    m_rolePanel->setListLabel(0, kLimitRole);
    m_rolePanel->open(m_grid, kLimitRole, PickListPanel::Centred);
}

bool frmCard_Type::confirmRoles()
{
    // another station's roles meanwhile: the list shows them anew, with the operator's other ticks
    return writePanelValue(kLimitRole, m_rolePanel->joinedText(kLimitRole, m_grid->value(kLimitRole).toString()),
                           [this] { m_rolePanel->record().showAgain([this] { m_rolePanel->showCell(); }); });
}

void frmCard_Type::openInputPanel()
{
    if (currentCode().isEmpty())
        return;
    m_inputPanel->fill(0, kRolesSql, u"RoleId"_s, u"RoleName"_s, {}, PickListPanel::CodeTwoBlanks);
    showInputChecks();
    m_inputPanel->open(m_grid, kInputRole, PickListPanel::Centred);
}

void frmCard_Type::showInputChecks()
{
    const CardTypeTexts::InputCardNo v = CardTypeTexts::readInputCardNo(m_grid->value(kInputRole).toString());
    m_sms->setChecked(v.sms);
    m_inputChecks[0]->setChecked(v.noPay);
    m_inputChecks[1]->setChecked(v.noJiFen);
    m_inputChecks[2]->setChecked(v.noBroke);
}

bool frmCard_Type::confirmInput()
{
    const QString stored = m_grid->value(kInputRole).toString();
    CardTypeTexts::InputCardNo v;
    v.sms = m_sms->isChecked();
    v.noPay = m_inputChecks[0]->isChecked();
    v.noJiFen = m_inputChecks[1]->isChecked();
    v.noBroke = m_inputChecks[2]->isChecked();
    // role ids the list cannot show are kept after the ticked ones
    v.roles = CodeLists::keepUnoffered(m_inputPanel->selectedCodes(0), CardTypeTexts::inputRoles(stored),
                                       m_inputPanel->codes(0));
    return writePanelValue(kInputRole, CardTypeTexts::writeInputCardNo(v), [this] {
        m_inputPanel->record().showAgain([this] {
            m_inputPanel->showCell();
            showInputChecks();
        });
    });
}
