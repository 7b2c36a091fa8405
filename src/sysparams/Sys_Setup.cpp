/*
 * Shows the system settings on tabs, saves the changes of the current tab and logs them in
 * Setup_Log. A setting is a SysSetting record whose show and compose functions turn stored text
 * into a control's state and back; the as... helpers supply them for the common kinds of control.
 * The constructor builds the controls, fills their lists and then loads the tabs, because show()
 * selects among entries that must already exist. LoadTab() remembers both the stored and the shown
 * text, and SaveCurrentTab() uses them to find what the user changed and what another station
 * changed meanwhile.
 */
#include "sysparams/Sys_Setup.h"

#include "sysparams/SetupForms.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Recordset.h"
#include "core/data/RuleTexts.h"
#include "core/data/ServerTime.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"
#include "core/ui/DataGrid.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/SelectOnFocus.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kHistoryTable = u"Setup_Log"_s;
constexpr int kValueWidth = 100;   // bytes of System_Setup.Item_Value and of the history's values

// a tab's page: as large as its settings where the screen allows, scrolled where it does not
class SetupPageScroll : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        // The frame is counted on both sides, so at this size the page fits without scrolling.
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
};
}

Sys_Setup::Sys_Setup() : FormWindow(u"参数设置"_s)
{
    // The rows are indexed directly by a setting's number, so numbers must lie within 0 to 16; a
    // higher one needs longer rows here and below.
    for (QStringList &row : m_loaded)
        row = QStringList(17, QString());
    for (QStringList &row : m_stored)
        row = QStringList(17, QString());
    // Must exist before the tabs are loaded, since LoadTab() reports to it.
    m_record = std::make_unique<RecordSave>(this);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setAccessibleName(u"参数设置"_s);
    body()->addWidget(m_tabWidget, 1);
    buildBusinessTab();
    buildDefaultsTab();
    buildOrderEntryTab();
    buildClockRoomTab();
    buildControllerTab();
    buildCashierTab();
    addButton(u"查修改历史(&V)"_s, [this] { ShowHistory(); });
    addButton(u"保 存(&S)"_s, [this] { saveClicked(); });
    addButton(u"退 出(&X)"_s, [this] { close(); });
    buildHistoryPanel();

    m_tabWidget->setCurrentIndex(0);
    FillOptionLists();
    for (int t = 0; t < kTabs; ++t)
        LoadTab(t);
    probeHistoryTable();
}

// ---------------------------------------------------------------- building

QGridLayout *Sys_Setup::newPage(int tab)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *scroll = new SetupPageScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    // addTab() appends, and the current tab index is later used to index m_tabs, so pages have to
    // be created in the order of their tab numbers.
    m_tabWidget->addTab(scroll, m_tabs[tab].caption);
    return grid;
}

SysSetting &Sys_Setup::add(int tab, int number, const QString &mainItem, const QString &subItem,
                           const QString &defaultValue, const QString &label, QWidget *control,
                           const QString &remark)
{
    SysSetting s;
    s.number = number;
    s.mainItem = mainItem;
    s.subItem = subItem;
    s.defaultValue = defaultValue;
    s.label = label;
    s.control = control;
    s.remark = remark;
    m_tabs[tab].settings.append(s);
    // The reference points into the tab's list, and a later add() to the same tab may move the
    // elements. Finish filling in the setting before adding the next one.
    return m_tabs[tab].settings.last();
}

void Sys_Setup::placeRow(QGridLayout *grid, int row, int col, const QString &label, QWidget *control,
                         const QString &unit)
{
    auto *caption = new QLabel(label);
    caption->setBuddy(control);
    grid->addWidget(caption, row, col, Qt::AlignRight);
    grid->addWidget(control, row, col + 1);
    // A closing colon, full-width or plain, is taken off so that the accessible name is the bare
    // label.
    QString name = label.trimmed();
    if (name.endsWith(u"："_s) || name.endsWith(u":"_s))
        name.chop(1);
    control->setAccessibleName(name);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit), row, col + 2);
}

