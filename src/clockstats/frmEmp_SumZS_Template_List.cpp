/*
 * Edits one statistics template whose columns live in an in-memory model, shown a page at a time
 * through a fixed set of row widgets. A row's label text decides which model column it stands for.
 * Leaving a page, saving, printing, exporting or a column action first copies the rows into the
 * model; the code then works on the model and redraws the rows from it where columns may have
 * changed. Item lists, clock kinds and formulas are written to the model directly by their
 * pickers, and the boxes merely display them. The template name arrives in FormParam, and
 * FormParam2 carries a formula to and from the formula window.
 */
#include "frmEmp_SumZS_Template_List.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/SafeFile.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString EditorCaption = u"模板明细定义"_s;
const QStringList EditorPageNames = {u"第一页"_s, u"第二页"_s, u"第三页"_s, u"第四页"_s, u"第五页"_s, u"第六页"_s};
const QStringList EditorKinds = {u"按项目统计"_s, u"按公式计算"_s};
const QStringList EditorValueKinds = {u"钟数"_s, u"应收额"_s, u"实收额"_s};
const QStringList EditorGuestKinds = {u"全部"_s, u"散客"_s, u"团体"_s};
const QString EditorRuleTip = u"正确格式应为“X-Y”，例如：“1-2”代表统计出该技师在同一单里的第1个钟至第2个钟的钟数；"
                              "如要与其它项目一起合并计算，请在最前面加个 * 号"_s;
// The pick list offers only rows whose TCEnable is non-zero, with NULL counted as zero. itemNames
// reads Prices without this condition, so the names shown in a row don't depend on what is on
// offer here.
const QString EditorItemsSql = u"Select PriceID,PriceName From Prices where Coalesce(TCEnable,0)<>0 Order By PriceID"_s;
const QString EditorKindsSql = u"Select TimeType,TimeName From TimeKind Order By TimeType"_s;

// Model fields are text, so this turns them into a number leniently: blanks are trimmed, a
// fraction is cut off and unreadable or empty text gives 0. For example " 2 " gives 2, "1.9" gives
// 1 and "" gives 0.
int numberOf(const QString &text)
{
    return int(text.trimmed().toDouble());
}
}

