/*
 * Lets the operator choose codes in lists and stores the choice as separated text in grid columns.
 * A window adds its lists, fills them from items or SQL, and opens the panel, which selects the
 * rows matching the current cell. OK joins the selected codes per column, sets and stamps the row
 * and writes it, staying open when another station changed the row meanwhile. Lists are addressed
 * by the index addList() returns, and rows must be filled before opening, since selecting touches
 * only rows already there. CodeListDisplay() is separate: it turns stored code lists into names
 * for a grid column.
 */
#include "core/ui/PickListPanel.h"

#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/RecordSave.h"
#include "core/data/RuleTexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PickListPanel::PickListPanel(QWidget *window, const QString &okText, const QString &cancelText)
    : OverlayPanel(window)
{
    m_main = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    lists->setObjectName(u"lists"_s);
    m_main->addLayout(lists);
    m_extra = new QVBoxLayout;
    m_main->addLayout(m_extra);
    const OkCancel b = addOkCancelRow(this, m_main, okText, cancelText);
    m_ok = b.ok;
    m_cancel = b.cancel;
    connect(m_ok, &QPushButton::clicked, this, &PickListPanel::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &PickListPanel::cancel);
    m_record = std::make_unique<RecordSave>(this);
}

// Defined here because the header only forward-declares RecordSave, and unique_ptr needs the
// complete type to delete it.
PickListPanel::~PickListPanel() = default;

int PickListPanel::addList(const QString &label, QChar separator, bool selectAll, const QString &column)
{
    auto *col = new QVBoxLayout;
    ListPart p;
    p.label = new QLabel(label, this);
    p.label->setVisible(!label.isEmpty());
    p.list = new QListWidget(this);
    p.list->setSelectionMode(QAbstractItemView::MultiSelection);
    p.list->setAccessibleName(label);
    p.label->setBuddy(p.list);
    p.all = nullptr;
    p.sep = separator;
    p.column = column;
    col->addWidget(p.label);
    col->addWidget(p.list);
    if (selectAll) {
        p.all = new QCheckBox(u"全选"_s, this);
        p.all->setAccessibleName(u"全选"_s);
        col->addWidget(p.all);
        QListWidget *lw = p.list;
        // Tied to clicked, not toggled: fill() and open() untick the box from code, and with
        // toggled that would also clear the selection open() has just made from the cell.
        connect(p.all, &QCheckBox::clicked, this, [lw](bool on) {
            if (on)
                lw->selectAll();
            else
                lw->clearSelection();
        });
    }
    // The row of lists has no member of its own; it is found by the object name the constructor
    // gave it, so the two strings must stay equal.
    findChild<QHBoxLayout *>(u"lists"_s)->addLayout(col);
    m_lists.append(p);
    return int(m_lists.size()) - 1;
}

void PickListPanel::setListLabel(int list, const QString &text)
{
    const ListPart &p = m_lists.at(list);
    p.label->setText(text);
    p.label->setVisible(!text.isEmpty());
    p.list->setAccessibleName(text);
}

QLabel *PickListPanel::addNote(const QString &text)
{
    auto *l = new QLabel(text, this);
    l->setWordWrap(true);
    m_main->insertWidget(0, l);
    return l;
}

// An index out of range yields a value-initialised ListPart, so these three getters return null.
// The methods that use at() need a valid index instead.
QListWidget *PickListPanel::list(int i) const { return m_lists.value(i).list; }
QCheckBox *PickListPanel::selectAllBox(int i) const { return m_lists.value(i).all; }
QLabel *PickListPanel::listLabel(int i) const { return m_lists.value(i).label; }

QString PickListPanel::rowText(const QString &code, const QString &name, RowText form)
{
    switch (form) {
    case NameOnly:
        return name;
    case CodeTabName:
        return code + u" \t"_s + name;
    case CodeTwoBlanks:
        return code + u"  "_s + name;
    case CodeThreeBlanks:
        return code + u"   "_s + name;
    }
    return name;
}

// Clearing the list drops its selection too, so a caller that refills an open panel has to select
// again afterwards.
void PickListPanel::fill(int list, const QList<GridValueItem> &codesAndNames)
{
    QListWidget *lw = m_lists.at(list).list;
    lw->clear();
    for (const GridValueItem &it : codesAndNames) {
        auto *item = new QListWidgetItem(it.text, lw);
        // The code travels in UserRole, apart from the visible text. Selecting and reading back
        // compare this value, so the row text can take any RowText form without affecting what is
        // stored.
        item->setData(Qt::UserRole, it.value.toString());
    }
    if (QCheckBox *all = m_lists.at(list).all; all && !m_stickyAll)
        all->setChecked(false);
}

