#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include "core/data/Literals.h"

// Writes an Excel 97-2003 workbook (BIFF8 in a compound file) with one sheet of texts and numbers, each
// number in its own number format ("0.00", "#,##0.00", "0"; General where it has none).
class XlsWriter {
public:
    static constexpr int MaxRows = 65536;   // rows of a sheet, the heading row included
    static constexpr int MaxColumns = 256;

    struct Cell {
        enum Kind { Empty, Text, Number } kind = Empty;
        QString text;
        double number = 0;
        QString format;   // a number's format code; empty: General
        static Cell fromText(const QString &t) { Cell c; c.kind = Text; c.text = t; return c; }
        static Cell fromNumber(double n, const QString &format = QString())
        {
            Cell c;
            c.kind = Number;
            c.number = n;
            c.format = format;
            return c;
        }
    };

    explicit XlsWriter(const QString &sheetName = u"Sheet1"_s) : m_sheet(sheetName) {}

    // row 0 of the sheet
    void setHeadings(const QStringList &names) { m_headings = names; }
    void addRow(const QVector<Cell> &cells) { m_rows.append(cells); }
    int rowCount() const { return int(m_rows.size()); }

    // the whole file; empty with *error set when the sheet does not fit the format
    QByteArray toBytes(QString *error = nullptr) const;

    // the compound-file container around one stream named streamName
    static QByteArray compoundFile(const QString &streamName, QByteArray stream);

private:
    QString m_sheet;
    QStringList m_headings;
    QVector<QVector<Cell>> m_rows;
};
