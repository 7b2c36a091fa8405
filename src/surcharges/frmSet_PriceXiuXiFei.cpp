/*
 * Edits rest-fee rules as grid rows, most of whose fields sit in hidden columns and are changed
 * through four panels opened by button columns. The constructor builds the grid and panels,
 * connects the handlers, creates the table where needed and then loads it. The condition and
 * after-time panels copy the current row into their controls when opened; OK checks the typed
 * numbers, puts the controls back into the row, stamps the operator and writes the row. The row in
 * the grid is the state these steps share, so the field names in the tables below must match those
 * the panels use.
 */
#include "frmSet_PriceXiuXiFei.h"

#include "SurchargeRules.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/NumberRule.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/DateTimeBox.h"
#include "core/data/TextUtil.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QDateTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace SurchargeRules;

namespace {
const QString kRestFeeTable = u"Prices_XiuXiFei"_s;
// These captions double as lookup keys: column() and setValueItems() are given the same text, so
// the constants keep the column list and the handlers in step.
const QString kItem = u"休息费项目"_s;
const QString kConditions = u"时间及金额规则"_s;
const QString kCounted = u"计算有效金额的项目列表"_s;
const QString kRuleButton = u"项目减免规则"_s;
const QString kAfterButton = u"休息费生效后超时规则"_s;

// the hidden columns, captioned with their field names, in grid order
const char *const kHidden[] = {"TimeOut", "StartRecvTimeType", "StartRecvTime", "EndRecvTimeType", "EndRecvTime",
                               "StartOrderTimeType", "StartOrderTime", "EndOrderTimeType", "EndOrderTime",
                               "MoneyType", "StartMoneyTimeType", "StartMoneyTime", "EndMoneyTimeType",
                               "EndMoneyTime", "StartMoney", "EndMoney", "Include_PriceList", "PriceRule",
                               "AfterTimeType", "AfterTimeSet", "AfterMinute", "AfterPriceID"};

// the three time windows: day-code and time columns of their start and end
const char *const kWindowCols[3][2][2] = {
    {{"StartRecvTimeType", "StartRecvTime"}, {"EndRecvTimeType", "EndRecvTime"}},
    {{"StartOrderTimeType", "StartOrderTime"}, {"EndOrderTimeType", "EndOrderTime"}},
    {{"StartMoneyTimeType", "StartMoneyTime"}, {"EndMoneyTimeType", "EndMoneyTime"}},
};

// Latin-1 is enough here, because the tables that pass through it hold plain ASCII field names and
// default values.
QString F(const char *s) { return QString::fromLatin1(s); }

QString numberBox(const QVariant &v) { return TextUtil::numberText(numberOf(v)); }

// a time of day in a datetime column, as SQL Server stores a time-only text (on 1900-01-01)
QString timeValue(const QTime &t)
{
    // 09:30 becomes "1900-01-01 09:30:00". The fixed date is the one the grid's defaults use, so
    // stored times differ by their time of day alone; timeOf() drops the date again.
    return u"1900-01-01 "_s + t.toString(u"HH:mm:ss"_s);
}

QTime timeOf(const QVariant &v)
{
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return QTime(0, 0);
    const std::optional<QDateTime> dt = TextUtil::parseDateTime(t);
    // Text that does not parse reads as midnight, like empty text, so a picker is given a valid
    // time in either case.
    return dt ? dt->time() : QTime(0, 0);
}

QDateTimeEdit *makeTimePicker(QWidget *parent, const QString &name)
{
    auto *t = new DateTimeBox(DateTimeBox::Time, parent);
    t->setAccessibleName(name);
    return t;
}
}

