/*
 * Builds the window that edits the details of one card type, whose code is read once from
 * g().FormParam. The item tab is a fixed set of input rows saved together, while discount rules,
 * pay ratios and points multipliers are read-only grids whose rows are added or edited in a panel
 * and written one at a time through writeThrough. Code lists are picked in one shared selection
 * panel: m_pickTarget remembers which list it was opened for, and the choice waits in m_ruleLists
 * or m_ratioList until the edit panel is saved. The tabs must be built before the load methods
 * run, because these fill the tabs' widgets.
 */
#include "frmCard_Type_Detail.h"

#include "CardTypeDetail.h"
#include "CardTypeStore.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/RuleTexts.h"
#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"
#include "core/ui/SelectOnFocus.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Used both as the PriceType filter in loadRules and as the PriceType of a new rule in saveRule.
// The two must agree, or a rule just added would be missing the next time the grid is read.
const QString kDetailBaoJian = u"保健"_s;
// The three name queries select the code first and the name second, the shape namesOf turns into
// value items. openSelection also reads two of them by column name, so a renamed column has to be
// changed there too.
const QString kItemsSql = u"Select PriceID,PriceName From Prices Order By PriceID"_s;
const QString kRoomsSql = u"Select HouseType,TypeName From HouseTypes Order By HouseType"_s;
const QString kHandsSql = u"Select HandType,TypeName From HandTypes Order By HandType"_s;

// the key filter of the boxes that take only digits, the decimal point (and a minus sign)
void numberKeys(QLineEdit *box, bool minus)
{
    // The pattern limits which characters can be typed, not the form of the number: "1.2.3" and
    // the empty text both match. The save methods therefore still have to test the text. The box
    // owns the validator through the parent argument.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(minus ? u"[-0-9.]*"_s : u"[0-9.]*"_s), box));
}

// Runs a query, so it can raise DbError; its callers keep it inside their try blocks.
QList<GridValueItem> namesOf(const QString &sql)
{
    return GridValues::fromQuery(sql);
}

}

// The order matters: the tabs create the widgets, the selection panel is then laid over them, and
// the loads come last. Each load reports its own database error, so one tab that cannot be read
// does not keep the others from being filled.
frmCard_Type_Detail::frmCard_Type_Detail(QWidget *parent) : FormWindow(u"贵宾卡类型明细定义"_s, parent)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Must be set by the opener before the window is constructed. The code is kept here because
    // the queries and inserts of all four tabs use it, long after the parameter was read.
    m_code = g().FormParam.toString();

    m_title = new QLabel(u"贵宾卡明细定义"_s, this);
    QFont f = m_title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    f.setUnderline(true);
    m_title->setFont(f);
    m_title->setStyleSheet(u"color: #800000"_s);
    body()->addWidget(m_title);
    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(u"明细定义"_s);
    m_tabs->addTab(buildItemsTab(), u"划卡/赠送项目"_s);
    m_tabs->addTab(buildRulesTab(), u"折扣设置"_s);
    m_tabs->addTab(buildRatiosTab(), u"赠送金额自动支付项目明细定义"_s);
    m_tabs->addTab(buildPointsTab(), u"按付款方式设置积分倍率"_s);
    body()->addWidget(m_tabs, 1);

    // the selection panel of every code list: a child of the window, so that it locks the tabs
    m_pick = new PickListPanel(this, u"确 定"_s, u"取 消"_s);
    // One list serves all four code lists; openSelection replaces its heading and rows at each
    // opening, so the heading given here is just a start value.
    m_pick->addList(u"请选择项目"_s, u',');
    m_pick->onAccept([this] { return confirmSelection(); });

    resize(FunctionWindow::twipsToPixels(12210), FunctionWindow::twipsToPixels(8445));

    loadItems();
    loadRules();
    loadRatios();
    loadPoints();
    try {
        // Besides the title, this read shows whether the card type exists at all: with no such
        // row, or with a failed read, the item save button is turned off. It needs m_saveItems,
        // which buildItemsTab has created by now.
        Recordset rs = DBConn().query(u"Select CardName From CardTypes Where CardType=?"_s, {m_code});
        if (!rs.isEmpty())
            m_title->setText(rs.text(u"CardName"_s) + u"----明细定义"_s);
        else
            m_saveItems->setEnabled(false);
    } catch (const DbError &e) {
        m_saveItems->setEnabled(false);
        errorBox(u"读取贵宾卡类型出错:"_s, e.text());
    }
}

// Appends the three actions to the caller's list and sends their clicks to one handler, which
// tells them apart by key. The handler is copied into each connection, so a temporary lambda may
// be passed.
QToolBar *frmCard_Type_Detail::addToolBar(QWidget *page, QList<QAction *> &actions,
                                          std::function<void(const QString &)> handler)
{
    auto *bar = new QToolBar(page);
    const QList<QPair<QString, QString>> tools = {
        {u"Add"_s, u"  添 加  "_s}, {u"Edit"_s, u"修 改"_s}, {u"Del"_s, u"删 除"_s}};
    for (const auto &[key, caption] : tools) {
        QAction *a = bar->addAction(caption);
        // The key doubles as the object name, by which ruleTool and its two counterparts find the
        // action again.
        a->setObjectName(key);
        // The key is copied into the lambda because the table of tools is local and is gone when
        // the button is clicked.
        connect(a, &QAction::triggered, this, [handler, k = key] { handler(k); });
        actions << a;
    }
    return bar;
}

// ------------------------------------------------------------------ items

