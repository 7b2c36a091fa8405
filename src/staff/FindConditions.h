#pragma once
#include "core/data/Refusal.h"

#include <QList>
#include <QString>

// The conditions of the query-condition dialog (A_Find) worked out from its entries: each row is
// written twice through BuildFieldCond (core/data/QueryConditions), as a recordset filter (parsed by
// the recordset's criteria, never SQL) and as a report selection formula (parsed by the report
// formula grammar, values bound). Columns come only from the catalogue, itself checked against the
// table's columns.
namespace FindConditions {

// one field offered: the column of the table or view, its caption, its type word ("DATE", "NUM",
// "TEXT" or empty, as stored)
struct Entry {
    QString column;
    QString caption;
    QString type;
};

// The catalogue of a table: for "Q_Salary" the six staff fields and the named salary items of the
// salary table `itemFlag`; otherwise the Z_disp rows of the table by id, without "id" and
// "areaname". Entries whose column the table does not have are left out. Throws DbError.
QList<Entry> catalogue(const QString &table, int itemFlag);
// the distinct non-empty values of an entry's column; throws DbError
QStringList values(const QString &table, const Entry &entry);

struct Row {
    bool on = false;
    int field = -1;          // catalogue index, -1 for none
    QString op;              // "=", ">=", "<=", ">", "<", "<>", "Like"
    QString value;
};

struct Question {
    QString table;
    QList<Entry> catalogue;
    bool birthday = false;
    QString birthdayText;    // "mm-dd" for a day, "mm" for a month
    Row rows[3];
    bool firstJoinAnd = true;
    bool secondJoinAnd = true;
    bool sortOn = false;
    int sortField = -1;      // catalogue index, -1 for none
    bool ascending = true;
};

struct Answer {
    QString filter;
    QString formula;
    QString sortField;
    QString sortOrder;
};

// the answers, or the refusal of the last failing value check ("项目n 数据中含有引号，请修改后再确认！", ...)
Checked<Answer> answer(const Question &q);
// three row texts joined by the two joins (an empty text is left out)
QString combine(const QString &r1, const QString &r2, const QString &r3, bool firstAnd, bool secondAnd);

}