void frmSet_PriceXiuXiFei::CreateRestFeeTable()
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    const BaseSchema::Table *t = BaseSchema::find(kRestFeeTable);
    QStringList defs;
    // The break follows the append, so ModiTime is the last column in the create statement;
    // whatever the schema lists after it is not created by that statement.
    for (const BaseSchema::Column &c : t->columns) {
        defs << BaseSchema::columnDef(c, d, kRestFeeTable);
        if (c.name == u"ModiTime"_s)
            break;
    }
    // The table goes first, since the primary key and the foreign key are both added to it.
    QStringList statements{d.createTable(kRestFeeTable, defs, false),
                           d.addPrimaryKey(kRestFeeTable, u"PK_Prices_XiuXiFei"_s, u"ID"_s)};
    statements << d.addForeignKey(kRestFeeTable, u"FK_Prices_XiuXiFei_Prices"_s, u"PriceID"_s,
                                  u"Prices"_s, u"PriceID"_s, false);
    db.execEach(statements);   // the table and its constraints may be there already
    // What was cached about the schema may predate the statements above, so it is dropped before
    // the two columns are added.
    db.forgetSchemaCache();
    // Runs whether or not the create did anything, so a table that already existed without these
    // two columns can gain them.
    addColumnsEach(kRestFeeTable, {u"Include_PriceList"_s, u"MoneyType"_s});
}

frmSet_PriceXiuXiFei::frmSet_PriceXiuXiFei() : FunctionWindow(u"设置休息费"_s)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    // The four button columns name no field. What their panels edit is held in the hidden columns
    // appended below.
    QList<GridColumn> cols{
        GridColumn("ID", "ID").hidden().locked(),
        GridColumn("排序号", "Tno"),
        GridColumn(kItem, "PriceID").dropDown(),
        GridColumn(kConditions).button(),
        GridColumn(kCounted).button(),
        GridColumn(kRuleButton).button(),
        GridColumn(kAfterButton).button(),
        GridColumn("操作员", "UserCode").locked(),
        GridColumn("操作时间", "ModiTime").dateTime().locked(),
    };
    // The user does not see these columns, but the panels read and write the fields by name
    // through the grid, so they have to be part of it.
    for (const char *f : kHidden)
        cols << GridColumn(F(f), F(f)).hidden();
    m_grid->setColumns(cols);
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);

    m_counted = new SelectAllListPanel(this, u"计算有效金额的项目列表，不选即示所有项目"_s);
    m_rule = new ItemRulePanel(this, u"PriceRule"_s, u"表一：包含则可能被减免的项目"_s, u"表二：不包含方可能被减免的项目"_s,
        u"减免规则：当消费开单项目包含有表一所选的任一项目并且不包含表二所选的任一项目时，可以减免此休息费。"_s);
    buildConditionPanel();
    buildAfterPanel();

    // Refills two choices from one query: the grid's item drop-down and the after-time panel's
    // list. buildAfterPanel() must have run before this can fire, because it creates m_afterItem.
    m_grid->onColumnSetup([this] {
        m_afterItem->clear();
        // Combo entry n stands for m_afterCodes[n-1]. Both are emptied together, as clearing one
        // alone would shift codes against names when the setup runs again.
        m_afterCodes.clear();
        m_afterItem->addItem(u"无项目"_s);
        m_afterItem->setCurrentIndex(0);
        // An item whose TcEnable is null counts as 0 and is offered; items with a null or empty
        // code are left out.
        const QList<GridValueItem> items = GridValues::fromQuery(u"Select PriceID,COALESCE(PriceName,'') as PriceName From Prices "
            "Where COALESCE(PriceID,'')<>'' And COALESCE(TcEnable,0)=0 Order By PriceID"_s);
        // The grid shows the code and the text together while the combo shows the text alone, so
        // the grid needs a list of its own.
        QList<GridValueItem> shown;
        for (const GridValueItem &item : items) {
            const QString id = item.value.toString();
            m_afterCodes << id;
            m_afterItem->addItem(item.text);
            shown.append({id, id + u' ' + item.text});
        }
        m_grid->setValueItems(kItem, shown);
    });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &) {
        // Defaults go into empty fields alone, so a new row is completed on its first edit and
        // stored values stay. MoneyType, Include_PriceList, PriceRule and the After fields are not
        // in the list: they stay empty until a panel sets them, and an empty AfterTimeType is
        // shown as no choice made.
        static const char *const defaults[][2] = {
            {"TimeOut", "0"},
            {"StartRecvTimeType", "0"}, {"StartRecvTime", "1900-01-01 00:00:00"}, {"EndRecvTimeType", "0"}, {"EndRecvTime", "1900-01-01 00:00:00"},
            {"StartOrderTimeType", "0"}, {"StartOrderTime", "1900-01-01 00:00:00"}, {"EndOrderTimeType", "0"}, {"EndOrderTime", "1900-01-01 00:00:00"},
            {"StartMoneyTimeType", "0"}, {"StartMoneyTime", "1900-01-01 00:00:00"}, {"EndMoneyTimeType", "0"}, {"EndMoneyTime", "1900-01-01 00:00:00"},
            {"StartMoney", "0"}, {"EndMoney", "0"}};
        for (const auto &d : defaults)
            if (m_grid->value(F(d[0])).toString().isEmpty())
                m_grid->setValue(F(d[0]), F(d[1]));
        m_grid->operatorStamp();
    });
    // The row is written as soon as a cell edit ends, so grid edits need no separate save step.
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { writeRowQuietly(m_grid); });
    // a rule goes only after a question
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该项？"_s); });
    m_grid->setButtonsNeedSavedRow(true);
    m_grid->column(kConditions).onButton([this] { ShowConditionPanel(); });
    m_grid->column(kCounted).onButton([this] {
        fillItemLists();
        m_counted->open(m_grid, u"Include_PriceList"_s, PickListPanel::Centred);
    });
    m_grid->column(kRuleButton).onButton([this] {
        fillItemLists();
        m_rule->openRule(m_grid);
    });
    m_grid->column(kAfterButton).onButton([this] { ShowAfterRulePanel(); });

    // These last steps depend on their order: the table has to exist before it is queried, and the
    // columns and handlers above have to be in place before the rows arrive. The table name and
    // the ID key go with the query because the result is edited.
    CreateRestFeeTable();
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From Prices_XiuXiFei Order By Tno"_s, kRestFeeTable,
                                                u"ID"_s));
}