QWidget *frmCard_Type_Detail::buildItemsTab()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *rows = new QGridLayout;
    lay->addLayout(rows);
    // Index i means the same row in m_item, m_qty, m_price, m_gift, m_book and m_lineIds;
    // saveItems relies on this when it gathers a row.
    for (int i = 0; i < CardTypeDetail::kItemRows; ++i) {
        const QString n = QString::number(i + 1);
        // One-digit labels get a blank inside the word so that they come out about as wide as
        // two-digit ones: i = 8 gives "项 目9：" and i = 9 gives "项目10：".
        auto *label = new QLabel(i < 9 ? u"项 目"_s + n + u"："_s : u"项目"_s + n + u"："_s, page);
        m_item[i] = new QComboBox(page);
        m_item[i]->setAccessibleName(u"项目"_s + n);
        label->setBuddy(m_item[i]);
        m_qty[i] = new QLineEdit(page);
        // the boxes named as their refusals name them ("项目1的数量…")
        m_qty[i]->setAccessibleName(u"项目"_s + n + u"的数量"_s);
        numberKeys(m_qty[i], false);
        selectAllOnFocus(m_qty[i]);
        m_price[i] = new QLineEdit(page);
        m_price[i]->setAccessibleName(u"项目"_s + n + u"的标准单价"_s);
        numberKeys(m_price[i], false);
        m_gift[i] = new QCheckBox(u"赠送"_s, page);
        m_gift[i]->setAccessibleName(u"赠送"_s + n);
        m_book[i] = new QLineEdit(page);
        m_book[i]->setAccessibleName(u"项目"_s + n + u"的帐面金额"_s);
        rows->addWidget(label, i, 0);
        rows->addWidget(m_item[i], i, 1);
        rows->addWidget(new QLabel(u"数量："_s, page), i, 2);
        rows->addWidget(m_qty[i], i, 3);
        rows->addWidget(new QLabel(u"标准单价："_s, page), i, 4);
        rows->addWidget(m_price[i], i, 5);
        rows->addWidget(m_gift[i], i, 6);
        rows->addWidget(new QLabel(u"帐面金额："_s, page), i, 7);
        rows->addWidget(m_book[i], i, 8);
        QLineEdit *qty = m_qty[i];
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // loadItems can fill the combo boxes without moving the focus.
        connect(m_item[i], &QComboBox::activated, qty, [qty] { qty->setFocus(); });
        // The names under which a refusal points at a box, numbered from 1: the quantity of the
        // first row is "数量1". A refusal that names a box must use the same spelling, or the focus
        // has nowhere to go.
        setRefusalFocus(u"数量"_s + n, m_qty[i]);
        setRefusalFocus(u"标准单价"_s + n, m_price[i]);
        setRefusalFocus(u"帐面金额"_s + n, m_book[i]);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_saveItems = new QPushButton(u"保 存"_s, page);
    auto *close = new QPushButton(u"关 闭"_s, page);
    for (QPushButton *b : {m_saveItems, close}) {
        b->setAccessibleName(b->text());
        // In a dialog an auto-default button is pressed by Enter, so typing Enter in a number box
        // could start the save or close the window.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_saveItems, &QPushButton::clicked, this, [this] { saveItems(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    lay->addLayout(buttons);
    // Registers the five widgets of each row as one line, in row order, so that the save can
    // compare and redisplay by line. The widgets must exist by then, hence the second loop.
    m_itemsRecord = std::make_unique<RecordSave>(page);
    for (int i = 0; i < CardTypeDetail::kItemRows; ++i)
        m_itemsRecord->addLine({m_item[i], m_qty[i], m_price[i], m_gift[i], m_book[i]});
    return page;
}

// Refills the whole tab: the price list into the combo boxes, then the stored rows into the boxes.
// It runs at opening and again as the redisplay step of saveItems, so it has to start from a clean
// state each time.
void frmCard_Type_Detail::loadItems()
{
    // Entry 0 stands for no item and has an empty code. m_itemCodes and the combo entries must
    // grow in step, since the combo index is used directly as the index into m_itemCodes.
    m_itemCodes = {QString()};
    QStringList entries{u"(无)"_s};
    // One null ID per row. A row keeps the null until a stored line is read into it, which lets
    // the save tell a stored line from a blank one.
    m_lineIds = QList<QVariant>(CardTypeDetail::kItemRows);
    try {
        Recordset prices = DBConn().query(u"select * From Prices Order By PriceID"_s);
        for (prices.moveFirst(); !prices.eof(); prices.moveNext()) {
            m_itemCodes << prices.text(u"PriceID"_s);
            entries << prices.text(u"PriceID"_s) + u"  "_s + prices.text(u"PriceName"_s);
        }
    } catch (const DbError &e) {
        errorBox(u"读取项目出错:"_s, e.text());
    }
    // Emptied before the stored rows are read, so rows beyond the stored ones, or all of them
    // after a failed read, show as blank instead of keeping old contents.
    for (int i = 0; i < CardTypeDetail::kItemRows; ++i) {
        m_item[i]->clear();
        m_item[i]->addItems(entries);
        m_item[i]->setCurrentIndex(0);
        m_qty[i]->clear();
        m_price[i]->clear();
        m_book[i]->clear();
        m_gift[i]->setChecked(false);
    }
    try {
        m_items = CardTypeDetail::readItems(m_code);
        Recordset &rs = m_items;
        int i = 0;
        for (rs.moveFirst(); !rs.eof() && i < CardTypeDetail::kItemRows; rs.moveNext(), ++i) {
            // A stored code missing from the price list gives indexOf -1, which is raised to 0 and
            // shows as "(无)".
            m_item[i]->setCurrentIndex(int(qMax<qsizetype>(0, m_itemCodes.indexOf(rs.text(u"PriceID"_s)))));
            m_qty[i]->setText(TextUtil::numberBoxText(rs.value(u"ItemNum"_s)));
            m_price[i]->setText(TextUtil::numberBoxText(rs.value(u"ItemMoney"_s)));
            m_book[i]->setText(TextUtil::numberBoxText(rs.value(u"AccountMoney"_s)));
            m_gift[i]->setChecked(rs.value(u"FreeBL"_s).toBool());
            // Ties the input row to its database row; saveItems hands these IDs back together with
            // the typed values.
            m_lineIds[i] = rs.value(u"ID"_s);
        }
    } catch (const DbError &e) {
        errorBox(u"读取赠送项目出错:"_s, e.text());
    }
    // Comes last, when the boxes hold their final contents, so that what counts as shown is the
    // loaded state and not the cleared one.
    m_itemsRecord->shown();
}

void frmCard_Type_Detail::saveItems()
{
    // every row and number checked before anything is asked
    QList<CardTypeDetail::ItemRow> rows;
    // value() gives an empty code when a combo box has no current entry, so an index of -1 needs
    // no test of its own. Numbers are passed as typed, and checkItems judges them.
    for (int i = 0; i < CardTypeDetail::kItemRows; ++i)
        rows.append({m_itemCodes.value(m_item[i]->currentIndex()), m_gift[i]->isChecked(), m_qty[i]->text(),
                     m_price[i]->text(), m_book[i]->text()});
    if (const Check r = CardTypeDetail::checkItems(rows)) {
        refuse(*r);
        return;
    }
    bool used = false;
    try {
        used = CardTypeStore::inUse(m_code);
    } catch (const DbError &e) {
        errorBox(u"检查该卡类型是否已发行卡出错:"_s, e.text());
        return;
    }
    // A type with issued cards asks two questions, this one and the general one below; others ask
    // just the second. A no to either leaves the typing in the boxes and the database unchanged.
    if (used && !ask(u"此类型的贵宾卡已发行，是否继续更改赠送项目?"_s))
        return;
    if (!ask(u"是否确认对此类型贵宾卡赠送项目的更改？"_s))
        return;
    // over the rows as read: a row another station changed or removed meanwhile refuses the save, and
    // the rows are shown anew with the operator's typing kept where it does not collide
    QList<QVariant> ids;
    if (!attempt(u"保存赠送项目出错:"_s, [&] {
            m_itemsRecord->write(m_items, [&] { ids = CardTypeDetail::saveItems(m_items, m_code, m_lineIds, rows); },
                                 [this] { loadItems(); });
        }))
        return;
    // Taken over only after the write succeeded. Lines that were new now have their IDs, so a
    // second save from the same window refers to the stored rows.
    m_lineIds = ids;
    m_itemsRecord->shown();
    info(u"赠送项目保存完成"_s);
}

// ------------------------------------------------------------------ shared by the grid tabs

int frmCard_Type_Detail::rowOfId(DataGrid *grid, qint64 id) const
{
    // Edits remember the row's ID and not its position, because a refresh or another selection can
    // move the current row while the panel is open. Gives -1 when the row is no longer in the
    // grid.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->valueAt(r, u"ID"_s).toLongLong() == id)
            return r;
    return -1;
}

// The column is given as "Table.Column", since its limits decide what is accepted. A refusal has
// already been shown when this returns; the caller tests passed() and stops without a second
// message.
Checked<QVariant> frmCard_Type_Detail::typedNumber(const QString &box, const QString &column, const QString &text)
{
    // a panel's number as its column keeps it: finer or larger than the column, or outside its domain, is refused
    Checked<QVariant> c = NumberRule::typedInto(box, column, TextUtil::leadingNumberText(text));
    if (!c.passed())
        refuse(*c.refusal);
    return c;
}

// Shared write of the three grid tabs. For an edit the caller must first make the edited row the
// current one, as the save methods do with rowOfId and setCurrentRow. Values are set in list order
// and written by one update, and true is returned only after the grid shows the result.
bool frmCard_Type_Detail::writeThrough(DataGrid *grid, EditPanel *panel, bool adding,
                                       const QList<QPair<QString, QVariant>> &values)
{
    Recordset &rs = grid->recordset();
    const auto write = [&] {
        for (const auto &[field, value] : values)
            rs.setValue(field, value);
        rs.update();
    };
    try {
        if (adding) {
            rs.addNew();
            write();
        } else {
            // Recordset positions count from 1 and grid rows from 0: grid row 2 is position 3.
            rs.setAbsolutePosition(grid->currentRow() + 1);
            // over the row as read: a refusal leaves it so, and another station's change shows in the panel
            panel->writeRecord(rs, write);
        }
    } catch (const DbError &e) {
        // nothing half written stays behind: a new row goes, an edited one shows what was read
        if (adding)
            rs.cancelUpdate();
        grid->refresh();
        errorBox(u"保存出错:"_s, e.text());
        return false;
    }
    // Taken before the refresh, so that the row just written, including a new one, can be selected
    // again afterwards. Position 3 goes back to row 2.
    const int row = rs.absolutePosition() - 1;
    grid->refresh();
    grid->setCurrentRow(row);
    return true;
}

// Returns true when the row is gone from the database, even if reading the grid again failed, so
// the caller knows to rebuild the texts that depend on the rows. The table name is put into the
// SQL text and must be a fixed name from the code; the ID is bound as a parameter.
bool frmCard_Type_Detail::deleteRow(DataGrid *grid, const QString &table)
{
    // With no current row, or a row without an ID, there is nothing to delete, so the question is
    // not asked.
    if (grid->currentRow() < 0 || grid->value(u"ID"_s).isNull())
        return false;
    if (!ask(FunctionWindow::deleteQuestion()))
        return false;
    const qint64 id = grid->value(u"ID"_s).toLongLong();
    if (!attempt(u"删除出错:"_s, [&] { DBConn().exec(u"Delete From %1 Where ID=?"_s.arg(table), {id}); }))
        return false;
    try {
        grid->requery();
    } catch (const DbError &e) {
        errorBox(u"读取出错:"_s, e.text());
    }
    return true;
}

QString frmCard_Type_Detail::nameListOf(CodeTarget target, const QString &codes) const
{
    // An empty list needs no names, which saves a query for each rule without rooms or hand types.
    if (codes.isEmpty())
        return {};
    // Both item targets, the rules' and the ratios', fall through to the item query, so a code
    // outside the discountable items still gets its name.
    const QString sql = target == CodeTarget::RuleRooms ? kRoomsSql
        : target == CodeTarget::RuleHands               ? kHandsSql
                                                        : kItemsSql;
    try {
        return CardTypeDetail::nameList(codes, namesOf(sql));
    } catch (const DbError &) {
        return {};   // without the name table the box stays empty, and a save asks for items
    }
}

// ------------------------------------------------------------------ the selection panel

void frmCard_Type_Detail::openSelection(CodeTarget target)
{
    // Holds what differs between the targets: heading, query, and the names of its code and name
    // columns. The rest of the method is the same for all four.
    struct Source {
        QString heading, sql, code, name;
    };
    Source s;
    QString list;
    switch (target) {
    case CodeTarget::RuleItems:
        // Offers just the items whose BrokeEnable is set; COALESCE makes a null count as 0, so
        // such items are left out.
        s = {u"请选择项目"_s,
             u"Select PriceID,PriceName From Prices where COALESCE(BrokeEnable,0)<>0 Order By PriceID"_s,
             u"PriceID"_s, u"PriceName"_s};
        list = m_ruleLists[0];
        break;
    case CodeTarget::RuleRooms:
        s = {u"请选择房间类型"_s, kRoomsSql, u"HouseType"_s, u"TypeName"_s};
        list = m_ruleLists[1];
        break;
    case CodeTarget::RuleHands:
        s = {u"请选择手牌类型"_s, u"Select * From HandTypes Order By HandType"_s, u"HandType"_s, u"TypeName"_s};
        list = m_ruleLists[2];
        break;
    case CodeTarget::RatioItems:
        s = {u"请选择项目"_s, kItemsSql, u"PriceID"_s, u"PriceName"_s};
        list = m_ratioList;
        break;
    }
    // The accept handler gets no argument, so the target has to be stored before the panel opens;
    // confirmSelection reads it to know where the result belongs.
    m_pickTarget = target;
    QList<GridValueItem> ticked, others;
    try {
        Recordset rs = DBConn().query(s.sql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(s.code);
            // Sorted into two groups so the codes already chosen come first, both groups keeping
            // the query's order. With rows A, B, C and C chosen, the panel lists C, A, B.
            const GridValueItem item{code, PickListPanel::rowText(code, rs.text(s.name), PickListPanel::CodeTwoBlanks)};
            (CodeLists::contains(list, code) ? ticked : others).append(item);
        }
    } catch (const DbError &e) {
        errorBox(u"读取出错:"_s, e.text());
    }
    m_pick->setListLabel(0, s.heading);
    m_pick->fill(0, ticked + others);
    QStringList codes;
    for (const GridValueItem &it : std::as_const(ticked))
        codes << it.value.toString();
    m_pick->select(0, codes);
    m_pick->openPanel();
    m_pick->list(0)->setFocus();
}

bool frmCard_Type_Detail::confirmSelection()
{
    // Puts the ticked codes into the waiting list and their names into the read-only box beside
    // it. Nothing is written to the database here; that happens when the rule or ratio panel
    // itself is saved.
    const QString list = CodeLists::write(m_pick->selectedCodes(0));
    switch (m_pickTarget) {
    case CodeTarget::RuleItems:
    case CodeTarget::RuleRooms:
    case CodeTarget::RuleHands: {
        // Relies on RuleItems, RuleRooms and RuleHands having the values 0, 1 and 2 in that order.
        // The same numbering is used by m_ruleLists, m_ruleNames and the field arrays, and by the
        // CodeTarget(i) casts, so the enum must not be reordered.
        const int i = int(m_pickTarget);
        m_ruleLists[i] = list;
        m_ruleNames[i]->setText(nameListOf(m_pickTarget, list));
        break;
    }
    case CodeTarget::RatioItems:
        m_ratioList = list;
        m_ratioNames->setText(nameListOf(m_pickTarget, list));
        break;
    }
    return true;
}

// ------------------------------------------------------------------ discount rules

QAction *frmCard_Type_Detail::ruleTool(const QString &key) const
{
    // Gives null for an unknown key, and the callers use the result directly, so the key must be
    // one that addToolBar has set.
    for (QAction *a : m_ruleTools)
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QWidget *frmCard_Type_Detail::buildRulesTab()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(addToolBar(page, m_ruleTools, [this](const QString &key) { ruleToolClicked(key); }));
    lay->addWidget(new QLabel(u"提示：当折扣率为 0-1 时示为折扣比率，大于 1 代表折扣金额"_s, page));
    m_ruleGrid = new DataGrid(page);
    lay->addWidget(m_ruleGrid, 1);
    // The three text columns are bound to ID and not to their code lists: buildRuleTexts maps each
    // row's ID to a ready name text. Since they share a field, they are addressed by caption.
    m_ruleGrid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"折扣率"_s, u"Rebate_Rate"_s),
        GridColumn(u"折扣项目"_s, u"ID"_s).values({}),
        GridColumn(u"折扣房间类型"_s, u"ID"_s).values({}),
        GridColumn(u"折扣手牌类型"_s, u"ID"_s).values({}),
    });
    m_ruleGrid->setReadOnly();
    // Edit and delete need a row that has an ID. The toolbar is created earlier in this method, so
    // ruleTool finds the actions whenever this runs.
    m_ruleGrid->onRowChange([this](int) {
        const bool id = m_ruleGrid->currentRow() >= 0 && !m_ruleGrid->value(u"ID"_s).toString().isEmpty();
        ruleTool(u"Edit"_s)->setEnabled(id);
        ruleTool(u"Del"_s)->setEnabled(id);
    });

    m_rulePanel = new EditPanel(page, u"保 存"_s, u"关 闭"_s);
    m_rate = m_rulePanel->addField(u"折扣率"_s, new QLineEdit);
    // Unlike the item boxes this one also takes a minus sign; whether the value is allowed is
    // settled by typedNumber at the save.
    numberKeys(m_rate, true);
    const QString captions[3] = {u"指定折扣项目"_s, u"指定折扣房间类型"_s, u"指定折扣手牌类型"_s};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        m_ruleNames[i] = new QLineEdit(row);
        // The box shows names for reading; the codes that are saved stand in m_ruleLists[i].
        // Typing is blocked so that the two cannot drift apart.
        m_ruleNames[i]->setReadOnly(true);
        m_ruleChoose[i] = new QPushButton(u"选择"_s, row);
        m_ruleChoose[i]->setAccessibleName(captions[i] + u"选择"_s);
        rl->addWidget(m_ruleNames[i], 1);
        rl->addWidget(m_ruleChoose[i]);
        m_rulePanel->addField(captions[i], row);
        m_ruleNames[i]->setAccessibleName(captions[i]);
        connect(m_ruleChoose[i], &QPushButton::clicked, this, [this, i] { openSelection(CodeTarget(i)); });
    }
    setRefusalFocus(u"折扣率"_s, m_rate);
    m_rulePanel->onAccept([this] { return saveRule(); });
    return page;
}

