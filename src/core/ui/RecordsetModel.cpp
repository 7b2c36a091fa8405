#include "core/ui/RecordsetModel.h"

#include "core/data/ValueCompare.h"

using namespace Qt::StringLiterals;

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordsetModel::bindFields()
{
    if (m_autoColumns) {
        // the same fields keep their columns, so what GridColumnSetup set survives a refresh or a sort
        const QStringList names = m_rs.fieldNames();
        bool same = m_cols.size() == names.size();
        for (int i = 0; same && i < names.size(); ++i)
            same = m_cols.at(i).field == names.at(i);
        if (!same) {
            m_cols.clear();
            for (const QString &f : names)
                m_cols.append(GridColumn(f, f));
            ++m_columnsBuilt;
        }
    }
    m_fieldOf.clear();
    for (const GridColumn &c : m_cols)
        m_fieldOf.append(c.field.isEmpty() ? -1 : m_rs.fieldIndex(c.field));
}

void RecordsetModel::setRecordset(const Recordset &rs)
{
    beginResetModel();
    m_rs = rs;
    bindFields();
    endResetModel();
}

void RecordsetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_cols = columns;
    m_autoColumns = columns.isEmpty();
    ++m_columnsBuilt;
    bindFields();
    endResetModel();
}

int RecordsetModel::fieldOf(int column) const
{
    return column >= 0 && column < m_fieldOf.size() ? m_fieldOf.at(column) : -1;
}

void RecordsetModel::setNewRowLine(bool on)
{
    if (on == m_newRowLine)
        return;
    beginResetModel();
    m_newRowLine = on;
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rs.recordCount() + (hasNewRowLine() ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cols.size());
}

QVariant RecordsetModel::stored(int row, int column) const
{
    const int f = fieldOf(column);
    if (f < 0 || row < 0 || row >= m_rs.recordCount())
        return QVariant();
    return m_rs.valueAt(row, f);
}

QString RecordsetModel::shown(int row, int column) const
{
    if (column < 0 || column >= m_cols.size())
        return QString();
    return m_cols.at(column).displayText(stored(row, column));
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int r = index.row(), c = index.column();
    const GridColumn &col = m_cols.at(c);
    const bool newLine = isNewRowLine(r);
    switch (role) {
    case Qt::DisplayRole:
        return newLine ? QVariant() : QVariant(shown(r, c));
    case Qt::EditRole:
        return newLine ? QVariant() : col.secret ? QVariant(shown(r, c)) : stored(r, c);
    case Qt::CheckStateRole:
        if (col.style != GridColumn::CheckBox || newLine)
            return QVariant();
        return col.isChecked(stored(r, c)) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        if (col.alignment)
            return int(col.alignment | Qt::AlignVCenter);
        if (col.translate || newLine)
            return QVariant();
        const QVariant v = stored(r, c);
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        if (!styleHandler || newLine)
            return QVariant();
        GridStyle s;
        styleHandler(r, c, s);
        if (role == Qt::ForegroundRole)
            return s.foreground.isValid() ? QVariant(s.foreground) : QVariant();
        if (role == Qt::BackgroundRole)
            return s.background.isValid() ? QVariant(s.background) : QVariant();
        if (!s.bold)
            return QVariant();
        QFont f;
        f.setBold(true);
        return f;
    }
    case Qt::ToolTipRole:
        return col.textTip && !newLine ? QVariant(shown(r, c)) : QVariant();
    case Qt::AccessibleTextRole:
        // the new-row line's cells show nothing: screen readers name the line
        if (newLine)
            return u"新记录行 "_s + col.caption;
        if (col.style == GridColumn::CheckBox)   // a tick reads as ticked or not, not as its stored value
            return col.caption + (col.isChecked(stored(r, c)) ? u" 已选中"_s : u" 未选中"_s);
        return col.caption + u' ' + shown(r, c);
    default:
        return QVariant();
    }
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const GridColumn &col = m_cols.at(index.column());
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (col.style != GridColumn::CheckBox)
            return false;
        v = Qt::CheckState(value.toInt()) == Qt::Checked ? col.checkedValue : col.uncheckedValue;
    } else if (role != Qt::EditRole) {
        return false;
    }
    if (commitHandler)
        return commitHandler(index.row(), index.column(), v);
    setStored(index.row(), index.column(), v);
    return true;
}

void RecordsetModel::setStored(int row, int column, const QVariant &v)
{
    const int f = fieldOf(column);
    if (f < 0)
        return;
    addRecordAt(row);
    m_rs.setValueAt(row, f, v);
    refreshRow(row);
}

void RecordsetModel::addRecordAt(int row)
{
    if (!isNewRowLine(row))
        return;
    // the line becomes the new record; a fresh line follows it
    beginInsertRows(QModelIndex(), row + 1, row + 1);
    m_rs.addNew();
    endInsertRows();
}

void RecordsetModel::refreshRow(int row)
{
    if (row >= 0 && row < rowCount() && !m_cols.isEmpty()) {
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_cols.size()) - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    }
}

void RecordsetModel::removeDataRow(int row)
{
    // the recordset row is gone already: the model follows
    beginRemoveRows(QModelIndex(), row, row);
    endRemoveRows();
}

void RecordsetModel::dropNewRecord(int row)
{
    m_rs.setAbsolutePosition(row + 1);
    if (!m_rs.isNewRow())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rs.cancelUpdate();
    endRemoveRows();
}

void RecordsetModel::reload()
{
    beginResetModel();
    bindFields();
    endResetModel();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn &col = m_cols.at(index.column());
    const bool canWrite = fieldOf(index.column()) >= 0 && !col.readOnly
        && (isNewRowLine(index.row()) || editable);
    if (canWrite) {
        if (col.style == GridColumn::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && section < m_cols.size())
            return m_cols.at(section).caption;
        return QVariant();
    }
    if (role == Qt::AccessibleTextRole && isNewRowLine(section))
        return u"新记录行"_s;
    if (role != Qt::DisplayRole)
        return QVariant();
    if (isNewRowLine(section))
        return u"*"_s;
    if (m_rs.isRowDirty(section))
        return u"✎"_s;
    return QString();
}

QString RecordsetModel::columnDataField(int column) const
{
    return column >= 0 && column < m_cols.size() ? m_cols.at(column).field : QString();
}

QString RecordsetModel::columnNumberFormat(int column) const
{
    if (column < 0 || column >= m_cols.size())
        return QString();
    const QString &f = m_cols.at(column).displayFormat;
    return GridFormat::isNumberFormat(f) ? f : QString();
}

bool RecordsetModel::columnSecret(int column) const
{
    return column >= 0 && column < m_cols.size() && m_cols.at(column).secret;
}

bool RecordsetModel::columnTranslates(int column) const
{
    return column >= 0 && column < m_cols.size() && m_cols.at(column).translate
        && !m_cols.at(column).valueItems.isEmpty();
}