// Runs when the counted-items or the rule button is pressed, so opening the window does not wait
// for these lists. An empty first list is the sign that nothing has been read; while it stays
// empty, the next press tries again.
void frmSet_PriceXiuXiFei::fillItemLists()
{
    // the three item lists are read once, together
    if (m_rule->list(0)->count() == 0) {
        m_rule->fillOnce();
        m_counted->fill(0, QString::fromLatin1(kSqlItems), u"PriceID"_s, u"PriceName"_s, {},
                        PickListPanel::CodeTwoBlanks);
    }
}

void frmSet_PriceXiuXiFei::openOverGrid(OverlayPanel *panel)
{
    // The panel's size must be settled before its width and height are used for centring below.
    panel->adjustSize();
    const QRect g = m_grid->geometry();
    // geometry() is in the coordinates of the grid's parent, while the panel is placed in the
    // window's, hence the mapping through the parent.
    const QPoint at = m_grid->parentWidget()->mapTo(this, g.topLeft());
    // With the grid at (10, 40), 800 by 600, and a panel of 500 by 300, the panel opens at (160,
    // 190). A panel larger than the grid gets a negative offset and starts above or left of it.
    panel->openPanel(QPoint(at.x() + (g.width() - panel->width()) / 2, at.y() + (g.height() - panel->height()) / 2));
}

// ---- the condition panel

