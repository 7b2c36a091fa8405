#include "core/report/ExportGrid.h"

#include "core/ui/GridModelInfo.h"
#include "core/ui/Messages.h"
#include "core/data/Recordset.h"
#include "core/ui/ShowFileDialog.h"
#include "core/data/TextUtil.h"
#include "core/report/XlsWriter.h"
#include "core/data/SafeFile.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

const QString Title = u"导出"_s;

struct PlanEntry {
    QString name;
    int column = 0;         // model column
    int field = -1;         // recordset field, -1 for the displayed text
    bool number = false;
    bool formatted = false;
};

QString caption(const QTableView *grid, int column)
{
    return grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString shown(const QTableView *grid, int row, int column)
{
    const QAbstractItemModel *m = grid->model();
    return m->data(m->index(row, column), Qt::DisplayRole).toString();
}

// an error message of the export: "出错:", a line break, the description
void exportError(QWidget *owner, const QString &description)
{
    Messages::show(owner, u"出错:\n"_s + description, Title, Messages::Critical);
}

bool writeXls(QWidget *owner, const QTableView *grid, const QString &path, QString *error)
{
    const auto *info = dynamic_cast<const GridModelInfo *>(grid->model());
    const Recordset *rs = info ? info->gridRecordset() : nullptr;
    if (!rs || !rs->isOpen() || rs->recordCount() < 1) {
        Messages::show(owner, u"没有记录！"_s, Title, Messages::Information);
        return true;
    }

    QList<PlanEntry> plan;
    QStringList names;
    for (int c : gridVisibleColumns(grid)) {
        PlanEntry e;
        e.name = sheetColumnName(caption(grid, c));
        e.column = c;
        if (!info->columnTranslates(c)) {
            const QString field = info->columnDataField(c);
            const int f = field.isEmpty() ? -1 : rs->fieldIndex(field);
            if (f >= 0) {
                e.field = f;
                e.number = isNumberFieldType(rs->fieldType(f));
                e.formatted = !info->columnNumberFormat(c).isEmpty();
            }
        }
        for (const QString &other : names)
            if (other.compare(e.name, Qt::CaseInsensitive) == 0) {
                *error = u"Field '%1' already exists in the sheet."_s.arg(e.name);
                return false;
            }
        names << e.name;
        plan << e;
    }
    if (plan.isEmpty()) {
        *error = u"The grid has no visible column."_s;
        return false;
    }

    XlsWriter xls(u"Sheet1"_s);
    xls.setHeadings(names);
    const int rows = rs->recordCount();
    for (int r = 0; r < rows; ++r) {
        QVector<XlsWriter::Cell> cells;
        cells.reserve(plan.size());
        for (const PlanEntry &e : plan) {
            QString value;
            if (e.field >= 0) {
                const QVariant v = rs->valueAt(r, e.field);
                value = v.isNull() ? QString() : v.toString();
            } else {
                value = shown(grid, r, e.column);
            }
            if (value.isEmpty()) {
                cells << XlsWriter::Cell();
                continue;
            }
            if (e.number) {
                double n = TextUtil::leadingNumber(value);
                // the grid shows the value in the column's format; a format that gives no number keeps the value
                if (e.formatted) {
                    QString f = shown(grid, r, e.column).remove(u',').trimmed();
                    static const QRegularExpression num(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
                    if (num.match(f).hasMatch())
                        n = f.toDouble();
                }
                cells << XlsWriter::Cell::fromNumber(n);
            } else {
                if (e.formatted)
                    value = shown(grid, r, e.column);
                cells << XlsWriter::Cell::fromText(CutByteLen(value, 255));
            }
        }
        xls.addRow(cells);
    }

    const QByteArray bytes = xls.toBytes(error);
    if (bytes.isEmpty())
        return false;
    if (!SafeFile::write(path, bytes, error))
        return false;
    Messages::show(owner, u"导出成功至 "_s + path, Title, Messages::Information);
    return true;
}

} // namespace

QString sheetColumnName(const QString &caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c.unicode() < 0x80) {
            if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
                out += c;
            continue;
        }
        const int len = (c.isHighSurrogate() && i + 1 < caption.size()) ? 2 : 1;
        const QStringView ch = QStringView(caption).mid(i, len);
        if (ByteLen(ch.toString()) == 2)
            out += ch;
        i += len - 1;
    }
    return out.isEmpty() ? u" "_s : out;
}

bool isNumberFieldType(const QString &type)
{
    static const QStringList numbers = {
        u"bigint"_s, u"money"_s, u"smallmoney"_s, u"decimal"_s,
        u"float"_s, u"double"_s, u"double precision"_s, u"int"_s,
        u"integer"_s, u"real"_s, u"smallint"_s, u"tinyint"_s};
    return numbers.contains(type.trimmed().toLower());
}

bool exportDelimited(const QTableView *grid, const QString &path, QString *error, const QString &separator,
                     const QString &before, const QString &after, bool headingLine)
{
    const QList<int> cols = grid->model() ? gridVisibleColumns(grid) : QList<int>();
    if (cols.isEmpty()) {
        *error = u"The grid has no visible column."_s;
        return false;
    }
    const bool plain = before.isEmpty() && after.isEmpty();
    auto wrap = [&](const QString &v) {
        if (!plain)
            return before + v + after;
        if (v.contains(separator) || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r'))
            return u'"' + QString(v).replace(u"\""_s, u"\"\""_s) + u'"';
        return v;
    };
    QString text;
    auto line = [&](const QStringList &values) {
        QStringList out;
        for (const QString &v : values)
            out << wrap(v);
        text += out.join(separator) + u"\r\n"_s;
    };
    if (headingLine) {
        QStringList heads;
        for (int c : cols)
            heads << caption(grid, c);
        line(heads);
    }
    const int rows = gridDataRows(grid);
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int c : cols)
            values << shown(grid, r, c);
        line(values);
    }
    return SafeFile::write(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), error);
}

void ExportGrid(QWidget *owner, QTableView *grid)
{
    const QString path = ShowFileDialog(owner, true, u"导出文件"_s,
                                        u"Excel 文件(*.xls)|*.xls|csv 文件(*.csv)|*.csv|所有文件 (*.*)|*.*"_s,
                                        QString(), u"xls"_s, QString());
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)
        && Messages::show(owner, u"文件已存在,是否要覆盖？"_s, Title, Messages::Question,
                          Messages::YesNo, Messages::AnsYes) != Messages::AnsYes)
        return;

    QString error;
    if (!grid) {
        exportError(owner, u"No grid to export."_s);
        return;
    }
    if (path.right(4).toLower() != u".xls"_s) {
        if (!exportDelimited(grid, path, &error)) {
            exportError(owner, error);
            return;
        }
        Messages::show(owner, u"导出成功至 "_s + path, Title, Messages::Information);
        return;
    }
    if (!writeXls(owner, grid, path, &error))
        exportError(owner, error);
}