// Builds the controls first, then installs the event filters, then loads the template and shows
// page one. The filters need the finished child widgets, and the first page needs both the rows
// and the loaded model.
frmEmp_SumZS_Template_List::frmEmp_SumZS_Template_List(QWidget *parent) : FormWindow(EditorCaption, parent)
{
    setObjectName(u"frmEmp_SumZS_Template_List"_s);
    m_name = addField(u"模板名称"_s, new QLineEdit(this));
    auto *top = new QHBoxLayout;
    body()->addLayout(top);
    const auto topButton = [this, top](const QString &caption, std::function<void()> f) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        // The caption doubles as the object name, which is what button() searches by, so a changed
        // caption also changes the key its callers must pass.
        b->setObjectName(caption);
        // Inside a dialog, an auto-default button can be pressed by Enter in a line edit;
        // switching it off keeps typing from starting a save or an import.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] {
            hidePopup();
            if (f)
                f();
        });
        top->addWidget(b);
        return b;
    };
    topButton(u"保 存"_s, [this] { save(); });
    topButton(u"导 入"_s, [this] { importFile(); });
    topButton(u"导 出"_s, [this] { exportFile(); });
    topButton(u"打 印"_s, [this] { printTemplate(); });
    topButton(u"退 出"_s, [this] { close(); });
    auto *pages = new QHBoxLayout;
    body()->addLayout(pages);
    for (int k = 0; k < kPages; ++k) {
        auto *b = new QPushButton(EditorPageNames.at(k), this);
        b->setAccessibleName(EditorPageNames.at(k));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, k] { choosePage(k); });
        pages->addWidget(b);
        m_pageButtons[size_t(k)] = b;
    }
    m_handGroup = new QCheckBox(StatTemplate::kHandGroupOption, this);
    m_handGroup->setAccessibleName(m_handGroup->text());
    body()->addWidget(m_handGroup);
    auto *minutes = new QHBoxLayout;
    body()->addLayout(minutes);
    minutes->addWidget(new QLabel(u"当项目每钟分钟数小于"_s, this));
    m_minutes = new QLineEdit(u"0"_s, this);
    m_minutes->setAccessibleName(u"分钟数"_s);
    m_minutes->setMaximumWidth(60);
    minutes->addWidget(m_minutes);
    minutes->addWidget(new QLabel(u"分钟时不与其它项目一起计算头加钟"_s, this));
    minutes->addStretch();

    m_frame = new QGroupBox(EditorPageNames.first(), this);
    m_frame->setAccessibleName(u"模板项目"_s);
    auto *rows = new QGridLayout(m_frame);
    rows->setVerticalSpacing(2);
    body()->addWidget(m_frame, 1);
    for (int r = 0; r < kRows; ++r)
        buildRow(r);

    m_pick = new PickListPanel(this);
    m_pick->addList(u"请选择项目"_s);
    m_pick->onAccept([this] {
        acceptPick();
        return true;
    });
    m_pick->hide();

    m_toolbar = new QToolBar(this);
    m_toolbar->setAccessibleName(u"项目操作"_s);
    const QStringList actions = {u"向上移动一项"_s, u"向下移动一项"_s, u"移动动指定位置"_s, u"插入一项"_s, u"删除该项"_s};
    // The toolbar position counts from 1, so i + 1 has to match the case labels in columnAction.
    // Reordering the captions means reordering those cases too.
    for (int i = 0; i < actions.size(); ++i)
        m_toolbar->addAction(actions.at(i), this, [this, i] { columnAction(i + 1); });
    m_toolbar->adjustSize();
    m_toolbar->hide();

    m_move = new OverlayPanel(this);
    auto *moveLayout = new QVBoxLayout(m_move);
    auto *moveRow = new QHBoxLayout;
    moveLayout->addLayout(moveRow);
    moveRow->addWidget(new QLabel(u"移动至"_s, m_move));
    m_moveTarget = new QComboBox(m_move);
    m_moveTarget->setAccessibleName(u"移动至"_s);
    // Entry n is column n, which lets confirmMove pass the combo's current index straight on as
    // the target column.
    for (int n = 0; n < StatTemplateModel::kColumns; ++n)
        m_moveTarget->addItem(u"M%1"_s.arg(n));
    moveRow->addWidget(m_moveTarget);
    m_moveBefore = new QRadioButton(u"之前"_s, m_move);
    m_moveAfter = new QRadioButton(u"之后"_s, m_move);
    m_moveBefore->setChecked(true);
    for (QRadioButton *b : {m_moveBefore, m_moveAfter}) {
        b->setAccessibleName(b->text());
        moveRow->addWidget(b);
    }
    const OkCancel moveButtons = addOkCancelRow(m_move, moveLayout, u"确 定"_s, u"取 消"_s);
    connect(moveButtons.ok, &QPushButton::clicked, this, [this] { confirmMove(); });
    connect(moveButtons.cancel, &QPushButton::clicked, m_move, &OverlayPanel::closePanel);
    m_move->hide();

    // a click anywhere else hides the column toolbar
    installEventFilter(this);
    // Only children that exist now get the filter, so widgets added to the window later won't hide
    // the toolbar when clicked. The toolbar and its buttons are left out because a press on them
    // would hide it before its action could run.
    for (QWidget *child : findChildren<QWidget *>())
        if (child != m_toolbar && !m_toolbar->isAncestorOf(child))
            child->installEventFilter(this);

    const QString name = g().FormParam.toString();
    // The name as it was on opening is kept apart from the edit box, since SaveTemplate is given
    // both the old name and the one typed now.
    m_oldName = name;
    m_name->setText(name);
    try {
        StatTemplate::LoadTemplate(name, m_model);
    } catch (const DbError &e) {
        // A failed read doesn't stop the window from opening; the rows below are filled from
        // whatever m_model holds at that point.
        errorBox(u"读取模板时出错，原因："_s, e.text());
    }
    m_handGroup->setChecked(m_model.handGroup);
    m_minutes->setText(m_model.minutes);
    // m_shownPage is still -1 here, so choosePage skips StorePage. Storing now would overwrite the
    // loaded columns with the still empty rows.
    choosePage(0);
}