void frmCard_Type_Detail::loadRules()
{
    try {
        // The table and its key column are named so that changes to the recordset can be written
        // back, which writeThrough depends on.
        m_ruleGrid->setRecordset(DBConn().queryEditable(
            u"Select * From CardTypes_Item_Rebate Where CardType=? and PriceType=? Order By Rebate_Rate"_s,
            u"CardTypes_Item_Rebate"_s, u"ID"_s, {m_code, kDetailBaoJian}));
    } catch (const DbError &e) {
        errorBox(u"读取折扣设置出错:"_s, e.text());
    }
    // The texts are keyed by row ID, so they have to be rebuilt whenever rows or their lists
    // change: after this load, after a save and after a delete.
    buildRuleTexts();
}

void frmCard_Type_Detail::buildRuleTexts()
{
    QList<GridValueItem> items, rooms, hands;
    try {
        // All names are read once before the loop, so the number of queries stays at three however
        // many rules there are.
        const QList<GridValueItem> itemNames = namesOf(kItemsSql), roomNames = namesOf(kRoomsSql),
                                   handNames = namesOf(kHandsSql);
        const Recordset &rs = m_ruleGrid->recordset();
        const int id = rs.fieldIndex(u"ID"_s), p = rs.fieldIndex(u"PriceList"_s),
                  h = rs.fieldIndex(u"HouseType_List"_s), t = rs.fieldIndex(u"HandType_List"_s);
        // The test on id skips the loop when the recordset has no ID column, in which case there
        // is no key to attach a text to.
        for (int r = 0; r < rs.recordCount() && id >= 0; ++r) {
            const QVariant key = rs.valueAt(r, id);
            items.append({key, CardTypeDetail::nameList(rs.valueAt(r, p).toString(), itemNames)});
            rooms.append({key, CardTypeDetail::nameList(rs.valueAt(r, h).toString(), roomNames)});
            hands.append({key, CardTypeDetail::nameList(rs.valueAt(r, t).toString(), handNames)});
        }
    } catch (const DbError &e) {
        errorBox(u"读取名称出错:"_s, e.text());
    }
    m_ruleGrid->setValueItems(u"折扣项目"_s, items);
    m_ruleGrid->setValueItems(u"折扣房间类型"_s, rooms);
    m_ruleGrid->setValueItems(u"折扣手牌类型"_s, hands);
}

