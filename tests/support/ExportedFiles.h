#pragma once
// The files an export writes, read back: a workbook's first sheet (with libfreexl, for the tests that
// link it) and a text file of comma-separated values.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <freexl.h>

// a workbook's first sheet: its name, its size and its cells as texts ("" an empty cell) with each
// cell's type

struct XlsSheet {
    bool opened = false;
    int sheets = 0;
    QString name;
    unsigned rows = 0;
    unsigned short cols = 0;
    QList<QStringList> cells;
    QList<QList<int>> types;   // FREEXL_CELL_...

    static bool isNumber(int type) { return type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE; }

    static XlsSheet read(const QString &path)
    {
        XlsSheet s;
        const void *h = nullptr;
        if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
            return s;
        s.opened = true;
        unsigned count = 0;
        freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
        s.sheets = int(count);
        const char *name = nullptr;
        freexl_get_worksheet_name(h, 0, &name);
        s.name = QString::fromUtf8(name);
        freexl_select_active_worksheet(h, 0);
        freexl_worksheet_dimensions(h, &s.rows, &s.cols);
        for (unsigned r = 0; r < s.rows; ++r) {
            QStringList row;
            QList<int> types;
            for (unsigned short c = 0; c < s.cols; ++c) {
                FreeXL_CellValue v;
                freexl_get_cell_value(h, r, c, &v);
                types << v.type;
                switch (v.type) {
                case FREEXL_CELL_INT: row << QString::number(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: row << QString::number(v.value.double_value, 'g', 15); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: row << QString::fromUtf8(v.value.text_value); break;
                default: row << QString();
                }
            }
            s.cells << row;
            s.types << types;
        }
        freexl_close(h);
        return s;
    }
};

// the rows of a text file of comma-separated values as the export writes it (UTF-8 with or without its
// mark, quoted fields, lines ended by CR LF)
inline QList<QStringList> parseCsv(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    const QString t = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < t.size() && t.at(i + 1) == u'"')
                cur += u'"', ++i;
            else if (c == u'"')
                quoted = false;
            else
                cur += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cur;
            cur.clear();
        } else if (c == u'\r' && i + 1 < t.size() && t.at(i + 1) == u'\n') {
            row << cur;
            cur.clear();
            rows << row;
            row.clear();
            ++i;
        } else {
            cur += c;
        }
    }
    return rows;
}

// the same, of a file (none where it cannot be read)
inline QList<QStringList> readCsv(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? parseCsv(f.readAll()) : QList<QStringList>();
}