QLineEdit *Sys_Setup::textBox(const QString &name, bool numberBox)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    selectAllOnFocus(box);
    // Number boxes are remembered so that eventFilter() can recognise them and tidy their text
    // when they lose focus.
    if (numberBox) {
        box->installEventFilter(this);
        m_numberBoxes << box;
    }
    return box;
}

QComboBox *Sys_Setup::optionList(const QString &name, const QStringList &options, bool typed)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    list->setEditable(typed);
    // Without this, pressing Enter would add the typed text to the list as a new entry.
    if (typed)
        list->setInsertPolicy(QComboBox::NoInsert);
    // The entries are just noted here; the list stays empty until FillOptionLists() adds them.
    m_optionLists.append({list, options});
    return list;
}

QListWidget *Sys_Setup::checkList(const QString &name)
{
    auto *list = new QListWidget;
    list->setObjectName(name);
    list->setMinimumHeight(60);
    return list;
}

// ---------------------------------------------------------------- control kinds

void Sys_Setup::asNumberBox(SysSetting &s, QLineEdit *box)
{
    // What show returns becomes the text that compose() is compared with on saving. Here it is the
    // box's own text, so a stored "7.50" loads as "7.5" and an untouched box does not count as
    // changed.
    s.show = [box](const QString &v) {
        box->setText(SetupForms::numberText(v));
        return box->text();
    };
    s.compose = [box] { return SetupForms::numberText(box->text()); };
}

void Sys_Setup::asText(SysSetting &s, QLineEdit *box, bool trimmed)
{
    s.show = [box](const QString &v) {
        box->setText(v);
        return box->text();
    };
    // With trimmed set, a stored text with blanks at its ends differs from this result, so the
    // next save writes it without them even if the box was not touched.
    s.compose = [box, trimmed] { return trimmed ? box->text().trimmed() : box->text(); };
}

void Sys_Setup::asYesNo(SysSetting &s, QComboBox *list)
{
    s.show = [list](const QString &v) {
        list->setCurrentIndex(v == u"是"_s ? 0 : 1);
        // The stored text is returned, not the option shown. An empty value selects 否 but still
        // differs from compose(), so the next save stores "否".
        return v;
    };
    s.compose = [list] { return list->currentIndex() == 0 ? u"是"_s : u"否"_s; };
}

void Sys_Setup::asPosition(SysSetting &s, QComboBox *list, int last)
{
    s.show = [list, last](const QString &v) {
        // A position beyond the list shows the first option: with last 3, a stored "9" selects 0,
        // and the next save writes "0" in its place.
        list->setCurrentIndex(SetupForms::positionIn(v, last));
        return v;
    };
    // currentIndex() is -1 when nothing is selected, which is stored as 0.
    s.compose = [list] { return QString::number(qMax(0, list->currentIndex())); };
}

// Codes come in the order of the list's lines, whatever order they were stored in, so the composed
// text can differ from the stored one although the same lines are ticked.
QStringList Sys_Setup::tickedCodes(const QListWidget *list)
{
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            codes << list->item(i)->data(Qt::UserRole).toString();
    return codes;
}

void Sys_Setup::tickListed(QListWidget *list, const QString &stored)
{
    // ticks and never unticks: a line ticked by an earlier load stays ticked
    for (int i = 0; i < list->count(); ++i)
        if (SetupForms::listed(stored, list->item(i)->data(Qt::UserRole).toString()))
            list->item(i)->setCheckState(Qt::Checked);
}

void Sys_Setup::asCodeList(SysSetting &s, QListWidget *list, bool withYesNo)
{
    s.show = [list, withYesNo](const QString &v) {
        if (!withYesNo || v.startsWith(u"是"_s))
            tickListed(list, v);
        return v;
    };
    // With withYesNo the ticks decide the leading word as well: no tick gives "否", otherwise the
    // codes follow "是".
    s.compose = [list, withYesNo] {
        const QStringList codes = tickedCodes(list);
        if (!withYesNo)
            return CodeLists::write(codes);
        return codes.isEmpty() ? u"否"_s : u"是"_s + CodeLists::write(codes);
    };
}

// ---------------------------------------------------------------- the mechanism

