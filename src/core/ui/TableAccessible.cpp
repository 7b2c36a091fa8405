#include "core/ui/TableAccessible.h"

#include <QAccessibleWidget>
#include <memory>
#include <vector>
#include <QHeaderView>
#include <QTableView>

namespace {

class TableAccessible;

// the parts of every table alive now (tablePartsKept)
int keptTableParts = 0;

// what the parts of a table share: the view, and the table they are read under (the table drops its
// parts when the view goes, so a plain pointer does)
class TablePart : public QAccessibleInterface {
public:
    explicit TablePart(QTableView *view) : m_view(view) { ++keptTableParts; }
    ~TablePart() override { --keptTableParts; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    QAbstractItemModel *model() const { return m_view ? m_view->model() : nullptr; }
    QTableView *m_view;
};

// the corner button over the row headers
class CornerAccessible : public TablePart {
public:
    using TablePart::TablePart;
    bool isValid() const override { return m_view != nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Pane; }
    QAccessible::State state() const override { return {}; }
};

// a column's or a row's header
class HeaderAccessible : public TablePart {
public:
    HeaderAccessible(QTableView *view, int section, Qt::Orientation o) : TablePart(view), m_section(section), m_o(o) {}
    int section() const { return m_section; }
    Qt::Orientation orientation() const { return m_o; }
    QHeaderView *header() const
    {
        return !m_view ? nullptr : m_o == Qt::Horizontal ? m_view->horizontalHeader() : m_view->verticalHeader();
    }
    bool isValid() const override
    {
        return model() && m_section >= 0
               && m_section < (m_o == Qt::Horizontal ? model()->columnCount(m_view->rootIndex())
                                                     : model()->rowCount(m_view->rootIndex()));
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const int role = t == QAccessible::Description ? Qt::AccessibleDescriptionRole : Qt::DisplayRole;
        return model()->headerData(m_section, m_o, role).toString();
    }
    QRect rect() const override
    {
        QHeaderView *h = header();
        if (!h || !h->isVisible() || !isValid())
            return {};
        const QPoint zero = h->mapToGlobal(QPoint(0, 0));
        const int at = h->sectionViewportPosition(m_section), size = h->sectionSize(m_section);
        return m_o == Qt::Horizontal ? QRect(zero.x() + at, zero.y(), size, h->height())
                                     : QRect(zero.x(), zero.y() + at, h->width(), size);
    }
    QAccessible::Role role() const override
    {
        return m_o == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QHeaderView *h = header();
        s.invisible = !h || !h->isVisible() || h->isSectionHidden(m_section);
        return s;
    }

private:
    int m_section;
    Qt::Orientation m_o;
};

// a cell: its row and column, read from the model as asked
class CellAccessible : public TablePart, public QAccessibleTableCellInterface {
public:
    CellAccessible(QTableView *view, int row, int column) : TablePart(view), m_row(row), m_column(column) {}
    QModelIndex index() const { return model() ? model()->index(m_row, m_column, m_view->rootIndex()) : QModelIndex(); }

