#pragma once
// A workbook's first sheet read back with libfreexl (for the tests that link it): its name, its size
// and its cells as texts ("" an empty cell) with each cell's type.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <freexl.h>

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
