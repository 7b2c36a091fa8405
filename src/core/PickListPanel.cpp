/*
 * Lets the operator pick codes from lists and writes them to a grid cell as separated text. A
 * window adds its lists once, fills them, then calls open(), which selects the codes found in the
 * current cell and disables the grid. confirm() gathers the selected codes by column, writes the
 * row and closes through cancel(), which enables the controls again. Filling must come before
 * open(), because only entries already in a list can be selected.
 */
#include "PickListPanel.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbError.h"
#include "FunctionWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

PickListPanel::PickListPanel(QWidget *window, const QString &okText, const QString &cancelText) : QFrame(window)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto *lay = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    // The name is how addList finds this layout again.
    lists->setObjectName(QStringLiteral("lists"));
    lay->addLayout(lists);
    const OkCancel b = addOkCancelRow(this, lay, okText, cancelText);
    m_ok = b.ok;
    m_cancel = b.cancel;
    connect(m_ok, &QPushButton::clicked, this, &PickListPanel::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &PickListPanel::cancel);
    // Keeps the panel from appearing together with its window; open() shows it.
    hide();
}

// Returns the index by which the other methods address this list: 0 for the first, 1 for the
// second.
int PickListPanel::addList(const QString &label, QChar separator, bool selectAll, const QString &column)
{
    auto *col = new QVBoxLayout;
    ListPart p;
    p.label = new QLabel(label, this);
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
        p.all = new QCheckBox(QStringLiteral("全选"), this);
        p.all->setAccessibleName(QStringLiteral("全选"));
        col->addWidget(p.all);
        QListWidget *lw = p.list;
        // clicked comes only from the operator, not from setChecked(), so clearing the box in
        // fill() or open() leaves the selection alone.
        connect(p.all, &QCheckBox::clicked, this, [lw](bool on) {
            if (on)
                lw->selectAll();
            else
                lw->clearSelection();
        });
    }
    findChild<QHBoxLayout *>(QStringLiteral("lists"))->addLayout(col);
    m_lists.append(p);
    return int(m_lists.size()) - 1;
}

// value() gives an empty ListPart for an index out of range, so these three return null there,
// while the methods using at() need a valid index.
QListWidget *PickListPanel::list(int i) const { return m_lists.value(i).list; }
QCheckBox *PickListPanel::selectAllBox(int i) const { return m_lists.value(i).all; }
QLabel *PickListPanel::listLabel(int i) const { return m_lists.value(i).label; }

void PickListPanel::fill(int list, const QList<GridValueItem> &codesAndNames)
{
    QListWidget *lw = m_lists.at(list).list;
    lw->clear();
    for (const GridValueItem &it : codesAndNames) {
        auto *item = new QListWidgetItem(it.text, lw);
        // The code travels with the entry as user data; selecting and reading back use it and
        // never the visible name.
        item->setData(Qt::UserRole, it.value.toString());
    }
    if (QCheckBox *all = m_lists.at(list).all)
        all->setChecked(false);
}

void PickListPanel::fill(int list, const QString &sql, const QString &codeField, const QString &nameField,
                         const QVariantList &params)
{
    QList<GridValueItem> items;
    try {
        Recordset rs = DBConn().query(sql, params);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            items.append({rs.value(codeField).toString(), rs.value(nameField).toString()});
    } catch (const DbError &) {
        // the list stays empty
    }
    // Reached after a failed query too, so entries from an earlier fill do not remain.
    fill(list, items);
}

void PickListPanel::select(int list, const QStringList &codes)
{
    QListWidget *lw = m_lists.at(list).list;
    for (int i = 0; i < lw->count(); ++i)
        lw->item(i)->setSelected(codes.contains(lw->item(i)->data(Qt::UserRole).toString()));
}

