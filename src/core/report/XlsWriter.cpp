/*
 * Builds an Excel 97-2003 workbook with one sheet in memory: a BIFF8 record stream wrapped in a
 * compound file. The cells are written first, because that collects the distinct texts and number
 * formats which the workbook globals must list. The stream is then put together in file order:
 * globals, sheet entry, shared strings, worksheet. Several records hold byte offsets or indexes
 * into others, so the sizes worked out beforehand and the order of appending must stay in step.
 * The small helpers append little-endian values to a byte array, and the finished stream goes to
 * the container builder last.
 */
#include "core/report/XlsWriter.h"

#include <QHash>
#include <QtEndian>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxRecordData = 8224;   // BIFF8 record body limit; longer data goes on in CONTINUE records

enum : quint16 {
    RecBof = 0x0809, RecEof = 0x000A, RecCodepage = 0x0042, RecWindow1 = 0x003D, RecFont = 0x0031,
    RecXf = 0x00E0, RecStyle = 0x0293, RecBoundSheet = 0x0085, RecSst = 0x00FC, RecContinue = 0x003C,
    RecExtSst = 0x00FF, RecDimensions = 0x0200, RecWindow2 = 0x023E, RecNumber = 0x0203,
    RecLabelSst = 0x00FD, RecDate1904 = 0x0022, RecFormat = 0x041E
};

constexpr quint16 FirstOwnFormat = 164;   // format codes below are the built-in ones
// The style XFs take indexes 0 to 14, so the General cell XF is 15 and the first own format gets
// 16. The XF records must be written in that same order.
constexpr quint16 GeneralCellXf = 15;     // after the 15 style XFs

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The bits are copied into an integer because the byte order is set on integers; the value itself
// is not converted.
void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}

// Writes the four-byte header, type and body length, before the body. It does not split anything:
// a body that can outgrow MaxRecordData has to be cut by its caller, as buildSst does.
void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    put16(out, type);
    put16(out, quint16(body.size()));
    out.append(body);
}

// One character above 0xFF makes the whole string UTF-16, since a run of characters has a single
// option byte for its width. Latin-1 letters such as é still fit the 8-bit form.
bool needsWide(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// characters of a string in the compressed (8-bit) or the UTF-16 form
void putChars(QByteArray &b, const QString &s, int from, int n, bool wide)
{
    for (int i = from; i < from + n; ++i) {
        const quint16 u = s.at(i).unicode();
        if (wide)
            put16(b, u);
        else
            b.append(char(u & 0xFF));
    }
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);   // BIFF8
    put16(b, kind);     // 5 workbook globals, 0x10 worksheet
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return b;
}

// The fields have fixed places, so the zero bytes count too. The name is preceded by its length
// and an option byte of 0 for 8-bit characters.
QByteArray font()
{
    QByteArray b;
    put16(b, 200);      // 10 pt in twips
    put16(b, 0);        // attributes
    put16(b, 0x7FFF);   // automatic colour
    put16(b, 400);      // normal weight
    put16(b, 0);        // no super/subscript
    b.append(char(0));  // no underline
    b.append(char(0));  // family
    b.append(char(0));  // character set
    b.append(char(0));
    const QString name = u"Arial"_s;
    b.append(char(name.size()));
    b.append(char(0));
    putChars(b, name, 0, int(name.size()), false);
    return b;
}