void PickListPanel::fill(int list, const QString &sql, const QString &codeField, const QString &nameField,
                         const QVariantList &params, RowText form)
{
    QList<GridValueItem> items;
    try {
        Recordset rs = DBConn().query(DBConn().dialect().blanks(sql), params);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.value(codeField).toString();
            items.append({code, rowText(code, rs.value(nameField).toString(), form)});
        }
    } catch (const DbError &) {
        // the list stays empty
    }
    fill(list, items);
    // the code tables of the code lists; names come from code, checked all the same
    static const QList<QPair<QString, QString>> codeTables = {
        {u"Prices"_s, u"PriceID"_s},
        {u"HouseTypes"_s, u"HouseType"_s},
        {u"HandTypes"_s, u"HandType"_s},
    };
    // Takes the first word after "from" as the table. "Select PriceID,PriceName From Prices Order
    // By PriceID" with code field PriceID captures "Prices" and matches the first pair, so
    // codeExists() can query it. A select from Roles matches no pair, the table stays empty and
    // its codes count as existing.
    static const QRegularExpression from(u"\\bfrom\\s+(\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    const QString table = from.match(sql).captured(1);
    ListPart &p = m_lists[list];
    p.codeTable.clear();
    p.codeField.clear();
    for (const auto &t : codeTables)
        if (t.first.compare(table, Qt::CaseInsensitive) == 0 && t.second.compare(codeField, Qt::CaseInsensitive) == 0) {
            // The spelling comes from the fixed pairs above, not from the caller's SQL, so
            // codeExists() builds its query only from names written here.
            p.codeTable = t.first;
            p.codeField = t.second;
        }
}

bool PickListPanel::codeExists(int list, const QString &code) const
{
    const ListPart &p = m_lists.at(list);
    if (p.codeTable.isEmpty())
        return true;   // unknown table: the code is kept
    try {
        // Table and field names cannot be bound as parameters, so they are put into the text; the
        // code itself is bound.
        return DBConn().scalar(u"select count(*) from %1 where %2=?"_s.arg(p.codeTable, p.codeField), {code}).toInt() > 0;
    } catch (const DbError &) {
        return true;   // a failed check keeps what is stored
    }
}

void PickListPanel::fillAll(const QString &sql, const QString &codeField, const QString &nameField, RowText form)
{
    for (int i = 0; i < m_lists.size(); ++i)
        fill(i, sql, codeField, nameField, {}, form);
}

void PickListPanel::select(int list, const QStringList &codes)
{
    QListWidget *lw = m_lists.at(list).list;
    for (int i = 0; i < lw->count(); ++i)
        lw->item(i)->setSelected(codes.contains(lw->item(i)->data(Qt::UserRole).toString()));
}

void PickListPanel::selectFrom(int list, const QString &text)
{
    const ListPart &p = m_lists.at(list);
    for (int r = 0; r < p.list->count(); ++r)
        p.list->item(r)->setSelected(CodeLists::contains(text, p.list->item(r)->data(Qt::UserRole).toString(), p.sep));
}