void frmCard_Type_Detail::ruleToolClicked(const QString &key)
{
    if (key == u"Add") {
        // Key 0 marks a new row; saveRule inserts for 0 and otherwise looks for the row with this
        // ID. The lists are cleared along with the boxes, or codes of the rule last edited would
        // be saved with the new one.
        m_ruleKey = 0;
        for (int i = 0; i < 3; ++i) {
            m_ruleLists[i].clear();
            m_ruleNames[i]->clear();
        }
        m_rate->clear();
        m_rulePanel->open(true);
    } else if (key == u"Edit") {
        if (m_ruleGrid->currentRow() < 0 || m_ruleGrid->value(u"ID"_s).toString().isEmpty())
            return;
        m_ruleKey = m_ruleGrid->value(u"ID"_s).toLongLong();
        // The filling is handed to the panel as a function that reads the current row when it
        // runs, so running it again shows the row's present values and not those at the click.
        m_rulePanel->open(false, [this] {
            const Recordset &rs = m_ruleGrid->recordset();
            const int row = m_ruleGrid->currentRow();
            const QString fields[3] = {u"PriceList"_s, u"HouseType_List"_s, u"HandType_List"_s};
            for (int i = 0; i < 3; ++i) {
                // Read from the recordset by field, because the grid's own text columns hold the
                // ID and not the codes.
                m_ruleLists[i] = rs.valueAt(row, rs.fieldIndex(fields[i])).toString();
                m_ruleNames[i]->setText(nameListOf(CodeTarget(i), m_ruleLists[i]));
            }
            m_rate->setText(TextUtil::numberBoxText(m_ruleGrid->value(u"折扣率"_s)));
        });
    } else if (key == u"Del") {
        if (deleteRow(m_ruleGrid, u"CardTypes_Item_Rebate"_s))
            buildRuleTexts();
    }
}