// Finds a top button by its caption, including the blank inside captions such as "保 存"; the result
// is null when no button has that name.
QPushButton *frmEmp_SumZS_Template_List::button(const QString &caption) const
{
    return findChild<QPushButton *>(caption);
}

// Creates the widgets of row r once; later pages reuse them with other contents. The frame must
// already have its grid layout, and the label must have its text before follow() or a handler
// runs, because the column number is read back from it.
void frmEmp_SumZS_Template_List::buildRow(int r)
{
    auto *grid = static_cast<QGridLayout *>(m_frame->layout());
    Row &x = m_rows[size_t(r)];
    QWidget *f = m_frame;
    x.label = new QLabel(u"M%1"_s.arg(r), f);
    x.label->setToolTip(u"鼠标右键点击移动位置"_s);
    x.name = new QLineEdit(f);
    x.print = new QCheckBox(u"打印"_s, f);
    x.kind = new QComboBox(f);
    x.kind->addItems(EditorKinds);
    x.valueKind = new QComboBox(f);
    x.valueKind->addItems(EditorValueKinds);
    x.itemsLabel = new QLabel(u"项目列表"_s, f);
    x.items = new QLineEdit(f);
    x.items->setReadOnly(true);
    x.itemsButton = new QPushButton(u"..."_s, f);
    x.guestKind = new QComboBox(f);
    x.guestKind->addItems(EditorGuestKinds);
    x.kindsLabel = new QLabel(u"上钟类别"_s, f);
    x.kinds = new QLineEdit(f);
    x.kinds->setReadOnly(true);
    x.kindsButton = new QPushButton(u"..."_s, f);
    x.ruleLabel = new QLabel(u"钟数规则"_s, f);
    x.rule = new QLineEdit(f);
    x.rule->setToolTip(EditorRuleTip);
    x.formulaLabel = new QLabel(u"计算公式"_s, f);
    x.formula = new QLineEdit(f);
    x.formula->setReadOnly(true);
    x.formulaButton = new QPushButton(u"..."_s, f);
    for (QPushButton *b : {x.itemsButton, x.kindsButton, x.formulaButton}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(28);
    }
    int c = 0;
    // These fourteen widgets fill grid columns 0 to 13. The formula widgets added next lie over
    // columns 4 to 13 of the same row, which works because follow() shows just one of the two
    // sets.
    for (QWidget *wdg : std::initializer_list<QWidget *>{x.label, x.name, x.print, x.kind, x.valueKind, x.itemsLabel, x.items,
                                                        x.itemsButton, x.guestKind, x.kindsLabel, x.kinds, x.kindsButton,
                                                        x.ruleLabel, x.rule})
        grid->addWidget(wdg, r, c++);
    // a formula row: the label where the value kind stands, the box over the rest of the row
    grid->addWidget(x.formulaLabel, r, 4);
    grid->addWidget(x.formula, r, 5, 1, 8);
    grid->addWidget(x.formulaButton, r, 13);

    connect(x.kind, &QComboBox::currentIndexChanged, this, [this, r] { follow(r); });
    connect(x.valueKind, &QComboBox::currentIndexChanged, this, [this, r] { follow(r); });
    connect(x.print, &QCheckBox::toggled, this, [this, r] { follow(r); });
    connect(x.itemsButton, &QPushButton::clicked, this, [this, r] { openPick(r, true); });
    connect(x.kindsButton, &QPushButton::clicked, this, [this, r] { openPick(r, false); });
    connect(x.formulaButton, &QPushButton::clicked, this, [this, r] { editFormula(r); });
    // the formula box always shows the held formula
    connect(x.formula, &QLineEdit::textChanged, this, [this, r](const QString &text) {
        // Any text differing from the model's formula is put back at once. The inner setText fires
        // this handler again, now with equal text, so it ends after one round. Code that changes a
        // formula must therefore write the model first and the box second, or the new text is
        // undone.
        const int n = ColumnOfRow(r);
        const QString &held = m_model.columns[size_t(n)].formula;
        if (text != held)
            m_rows[size_t(r)].formula->setText(held);
    });
    connect(x.items, &QLineEdit::textChanged, x.items, [b = x.items](const QString &t) { b->setToolTip(t); });
    connect(x.formula, &QLineEdit::textChanged, x.formula, [b = x.formula](const QString &t) { b->setToolTip(t); });
    follow(r);
}