// Goes through the rows by index, so the codes come out in list order whatever order the operator
// clicked them in.
QStringList PickListPanel::selectedCodes(int list) const
{
    QStringList out;
    QListWidget *lw = m_lists.at(list).list;
    for (int i = 0; i < lw->count(); ++i)
        if (lw->item(i)->isSelected())
            out << lw->item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList PickListPanel::codes(int list) const
{
    QStringList out;
    QListWidget *lw = m_lists.at(list).list;
    for (int i = 0; i < lw->count(); ++i)
        out << lw->item(i)->data(Qt::UserRole).toString();
    return out;
}

// Splits the stored text into the codes that belong to one list. The separator alone is not enough
// when several lists write the same column, because each must then get only its own part of the
// text.
QStringList PickListPanel::storedCodes(const QString &stored, const QString &column, int list) const
{
    // a comma list followed by a slash list in one column is an item rule
    bool rule = false;
    // A list without its own column writes m_column. In ItemRulePanel both lists name the rule
    // column, so each sees the other here and the rule is split by table; a panel with a single
    // list always takes the plain read below.
    for (int i = 0; i < m_lists.size(); ++i)
        rule = rule || (i != list && (m_lists.at(i).column.isEmpty() ? m_column : m_lists.at(i).column) == column);
    const QChar sep = m_lists.at(list).sep;
    if (!rule)
        return CodeLists::read(stored, sep);
    return sep == u',' ? ItemRules::tableOne(stored) : ItemRules::tableTwo(stored);
}

// Builds the text by appending list after list. With A and B selected in a comma list and C and D
// in a slash list of the same column, it grows from "" to ",A,B," and then to ",A,B,/C/D/".
QString PickListPanel::joinedText(const QString &column, const QString &stored) const
{
    QString text;
    for (int i = 0; i < m_lists.size(); ++i) {
        const ListPart &p = m_lists.at(i);
        if ((p.column.isEmpty() ? m_column : p.column) != column)
            continue;
        QStringList chosen = selectedCodes(i);
        if (m_keepUnlisted) {
            QStringList kept;
            // Each stored code costs one query when the list's code table is known, whether or not
            // a row offers it.
            for (const QString &c : storedCodes(stored, column, i))
                if (codeExists(i, c))
                    kept << c;
            // The offered codes are passed along to tell an unticked code from one the operator
            // could not see. With ",01,09," stored, rows 01 and 02, only 02 ticked and 09 still in
            // its table, 01 is dropped, 09 is kept and the result is ",02,09,".
            chosen = CodeLists::keepUnoffered(chosen, kept, codes(i));
        }
        text = CodeLists::append(text, chosen, p.sep);
    }
    return text;
}

QStringList PickListPanel::splitCodes(const QString &text, QChar separator) { return CodeLists::read(text, separator); }

bool PickListPanel::listHas(const QString &text, const QString &code, QChar separator)
{
    return CodeLists::contains(text, code, separator);
}

QString PickListPanel::appendCodes(QString text, const QStringList &codes, QChar separator)
{
    return CodeLists::append(std::move(text), codes, separator);
}

void PickListPanel::showCell()
{
    for (int i = 0; i < m_lists.size(); ++i) {
        const ListPart &p = m_lists.at(i);
        QString cell;
        try {
            // Without a grid or a current row the cell stays empty, and selectFrom() then clears
            // whatever was selected for an earlier row.
            if (m_grid && m_grid->currentRow() >= 0)
                cell = m_grid->value(p.column.isEmpty() ? m_column : p.column).toString();
        } catch (const DbError &) {
            // an unreadable cell selects nothing in the list
        }
        selectFrom(i, cell);
    }
}

void PickListPanel::open(DataGrid *grid, const QString &column, Placement placement)
{
    // Grid and column must be set before showCell(), which reads both to find the cell.
    m_grid = grid;
    m_column = column;
    showCell();
    for (const ListPart &p : std::as_const(m_lists))
        if (p.all && !m_stickyAll)
            p.all->setChecked(false);
    m_record->shown();
    // Sized before placing, since the positions below are worked out from the panel's width and
    // height.
    adjustSize();
    if (placement == OverGrid && parentWidget()) {
        const QPoint gridPos = grid->mapTo(parentWidget(), QPoint(0, 0));
        // A grid at (40, 100) in the window and a panel of 300 by 200 give the position (140,
        // 150).
        openPanel(QPoint(gridPos.x() + width() / 3, gridPos.y() + height() / 4));
    } else {
        // An empty position leaves the placing to openPanel(); OverGrid ends up here as well when
        // the panel has no parent.
        openPanel(placement == Fixed ? std::optional<QPoint>(pos()) : std::nullopt);
    }
    if (!m_lists.isEmpty())
        m_lists.first().list->setFocus();
}

void PickListPanel::openOver(QWidget *over, const QString &mode)
{
    // With no grid, confirm() skips its row writing, so without an accept handler OK merely closes
    // the panel.
    m_grid = nullptr;
    m_column = mode;
    adjustSize();
    std::optional<QPoint> at;
    if (over && parentWidget()) {
        const QPoint c = over->mapTo(parentWidget(), over->rect().center());
        // Kept from going past the window's left and top edges: a centre at (100, 80) and a panel
        // of 300 by 100 give x = 100 - 150 = -50, raised to 0, and y = 80 - 50 = 30.
        at = QPoint(std::max(0, c.x() - width() / 2), std::max(0, c.y() - height() / 2));
    }
    openPanel(at);
    if (!m_lists.isEmpty())
        m_lists.first().list->setFocus();
}

void PickListPanel::confirm()
{
    // An accept handler takes over completely: neither the new row, the stamp nor the confirmed
    // callback below is reached, and false leaves the panel open for another try.
    if (m_accept) {
        if (m_accept())
            cancel();
        return;
    }
    // Has to come before the currentRow() test, which must see the grid as it stands after this
    // call.
    if (m_grid && m_onNewRow)
        m_grid->startNewRow();
    if (m_grid && m_grid->currentRow() >= 0) {
        // one text per written column, the lists of a column joined in list order
        QStringList columns;
        for (int i = 0; i < m_lists.size(); ++i) {
            const QString col = m_lists.at(i).column.isEmpty() ? m_column : m_lists.at(i).column;
            if (!columns.contains(col))
                columns << col;
        }
        try {
            // Runs before the cell values are read, so anything it sets in the written columns
            // counts as the stored text that joinedText() works from.
            if (m_beforeWrite)
                m_beforeWrite();
            for (const QString &col : columns)
                m_grid->setValue(col, joinedText(col, m_grid->value(col).toString()));
            if (m_stamp)
                m_grid->operatorStamp(m_serverClock);
        } catch (const DbError &) {
            // writing the row below reports what the database refuses
        }
        // The panel stays open only when the write failed because the row changed meanwhile;
        // showCell() is handed over to select the lists anew from the row as it now stands.
        if (!m_grid->writeRow() && m_grid->lastWriteChangedMeanwhile()) {
            m_record->showAgain([this] { showCell(); });
            return;
        }
        if (m_confirmed)
            m_confirmed();
    }
    cancel();
}

// Also the last step of a successful confirm(), so it must do no more than close; undoing edits
// here would undo what OK wrote.
void PickListPanel::cancel()
{
    closePanel();
}

// ---------------------------------------------------------------- the rule windows' kinds

SingleListPanel::SingleListPanel(QWidget *window, const QString &label)
    : PickListPanel(window, u"确 认"_s, u"取 消"_s)
{
    addList(label, u',');
    setKeepUnlistedCodes(true);
}

SelectAllListPanel::SelectAllListPanel(QWidget *window, const QString &heading)
    : PickListPanel(window, u"确 认"_s, u"取 消"_s)
{
    addList(heading, u',', true);
    setKeepUnlistedCodes(true);
    // The tick is only remembered, not applied: on opening, the selection still comes from the
    // cell.
    setSelectAllSticky(true);
}

ItemRulePanel::ItemRulePanel(QWidget *window, const QString &ruleColumn, const QString &tableOneLabel,
                             const QString &tableTwoLabel, const QString &explanation)
    : PickListPanel(window, u"确 认"_s, u"取 消"_s), m_ruleColumn(ruleColumn)
{
    if (!explanation.isEmpty())
        addNote(explanation);
    // The order of these two calls fixes both the indexes and the stored text: list 0 is the comma
    // table written first, list 1 the slash table after it.
    addList(tableOneLabel, u',', false, ruleColumn);
    addList(tableTwoLabel, u'/', false, ruleColumn);
    setKeepUnlistedCodes(true);
}

void ItemRulePanel::fillOnce(const QString &sql)
{
    // Testing list 0 is enough because fillAll() gives both tables the same rows. If the query
    // brought no rows, the next call tries again.
    if (list(0)->count() == 0)
        fillAll(sql, u"PriceID"_s, u"PriceName"_s, CodeTwoBlanks);
}

// ---------------------------------------------------------------- CodeListDisplay

void CodeListDisplay(DataGrid *grid, const QString &column, const QString &nameSql)
{
    GridColumn &col = grid->column(column);
    Recordset &rs = grid->recordset();
    const int f = rs.fieldIndex(col.field);
    QList<GridValueItem> items;
    if (f >= 0) {
        QHash<QString, QString> names;   // one query per code of this build
        // Codes recur across different lists, so names are cached: ",05,08," and ",05," need two
        // lookups, not three. An empty name for a missing code is cached as well.
        auto nameOf = [&](const QString &code) {
            auto it = names.constFind(code);
            if (it != names.constEnd())
                return *it;
            const QString name = DBConn().scalar(nameSql, {code}).toString();
            names.insert(code, name);
            return name;
        };
        QSet<QString> seen;
        for (int r = 0, n = rs.recordCount(); r < n; ++r) {
            const QString stored = rs.valueAt(r, f).toString();
            // Works on whole stored texts: a thousand rows holding ",05,08," add one item, and
            // empty cells add none.
            if (stored.isEmpty() || seen.contains(stored))
                continue;
            seen.insert(stored);
            items.append({stored, CodeLists::displayText(stored, nameOf)});
        }
    }
    // Also reached with no items, when the recordset lacks the field or every cell is empty.
    grid->setValueItems(column, items, true);
}