void frmSet_PriceXiuXiFei::buildConditionPanel()
{
    m_cond = new OverlayPanel(this);
    auto *outer = new QHBoxLayout(m_cond);
    auto *main = new QVBoxLayout;
    outer->addLayout(main);
    main->addWidget(new QLabel(u"只有符合下列所有条件时，此设置才会有效"_s, m_cond));

    auto *over = new QGroupBox(u"超时计费规则"_s, m_cond);
    auto *ol = new QHBoxLayout(over);
    auto *stay = new QLabel(u"逗留(下钟至买单)超过："_s, over);
    m_timeOut = new QLineEdit(u"0"_s, over);
    stay->setBuddy(m_timeOut);
    m_timeOut->setAccessibleName(stay->text());
    ol->addWidget(stay);
    ol->addWidget(m_timeOut);
    ol->addWidget(new QLabel(u"分钟，开始计费"_s, over));
    main->addWidget(over);

    // The order must match the rows of kWindowCols, because the same index picks a title here and
    // the columns when the panel is filled or accepted.
    const QString titles[3] = {u"结帐时间"_s, u"消费时间"_s,
                               u"计算有效金额/钟数的范围及时间"_s};
    for (int w = 0; w < 3; ++w) {
        auto *box = new QGroupBox(titles[w], m_cond);
        auto *bl = new QVBoxLayout(box);
        auto *line = new QHBoxLayout;
        for (int end = 0; end < 2; ++end) {
            const QString name = titles[w] + (end == 0 ? u" 开始"_s : u" 结束"_s);
            m_day[w][end] = new QComboBox(box);
            m_day[w][end]->setAccessibleName(name);
            m_time[w][end] = makeTimePicker(box, name);
            if (end == 1)
                line->addWidget(new QLabel(u"至"_s, box));
            line->addWidget(m_day[w][end]);
            line->addWidget(m_time[w][end]);
        }
        bl->addLayout(line);
        // The third window alone has a measure and a range. Its two radio buttons share the group
        // box as parent, which is enough for Qt to make them exclude each other.
        if (w == 2) {
            auto *opts = new QHBoxLayout;
            m_byAmount = new QRadioButton(u"以金额为标准"_s, box);
            m_byClock = new QRadioButton(u"以钟数为标准"_s, box);
            opts->addWidget(m_byAmount);
            opts->addWidget(m_byClock);
            bl->addLayout(opts);
            auto *range = new QHBoxLayout;
            m_rangeLabel = new QLabel(u"金额范围"_s, box);
            m_range[0] = new QLineEdit(box);
            m_range[1] = new QLineEdit(box);
            m_rangeLabel->setBuddy(m_range[0]);
            m_range[0]->setAccessibleName(u"范围下限"_s);
            m_range[1]->setAccessibleName(u"范围上限"_s);
            range->addWidget(m_rangeLabel);
            range->addWidget(m_range[0]);
            range->addWidget(new QLabel(u"至"_s, box));
            range->addWidget(m_range[1]);
            bl->addLayout(range);
            connect(m_byAmount, &QRadioButton::clicked, this, &frmSet_PriceXiuXiFei::setRangeLabel);
            connect(m_byClock, &QRadioButton::clicked, this, &frmSet_PriceXiuXiFei::setRangeLabel);
        }
        main->addWidget(box);
    }
    // the day lists: position = day code
    for (auto &w : m_day)
        for (QComboBox *c : w) {
            // 上日 is stored as 0, 当日 as 1 and 明日 as 2. Inserting or reordering entries would change
            // what the stored rows mean.
            c->addItems({u"上日"_s, u"当日"_s, u"明日"_s});
            c->setCurrentIndex(0);
        }

    auto *buttons = new QVBoxLayout;
    m_condOk = new QPushButton(u"确 认"_s, m_cond);
    m_condCancel = new QPushButton(u"取 消"_s, m_cond);
    buttons->addWidget(m_condOk);
    buttons->addWidget(m_condCancel);
    buttons->addStretch();
    outer->addLayout(buttons);
    connect(m_condOk, &QPushButton::clicked, this, &frmSet_PriceXiuXiFei::acceptCondition);
    // Cancelling needs no undo: the row is changed in acceptCondition() alone, and the next
    // opening fills the controls from the row again.
    connect(m_condCancel, &QPushButton::clicked, this, [this] { m_cond->closePanel(); });
}

void frmSet_PriceXiuXiFei::setRangeLabel()
{
    m_rangeLabel->setText(m_byAmount->isChecked() ? u"金额范围"_s : u"钟数范围"_s);
}

void frmSet_PriceXiuXiFei::ShowConditionPanel()
{
    m_timeOut->setText(numberBox(m_grid->value(u"TimeOut"_s)));
    for (int w = 0; w < 3; ++w)
        for (int end = 0; end < 2; ++end) {
            const double code = numberOf(m_grid->value(F(kWindowCols[w][end][0])));
            // A code outside 0 to 2 falls back to the first entry and a fraction is cut off: 3
            // selects 0, 1.7 selects 1.
            m_day[w][end]->setCurrentIndex(code > 2 || code < 0 ? 0 : int(code));
            m_time[w][end]->setTime(timeOf(m_grid->value(F(kWindowCols[w][end][1]))));
        }
    // Whatever is not 0 counts as the clock measure; on OK it is written back as 1.
    if (numberOf(m_grid->value(u"MoneyType"_s)) != 0)
        m_byClock->setChecked(true);
    else
        m_byAmount->setChecked(true);
    // setChecked() does not emit clicked, so the label has to be brought into line by hand here.
    setRangeLabel();
    m_range[0]->setText(numberBox(m_grid->value(u"StartMoney"_s)));
    m_range[1]->setText(numberBox(m_grid->value(u"EndMoney"_s)));
    openOverGrid(m_cond);
}