// Reads the column from the label by dropping the leading "M", so "M30" gives 30. The label is the
// sole link between a row and its column, so its text format must not change without changing
// this.
int frmEmp_SumZS_Template_List::ColumnOfRow(int row) const
{
    return m_rows[size_t(row)].label->text().mid(1).toInt();
}

// Derives the row's look entirely from the current control states, so it may be called at any time
// and as often as wanted. ShowColumn calls it explicitly because a combo set to the index it
// already has sends no signal, while the accessible names must still follow the new label.
void frmEmp_SumZS_Template_List::follow(int r)
{
    Row &x = m_rows[size_t(r)];
    const bool item = x.kind->currentIndex() == 0;
    for (QWidget *wdg : std::initializer_list<QWidget *>{x.valueKind, x.itemsLabel, x.items, x.itemsButton, x.guestKind,
                                                        x.kindsLabel, x.kinds, x.kindsButton})
        wdg->setVisible(item);
    for (QWidget *wdg : std::initializer_list<QWidget *>{x.formulaLabel, x.formula, x.formulaButton})
        wdg->setVisible(!item);
    // The clock rule belongs to value kind 0 (钟数) alone. For other kinds the box is hidden but
    // keeps its text, and StorePage still stores it.
    const bool clocks = x.valueKind->currentIndex() == 0;
    x.ruleLabel->setVisible(item && clocks);
    x.rule->setVisible(item && clocks);
    const QString darkRed = u"color: rgb(128,0,0);"_s;
    x.print->setStyleSheet(x.print->isChecked() ? darkRed : QString());
    x.valueKind->setStyleSheet(clocks ? QString() : darkRed);
    // each control named by its row's label and its own caption
    const QString m = x.label->text() + u" "_s;
    x.name->setAccessibleName(m + u"名称"_s);
    x.print->setAccessibleName(m + u"打印"_s);
    x.kind->setAccessibleName(m + u"统计方式"_s);
    x.valueKind->setAccessibleName(m + u"统计值"_s);
    x.items->setAccessibleName(m + u"项目列表"_s);
    x.itemsButton->setAccessibleName(m + u"项目列表..."_s);
    x.guestKind->setAccessibleName(m + u"客人类别"_s);
    x.kinds->setAccessibleName(m + u"上钟类别"_s);
    x.kindsButton->setAccessibleName(m + u"上钟类别..."_s);
    x.rule->setAccessibleName(m + u"钟数规则"_s);
    x.formula->setAccessibleName(m + u"计算公式"_s);
    x.formulaButton->setAccessibleName(m + u"计算公式..."_s);
}

// Stores the page being left before the shown page number changes. Choosing the page already shown
// does nothing beyond hiding the toolbar, so it neither stores nor redraws. A page number of -1
// means the rows hold nothing worth storing.
void frmEmp_SumZS_Template_List::choosePage(int page)
{
    hidePopup();
    if (page == m_shownPage)
        return;
    if (m_shownPage >= 0)
        StorePage();
    m_shownPage = page;
    ShowPage();
}

// Finds each target column through the row's label, not through m_shownPage. Values are written
// back in the form the controls know: a value kind of "5" is shown as index 2, so it is stored as
// "2" once its page has been shown and stored.
void frmEmp_SumZS_Template_List::StorePage()
{
    for (int r = 0; r < kRows; ++r) {
        const Row &x = m_rows[size_t(r)];
        StatColumn &c = m_model.columns[size_t(ColumnOfRow(r))];
        c.kind = QString::number(x.kind->currentIndex());
        c.name = x.name->text();
        c.print = x.print->isChecked() ? u"1"_s : u"0"_s;
        c.formula = x.formula->text();
        c.clockRule = x.rule->text();
        c.guestKind = QString::number(x.guestKind->currentIndex());
        c.valueKind = QString::number(x.valueKind->currentIndex());
    }
}

