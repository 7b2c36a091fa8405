/*
 * Exports a grid's visible columns to a file the user names, as a workbook or as delimited text.
 * ExportGrid asks for the path and confirms an overwrite, then the name's ending picks the writer.
 * Both writers take the displayed texts, build the whole content in memory and hand it to SafeFile
 * in one call. A failure comes back as false with the reason in the error string, which ExportGrid
 * shows.
 */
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
#include <QStringEncoder>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

const QString Title = u"导出"_s;

struct PlanEntry {
    int column = 0;         // model column
    bool number = false;    // a number column: its figures as numbers
};

QString caption(const QTableView *grid, int column)
{
    return grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString shown(const QTableView *grid, int row, int column)
{
    return gridCellText(grid->model(), row, column);
}

// the number format that shows a figure as its text does: its decimals, its thousands parted or not
// ("1,395,319.80": "#,##0.00", "608.00": "0.00", "805.5": "0.0", "615": "0")
QString formatOfFigure(const QString &shown)
{
    // For "805.5" the point is at 3 in a text of 5 characters, so 5 - 3 - 1 = 1 decimal.
    const qsizetype point = shown.indexOf(u'.');
    const qsizetype decimals = point < 0 ? 0 : shown.size() - point - 1;
    return (shown.contains(u',') ? u"#,##0"_s : u"0"_s) + (decimals > 0 ? u"."_s + QString(decimals, u'0') : QString());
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
    // True is returned although no file is written: the user has been told already, and false
    // would make ExportGrid add an error message.
    if (!rs || !rs->isOpen() || rs->recordCount() < 1) {
        Messages::show(owner, u"没有记录！"_s, Title, Messages::Information);
        return true;
    }

    // headings and values as the screen shows them: a figure rounded as shown, stored as a number
    QList<PlanEntry> plan;
    QStringList headings;
    for (int c : gridVisibleColumns(grid)) {
        PlanEntry e;
        e.column = c;
        // Translated columns and ticks stay text even over a numeric field, as what they show is
        // not the stored figure. The first row's check state decides for the whole column.
        if (!info->columnTranslates(c) && !grid->model()->index(0, c).data(Qt::CheckStateRole).isValid()) {
            const QString field = info->columnDataField(c);
            const int f = field.isEmpty() ? -1 : rs->fieldIndex(field);
            e.number = f >= 0 && isNumberFieldType(rs->fieldType(f));
        }
        headings << caption(grid, c);
        plan << e;
    }
    if (plan.isEmpty()) {
        *error = u"The grid has no visible column."_s;
        return false;
    }

    XlsWriter xls(u"Sheet1"_s);
    xls.setHeadings(headings);
    const int rows = rs->recordCount();
    for (int r = 0; r < rows; ++r) {
        QVector<XlsWriter::Cell> cells;
        cells.reserve(plan.size());
        for (const PlanEntry &e : plan) {
            const QString value = shown(grid, r, e.column);
            if (value.isEmpty()) {
                // An empty cell still takes its place, so that later values stay under their
                // headings.
                cells << XlsWriter::Cell();
                continue;
            }
            if (e.number) {
                // "1,234.50" is the number 1234.5 shown so; a text the column shows instead of a figure
                // stays text
                bool ok = false;
                const QString figure = value.trimmed();
                const double n = QString(figure).remove(u',').toDouble(&ok);
                if (ok) {
                    cells << XlsWriter::Cell::fromNumber(n, formatOfFigure(figure));
                    continue;
                }
            }
            // Text is limited to 255 code-page bytes, so at most 127 double-byte characters. The
            // delimited export has no such limit.
            cells << XlsWriter::Cell::fromText(CutByteLen(value, 255));
        }
        xls.addRow(cells);
    }

    const QByteArray bytes = xls.toBytes(error);
    // An empty result counts as a failure and ends the export before the target file is touched.
    if (bytes.isEmpty())
        return false;
    if (!SafeFile::write(path, bytes, error))
        return false;
    Messages::show(owner, u"导出成功至 "_s + path, Title, Messages::Information);
    return true;
}

} // namespace

bool isNumberFieldType(const QString &type)
{
    // The whole name must match after trimming and lower-casing: " Money" counts, "decimal(10,2)"
    // does not.
    static const QStringList numbers = {
        u"bigint"_s, u"money"_s, u"smallmoney"_s, u"decimal"_s,
        u"float"_s, u"double"_s, u"double precision"_s, u"int"_s,
        u"integer"_s, u"real"_s, u"smallint"_s, u"tinyint"_s};
    return numbers.contains(type.trimmed().toLower());
}

bool exportDelimited(const QTableView *grid, const QString &path, QString *error, const QString &separator,
                     const QString &before, const QString &after, bool headingLine)
{
    // A grid without a model yields no columns and is refused just like one with every column
    // hidden.
    const QList<int> cols = grid->model() ? gridVisibleColumns(grid) : QList<int>();
    if (cols.isEmpty()) {
        *error = u"The grid has no visible column."_s;
        return false;
    }
    const bool plain = before.isEmpty() && after.isEmpty();
    auto wrap = [&](const QString &v) {
        if (!plain)
            return before + v + after;
        // Quotes inside are doubled before the outer pair is added, so 3" becomes "3""". A value
        // with none of these characters goes out bare.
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
    // The three leading bytes are the UTF-8 byte-order mark, by which Excel recognises the
    // encoding.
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
    // The name's last four characters decide, not the filter chosen in the dialog: "list.XLS"
    // becomes a workbook, "list.txt" delimited text.
    if (path.right(4).toLower() != u".xls"_s) {
        if (!exportDelimited(grid, path, &error)) {
            exportError(owner, error);
            return;
        }
        Messages::show(owner, u"导出成功至 "_s + path, Title, Messages::Information);
        return;
    }
    // No success message is needed here: writeXls shows its own, because its true can also mean
    // there were no records.
    if (!writeXls(owner, grid, path, &error))
        exportError(owner, error);
}