void Sys_Setup::LoadTab(int tab)
{
    SysSettingsTab &t = m_tabs[tab];
    m_readError[tab].clear();
    if (t.beforeLoad)
        t.beforeLoad();
    // loadOrder matters where showing one setting relies on another. When it is given it is the
    // whole list: a setting whose number is missing from it is not loaded.
    QList<int> order = t.loadOrder;
    if (order.isEmpty())
        for (const SysSetting &s : t.settings)
            order << s.number;
    for (int number : order) {
        for (SysSetting &s : t.settings) {
            if (s.number != number)
                continue;
            // If the read fails, the default is shown, but the recorded error keeps
            // SaveCurrentTab() from saving this tab, so defaults cannot replace settings that were
            // not read. The first error is the one kept.
            QString value = s.defaultValue;
            try {
                value = ReadSysSetup(s.mainItem, s.subItem, s.defaultValue, s.remark).toString();
            } catch (const DbError &e) {
                if (m_readError[tab].isEmpty())
                    m_readError[tab] = e.text();
            }
            // Two texts are kept. m_stored is what the database held and serves to notice a change
            // by another station; m_loaded is what show() returned and serves to notice a change
            // by the user. fromGlobal may replace the value between the two.
            m_stored[tab][s.number] = value;
            if (s.fromGlobal)
                value = s.fromGlobal();
            m_loaded[tab][s.number] = s.show(value);
        }
    }
    if (t.afterLoad)
        t.afterLoad();
    m_record->shown();
    if (!m_readError[tab].isEmpty())
        errorBox(u"“%1”的参数读取失败，该页不能保存："_s.arg(t.caption.trimmed()), m_readError[tab]);
}

bool Sys_Setup::SaveCurrentTab()
{
    const int tab = m_tabWidget->currentIndex();
    SysSettingsTab &t = m_tabs[tab];
    if (!m_readError[tab].isEmpty()) {
        errorBox(u"“%1”的参数读取失败，该页不能保存："_s.arg(t.caption.trimmed()), m_readError[tab]);
        return false;
    }
    // Taken once, so the log rows of one save carry the same time.
    const QDateTime saveTime = ServerTime::localNow();
    const QString saveText = saveTime.toString(ServerTime::kFormat);
    // A setting without a saved function takes part in the save.
    auto included = [](const SysSetting &s) { return !s.saved || s.saved(); };
    auto failed = [this](const SysSetting &s) {
        const QString message = s.check();
        if (message.isEmpty())
            return false;
        Messages::show(this, message, s.checkTitle, s.checkIcon);
        s.control->setFocus();
        return true;
    };
    // First pass: warnings are shown and their results ignored, so they do not hold up the save.
    // Checks of the EndsSave kind run in the second pass, just before their own setting is
    // written.
    for (const SysSetting &s : t.settings)
        if (s.checkKind == SysSetting::Warns && included(s))
            failed(s);
    // Settings are written one at a time, each in a transaction of its own. When one is refused,
    // those before it stay saved.
    for (const SysSetting &s : t.settings) {
        if (!included(s))
            continue;
        if (s.checkKind == SysSetting::EndsSave && failed(s))
            return false;
        const QString value = s.compose();
        const QString old = m_loaded[tab][s.number];
        if (value == old)
            continue;
        // Counted in bytes, not characters. A new value that is too long is refused, whereas the
        // old value is merely cut to fit the log.
        if (ByteLen(value) > kValueWidth) {
            warning(u"“%1”的设置超过 %2 个字节，不能保存！"_s.arg(s.label).arg(kValueWidth));
            s.control->setFocus();
            return false;
        }
        // attempt() reports no more than success or failure; this flag tells a conflict from other
        // database errors.
        bool changedMeanwhile = false;
        const bool written = attempt(u"“%1”未能保存："_s.arg(s.label), [&] {
            // The second read, the write and the log row share one transaction, so a setting is
            // not changed without its log entry. An exception leaves the block before commit().
            Transaction tx;
            // written only while the database holds what was read: another station's setting stands
            const QString stored = ReadSysSetup(s.mainItem, s.subItem, s.defaultValue, s.remark).toString();
            // The comparison needs m_stored, not m_loaded: a stored "7.50" that a number box shows
            // as "7.5" would otherwise look like another station's change.
            if (stored != m_stored[tab][s.number]) {
                changedMeanwhile = true;
                throw DbConflict(Recordset::conflictText());
            }
            SaveSysSetup(s.mainItem, s.subItem, value);
            // Main_Item receives the tab index and SubItem the label, not the setting's own keys.
            // ShowHistory() selects by that index, so reordering the tabs would move old rows to
            // another tab's history.
            DBConn().exec(u"insert into Setup_Log(Main_Item,SubItem,New_Value,Old_Value,ModiTime,UserCode) "
                          "values (?,?,?,?,?,?)"_s,
                          {tab, s.label, value, CutByteLen(old, kValueWidth),
                           QDateTime::fromString(saveText, ServerTime::kFormat), loginUser()});
            tx.commit();
        });
        if (!written) {
            // A conflict leads to a reload, so the user sees the other station's value; after
            // another error the input stays in the controls for a further try.
            if (changedMeanwhile)
                m_record->showAgain([&] { LoadTab(tab); });
            return false;
        }
        // Without this, a later save after a partial failure would take this station's own write
        // for a foreign change.
        m_stored[tab][s.number] = value;
        // Done after the write has succeeded, so the running program does not take up a value the
        // database refused.
        if (s.setGlobal)
            s.setGlobal(value);
    }
    // Reloading renews the remembered texts, so the next save compares with what is stored now.
    LoadTab(tab);
    Messages::show(this, t.savedMessage, u"保存设置"_s, Messages::Question);
    return true;
}