// Needs m_shownPage to be a valid page. Row r shows column 27 * page + r, so row 4 on page index 2
// shows M58.
void frmEmp_SumZS_Template_List::ShowPage()
{
    m_frame->setTitle(EditorPageNames.at(m_shownPage));
    for (int k = 0; k < kPages; ++k)
        m_pageButtons[size_t(k)]->setStyleSheet(k == m_shownPage ? u"background-color: rgb(172,200,168);"_s : QString());
    for (int r = 0; r < kRows; ++r)
        ShowColumn(r, kRows * m_shownPage + r);
}

QString frmEmp_SumZS_Template_List::itemNames(const QString &list) const
{
    return StatTemplate::CodeListNames(list, u"Select PriceID,PriceName From Prices"_s, u"PriceID"_s, u"Char"_s);
}

QString frmEmp_SumZS_Template_List::kindNames(const QString &list) const
{
    return StatTemplate::CodeListNames(list, u"Select TimeType,TimeName From TimeKind"_s, u"TimeType"_s, u"Num"_s);
}

void frmEmp_SumZS_Template_List::ShowColumn(int row, int column)
{
    Row &x = m_rows[size_t(row)];
    const StatColumn &c = m_model.columns[size_t(column)];
    // The label has to change before the formula box is set: the box's handler looks up the held
    // formula through it and would otherwise restore the formula of the column shown before.
    x.label->setText(u"M%1"_s.arg(column));
    for (QLineEdit *e : {x.name, x.items, x.kinds, x.rule})
        e->clear();
    x.print->setChecked(false);
    x.guestKind->setCurrentIndex(0);
    x.valueKind->setCurrentIndex(0);
    x.kind->setCurrentIndex(numberOf(c.kind) == 1 ? 1 : 0);
    x.name->setText(c.name);
    x.print->setChecked(c.print == u"1"_s);
    x.formula->setText(c.formula);
    // Only the display depends on these lookups. If one fails, the box stays empty while the codes
    // remain in the model, since StorePage never writes them from the rows.
    try {
        if (!c.items.isEmpty())
            x.items->setText(itemNames(c.items));
        if (!c.clockKinds.isEmpty())
            x.kinds->setText(kindNames(c.clockKinds));
    } catch (const DbError &e) {
        errorBox(u"读取项目名称时出错，原因："_s, e.text());
    }
    if (!c.clockRule.isEmpty())
        x.rule->setText(c.clockRule);
    const int guest = numberOf(c.guestKind);
    // Guest kinds other than 1 and 2 fall back to 0 (全部), whereas value kinds other than 0 and 1
    // below end up as 2 (实收额). An empty field reads as 0 in both cases.
    x.guestKind->setCurrentIndex(guest == 1 || guest == 2 ? guest : 0);
    const int value = numberOf(c.valueKind);
    x.valueKind->setCurrentIndex(value == 0 || value == 1 ? value : 2);
    follow(row);
}