    bool isValid() const override { return index().isValid(); }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return {};
        if (t == QAccessible::Description)
            return i.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return {};
        const QString own = i.data(Qt::AccessibleTextRole).toString();
        return own.isEmpty() ? i.data(Qt::DisplayRole).toString() : own;
    }
    QRect rect() const override
    {
        const QModelIndex i = index();
        if (!i.isValid() || !m_view->isVisible())
            return {};
        const QRect r = m_view->visualRect(i);
        return r.isEmpty() ? QRect() : QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QModelIndex i = index();
        if (!i.isValid())
            return s;
        const QRect shown = m_view->viewport()->rect();
        const QRect r = m_view->visualRect(i);
        s.invisible = r.isEmpty() || !shown.intersects(r) || m_view->isColumnHidden(m_column);
        s.offscreen = s.invisible;
        const Qt::ItemFlags f = i.flags();
        s.selectable = f.testFlag(Qt::ItemIsSelectable);
        s.selected = isSelected();
        s.focusable = true;
        s.focused = m_view->hasFocus() && m_view->currentIndex() == i;
        s.editable = f.testFlag(Qt::ItemIsEditable);
        if (f.testFlag(Qt::ItemIsUserCheckable)) {
            s.checkable = true;
            s.checked = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return s;
    }

    bool isSelected() const override
    {
        return m_view && m_view->selectionModel() && m_view->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    int m_row, m_column;
};

class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(QTableView *view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~TableAccessible() override { drop(); }

    QTableView *view() const { return static_cast<QTableView *>(widget()); }
    QAbstractItemModel *model() const { return view()->model(); }
    int rows() const { return model() ? model()->rowCount(view()->rootIndex()) : 0; }
    int columns() const { return model() ? model()->columnCount(view()->rootIndex()) : 0; }
    // as Qt counts a table view's children: a header row and a header column before the cells
    int logical(int row, int column) const { return (row + 1) * (columns() + 1) + column + 1; }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }
    int childCount() const override { return model() ? (rows() + 1) * (columns() + 1) : 0; }
    QAccessibleInterface *child(int index) const override
    {
        const int rowCount = rows(), width = columns() + 1;
        if (!model() || index < 0 || index >= (rowCount + 1) * width)
            return nullptr;
        return part(index / width - 1, index % width - 1, rowCount, width);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        switch (child->role()) {
        case QAccessible::Cell: {
            auto *cell = static_cast<const CellAccessible *>(child);
            return logical(cell->rowIndex(), cell->columnIndex());
        }
        case QAccessible::ColumnHeader:
            return static_cast<const HeaderAccessible *>(child)->section() + 1;
        case QAccessible::RowHeader:
            return (static_cast<const HeaderAccessible *>(child)->section() + 1) * (columns() + 1);
        case QAccessible::Pane:
            return 0;
        default:
            return -1;
        }
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex i = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return i.isValid() ? child(logical(i.row(), i.column())) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const int rowCount = rows(), width = columns() + 1;
        return row >= 0 && column >= 0 && row < rowCount && column < width - 1 ? part(row, column, rowCount, width)
                                                                                : nullptr;
    }
    int selectedCellCount() const override { return int(selected().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> out;
        ++m_pinned;   // every cell answered stays, however many rows they span
        for (const QModelIndex &i : selected())
            out << child(logical(i.row(), i.column()));
        --m_pinned;
        return out;
    }
    QString columnDescription(int column) const override
    {
        return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int row) const override
    {
        return model() ? model()->headerData(row, Qt::Vertical).toString() : QString();
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return columns(); }
    int rowCount() const override { return rows(); }
    QList<int> selectedColumns() const override
    {
        QList<int> out;
        if (QItemSelectionModel *s = view()->selectionModel())
            for (const QModelIndex &i : s->selectedColumns())
                out << i.column();
        return out;
    }
    QList<int> selectedRows() const override
    {
        QList<int> out;
        if (QItemSelectionModel *s = view()->selectionModel())
            for (const QModelIndex &i : s->selectedRows())
                out << i.row();
        return out;
    }
    bool isColumnSelected(int column) const override
    {
        return view()->selectionModel() && view()->selectionModel()->isColumnSelected(column, view()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, view()->rootIndex());
    }
    bool selectRow(int row) override { return select(row, -1, QItemSelectionModel::Select); }
    bool selectColumn(int column) override { return select(-1, column, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return select(row, -1, QItemSelectionModel::Deselect); }
    bool unselectColumn(int column) override { return select(-1, column, QItemSelectionModel::Deselect); }

    // the cells are made again as they are asked for: what stood at a row and column may have moved
    void modelChange(QAccessibleTableModelChangeEvent *e) override
    {
        if (e->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            drop();
    }

private:
    QModelIndexList selected() const
    {
        return view()->selectionModel() ? view()->selectionModel()->selectedIndexes() : QModelIndexList();
    }
    bool select(int row, int column, QItemSelectionModel::SelectionFlag how)
    {
        QItemSelectionModel *s = view()->selectionModel();
        if (!s || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        const QModelIndex i = model()->index(qMax(0, row), qMax(0, column), view()->rootIndex());
        if (!i.isValid())
            return false;
        s->select(i, how | (row >= 0 ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
        return true;
    }
    // the part at a row and column (-1: the headers), made when it is not kept
    QAccessibleInterface *part(int row, int column, int rowCount, int width) const
    {
        if (m_rows.size() != size_t(rowCount + 1) || m_width != width) {
            drop();
            m_rows.resize(size_t(rowCount + 1));
            m_width = width;
        }
        Row &at = m_rows[size_t(row + 1)];
        at.used = ++m_clock;
        if (!at.ids) {
            at.ids = std::make_unique<QAccessible::Id[]>(size_t(width));
            if (row >= 0)
                keepRow(row + 1);
        }
        QAccessible::Id &id = at.ids[size_t(column + 1)];
        if (id)
            return QAccessible::accessibleInterface(id);
        QTableView *v = view();
        QAccessibleInterface *made = nullptr;
        if (row < 0 && column < 0)
            made = new CornerAccessible(v);
        else if (row < 0)
            made = new HeaderAccessible(v, column, Qt::Horizontal);
        else if (column < 0)
            made = new HeaderAccessible(v, row, Qt::Vertical);
        else
            made = new CellAccessible(v, row, column);
        id = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    struct Row {
        std::unique_ptr<QAccessible::Id[]> ids;
        quint64 used = 0;   // when it was read last
    };
    void dropRow(Row &r) const
    {
        for (int c = 0; r.ids && c < m_width; ++c)
            if (r.ids[size_t(c)])
                QAccessible::deleteAccessibleInterface(r.ids[size_t(c)]);
        r.ids.reset();
    }
    void drop() const
    {
        std::vector<Row> rows = std::exchange(m_rows, {});
        for (Row &r : rows)
            dropRow(r);
        m_kept.clear();
    }
    // the cells of the rows read last are kept, those of a row read longest ago are dropped and made
    // again when read again: a review of a long list holds a few screens of cells, not the list (Qt's
    // cache of interfaces grows slow past some thousands)
    void keepRow(int at) const
    {
        m_kept.push_back(at);
        while (m_kept.size() > kKeptRows && !m_pinned) {
            size_t oldest = 0;
            for (size_t k = 1; k < m_kept.size(); ++k)
                if (m_rows[size_t(m_kept[k])].used < m_rows[size_t(m_kept[oldest])].used)
                    oldest = k;
            dropRow(m_rows[size_t(m_kept[oldest])]);
            m_kept[oldest] = m_kept.back();
            m_kept.pop_back();
        }
    }

    static constexpr size_t kKeptRows = kTableRowsKept;
    // the parts made, by row (the header row first) and column (the row's header first)
    mutable std::vector<Row> m_rows;
    mutable std::vector<int> m_kept;   // the rows of cells kept
    mutable quint64 m_clock = 0;
    mutable int m_pinned = 0;   // while answering a list of parts: none is dropped
    mutable int m_width = 0;
};

QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const
{
    QAccessibleInterface *t = table();
    QAccessibleInterface *h = t ? t->child(m_column + 1) : nullptr;
    return h ? QList<QAccessibleInterface *>{h} : QList<QAccessibleInterface *>();
}

QList<QAccessibleInterface *> CellAccessible::rowHeaderCells() const
{
    QAccessibleTableInterface *t = table() ? table()->tableInterface() : nullptr;
    QAccessibleInterface *h = t ? table()->child((m_row + 1) * (t->columnCount() + 1)) : nullptr;
    return h ? QList<QAccessibleInterface *>{h} : QList<QAccessibleInterface *>();
}

}

QAccessibleInterface *tableAccessible(QTableView *view)
{
    return new TableAccessible(view);
}

int tablePartsKept()
{
    return keptTableParts;
}