// All checks come before the first change to the recordset, so a refused rule leaves the grid and
// the database as they were. Returns true only after the row is written and its texts are rebuilt.
bool frmCard_Type_Detail::saveRule()
{
    if (m_rate->text().isEmpty()) {
        refuse({u"折扣率不能为空"_s, u"折扣率"_s});
        return false;
    }
    if (!TextUtil::isNumeric(m_rate->text())) {
        refuse({u"折扣率应为数字格式！"_s, u"折扣率"_s});
        return false;
    }
    // Tests the name text and not the code list, so codes whose names could not be read are
    // refused as well. Rooms and hand types may stay empty. The box is read-only, so the refusal
    // names none to return to.
    if (m_ruleNames[0]->text().isEmpty()) {
        refuse({u"项目不可以为空"_s, QString()});
        return false;
    }
    const Checked<QVariant> rate = typedNumber(u"折扣率"_s, u"CardTypes_Item_Rebate.Rebate_Rate"_s, m_rate->text());
    if (!rate.passed())
        return false;
    const QString fields[3] = {u"PriceList"_s, u"HouseType_List"_s, u"HandType_List"_s};
    const QString captions[3] = {u"指定折扣项目"_s, u"指定折扣房间类型"_s, u"指定折扣手牌类型"_s};
    // Each list is checked against the column that will hold it, so one that does not fit is
    // refused under its caption instead of failing in the update.
    for (int i = 0; i < 3; ++i)
        if (const Check r = CardTypeDetail::fitsColumn(u"CardTypes_Item_Rebate"_s, fields[i], m_ruleLists[i], captions[i])) {
            refuse({r->message, QString()});
            return false;
        }
    const bool adding = m_ruleKey == 0;
    // writeThrough edits the current row, so the row with the remembered ID is selected first. If
    // it is no longer in the grid, the save ends with nothing written.
    if (!adding) {
        const int row = rowOfId(m_ruleGrid, m_ruleKey);
        if (row < 0)
            return false;
        m_ruleGrid->setCurrentRow(row);
    }
    QList<QPair<QString, QVariant>> values;
    // The card type and price type are set on a new row and left alone on an edit; loadRules
    // filters on both, so they decide that the row belongs to this window.
    if (adding)
        values << qMakePair(u"CardType"_s, QVariant(m_code)) << qMakePair(u"PriceType"_s, QVariant(kDetailBaoJian));
    values << qMakePair(u"Rebate_Rate"_s, rate.value);
    for (int i = 0; i < 3; ++i)
        values << qMakePair(fields[i], QVariant(m_ruleLists[i]));
    if (!writeThrough(m_ruleGrid, m_rulePanel, adding, values))
        return false;
    buildRuleTexts();
    return true;
}