// Serves both pickers, items and clock kinds. Row, column and kind of list are remembered in
// members because the answer comes later, when the panel calls acceptPick.
void frmEmp_SumZS_Template_List::openPick(int r, bool items)
{
    hidePopup();
    m_pickItems = items;
    m_pickRow = r;
    m_pickColumn = ColumnOfRow(r);
    m_pick->setListLabel(0, items ? u"请选择项目"_s : u"请选择上钟类别"_s);
    const QString held = items ? m_model.columns[size_t(m_pickColumn)].items : m_model.columns[size_t(m_pickColumn)].clockKinds;
    QList<GridValueItem> chosen, others;
    try {
        Recordset rs = DBConn().query(items ? EditorItemsSql : EditorKindsSql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Code lists are held with a comma on both ends, as in ",12,3,". Searching for the
            // code with its commas keeps code 2 from matching inside 12. Codes already held go
            // into a separate list so they appear at the top.
            const QString code = rs.value(0).toString();
            const GridValueItem entry{code, PickListPanel::rowText(code, rs.value(1).toString(), PickListPanel::CodeTwoBlanks)};
            (held.contains(u","_s + code + u","_s) ? chosen : others) << entry;
        }
    } catch (const DbError &e) {
        errorBox(u"读取列表时出错，原因："_s, e.text());
    }
    m_pick->fill(0, chosen + others);
    // m_pickCodes runs parallel to the panel's rows: entry i is the code of row i. It must be
    // filled in the same order as the panel, chosen before others, because acceptPick translates
    // selected rows by index.
    m_pickCodes.clear();
    QStringList ticked;
    for (const GridValueItem &e : std::as_const(chosen))
        ticked << e.value.toString();
    for (const GridValueItem &e : chosen + others)
        m_pickCodes << e.value.toString();
    m_pick->select(0, ticked);
    m_pick->openOver(m_frame, items ? u"items"_s : u"kinds"_s);
}

// Builds the comma-framed list that openPick searches: selected codes 12 and 3 give ",12,3,", and
// no selection gives an empty string. Codes come out in panel order, not in the order they were
// ticked.
void frmEmp_SumZS_Template_List::acceptPick()
{
    QString list;
    QListWidget *lw = m_pick->list(0);
    for (int i = 0; i < lw->count(); ++i)
        if (lw->item(i)->isSelected()) {
            if (list.isEmpty())
                list = u","_s;
            list += m_pickCodes.value(i) + u","_s;
        }
    StatColumn &c = m_model.columns[size_t(m_pickColumn)];
    Row &x = m_rows[size_t(m_pickRow)];
    try {
        if (m_pickItems) {
            // The model gets the list before the names are looked up, so a database error costs
            // only the display and not the choice.
            c.items = list;
            x.items->setText(itemNames(list));
        } else {
            c.clockKinds = list;
            x.kinds->setText(kindNames(list));
        }
    } catch (const DbError &e) {
        errorBox(u"读取项目名称时出错，原因："_s, e.text());
    }
}

// Passes the formula through FormParam2 and takes the answer from there as soon as the modal
// window returns. The model is updated before the box because the box rejects text that differs
// from the model.
void frmEmp_SumZS_Template_List::editFormula(int r)
{
    const int n = ColumnOfRow(r);
    g().FormParam2 = m_model.columns[size_t(n)].formula;
    Windows::open(u"frmEmp_SumZS_Template_Formula"_s, Windows::Modal, this);
    m_model.columns[size_t(n)].formula = g().FormParam2.toString();
    m_rows[size_t(r)].formula->setText(m_model.columns[size_t(n)].formula);
    hidePopup();
}

void frmEmp_SumZS_Template_List::save()
{
    // The model lags behind the shown page and the two template-wide settings, so all three are
    // gathered here before saving.
    StorePage();
    m_model.handGroup = m_handGroup->isChecked();
    m_model.minutes = m_minutes->text();
    QString name = m_name->text();
    const bool saved = StatTemplate::SaveTemplate(this, EditorCaption, name, m_oldName, m_model);
    // The name is written back because the box should show it as it stands after the save call,
    // even when the save failed and the window stays open.
    m_name->setText(name);
    if (saved)
        close();
    else
        ShowPage();   // a template read anew shows what is stored now where the editor left a column as it was
}

