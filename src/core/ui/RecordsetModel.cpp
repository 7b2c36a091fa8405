#include "core/ui/RecordsetModel.h"

#include "core/data/BaseSchema.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/data/ValueCompare.h"

#include <QSet>
#include <cmath>
#include <array>
#include <cstring>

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
    m_money.clear();
    for (const GridColumn &c : m_cols) {
        const int f = c.field.isEmpty() ? -1 : m_rs.fieldIndex(c.field);
        m_fieldOf.append(f);
        const bool plain = f >= 0 && c.displayFormat.isEmpty() && !c.translate && c.style == GridColumn::Plain
            && !c.secret && !c.showsAsHeld();
        // money by the field's type, else by a caption that names an amount (a sum the query computed)
        MoneyKind kind = NoMoney;
        if (plain)
            kind = isMoneyField(m_rs, f) ? MoneyField : GridFormat::namesMoney(c.caption) ? MoneyCaption : NoMoney;
        m_money.append(kind);
    }
}

namespace {
bool isMoneyType(const QString &type)
{
    return type == u"money"_s || type == u"smallmoney"_s;
}
}

bool RecordsetModel::isMoneyField(const Recordset &rs, int field)
{
    const QString type = rs.fieldType(field);
    if (isMoneyType(type))
        return true;
    // the embedded database keeps money as REAL, SQL Server hands it over as a decimal: the schema
    // tells, by the table the rows are written to, else by the field's name
    static const QStringList reals{u"real"_s, u"float"_s, u"decimal"_s, u"numeric"_s};
    if (!reals.contains(type))
        return false;
    const QString name = rs.fieldName(field);
    if (rs.isEditable())
        if (const BaseSchema::Table *t = BaseSchema::find(rs.baseTable()))
            for (const BaseSchema::Column &c : t->columns)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                    return isMoneyType(c.type);
    // a name that is money in every table that has it
    static const QHash<QString, bool> byName = [] {
        QHash<QString, bool> h;
        for (const BaseSchema::Table &t : BaseSchema::tables())
            for (const BaseSchema::Column &c : t.columns) {
                const QString key = c.name.toLower();
                h.insert(key, h.value(key, true) && isMoneyType(c.type));
            }
        return h;
    }();
    return byName.value(name.toLower(), false);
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
    return textOf(column, stored(row, column), row);
}

namespace {
const QString kMoneyFormat = u"0.00"_s;

bool finerThanFen(const QVariant &v)
{
    const double cents = v.toDouble() * 100.0;
    return std::fabs(cents - std::round(cents)) > 1e-6;
}
}

bool RecordsetModel::showsMoney(int column) const
{
    return m_money.value(column, NoMoney) != NoMoney;
}

QString RecordsetModel::formatOf(int column) const
{
    if (column < 0 || column >= m_cols.size())
        return QString();
    return showsMoney(column) ? kMoneyFormat : m_cols.at(column).displayFormat;
}

QString RecordsetModel::textOf(int column, const QVariant &v, int row) const
{
    const GridColumn &col = m_cols.at(column);
    const auto counts = [&] { return row >= 0 && row < m_rs.recordCount() && countRow && countRow(row); };
    if (showsMoney(column) && !v.isNull() && !counts()) {
        bool number = false;
        v.toDouble(&number);
        // a column money by its caption alone: numbers only, never a text that reads as one
        if (m_money.at(column) == MoneyCaption)
            number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
        // a grid taking edits shows an amount finer than a fen as stored, so that no typed digit hides
        if (number && !(editable && finerThanFen(v)))
            return GridFormat::apply(v, kMoneyFormat);
    }
    return col.displayText(v);
}