// a style XF, or a cell XF in the number format given (0: General)
QByteArray xf(bool style, quint16 format = 0)
{
    QByteArray b;
    put16(b, 0);                        // font 0
    put16(b, format);
    put16(b, style ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent
    b.append(char(0x20));               // bottom aligned
    b.append(char(0));
    b.append(char(0));
    // attribute groups of a cell XF are its own, its number format too where it has one
    b.append(char(style ? 0 : format ? 0xFC : 0xF8));
    put32(b, 0);
    put32(b, 0);
    put16(b, 0x20C0);                   // pattern colours 64 / 65
    return b;
}

// The shared string table: SST and its CONTINUE records, and where each string starts.
struct SstBuild {
    QByteArray records;                 // complete records
    QVector<QPair<int, int>> starts;    // per string: offset in records, offset inside its record
};

// Packs the strings into one SST record and as many CONTINUE records as they need. total counts
// every use of a string in the cells, while the list holds each text once. The lambda closes the
// current body; the first one goes out as SST and all later ones as CONTINUE.
SstBuild buildSst(const QStringList &strings, quint32 total)
{
    SstBuild out;
    QByteArray body;
    put32(body, total);
    put32(body, quint32(strings.size()));
    quint16 type = RecSst;
    auto flush = [&] {
        record(out.records, type, body);
        body.clear();
        type = RecContinue;
    };
    for (const QString &s : strings) {
        const bool wide = needsWide(s);
        const int cs = wide ? 2 : 1;
        // The length, the option byte and at least one character must fit together, so a string's
        // header is never parted from its first character. It also ensures that room below is at
        // least 1 and the loop moves on.
        if (body.size() + 3 + cs > MaxRecordData)
            flush();
        out.starts.append({int(out.records.size()), int(body.size()) + 4});
        put16(body, quint16(s.size()));
        body.append(char(wide ? 1 : 0));
        int done = 0;
        while (done < s.size()) {
            // Whole characters only: a fresh CONTINUE body with its option byte has 8223 bytes
            // left, which is 4111 wide characters with one byte unused, or 8223 narrow ones.
            const int room = (MaxRecordData - int(body.size())) / cs;
            const int n = qMin(room, int(s.size()) - done);
            putChars(body, s, done, n, wide);
            done += n;
            if (done < s.size()) {
                flush();
                body.append(char(wide ? 1 : 0));   // a string goes on with its option byte again
            }
        }
    }
    // The last body is still open here. With no strings at all this writes an SST holding just the
    // two counts.
    flush();
    return out;
}

} // namespace