// ------------------------------------------------------------------ gift-money pay ratios

QAction *frmCard_Type_Detail::ratioTool(const QString &key) const
{
    for (QAction *a : m_ratioTools)
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QWidget *frmCard_Type_Detail::buildRatiosTab()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(addToolBar(page, m_ratioTools, [this](const QString &key) { ratioToolClicked(key); }));
    m_ratioGrid = new DataGrid(page);
    lay->addWidget(m_ratioGrid, 1);
    // As in the rule grid, the name column is bound to ID and gets its texts from buildRatioTexts.
    m_ratioGrid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"自动支付比率"_s, u"PayRate"_s),
        GridColumn(u"指定项目"_s, u"ID"_s).values({}),
    });
    m_ratioGrid->setReadOnly();

    m_ratioPanel = new EditPanel(page, u"保 存"_s, u"关 闭"_s);
    // This box has no key filter, so letters can be typed; saveRatio's numeric test is what
    // refuses them.
    m_ratio = m_ratioPanel->addField(u"自动支付比率"_s, new QLineEdit);
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    m_ratioNames = new QLineEdit(row);
    m_ratioNames->setReadOnly(true);
    m_ratioChoose = new QPushButton(u"选择"_s, row);
    m_ratioChoose->setAccessibleName(u"指定项目选择"_s);
    rl->addWidget(m_ratioNames, 1);
    rl->addWidget(m_ratioChoose);
    m_ratioPanel->addField(u"指定项目"_s, row);
    m_ratioNames->setAccessibleName(u"指定项目"_s);
    connect(m_ratioChoose, &QPushButton::clicked, this, [this] { openSelection(CodeTarget::RatioItems); });
    setRefusalFocus(u"自动支付比率"_s, m_ratio);
    m_ratioPanel->onAccept([this] { return saveRatio(); });
    return page;
}