void Sys_Setup::saveClicked()
{
    if (Messages::show(this, u"确认要保存刚才所做的修改吗？"_s, u"提示"_s, Messages::Warning, Messages::YesNo,
                       Messages::AnsYes) != Messages::AnsYes)
        return;
    SaveCurrentTab();
}

// ---------------------------------------------------------------- history

void Sys_Setup::buildHistoryPanel()
{
    m_history = new OverlayPanel(this);
    m_history->setObjectName(u"Picture1"_s);
    auto *layout = new QVBoxLayout(m_history);
    m_historyGrid = new DataGrid(m_history);
    m_historyGrid->setCaption(u"参数设置历史记录"_s);
    m_historyGrid->setColumns({
        GridColumn(u"参数类别"_s, u"Main_Item"_s),
        GridColumn(u"参数名称"_s, u"SubItem"_s),
        GridColumn(u"修改后"_s, u"New_Value"_s),
        GridColumn(u"上次值"_s, u"Old_Value"_s),
        GridColumn(u"修改时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"修改人"_s, u"UserCode"_s),
    });
    m_historyGrid->setAllowAdd(true);
    m_historyGrid->setAllowDelete(false);
    layout->addWidget(m_historyGrid, 1);
    auto *close = new QPushButton(u"关闭"_s);
    close->setAccessibleName(u"关闭"_s);
    connect(close, &QPushButton::clicked, m_history, &OverlayPanel::closePanel);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    m_history->hide();
}

void Sys_Setup::ShowHistory()
{
    const int tab = m_tabWidget->currentIndex();
    m_history->openPanel(QPoint(0, 0));
    // The panel is stretched over the whole window after it opens; resizeEvent() keeps it that way
    // while it is visible.
    m_history->setGeometry(rect());
    m_historyGrid->setCaption(m_tabs[tab].caption + u"  --   历史记录"_s);
    attempt(u"修改历史读取失败："_s, [&] {
        m_historyGrid->setRecordset(DBConn().queryEditable(
            u"Select * From Setup_Log where Main_Item=? order by SubItem,moditime desc"_s, kHistoryTable,
            u"id"_s, {tab}));
    });
}

void Sys_Setup::resizeEvent(QResizeEvent *e)
{
    FormWindow::resizeEvent(e);
    if (m_history && m_history->isVisible())
        m_history->setGeometry(rect());
}

void Sys_Setup::probeHistoryTable()
{
    try {
        Database &db = DBConn();
        if (db.tableExists(kHistoryTable))
            return;
        // created at its final width, so every value a setting takes can be recorded
        QStringList defs;
        if (const BaseSchema::Table *t = BaseSchema::find(kHistoryTable))
            for (const BaseSchema::Column &c : t->columns)
                defs << BaseSchema::columnDef(c, db.dialect(), kHistoryTable);
        db.exec(db.dialect().createTable(kHistoryTable, defs, false));
        db.forgetSchemaCache();
        // The count itself is not used: the query shows that the new table can be read, and a
        // failure is reported by the handler below.
        db.query(u"select count(*) from Setup_Log"_s);
    } catch (const DbError &e) {
        Messages::show(this, u"Error:"_s + e.text(), u"参数设置"_s, Messages::Information);
    }
}

// ---------------------------------------------------------------- option lists

void Sys_Setup::FillOptionLists()
{
    for (const auto &[list, options] : std::as_const(m_optionLists)) {
        list->clear();
        list->addItems(options);
    }
    fillClockRoomSkills();
    m_roleTable.clear();
    try {
        Recordset r = DBConn().query(u"select * from Roles order by RoleId"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QString id = r.text(u"RoleId"_s);
            const QString name = r.text(u"RoleName"_s);
            m_roleTable.append({id, name});
            for (QListWidget *list : std::as_const(m_roleLists)) {
                // Passing the list as parent inserts the item and gives the list ownership, so no
                // separate add is needed.
                auto *item = new QListWidgetItem(id + u" \t"_s + name, list);
                // tickedCodes() and tickListed() work with this data and not with the visible
                // text, so the text can be laid out freely.
                item->setData(Qt::UserRole, id);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Setting a state is what makes the check box appear; the flag alone lets the user
                // change it.
                item->setCheckState(Qt::Unchecked);
            }
        }
    } catch (const DbError &e) {
        errorBox(u"角色列表读取失败："_s, e.text());
    }
    // Runs even if the roles could not be read, so one failed list does not empty the other.
    FillJobKindLists();
}

void Sys_Setup::FillJobKindLists()
{
    m_jobKindTable.clear();
    try {
        // the job codes of technicians in service that JobKind names, by code
        Recordset r = DBConn().query(
            u"select JobCode,JobName from JobKind where JobCode in "
            "(select JobCode from Employee where OutJobDate is null) order by JobCode"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QString code = r.text(u"JobCode"_s);
            const QString name = r.text(u"JobName"_s);
            m_jobKindTable.append({code, name});
            for (QListWidget *list : std::as_const(m_jobKindLists)) {
                auto *item = new QListWidgetItem(code + u"---"_s + name, list);
                // The bare code is kept as data, as for the roles, because the line's text also
                // holds the name.
                item->setData(Qt::UserRole, code);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        }
    } catch (const DbError &e) {
        errorBox(u"工种列表读取失败："_s, e.text());
    }
}

void Sys_Setup::AddCodesToList(const QString &text, QListWidget *list, bool check)
{
    for (const QString &piece : SetupForms::codePieces(text)) {
        bool present = false;
        // A line whose text equals the piece is left as it is, tick included. "A，B、A" therefore
        // adds A and B once, the second A being found among the lines already added.
        for (int i = 0; i < list->count() && !present; ++i)
            present = list->item(i)->text() == piece;
        if (present)
            continue;
        auto *item = new QListWidgetItem(piece, list);
        item->setData(Qt::UserRole, piece);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    }
}

bool Sys_Setup::eventFilter(QObject *o, QEvent *e)
{
    // Leaving a number box rewrites its text in plain form: "007" becomes "7" and an empty box
    // "0". The event is still passed to the base class, so the box handles the loss of focus as
    // usual.
    if (e->type() == QEvent::FocusOut)
        if (auto *box = qobject_cast<QLineEdit *>(o); box && m_numberBoxes.contains(box))
            box->setText(SetupForms::numberText(box->text()));
    return FormWindow::eventFilter(o, e);
}