// Answers an empty array when the table does not fit, with the reason in error if the caller gave
// one. On success error is left untouched, so the result tells the outcome.
QByteArray XlsWriter::toBytes(QString *error) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // Rows may be longer than the heading line; the widest one sets the column count.
    int columns = int(m_headings.size());
    for (const auto &r : m_rows)
        columns = qMax(columns, int(r.size()));
    if (columns > MaxColumns)
        return fail(u"Too many columns for an Excel 97-2003 sheet (%1, at most %2)."_s.arg(columns).arg(MaxColumns));
    // The heading line takes one row of the sheet, hence the 1 added here and the 1 taken off in
    // the message. The check also comes before the row numbers are narrowed to 16 bits.
    if (m_rows.size() + 1 > MaxRows)
        return fail(u"Too many rows for an Excel 97-2003 sheet (%1, at most %2)."_s.arg(m_rows.size()).arg(MaxRows - 1));

    // shared strings, each distinct text once
    QStringList strings;
    QHash<QString, quint32> index;
    quint32 total = 0;
    // Answers the index of a text in the shared table, adding it when new. Cells "A", "B", "A" get
    // 0, 1, 0, with a total of 3 and two strings.
    auto sst = [&](const QString &s) {
        ++total;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const quint32 i = quint32(strings.size());
        strings.append(s);
        index.insert(s, i);
        return i;
    };

    // number formats, each distinct one a FORMAT record and a cell XF after the General one
    QStringList formats;
    // The position in formats decides both the XF index and the format code written later: the
    // first format is XF 16 with code 164, the second XF 17 with code 165. The list may only grow
    // at its end.
    auto xfOf = [&](const QString &format) {
        if (format.isEmpty())
            return GeneralCellXf;
        qsizetype i = formats.indexOf(format);
        if (i < 0) {
            i = formats.size();
            formats << format;
        }
        return quint16(GeneralCellXf + 1 + i);
    };

    // Cell records are kept aside, because the globals that precede them in the stream need the
    // strings and formats gathered here.
    QByteArray cells;
    auto labelAt = [&](int row, int col, const QString &s) {
        QByteArray b;
        put16(b, quint16(row));
        put16(b, quint16(col));
        put16(b, 15);
        put32(b, sst(s));
        record(cells, RecLabelSst, b);
    };
    for (int c = 0; c < m_headings.size(); ++c)
        labelAt(0, c, m_headings.at(c));
    // Data rows start at sheet row 1, below the headings. An empty text writes no record; the
    // other cells keep their places because each record carries its own row and column.
    for (int r = 0; r < m_rows.size(); ++r) {
        const auto &row = m_rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const Cell &cell = row.at(c);
            if (cell.kind == Cell::Text && !cell.text.isEmpty()) {
                labelAt(r + 1, c, cell.text);
            } else if (cell.kind == Cell::Number) {
                QByteArray b;
                put16(b, quint16(r + 1));
                put16(b, quint16(c));
                put16(b, xfOf(cell.format));
                putDouble(b, cell.number);
                record(cells, RecNumber, b);
            }
        }
    }

    // the worksheet substream
    QByteArray sheet;
    record(sheet, RecBof, bof(0x0010));
    {
        QByteArray b;
        // First row, last row plus 1, first column, last column plus 1. The row end includes the
        // heading line.
        put32(b, 0);
        put32(b, quint32(m_rows.size() + 1));
        put16(b, 0);
        put16(b, quint16(columns));
        put16(b, 0);
        record(sheet, RecDimensions, b);
    }
    sheet.append(cells);
    {
        QByteArray b;
        put16(b, 0x06B6);   // gridlines, headings, zeros, default colours, outline, selected, active
        put16(b, 0);
        put16(b, 0);
        put16(b, 64);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        put32(b, 0);
        record(sheet, RecWindow2, b);
    }
    record(sheet, RecEof, {});

    // workbook globals before the sheet list
    QByteArray head;
    record(head, RecBof, bof(0x0005));
    {
        QByteArray b;
        put16(b, 1200);     // texts are UTF-16
        record(head, RecCodepage, b);
    }
    {
        QByteArray b;
        put16(b, 0);
        put16(b, 0);
        put16(b, 0x4000);
        put16(b, 0x2000);
        put16(b, 0x0038);
        put16(b, 0);
        put16(b, 0);
        put16(b, 1);
        put16(b, 0x0258);
        record(head, RecWindow1, b);
    }
    {
        QByteArray b;
        put16(b, 0);
        record(head, RecDate1904, b);
    }
    // The XFs written here all refer to font 0.
    for (int i = 0; i < 4; ++i)
        record(head, RecFont, font());
    for (int i = 0; i < formats.size(); ++i) {
        const QString &f = formats.at(i);
        QByteArray b;
        put16(b, quint16(FirstOwnFormat + i));
        put16(b, quint16(f.size()));
        const bool wide = needsWide(f);
        b.append(char(wide ? 1 : 0));
        putChars(b, f, 0, int(f.size()), wide);
        record(head, RecFormat, b);
    }
    // XF indexes follow from the order of writing: 15 style XFs, the General cell XF, then one for
    // each format in list order, as xfOf counted them.
    for (int i = 0; i < 15; ++i)
        record(head, RecXf, xf(true));
    record(head, RecXf, xf(false));
    for (int i = 0; i < formats.size(); ++i)
        record(head, RecXf, xf(false, quint16(FirstOwnFormat + i)));
    {
        QByteArray b;
        put16(b, 0x8000);   // built-in style "Normal" on XF 0
        b.append(char(0));
        b.append(char(0xFF));
        record(head, RecStyle, b);
    }

    QByteArray sheetName;
    // The length is a count of characters in one byte, not of bytes, so it stays the same in the
    // wide form.
    sheetName.append(char(m_sheet.size()));
    const bool wideName = needsWide(m_sheet);
    sheetName.append(char(wideName ? 1 : 0));
    putChars(sheetName, m_sheet, 0, int(m_sheet.size()), wideName);
    // The BOUNDSHEET record holds the worksheet's offset, which depends on the size of everything
    // before it, this record included. Its size is therefore worked out first: 4 bytes of header,
    // 6 of offset and flags, and the name.
    const int boundSheetSize = 4 + 6 + int(sheetName.size());

    const SstBuild sstRecs = buildSst(strings, total);
    const int sstPos = int(head.size()) + boundSheetSize;
    // EXTSST: one entry per bucket of strings, pointing at the bucket's first string
    const int bucket = qMax(8, int((strings.size() + 127) / 128));
    QByteArray ext;
    put16(ext, quint16(bucket));
    // The bucket size grows with the table so that there are at most 128 entries: 2000 strings
    // give 2127 / 128 = 16 to a bucket and 125 entries. At 8 bytes each they fit one record.
    for (int i = 0; i < strings.size(); i += bucket) {
        put32(ext, quint32(sstPos + sstRecs.starts.at(i).first));
        put16(ext, quint16(sstRecs.starts.at(i).second));
        put16(ext, 0);
    }
    // The two fours are the EXTSST header and the EOF record, which has no body.
    const int globalsSize = sstPos + int(sstRecs.records.size()) + 4 + int(ext.size()) + 4;

    QByteArray stream = head;
    {
        QByteArray b;
        put32(b, quint32(globalsSize));
        b.append(char(0));  // visible
        b.append(char(0));  // worksheet
        b.append(sheetName);
        record(stream, RecBoundSheet, b);
    }
    stream.append(sstRecs.records);
    record(stream, RecExtSst, ext);
    record(stream, RecEof, {});
    // The sheet must begin exactly at the offset written above; a record added to the globals
    // without being counted in globalsSize trips this in debug builds.
    Q_ASSERT(stream.size() == globalsSize);
    stream.append(sheet);
    return compoundFile(u"Workbook"_s, stream);
}