// The codes come in list order, not in the order they were clicked.
QStringList PickListPanel::selectedCodes(int list) const
{
    QStringList out;
    QListWidget *lw = m_lists.at(list).list;
    for (int i = 0; i < lw->count(); ++i)
        if (lw->item(i)->isSelected())
            out << lw->item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList PickListPanel::splitCodes(const QString &text, QChar separator)
{
    // Skipping empty parts drops the leading and trailing separators: ",A,B," gives A and B.
    return text.split(separator, Qt::SkipEmptyParts);
}

// Looks for the code with a separator on both sides, so 1 is not found in ",11,". The first code
// needs its leading separator too: A is found in ",A,B," but not in "A,B,".
bool PickListPanel::listHas(const QString &text, const QString &code, QChar separator)
{
    return text.contains(separator + code + separator);
}

// Empty text with A and B gives ",A,B,"; adding C and D with a slash then gives ",A,B,/C/D/".
// Without codes the text comes back unchanged.
QString PickListPanel::appendCodes(QString text, const QStringList &codes, QChar separator)
{
    for (const QString &c : codes) {
        if (!text.endsWith(separator))
            text += separator;
        text += c + separator;
    }
    return text;
}

// Works on the grid and toolbar choice remembered by open(), so closing enables just what opening
// disabled. The toolbar is reached only when the parent is a FunctionWindow.
void PickListPanel::setControlsEnabled(bool on)
{
    if (m_grid)
        m_grid->setEnabled(on);
    if (m_disableToolbar)
        if (auto *fw = qobject_cast<FunctionWindow *>(parentWidget()))
            fw->toolBar()->setEnabled(on);
}

void PickListPanel::open(DataGrid *grid, const QString &column, Placement placement, bool disableToolbar)
{
    // Remembered for confirm() and cancel(), which take no arguments; setControlsEnabled below
    // needs them as well.
    m_grid = grid;
    m_column = column;
    m_disableToolbar = disableToolbar;
    for (int i = 0; i < m_lists.size(); ++i) {
        const ListPart &p = m_lists.at(i);
        QString cell;
        try {
            // If the cell cannot be read, the text stays empty and nothing is selected in this
            // list.
            cell = grid->value(p.column.isEmpty() ? column : p.column).toString();
        } catch (const DbError &) {
        }
        QListWidget *lw = p.list;
        for (int r = 0; r < lw->count(); ++r)
            lw->item(r)->setSelected(listHas(cell, lw->item(r)->data(Qt::UserRole).toString(), p.sep));
        if (p.all)
            p.all->setChecked(false);
    }
    // The size must be settled first, since both placements calculate with it: centred, a panel
    // 300 wide in a window 900 wide starts at 300.
    adjustSize();
    QWidget *w = parentWidget();
    if (placement == Centred && w) {
        move((w->width() - width()) / 2, (w->height() - height()) / 2);
    } else if (w) {
        const QPoint gridPos = grid->mapTo(w, QPoint(0, 0));
        move(gridPos.x() + width() / 3, gridPos.y() + height() / 4);
    }
    show();
    raise();
    setControlsEnabled(false);
    if (!m_lists.isEmpty())
        m_lists.first().list->setFocus();
}

void PickListPanel::confirm()
{
    // Without a current row there is nothing to write, and OK only closes the panel.
    if (m_grid && m_grid->currentRow() >= 0) {
        // one text per written column, the lists of a column joined in list order
        QStringList columns;
        QHash<QString, QString> texts;
        for (int i = 0; i < m_lists.size(); ++i) {
            const ListPart &p = m_lists.at(i);
            const QString col = p.column.isEmpty() ? m_column : p.column;
            if (!columns.contains(col))
                columns << col;
            // Lists that share a column add to the same text, each with its own separator; a
            // column with nothing selected gets an empty text.
            texts[col] = appendCodes(texts.value(col), selectedCodes(i), p.sep);
        }
        if (m_keepUnlisted) {
            // codes of a column that none of its lists offers stay behind the chosen ones
            for (const QString &col : columns) {
                QStringList offered;
                QChar sep = u',';
                for (const ListPart &p : m_lists) {
                    if ((p.column.isEmpty() ? m_column : p.column) != col)
                        continue;
                    sep = p.sep;
                    // Gathers all entries, selected or not, so that a code the operator has just
                    // deselected is not mistaken for an unlisted one and kept.
                    for (int r = 0; r < p.list->count(); ++r)
                        offered << p.list->item(r)->data(Qt::UserRole).toString();
                }
                QStringList kept;
                try {
                    // With ",A,X," in the cell, A and B offered and only B selected, X is kept and
                    // the result is ",B,X,". A repeated unlisted code is kept once.
                    for (const QString &c : splitCodes(m_grid->value(col).toString(), sep))
                        if (!offered.contains(c) && !kept.contains(c))
                            kept << c;
                } catch (const DbError &) {
                }
                texts[col] = appendCodes(texts.value(col), kept, sep);
            }
        }
        try {
            for (const QString &col : columns)
                m_grid->setValue(col, texts.value(col));
            if (m_stamp)
                m_grid->operatorStamp(m_serverClock);
        } catch (const DbError &) {
        }
        // Values and stamp are set before this, so they go out in the same row write.
        m_grid->writeRow();
        // Runs while the panel is still open and the grid disabled, as closing comes afterwards.
        if (m_confirmed)
            m_confirmed();
    }
    cancel();
}

// Also the closing step of confirm(), so it must write nothing and undo nothing.
void PickListPanel::cancel()
{
    hide();
    setControlsEnabled(true);
}