// kept is set on success alone. On refusal the message has been shown and the focus put back in
// the box, so a caller has nothing more to do than return.
bool frmSet_PriceXiuXiFei::typedFor(QLineEdit *box, const QString &column, QVariant &kept)
{
    // the number the box begins with, as its column's domain takes it: whole minutes, amounts to the fen
    const Checked<QVariant> c = NumberRule::typedInto(boxCaption(box), u"Prices_XiuXiFei."_s + column,
                                                      TextUtil::leadingNumberText(box->text()));
    if (!c.passed()) {
        refuse({c.refusal->message, QString()});
        box->setFocus();
        return false;
    }
    kept = c.value;
    return true;
}

void frmSet_PriceXiuXiFei::acceptCondition()
{
    QVariant timeOut, from, to;
    // The three boxes are checked before the row is touched, and the || stops at the first
    // refusal, so the user gets one message and the row stays as it was.
    if (!typedFor(m_timeOut, u"TimeOut"_s, timeOut) || !typedFor(m_range[0], u"StartMoney"_s, from)
        || !typedFor(m_range[1], u"EndMoney"_s, to))
        return;
    // an upper end left empty (0) sets no upper end, so only a typed one is held to the lower
    if (const QString why = to.toDouble() == 0 ? QString()
                                               : NumberRule::rangeRefusal(boxCaption(m_range[1]), boxCaption(m_range[0]), from, to);
        !why.isEmpty()) {
        // Reached with a range such as 100 to 50. A range of 100 to 0 skips the comparison, since
        // 0 means there is no upper end.
        refuse({why, QString()});
        m_range[1]->setFocus();
        return;
    }
    try {
        m_grid->setValue(u"TimeOut"_s, timeOut);
        for (int w = 0; w < 3; ++w)
            for (int end = 0; end < 2; ++end) {
                // The combo position is the day code itself, the reverse of the reading in
                // ShowConditionPanel().
                m_grid->setValue(F(kWindowCols[w][end][0]), m_day[w][end]->currentIndex());
                m_grid->setValue(F(kWindowCols[w][end][1]), timeValue(m_time[w][end]->time()));
            }
        m_grid->setValue(u"MoneyType"_s, m_byAmount->isChecked() ? 0 : 1);
        m_grid->setValue(u"StartMoney"_s, from);
        m_grid->setValue(u"EndMoney"_s, to);
        m_grid->operatorStamp();
    } catch (const DbError &) {
        // writing the row reports what the database refuses
    }
    writeRowQuietly(m_grid);
    m_cond->closePanel();
}

// ---- the after-time panel

void frmSet_PriceXiuXiFei::buildAfterPanel()
{
    m_after = new OverlayPanel(this);
    auto *lay = new QVBoxLayout(m_after);
    lay->addWidget(new QLabel(u"此休息费生效后，如果超出以下时间时，再计算超时的费用"_s, m_after));
    auto *frame = new QFrame(m_after);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QVBoxLayout(frame);
    auto *l1 = new QHBoxLayout;
    m_afterFromFee = new QRadioButton(u"按休息费生效时间"_s, frame);
    m_afterFixed = new QRadioButton(u"按固定时间点"_s, frame);
    // The button ids are the values stored in AfterTimeType: 0 counts from the time the fee took
    // effect, 1 from a fixed time. The group also lets ShowAfterRulePanel() clear both buttons.
    m_afterGroup = new QButtonGroup(this);
    m_afterGroup->addButton(m_afterFromFee, 0);
    m_afterGroup->addButton(m_afterFixed, 1);
    m_afterTime = makeTimePicker(frame, u"按固定时间点"_s);
    l1->addWidget(m_afterFromFee);
    l1->addWidget(m_afterFixed);
    l1->addWidget(m_afterTime);
    fl->addLayout(l1);
    auto *l2 = new QHBoxLayout;
    auto *every = new QLabel(u"每"_s, frame);
    m_afterMinute = new QLineEdit(u"0"_s, frame);
    m_afterMinute->setAccessibleName(u"每 分钟收取"_s);
    every->setBuddy(m_afterMinute);
    m_afterItem = new QComboBox(frame);
    m_afterItem->setAccessibleName(u"收取项目"_s);
    l2->addWidget(every);
    l2->addWidget(m_afterMinute);
    l2->addWidget(new QLabel(u"分钟收取"_s, frame));
    l2->addWidget(m_afterItem);
    fl->addLayout(l2);
    lay->addWidget(frame);
    const OkCancel b = addOkCancelRow(m_after, lay, u"确 认"_s, u"取 消"_s);
    m_afterOk = b.ok;
    m_afterCancel = b.cancel;
    // The picker matters for the fixed time alone. Both buttons run the same test, so its state
    // follows whichever was clicked; when the panel opens, ShowAfterRulePanel() sets it, because
    // clicked comes from user action.
    connect(m_afterFromFee, &QRadioButton::clicked, this, [this] { m_afterTime->setEnabled(!m_afterFromFee->isChecked()); });
    connect(m_afterFixed, &QRadioButton::clicked, this, [this] { m_afterTime->setEnabled(!m_afterFromFee->isChecked()); });
    connect(m_afterOk, &QPushButton::clicked, this, &frmSet_PriceXiuXiFei::acceptAfter);
    connect(m_afterCancel, &QPushButton::clicked, this, [this] { m_after->closePanel(); });
}