// Prints the template as it stands in the editor, unsaved edits included. The columns are written
// as rows to a staging table, and the report then selects them from there.
void frmEmp_SumZS_Template_List::printTemplate()
{
    if (!ask(u"是否要打印当前模板?"_s))
        return;
    StorePage();
    // Declared outside the staging step because its selection formula is still needed when the
    // report is set up.
    Staging staging(u"RptAllSum"_s);
    const bool staged = attempt(ReportText::PrintError, [&] {
        // Taken once, so the staged rows of one printout share the same time stamp.
        const QString stamp = GetServerTime();
        Transaction tx;
        staging.clear();
        Staging::Inserter ins(staging, {u"PriceName"_s, u"Tno"_s, u"BillCode"_s, u"ItemName"_s, u"Group_Name"_s,
                                        u"PayMentName"_s, u"Depart_Name"_s, u"CurrencyName"_s, u"ModiTime"_s});
        for (int n = 0; n < StatTemplateModel::kColumns; ++n) {
            const StatColumn &c = m_model.columns[size_t(n)];
            // Columns without a name are left out of the printout, whatever else they contain.
            if (c.name.isEmpty())
                continue;
            // A formula column puts its formula where an item column puts its item names and
            // leaves the four fields after it null. The column number n goes into Tno in both
            // cases.
            if (c.kind == u"1"_s) {
                ins.insert({c.name, n, u"公式"_s, c.formula, QVariant(), QVariant(), QVariant(), QVariant(), stamp});
                continue;
            }
            // The printout shows names instead of codes. QStringList::value gives an empty string
            // for an index outside the list, so an unknown kind prints blank.
            ins.insert({c.name, n, u"项目"_s, itemNames(c.items), kindNames(c.clockKinds), c.clockRule,
                        EditorGuestKinds.value(numberOf(c.guestKind)), EditorValueKinds.value(numberOf(c.valueKind)), stamp});
        }
        // Reached only when the inserts and name lookups went through; if staging fails, the
        // method ends without printing a report.
        tx.commit();
    });
    if (!staged)
        return;
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(u"EmpSumZS_Template.rpt"_s));
    // The title is a quoted literal in the report's formula, so a quote in the name is doubled to
    // keep it from ending the literal: A'B becomes SumTitle='A''B'.
    report.setFormula(0, u"SumTitle='"_s + m_name->text().replace(u'\'', u"''"_s) + u"'"_s);
    report.setSelectionFormula(staging.selectionFormula());
    printReport(this, report, ReportText::NotFoundColon, ReportText::PrintError, EditorCaption);
}

void frmEmp_SumZS_Template_List::hidePopup()
{
    if (m_toolbar)
        m_toolbar->hide();
}

// Sees mouse presses on the window and its children before they do. A right press on a row label
// opens the toolbar and is consumed, so it doesn't travel on to the window, where this filter
// would hide the toolbar again. Other presses hide it and continue as usual.
bool frmEmp_SumZS_Template_List::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(e);
        for (int r = 0; r < kRows; ++r)
            if (o == m_rows[size_t(r)].label && me->button() == Qt::RightButton) {
                showToolbar(r, me->position().toPoint());
                return true;
            }
        hidePopup();
    }
    return FormWindow::eventFilter(o, e);
}

// Beside the click, pulled back inside the window.
void frmEmp_SumZS_Template_List::showToolbar(int r, QPoint at)
{
    // The column is remembered, not the row, because the toolbar actions and the move panel work
    // on model columns.
    m_actionColumn = ColumnOfRow(r);
    QLabel *label = m_rows[size_t(r)].label;
    const int gap = FunctionWindow::twipsToPixels(100);
    QPoint p = label->mapTo(this, at) + QPoint(gap, gap);
    m_toolbar->adjustSize();
    // With p.x() at 780, a toolbar 200 wide and a window 800 wide, 980 exceeds 800 and x becomes
    // 580. The adjustSize call above makes sure the width and height used here are the real ones.
    if (p.x() + m_toolbar->width() > width())
        p.rx() -= m_toolbar->width();
    if (p.y() + m_toolbar->height() > height())
        p.ry() -= m_toolbar->height();
    m_toolbar->move(p);
    m_toolbar->show();
    m_toolbar->raise();
}

