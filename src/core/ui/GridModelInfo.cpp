#include "core/ui/GridModelInfo.h"

#include "core/data/Recordset.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

using namespace Qt::StringLiterals;

QString tickText(bool ticked)
{
    return ticked ? u"√"_s : QString();
}

QString gridCellText(const QAbstractItemModel *model, int row, int column)
{
    const QModelIndex at = model->index(row, column);
    if (const QVariant tick = model->data(at, Qt::CheckStateRole); tick.isValid())
        return tickText(tick.toInt() == Qt::Checked);
    return model->data(at, Qt::DisplayRole).toString();
}

QList<int> gridVisibleColumns(const QTableView *grid)
{
    QList<int> cols;
    const auto *info = dynamic_cast<const GridModelInfo *>(grid->model());
    const QHeaderView *h = grid->horizontalHeader();
    const int n = grid->model() ? grid->model()->columnCount() : 0;
    for (int v = 0; v < n; ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && !grid->isColumnHidden(c) && !(info && info->columnSecret(c)))
            cols << c;
    }
    return cols;
}

int gridDataRows(const QTableView *grid)
{
    const QAbstractItemModel *m = grid->model();
    if (!m)
        return 0;
    const auto *info = dynamic_cast<const GridModelInfo *>(m);
    const Recordset *rs = info ? info->gridRecordset() : nullptr;
    return rs && rs->isOpen() ? qMin(rs->recordCount(), m->rowCount()) : m->rowCount();
}
