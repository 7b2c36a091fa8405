#include "salaries/SalaryCalc.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/FormulaFigures.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"

#include <QDateTime>

namespace SalaryCalc {

namespace {

// column c (4 … 25) of Q_ResultNamed goes into item kTotalItem[c - 4]
constexpr int kTotalItem[22] = {59, 58, 41, 57, 56, 55, 54, 53, 52, 51, 50,
                                49, 48, 47, 46, 45, 44, 43, 42, 40, 39, 38};

// a value computed row by row, as the sheet keeps it: 0.00, half away from zero; null stays null
QVariant rounded(const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    return Money::fromText(Money::fromVariant(v).toText(2)).value_or(Money()).toVariant();
}

// Before an item's statement over the rows `where` picks: a refusal when a figure is past what a money
// column holds, and the staff whose figure met a zero divisor (a note line, or empty)
QString checkFigures(Database &db, const SalaryItem &item, Form form, const SqlPiece &f, const QString &where,
                     const QVariantList &keys)
{
    const FormulaFigures::Rows rows = FormulaFigures::check(db, u"EmpCode,name"_s, u" from Q_Salary"_s + where, keys, f,
                                                            render(item.formula, form, db.dialect(), true));
    if (!rows.pastMoney.isEmpty())
        throw FaultyItem(item.name, u"%1的计算结果过大，超出金额能存放的范围（%2），本次计算已全部撤消，请修改公式或数据！"_s
                                        .arg(item.name, FormulaFigures::listed(rows.pastMoney)));
    if (rows.zeroDivisor.isEmpty())
        return QString();
    return u"%1：%2 名员工的除数为零，已按 0 计算（%3）"_s.arg(item.name)
        .arg(rows.zeroDivisor.size())
        .arg(FormulaFigures::listed(rows.zeroDivisor));
}

QString sheetWhere()
{
    return u" where year=? and month=? and ItemFlag=?"_s;
}

// the item's carry-over: its code over the previous sheet's row of each staff member
void carryOver(Database &db, const Sheet &s, const SalaryItem &item)
{
    const SqlPiece code = render(item.carryOver, Form::RowWise, db.dialect());
    Recordset prev = db.query(u"Select "_s + db.dialect().moneyRound(code.text) + u" as v, EMPCODE from Q_Salary"_s + sheetWhere(),
                              code.params + QVariantList{s.previousYear, s.previousMonth, s.itemFlag});
    PreparedStatement set(db, u"update S_Salary set %1=? where year=? and month=? and ItemFlag=? and EMPCODE=?"_s.arg(item.code));
    for (; !prev.eof(); prev.moveNext())
        if (!prev.value(0).isNull())
            set.run({rounded(prev.value(0)), s.year, s.month, s.itemFlag, prev.value(1)});
}

// the item's formula over the sheet (or one row); the zero-divisor note, or empty
QString formula(Database &db, const Sheet &s, const SalaryItem &item, int rowId)
{
    const Form form = formOf(item.formula);
    const SqlPiece f = render(item.formula, form, db.dialect());
    const QString where = rowId > 0 ? u" where id=?"_s : sheetWhere();
    const QVariantList keys = rowId > 0 ? QVariantList{rowId} : QVariantList{s.year, s.month, s.itemFlag};
    const QString note = checkFigures(db, item, form, f, where, keys);
    if (form == Form::OneStatement) {
        // kept as the server's money column keeps it: 4 decimals a row
        db.exec(u"update S_Salary set %1=%2"_s.arg(item.code, db.dialect().moneyRound(f.text)) + where, f.params + keys);
        return note;
    }
    // read as the server's figure reaches the client: its 4th decimal rounded from the decimal it is;
    // an empty figure is written too, so that no row keeps one of an earlier run
    Recordset rows = db.query(u"Select "_s + db.dialect().moneyRound(f.text) + u" as v, id from Q_Salary"_s + where, f.params + keys);
    PreparedStatement set(db, u"update S_Salary set %1=? where id=?"_s.arg(item.code));
    for (; !rows.eof(); rows.moveNext())
        set.run({rounded(rows.value(0)), rows.value(1)});
    return note;
}

void runItem(Database &db, const Sheet &s, const SalaryItem &item, int rowId, ZeroDivisorNotes &notes)
{
    try {
        if (rowId <= 0 && !item.carryOver.isEmpty())
            carryOver(db, s, item);
        if (!item.formula.isEmpty())
            if (const QString note = formula(db, s, item, rowId); !note.isEmpty())
                notes << note;
    } catch (const Expression::Error &) {
        throw FaultyItem(item.name);
    } catch (const DbError &e) {
        throw FaultyItem(item.name);
    }
}

}

NumberRule::Domain TypedDomain(const SalaryItem &item)
{
    NumberRule::Domain d;
    d.negative = !item.carryOver.isEmpty();
    d.scale = 2;
    return d;
}

QList<SalaryItem> ReadSalaryItems(int itemFlag, QList<bool> *shown)
{
    Recordset r = DBConn().query(u"select * from S_Item where ItemFlag=? order by id"_s, {itemFlag});
    QList<SalaryItem> out;
    if (shown)
        shown->clear();
    for (int p = 0; !r.eof() && p <= 60; r.moveNext(), ++p) {
        const QString name = r.text(u"S_Name"_s);
        if (shown)
            shown->append(!name.isEmpty());
        if (name.isEmpty())
            continue;
        const QString f = r.text(u"S_CAL"_s);
        out.append({name, 6 + p, f.trimmed().isEmpty() ? QString() : f, r.text(u"Last_Code"_s), r.text(u"S_CODE"_s)});
    }
    return out;
}

void FindPreviousSheet(Sheet &s)
{
    Recordset r = DBConn().query(u"select year, month from Q_S_Procedure where year*12+month < ? and ItemFlag=? "
                                 "order by year desc, month desc"_s,
                                 {s.year * 12 + s.month, s.itemFlag});
    s.previousYear = r.eof() ? 0 : r.value(0).toInt();
    s.previousMonth = r.eof() ? 0 : r.value(1).toInt();
}

Form formOf(const QString &formula)
{
    return formula.toLower().contains(u"case"_s) ? Form::RowWise : Form::OneStatement;
}

SqlPiece render(const QString &formula, Form form, const Dialect &dialect, bool unbounded)
{
    // a comment marker is never part of a value
    for (const QString &marker : {u"--"_s, u"/*"_s})
        if (const int at = int(formula.indexOf(marker)); at >= 0)
            throw Expression::Error(Expression::Error::BadCharacter, marker, at, u"comment marker"_s);
    Expression::Language l;
    l.syntax.bareNames = true;
    l.syntax.sqlPredicates = true;
    l.syntax.caseWhen = true;
    l.syntax.bindNumbers = false;   // as typed, so a whole number divides as the database divides it
    l.syntax.moneyArithmetic = true;   // the items are money: a step keeps 4 decimals on both databases
    l.syntax.zeroDivisorIsZero = true;
    l.syntax.moneyLiterals = true;
    l.syntax.typedDates = true;
    l.syntax.numbersOnly = true;
    l.syntax.approximate = unbounded;
    l.functions = {u"isnull/2"_s, u"round/2"_s, u"abs/1"_s};
    const QString table = form == Form::RowWise ? u"Q_Salary"_s : u"S_Salary"_s;
    const BaseSchema::Table *declared = BaseSchema::find(table);
    l.name = [&](const QString &name) -> SqlPiece {
        if (!Database::isPlainIdentifier(name) || !DBConn().columnExists(table, name))
            throw Expression::Error(Expression::Error::UnknownName, name, -1, u"unknown column"_s);
        SqlPiece p{name, {}, true};
        for (const BaseSchema::Column &c : declared ? declared->columns : QList<BaseSchema::Column>())
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                p.type = Expression::columnType(c.type);
        if (unbounded && p.type == SqlPiece::Money)
            p = {u"CAST("_s + name + u" AS float)"_s, {}, true};
        return p;
    };
    return Expression::compile(formula, dialect, l);
}

bool itemTextsAccepted(const QString &formula, const QString &carryOver)
{
    try {
        if (!formula.trimmed().isEmpty())
            render(formula, formOf(formula), DBConn().dialect());
        if (!carryOver.isEmpty())
            render(carryOver, Form::RowWise, DBConn().dialect());
    } catch (const Expression::Error &) {
        return false;
    }
    return true;
}

void ImportAttendanceTotals(const Sheet &s)
{
    Database &db = DBConn();
    if (!db.tableExists(u"Q_ResultNamed"_s))
        return;
    const QDate first(s.year, s.month, 1);
    // another program's table: no column of the schema to read the month by, so dates are bound as dates
    Recordset r = db.query(u"Select * from Q_ResultNamed where MonPeriod>=? and MonPeriod<?"_s, {first, first.addMonths(1)});
    if (r.fieldCount() < 26)
        return;
    // a NULL total keeps that item of that staff member
    QStringList sets;
    for (int c = 0; c < 22; ++c)
        sets << u"S%1=COALESCE(?,S%1)"_s.arg(kTotalItem[c]);
    PreparedStatement set(db, u"update S_Salary set "_s + sets.join(u',') + u" where year=? and month=? and EMPCODE=? and ItemFlag=?"_s);
    for (; !r.eof(); r.moveNext()) {
        QVariantList v;
        for (int c = 4; c < 26; ++c)
            v << r.value(c);
        set.run(v + QVariantList{s.year, s.month, r.value(1), s.itemFlag});
    }
}

void AddMissingStaff(const Sheet &s, const QDate &today)
{
    Database &db = DBConn();
    db.exec(u"insert into S_Salary (year,month,EMPCODE,ItemFlag,Prof_Name,Prof_date) "
            "select ?,?,S_Employee.CODE,?,?,? from S_Employee "
            "where (S_Employee.Leave_Date is null or S_Employee.Leave_Date<='1901-01-01' or S_Employee.Leave_Date>=?) "
            "and exists (select 1 from S_Item_Rank where S_Item_Rank.Rank=S_Employee.LevelB and S_Item_Rank.ItemFlag=?) "
            "and not exists (select 1 from S_Salary where S_Salary.EMPCODE=S_Employee.CODE) "
            "order by S_Employee.CODE"_s,
            {s.year, s.month, s.itemFlag, loginUser(), QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm"_s),
             today.addDays(-30).toString(u"yyyy-MM-dd"_s), s.itemFlag});
}

ZeroDivisorNotes RecalculateSheet(const Sheet &s, ProgressReport *progress, const QDate &today)
{
    Database &db = DBConn();
    ProgressScope bar(progress);
    bar.begin(int(s.items.size()) + 2);
    Transaction tx;
    ImportAttendanceTotals(s);
    bar.step();
    AddMissingStaff(s, today);
    bar.step();
    ZeroDivisorNotes notes;
    for (const SalaryItem &item : s.items) {
        runItem(db, s, item, 0, notes);
        bar.step();
    }
    tx.commit();
    return notes;
}

ZeroDivisorNotes RecalculateRow(const Sheet &s, int rowId)
{
    Database &db = DBConn();
    ZeroDivisorNotes notes;
    for (const SalaryItem &item : s.items)
        if (!item.formula.isEmpty())
            runItem(db, s, item, rowId, notes);
    return notes;
}

}