// Acts on the column last right-clicked. The rows are stored first so that edits typed on the page
// move along with their columns, and ShowPage afterwards redraws the result. A refused or declined
// action returns early, leaving the rows as they are.
void frmEmp_SumZS_Template_List::columnAction(int button)
{
    hidePopup();
    StorePage();
    const int s = m_actionColumn;
    switch (button) {
    case 1:
        if (!StatTemplate::MoveColumnUp(m_model, s))
            return;
        break;
    case 2:
        if (!StatTemplate::MoveColumnDown(m_model, s))
            return;
        break;
    case 3:
        // This only opens the panel, centred on the frame; the move itself waits for confirmMove.
        m_move->openPanel(m_frame->geometry().center() - QPoint(m_move->sizeHint().width() / 2, m_move->sizeHint().height() / 2));
        break;
    case 4:
        // An empty string means the insertion was done; otherwise the text says why it was
        // refused.
        if (const QString refusal = StatTemplate::InsertColumn(m_model, s); !refusal.isEmpty()) {
            info(refusal);
            return;
        }
        break;
    case 5:
        // The refusal is checked before the question, so the user isn't asked to confirm a
        // deletion that can't take place.
        if (const QString refusal = StatTemplate::DeleteRefusal(m_model, s); !refusal.isEmpty()) {
            info(refusal);
            return;
        }
        if (!ask(u"是否要删除该项？"_s))
            return;
        StatTemplate::DeleteColumn(m_model, s);
        break;
    default:
        return;
    }
    ShowPage();
}

// The page was already stored when columnAction opened the panel, and m_actionColumn still names
// the column to move. The radio button decides whether it lands before or after the target.
void frmEmp_SumZS_Template_List::confirmMove()
{
    m_move->closePanel();
    StatTemplate::MoveColumnTo(m_model, m_actionColumn, m_moveTarget->currentIndex(), m_moveAfter->isChecked());
    ShowPage();
}

namespace {
void systemError(QWidget *w, const QString &text)
{
    Messages::show(w, u"系统出现错误，原因：\r\n"_s + text, EditorCaption, Messages::Critical);
}
}

// Writes the edited state to a file without touching the stored template. Cancelling the file
// dialog or declining to overwrite ends it before the model is updated, and a template that fails
// validation is not written.
void frmEmp_SumZS_Template_List::exportFile()
{
    const QString path = ShowFileDialog(this, true, QString(), QString());
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    if (file.exists() && !ask(u"文件："_s + file.fileName() + u" 已存在，是否要覆盖？"_s))
        return;
    StorePage();
    if (const QString fault = StatTemplate::ValidateTemplate(m_model); !fault.isEmpty()) {
        info(fault);
        return;
    }
    QString error;
    if (!SafeFile::write(path, StatTemplate::TemplateFileBytes(m_model), &error)) {
        systemError(this, error);
        return;
    }
    info(u"已成功导出到 "_s + file.absoluteFilePath());
}

void frmEmp_SumZS_Template_List::importFile()
{
    const QString path = ShowFileDialog(this, false, QString(), QString());
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (!ask(u"是否要导入文件："_s + QFileInfo(path).fileName() + u" 的设置？当前的设置将会被清空."_s))
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        systemError(this, f.errorString());
        return;
    }
    // Reading one byte past the limit lets the reader tell an oversized file from one of exactly
    // the allowed size, while never loading more than that into memory.
    const QByteArray bytes = f.read(StatTemplate::kMaxFileBytes + 1);   // more is refused as it is
    QString refusal;
    try {
        // the model changes only once the whole file was read
        refusal = StatTemplate::ReadTemplateFile(bytes, m_model);
    } catch (const StatDefinitionError &e) {
        systemError(this, e.text());
        return;
    } catch (const DbError &e) {
        systemError(this, e.text());
        return;
    }
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    // With the old page number, choosePage would either return at once on page one or first store
    // the old rows over the imported columns. Resetting it to -1 avoids both.
    m_shownPage = -1;   // the rows still show the columns from before
    choosePage(0);
    info(u"导入成功"_s);
}

void frmEmp_SumZS_Template_List::resizeEvent(QResizeEvent *e)
{
    FormWindow::resizeEvent(e);
    // Keeps an open pick panel centred on the frame as the window changes size; a closed one is
    // placed by openPick when it next opens.
    if (m_pick && m_pick->isOpen())
        m_pick->move(m_frame->geometry().center() - QPoint(m_pick->width() / 2, m_pick->height() / 2));
}
