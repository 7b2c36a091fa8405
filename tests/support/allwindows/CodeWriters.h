#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// What the program writes, read from its sources, for the code census: every statement that writes rows
// (an INSERT or an UPDATE) and every recordset opened to write rows (queryEditable, setEditable), by the
// source file (module) that holds it, and what the census knows of the tables that hold no code.
namespace CodeWriters {

struct Write {
    QString module;      // the source file's name without its folder and ending
    QString table;       // as the source spells it; empty where the source names it at run time
    QString what;        // the statement's or the call's opening, as the source has it
    bool recordset = false;   // a recordset that writes rows (any of its columns)
    QStringList columns;      // the columns an INSERT names or an UPDATE sets
};

// every write in the .cpp files under `sourceDir`/src, but those of the data layer and the window
// framework (src/core), which write what their callers give them
QList<Write> all(const QString &sourceDir);

// Why a table's rows have no code of their own (empty: the census knows of none): rows numbered by an
// id, a code column that only picks another catalogue's row, a sort number, codes the program gives
QString uncoded(const QString &table);

}
