#pragma once
// The files an export writes, read back: a workbook's first sheet (with libfreexl, for the tests that
// link it; each cell's number format from the workbook's own records, which libfreexl does not tell)
// and a text file of comma-separated values.
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <freexl.h>

// the number format of each cell of a workbook's first sheet ("General", "0.00", "#,##0.00"), by row and
// column; none where the file is no workbook of plain sectors
inline QList<QStringList> xlsCellFormats(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray file = f.readAll();
    auto u16 = [](const QByteArray &b, qsizetype at) { return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0; };
    auto u32 = [](const QByteArray &b, qsizetype at) { return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0u; };
    if (!file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return {};
    const qsizetype sector = qsizetype(1) << u16(file, 0x1E);
    auto at = [&](quint32 s) { return 512 + qsizetype(s) * sector; };
    // the sectors of the allocation table: the header's 109, then the chain of further lists
    QList<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        fatSectors << u32(file, 0x4C + 4 * i);
    for (quint32 d = u32(file, 0x44), n = u32(file, 0x48); n > 0 && d < 0xFFFFFFFA; --n) {
        for (int i = 0; i < sector / 4 - 1; ++i)
            fatSectors << u32(file, at(d) + 4 * i);
        d = u32(file, at(d) + sector - 4);
    }
    QList<quint32> fat;
    for (qsizetype i = 0; i < qsizetype(u32(file, 0x2C)) && i < fatSectors.size(); ++i)
        for (qsizetype k = 0; k < sector / 4; ++k)
            fat << u32(file, at(fatSectors.at(i)) + 4 * k);
    auto chain = [&](quint32 s) {
        QByteArray out;
        for (int guard = 0; s < quint32(fat.size()) && guard < fat.size(); ++guard, s = fat.at(s))
            out += file.mid(at(s), sector);
        return out;
    };
    const QByteArray dir = chain(u32(file, 0x30));
    QByteArray stream;
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128)
        if (QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + e), qMax(0, u16(dir, e + 0x40) / 2 - 1))
                == QStringLiteral("Workbook")
            && u32(dir, e + 0x78) >= u32(file, 0x38))
            stream = chain(u32(dir, e + 0x74)).left(u32(dir, e + 0x78));
    static const QHash<int, QString> builtIn{{0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
                                             {3, QStringLiteral("#,##0")}, {4, QStringLiteral("#,##0.00")}};
    QHash<int, QString> formats = builtIn;
    QList<int> xfs;   // each XF's format
    QList<QStringList> cells;
    int sheets = 0;
    for (qsizetype p = 0; p + 4 <= stream.size();) {
        const quint16 type = u16(stream, p), len = u16(stream, p + 2);
        const QByteArray body = stream.mid(p + 4, len);
        p += 4 + len;
        if (type == 0x0809 && u16(body, 2) == 0x0010 && ++sheets > 1)
            break;   // the first sheet's cells only
        if (type == 0x041E) {
            const int n = u16(body, 2);
            formats.insert(u16(body, 0), body.at(4) ? QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData() + 5), n)
                                                    : QString::fromLatin1(body.mid(5, n)));
        } else if (type == 0x00E0) {
            xfs << u16(body, 2);
        } else if (type == 0x0203 || type == 0x027E || type == 0x00FD || type == 0x0201) {
            const int row = u16(body, 0), col = u16(body, 2), xf = u16(body, 4);
            while (cells.size() <= row)
                cells << QStringList();
            while (cells[row].size() <= col)
                cells[row] << QString();
            cells[row][col] = formats.value(xfs.value(xf, 0), QStringLiteral("General"));
        }
    }
    return cells;
}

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
    QList<QStringList> formats;   // each cell's number format (xlsCellFormats)

    static bool isNumber(int type) { return type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE; }
    QString format(qsizetype row, qsizetype col) const { return formats.value(row).value(col); }
    // a number in a format of decimals and thousands ("0", "0.00", "#,##0.00") as the workbook shows it;
    // General as it is held (up to 10 decimals)
    static QString shownAs(double n, const QString &format)
    {
        if (format.isEmpty() || format == QStringLiteral("General"))
            return QString::number(n, 'g', 11);
        const qsizetype point = format.indexOf(u'.');
        const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
        QString t = QString::number(n, 'f', decimals);
        if (format.contains(u',')) {
            const qsizetype digitsEnd = t.contains(u'.') ? t.indexOf(u'.') : t.size();
            for (qsizetype i = digitsEnd - 3; i > (t.startsWith(u'-') ? 1 : 0); i -= 3)
                t.insert(i, u',');
        }
        return t;
    }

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
        s.formats = xlsCellFormats(path);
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