namespace {

constexpr quint64 kPow10[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                               100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                               10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                               100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

int digits(quint64 n)
{
    int d = 1;
    while (d < 20 && n >= kPow10[d])
        ++d;
    return d;
}

// characters a number shows: its sign and integer digits, the separators and decimals of its format, or
// without a format the decimals kept (up to 4)
// how a number format lays out a value, read once for a column
struct NumberShape {
    explicit NumberShape(const QString &format)
    {
        fixed = GridFormat::isNumberFormat(format);
        percent = fixed && format.endsWith(u'%');
        const qsizetype dot = format.indexOf(u'.');
        places = !fixed ? 4 : dot < 0 ? 0 : int(format.size() - dot - 1 - (percent ? 1 : 0));
        grouped = format.contains(u',');
    }
    bool fixed, percent, grouped;
    int places;

    // the characters the value takes
    int length(double v) const
    {
        if (!std::isfinite(v))
            return 8;
        if (percent)
            v *= 100.0;
        double scaled = std::fabs(v);
        for (int i = 0; i < places; ++i)
            scaled *= 10.0;
        if (scaled >= 9e18)
            return 24;
        quint64 n = quint64(std::llround(scaled));
        const quint64 unit = places <= 19 ? kPow10[places] : 0;   // past 19 places: past every figure
        const quint64 whole = unit ? n / unit : 0;
        const int wholeDigits = digits(whole);
        const int len = wholeDigits + (v < 0 && n ? 1 : 0);
        if (fixed)
            return len + (places ? places + 1 : 0) + (grouped ? (wholeDigits - 1) / 3 : 0) + (percent ? 1 : 0);
        int kept = places;
        if (unit ? n % unit == 0 : n == 0)
            kept = 0;   // a whole number: no decimals kept
        while (kept > 0 && n % 10 == 0) {
            n /= 10;
            --kept;
        }
        return len + (kept ? kept + 1 : 0);
    }
};

int textLength(QByteArrayView utf8)
{
    // ASCII eight bytes at a time: a character each
    qsizetype at = 0;
    for (; at + 8 <= utf8.size(); at += 8) {
        quint64 word;
        std::memcpy(&word, utf8.data() + at, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    int n = int(at);
    for (char ch : utf8.sliced(at)) {
        const auto b = uchar(ch);
        n += b < 0x80 ? 1 : (b & 0xC0) == 0x80 ? 0 : 2;
    }
    return n;
}

}   // namespace

QStringList RecordsetModel::widestTexts(int column, int most) const
{
    QStringList texts;
    const int rows = m_rs.recordCount();
    if (column < 0 || column >= m_cols.size() || rows == 0)
        return texts;
    const GridColumn &col = m_cols.at(column);
    const int f = fieldOf(column);
    if (f < 0 || col.secret)
        return {shown(0, column), col.secret ? u"******"_s : QString()};
    const ColumnData &data = m_rs.d->cols[size_t(f)];
    const std::vector<int> &view = m_rs.m_view;
    const int stored = data.size();
    // the values are read in storage order, not in the view's order that jumps about the memory: the
    // rows the view leaves out marked first
    std::vector<char> inView;
    if (rows != stored) {
        inView.assign(size_t(stored), 0);
        for (int r : view)
            inView[size_t(r)] = 1;
    }
    const auto shownRow = [&](int r) { return inView.empty() || inView[size_t(r)]; };
    // values are told apart by a hash of what is stored: a rare clash only drops a candidate
    const auto hashOf = [&](int r) -> size_t {
        if (data.isNull(r))
            return 0;
        switch (data.kind()) {
        case ColumnData::Int: return qHash(data.intAt(r)) | 1;
        case ColumnData::Real: return qHash(data.realAt(r)) | 1;
        case ColumnData::Text: return qHash(data.textAt(r)) | 1;
        default: return qHash(data.get(r).toString()) | 1;
        }
    };
    // every shown row's hash, where the values' texts do not follow their lengths; else each row's
    // is worked out as the widest are taken, which stops at `most` values
    std::vector<size_t> hash;
    QSet<size_t> seen;
    // adds the row's text unless its value was added; false once `most` values are in
    size_t last = 0;   // the value just taken: runs of one value are common
    const auto add = [&](int viewRow) {
        if (seen.size() >= most)
            return false;
        const int r = view[size_t(viewRow)];
        const size_t h = hash.empty() ? hashOf(r) : hash[size_t(r)];
        if (h == last && !seen.isEmpty())
            return true;
        last = h;
        if (!seen.contains(h)) {
            seen.insert(h);
            texts.append(shown(viewRow, column));
        }
        return true;
    };
    const bool mixed = data.kind() != ColumnData::Int && data.kind() != ColumnData::Real
        && data.kind() != ColumnData::Text;
    if (col.translate || mixed) {
        // shown texts that do not follow the stored value's length: each value held, when they are few
        hash.assign(size_t(stored), 0);
        for (int r = 0; r < stored; ++r)
            if (shownRow(r))
                hash[size_t(r)] = hashOf(r);
        for (int v = 0; v < rows; ++v)
            if (!add(v))
                break;
        if (seen.size() < most)
            return texts;
        if (mixed) {
            texts.clear();
            for (int v = 0; v < rows; ++v)
                texts.append(shown(v, column));
            return texts;
        }
        for (const GridValueItem &it : col.valueItems)
            texts.append(it.text);
        seen.clear();
    }
    const NumberShape shape(formatOf(column));
    std::vector<int> length(size_t(stored), -1);
    const int nullLength = textLength(col.nullText.toUtf8());
    int longest = 0;
    // each kind of column in a loop of its own: the kind is not asked again for every row
    const auto measure = [&](auto lengthOf) {
        for (int r = 0; r < stored; ++r) {
            if (!shownRow(r))
                continue;
            const int n = data.isNull(r) ? nullLength : lengthOf(r);
            length[size_t(r)] = n;
            longest = qMax(longest, n);
        }
    };
    // a number's length kept for the values met most lately: a column holds few amounts many times
    struct Kept {
        double value;
        int length = -1;
    };
    std::array<Kept, 256> kept{};
    const auto numberLength = [&](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        Kept &k = kept[size_t((bits * 0x9E3779B97F4A7C15ull) >> 56)];
        if (k.length < 0 || std::memcmp(&k.value, &v, sizeof v) != 0)
            k = {v, shape.length(v)};
        return k.length;
    };
    if (data.kind() == ColumnData::Text)
        measure([&](int r) { return textLength(data.textAt(r)); });
    else if (data.kind() == ColumnData::Int)
        measure([&](int r) { return numberLength(double(data.intAt(r))); });
    else
        measure([&](int r) { return numberLength(data.realAt(r)); });
    // the longest first, then those one shorter (wide glyphs can make up a character), taken in the
    // view's order
    const int shortest = qMax(0, longest - 1);
    for (int band = longest; band >= shortest; --band)
        for (int v = 0; v < rows; ++v)
            if (length[size_t(view[size_t(v)])] == band && !add(v))
                return texts;
    return texts;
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
        // numbers stand to the right: told by how the column holds its values, no value made
        if (const int f = fieldOf(c); f >= 0 && r < m_rs.recordCount()) {
            const ColumnData &cd = m_rs.d->cols[size_t(f)];
            if (cd.kind() != ColumnData::Var)
                return cd.isNull(m_rs.m_view[size_t(r)]) || cd.kind() == ColumnData::Text || cd.kind() == ColumnData::Empty
                    ? QVariant()
                    : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        }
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