// Wraps one stream in a compound file. Sector numbers leave out the 512-byte header, so the stream
// begins at sector 0 and sector n lies at byte (n + 1) * 512.
QByteArray XlsWriter::compoundFile(const QString &streamName, QByteArray stream)
{
    constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
    constexpr int Sector = 512;
    // below 4096 bytes a stream would belong in the mini stream; a padded stream stays in plain sectors
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - int(stream.size()), '\0'));
    // Taken after the padding to 4096 but before the fill to whole sectors: a stream of 5000 bytes
    // is entered as 5000 and takes 10 sectors, 5120 bytes.
    const quint32 streamSize = quint32(stream.size());
    const int streamSectors = int((stream.size() + Sector - 1) / Sector);
    stream.append(QByteArray(streamSectors * Sector - int(stream.size()), '\0'));

    // sectors: stream, FAT, DIFAT, directory
    int fat = 1, difat = 0;
    // The FAT has an entry for every sector, its own included, so its size depends on itself and
    // is repeated until it settles. With 127 stream sectors the first total is 129, which needs 2
    // FAT sectors; the next total, 130, still needs 2.
    for (;;) {
        const int total = streamSectors + fat + difat + 1;
        const int needFat = (total + 127) / 128;
        // The header lists the first 109 FAT sectors, and each DIFAT sector 127 more plus a link:
        // 110 FAT sectors need 1 DIFAT sector, 237 need 2.
        const int needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const int fatStart = streamSectors, difatStart = fatStart + fat, dirSector = difatStart + difat;

    QVector<quint32> table(fat * 128, FreeSect);
    // Each entry names the sector that follows; the stream lies in one run, so entry i holds i + 1
    // and the last one ends the chain.
    for (int i = 0; i < streamSectors; ++i)
        table[i] = i + 1 < streamSectors ? quint32(i + 1) : EndOfChain;
    for (int i = 0; i < fat; ++i)
        table[fatStart + i] = FatSect;
    for (int i = 0; i < difat; ++i)
        table[difatStart + i] = DifSect;
    table[dirSector] = EndOfChain;

    QByteArray out;
    // header
    out.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    out.append(QByteArray(16, '\0'));
    put16(out, 0x003E);
    put16(out, 0x0003);
    put16(out, 0xFFFE);
    put16(out, 9);      // 512-byte sectors
    put16(out, 6);      // 64-byte mini sectors
    out.append(QByteArray(6, '\0'));
    put32(out, 0);      // directory sectors (version 3: 0)
    put32(out, quint32(fat));
    put32(out, quint32(dirSector));
    put32(out, 0);
    put32(out, 4096);
    put32(out, EndOfChain);   // no mini FAT
    put32(out, 0);
    put32(out, difat ? quint32(difatStart) : EndOfChain);
    put32(out, quint32(difat));
    for (int i = 0; i < 109; ++i)
        put32(out, i < fat ? quint32(fatStart + i) : FreeSect);

    // The sectors must follow in the order their numbers were given out: stream, FAT, DIFAT,
    // directory.
    out.append(stream);
    for (quint32 v : table)
        put32(out, v);
    for (int d = 0; d < difat; ++d) {
        for (int k = 0; k < 127; ++k) {
            // Number of the FAT sector listed at this place, going on after the 109 of the header.
            // Places past the last one are marked free.
            const int f = 109 + d * 127 + k;
            put32(out, f < fat ? quint32(fatStart + f) : FreeSect);
        }
        put32(out, d + 1 < difat ? quint32(difatStart + d + 1) : EndOfChain);
    }

    // directory: the root and the one stream
    auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        put16(e, 0);
        e.append(QByteArray(64 - int(e.size()), '\0'));
        put16(e, quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));   // black
        put32(e, FreeSect);  // left sibling
        put32(e, FreeSect);  // right sibling
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));   // class id, state bits, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    // The root's child is entry 1, the stream below, so these two must stay in this order. The
    // root has no start sector because there is no mini stream.
    dir.append(entry(u"Root Entry"_s, 5, 1, EndOfChain, 0));
    dir.append(entry(streamName, 2, FreeSect, 0, streamSize));
    // Two blank entries fill the sector. Their sibling and child fields, 12 bytes from offset 68,
    // must say "none", as zero would point to the root.
    while (dir.size() < Sector) {
        QByteArray e(128, '\0');
        QByteArray ids;
        put32(ids, FreeSect);
        put32(ids, FreeSect);
        put32(ids, FreeSect);
        e.replace(68, 12, ids);
        dir.append(e);
    }
    out.append(dir);
    return out;
}