void frmCard_Type_Detail::loadRatios()
{
    try {
        m_ratioGrid->setRecordset(DBConn().queryEditable(
            u"Select * From CardTypes_Item_GiftPayRate Where CardType=? Order By PayRate"_s,
            u"CardTypes_Item_GiftPayRate"_s, u"ID"_s, {m_code}));
    } catch (const DbError &e) {
        errorBox(u"读取赠送金额自动支付项目出错:"_s, e.text());
    }
    // Runs after a failed read too, so the texts are set again from whatever rows the grid holds.
    buildRatioTexts();
}

void frmCard_Type_Detail::buildRatioTexts()
{
    QList<GridValueItem> items;
    try {
        const QList<GridValueItem> names = namesOf(kItemsSql);
        const Recordset &rs = m_ratioGrid->recordset();
        const int id = rs.fieldIndex(u"ID"_s), p = rs.fieldIndex(u"PriceList"_s);
        // One text per row under the row's ID, looked up in the names read before the loop. With
        // no ID column the loop does not run and the column gets an empty set of texts.
        for (int r = 0; r < rs.recordCount() && id >= 0; ++r)
            items.append({rs.valueAt(r, id), CardTypeDetail::nameList(rs.valueAt(r, p).toString(), names)});
    } catch (const DbError &e) {
        errorBox(u"读取名称出错:"_s, e.text());
    }
    m_ratioGrid->setValueItems(u"指定项目"_s, items);
}

void frmCard_Type_Detail::ratioToolClicked(const QString &key)
{
    if (key == u"Add") {
        // Key 0 means insert, as for the rules. m_ratioList must be emptied together with the name
        // box, because the save writes the list and not the names.
        m_ratioKey = 0;
        m_ratioList.clear();
        m_ratio->clear();
        m_ratioNames->clear();
        m_ratioPanel->open(true);
    } else if (key == u"Edit") {
        if (m_ratioGrid->currentRow() < 0 || m_ratioGrid->value(u"ID"_s).toString().isEmpty())
            return;
        m_ratioKey = m_ratioGrid->value(u"ID"_s).toLongLong();
        // The codes come from the PriceList field, since the grid column is bound to ID; the names
        // are then looked up anew for the box.
        m_ratioPanel->open(false, [this] {
            m_ratioList = m_ratioGrid->recordset().valueAt(m_ratioGrid->currentRow(),
                                                           m_ratioGrid->recordset().fieldIndex(u"PriceList"_s)).toString();
            m_ratio->setText(TextUtil::numberBoxText(m_ratioGrid->value(u"自动支付比率"_s)));
            m_ratioNames->setText(nameListOf(CodeTarget::RatioItems, m_ratioList));
        });
    } else if (key == u"Del") {
        // Texts are rebuilt after a completed delete; a declined question or a failed delete
        // leaves both rows and texts as they are.
        if (deleteRow(m_ratioGrid, u"CardTypes_Item_GiftPayRate"_s))
            buildRatioTexts();
    }
}

// Goes the way of saveRule with one list instead of three: check everything, select the edited row
// by its ID, write, rebuild the texts.
bool frmCard_Type_Detail::saveRatio()
{
    if (m_ratio->text().isEmpty()) {
        refuse({u"支付比率不能为空"_s, u"自动支付比率"_s});
        return false;
    }
    if (!TextUtil::isNumeric(m_ratio->text())) {
        refuse({u"折扣率应为数字格式！"_s, u"自动支付比率"_s});
        return false;
    }
    if (m_ratioNames->text().isEmpty()) {
        refuse({u"项目不可以为空"_s, QString()});
        return false;
    }
    if (const Check r = CardTypeDetail::fitsColumn(u"CardTypes_Item_GiftPayRate"_s, u"PriceList"_s, m_ratioList,
                                                   u"指定项目"_s)) {
        refuse({r->message, QString()});
        return false;
    }
    const Checked<QVariant> ratio = typedNumber(u"自动支付比率"_s, u"CardTypes_Item_GiftPayRate.PayRate"_s, m_ratio->text());
    if (!ratio.passed())
        return false;
    const bool adding = m_ratioKey == 0;
    if (!adding) {
        const int row = rowOfId(m_ratioGrid, m_ratioKey);
        if (row < 0)
            return false;
        m_ratioGrid->setCurrentRow(row);
    }
    // An edit sends just the ratio and the list; CardType is added for a new row, which otherwise
    // would not match the filter of loadRatios.
    QList<QPair<QString, QVariant>> values;
    if (adding)
        values << qMakePair(u"CardType"_s, QVariant(m_code));
    values << qMakePair(u"PayRate"_s, ratio.value)
           << qMakePair(u"PriceList"_s, QVariant(m_ratioList));
    if (!writeThrough(m_ratioGrid, m_ratioPanel, adding, values))
        return false;
    buildRatioTexts();
    return true;
}

// ------------------------------------------------------------------ points multipliers

QAction *frmCard_Type_Detail::pointsTool(const QString &key) const
{
    for (QAction *a : m_pointsTools)
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QWidget *frmCard_Type_Detail::buildPointsTab()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(addToolBar(page, m_pointsTools, [this](const QString &key) { pointsToolClicked(key); }));
    m_pointsGrid = new DataGrid(page);
    lay->addWidget(m_pointsGrid, 1);
    // Here the text column is bound to the stored payment code itself, so one code-to-name table
    // fits all rows and nothing has to be rebuilt after a save or delete.
    m_pointsGrid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"付款方式"_s, u"PaymentCode"_s).values({}),
        GridColumn(u"积分倍率"_s, u"JFRate"_s).plainNumber(),
    });
    m_pointsGrid->setReadOnly();

    m_pointsPanel = new EditPanel(page, u"保 存"_s, u"关 闭"_s);
    m_payment = m_pointsPanel->addField(u"付款方式"_s, new QComboBox);
    m_multiplier = m_pointsPanel->addField(u"积分倍率"_s, new QLineEdit);
    setRefusalFocus(u"付款方式"_s, m_payment);
    setRefusalFocus(u"积分倍率"_s, m_multiplier);
    m_pointsPanel->onAccept([this] { return savePoints(); });
    return page;
}