void frmSet_PriceXiuXiFei::ShowAfterRulePanel()
{
    // Three states are told apart: empty means no choice was made, 0 means the fee's own time, and
    // another number means the fixed time.
    const QString type = m_grid->value(u"AfterTimeType"_s).toString();
    if (type.isEmpty()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while both are cleared. Otherwise the choice of the row shown before would remain
        // visible.
        m_afterGroup->setExclusive(false);
        m_afterFromFee->setChecked(false);
        m_afterFixed->setChecked(false);
        m_afterGroup->setExclusive(true);
        m_afterTime->setEnabled(false);
    } else if (TextUtil::leadingNumber(type) == 0) {
        m_afterFromFee->setChecked(true);
        m_afterTime->setEnabled(false);
    } else {
        m_afterFixed->setChecked(true);
        m_afterTime->setEnabled(true);
    }
    m_afterTime->setTime(timeOf(m_grid->value(u"AfterTimeSet"_s)));
    m_afterMinute->setText(numberBox(m_grid->value(u"AfterMinute"_s)));
    // The +1 below steps over the "无项目" entry: a code at index 2 of m_afterCodes is combo entry 3.
    const QString item = m_grid->value(u"AfterPriceID"_s).toString();
    if (item.isEmpty())
        m_afterItem->setCurrentIndex(0);
    else
        // a stored item the list does not offer shows no entry, and is kept on OK
        m_afterItem->setCurrentIndex(m_afterCodes.contains(item) ? int(m_afterCodes.indexOf(item)) + 1 : -1);
    openOverGrid(m_after);
}

void frmSet_PriceXiuXiFei::acceptAfter()
{
    QVariant minutes;
    if (!typedFor(m_afterMinute, u"AfterMinute"_s, minutes))
        return;
    try {
        // checkedId() is -1 when neither button is set. That is written as an empty value, so a
        // row without a choice still has none after OK.
        const int chosen = m_afterGroup->checkedId();
        m_grid->setValue(u"AfterTimeType"_s, chosen < 0 ? QVariant() : QVariant(chosen == 0 ? 0 : 1));
        // The time is written even while the picker is disabled, so it is there again if the row
        // is later switched to the fixed time.
        m_grid->setValue(u"AfterTimeSet"_s, timeValue(m_afterTime->time()));
        m_grid->setValue(u"AfterMinute"_s, minutes);
        // Entry 0 clears the item and entry 3 stores m_afterCodes[2]. Position -1, a stored item
        // that is not in the list, meets neither branch, so the field is left untouched.
        const int pos = m_afterItem->currentIndex();
        if (pos == 0)
            m_grid->setValue(u"AfterPriceID"_s, QVariant());
        else if (pos > 0)
            m_grid->setValue(u"AfterPriceID"_s, m_afterCodes.value(pos - 1));
        m_grid->operatorStamp();
    } catch (const DbError &) {
        // writing the row reports what the database refuses
    }
    writeRowQuietly(m_grid);
    m_after->closePanel();
}