void frmCard_Type_Detail::loadPoints()
{
    QList<GridValueItem> payments;
    // m_paymentCodes and the combo box are cleared and filled together, since the combo index is
    // later used as the index into the codes.
    m_paymentCodes.clear();
    m_payment->clear();
    try {
        Recordset rs = DBConn().query(u"Select * From Payments Order By PaymentCode"_s);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            m_paymentCodes << rs.text(u"PayMentCode"_s);
            m_payment->addItem(rs.text(u"PayMentName"_s));
            payments.append({rs.text(u"PayMentCode"_s), rs.text(u"PayMentName"_s)});
        }
        m_pointsGrid->setRecordset(DBConn().queryEditable(
            u"Select * From CardTypes_JFPaymentRate Where CardType=? Order By PaymentCode"_s,
            u"CardTypes_JFPaymentRate"_s, u"ID"_s, {m_code}));
    } catch (const DbError &e) {
        errorBox(u"读取积分倍率出错:"_s, e.text());
    }
    // Adding the first entry to an empty combo box selects it, so the choice is taken back;
    // otherwise the first payment method would look chosen.
    m_payment->setCurrentIndex(-1);
    m_pointsGrid->setValueItems(u"付款方式"_s, payments);
}

void frmCard_Type_Detail::pointsToolClicked(const QString &key)
{
    if (key == u"Add") {
        m_pointsKey = 0;
        m_payment->setCurrentIndex(-1);
        m_multiplier->clear();
        m_pointsPanel->open(true);
    } else if (key == u"Edit") {
        if (m_pointsGrid->currentRow() < 0 || m_pointsGrid->value(u"ID"_s).toString().isEmpty())
            return;
        m_pointsKey = m_pointsGrid->value(u"ID"_s).toLongLong();
        m_pointsPanel->open(false, [this] {
            const QVariant rate = m_pointsGrid->value(u"积分倍率"_s);
            // A null multiplier is shown as 0, so the box is not empty and the row can be saved
            // without typing a number.
            m_multiplier->setText(rate.isNull() ? u"0"_s : TextUtil::numberBoxText(rate));
            const QString code = m_pointsGrid->value(u"付款方式"_s).toString();
            // An empty or unknown code gives -1, no choice, and savePoints then asks for a payment
            // method.
            m_payment->setCurrentIndex(code.isEmpty() ? -1 : int(m_paymentCodes.indexOf(code)));
        });
    } else if (key == u"Del") {
        deleteRow(m_pointsGrid, u"CardTypes_JFPaymentRate"_s);
    }
}

// Checks the choice and the number first and queries for duplicates last, so the database is asked
// only about input that is otherwise acceptable.
bool frmCard_Type_Detail::savePoints()
{
    const int at = m_payment->currentIndex();
    // Covers both no choice (-1) and an index past the code list, so the at() below stays in
    // range.
    if (at < 0 || at >= m_paymentCodes.size()) {
        refuse({u"付款方式不可以为空"_s, u"付款方式"_s});
        return false;
    }
    if (m_multiplier->text().isEmpty()) {
        refuse({u"积分倍率不能为空"_s, u"积分倍率"_s});
        return false;
    }
    if (!TextUtil::isNumeric(m_multiplier->text())) {
        refuse({u"积分倍率应为数字格式！"_s, u"积分倍率"_s});
        return false;
    }
    const Checked<QVariant> multiplier = typedNumber(u"积分倍率"_s, u"CardTypes_JFPaymentRate.JFRate"_s, m_multiplier->text());
    if (!multiplier.passed())
        return false;
    const QString code = m_paymentCodes.at(at);
    int taken = 0;
    if (!attempt(u"检查付款方式出错:"_s, [&] {
            // Counts other rows of this card type with the same payment method. When row 5 is
            // edited, ID<>5 leaves it out, so keeping its method is allowed; for a new row the key
            // is 0, which shuts out no stored row.
            taken = DBConn().scalar(u"Select Count(*) From CardTypes_JFPaymentRate Where ID<>? And CardType=? "
                                    "And PayMentCode=?"_s, {m_pointsKey, m_code, code}).toInt();
        }))
        return false;
    if (taken > 0) {
        refuse({u"该付款方式已设置，不允许重复！"_s, u"付款方式"_s});
        return false;
    }
    // Same convention as the other tabs: 0 inserts, any other key must be found in the grid and
    // made current before writeThrough.
    const bool adding = m_pointsKey == 0;
    if (!adding) {
        const int row = rowOfId(m_pointsGrid, m_pointsKey);
        if (row < 0)
            return false;
        m_pointsGrid->setCurrentRow(row);
    }
    QList<QPair<QString, QVariant>> values;
    if (adding)
        values << qMakePair(u"CardType"_s, QVariant(m_code));
    values << qMakePair(u"JFRate"_s, multiplier.value)
           << qMakePair(u"PayMentCode"_s, QVariant(code));
    // The result is passed on directly, because the payment names do not depend on the rows and
    // need no rebuilding.
    return writeThrough(m_pointsGrid, m_pointsPanel, adding, values);
}
