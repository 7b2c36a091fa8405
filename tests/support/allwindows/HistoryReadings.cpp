/*
 * Records what the program's lists and prints say about history, so that a run before catalogue
 * rows are deleted can be compared with one after. A Book collects the readings of the current
 * job, goes to JSON and back, and can be merged with others; differences() and labelsAndNames()
 * then compare two books by their keys. deleteBusiestRows() makes the deletions between the two
 * runs, while MidRunDeletion makes one from a second connection while a job runs. ListCheck is
 * separate: it queries the codes the history holds, collects what the windows' choice lists offer
 * and reports the codes not offered.
 */
#include "allwindows/HistoryReadings.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Recordset.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/GridModelInfo.h"
#include "core/ui/PickListPanel.h"
#include "support/OtherStation.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QTableView>
#include <cmath>

using namespace Qt::StringLiterals;

namespace HistoryReadings {

namespace {

// the tables of what the stations and the runs wrote: checkouts, service orders, card uses and
// top-ups, receipts, commissions, clocks, attendance, group and contract rows, salaries, logs, the
// runs' staging
const QSet<QString> &historyTables()
{
    // The names are lower-cased as they go in because readsHistory() looks up lower-cased words; a
    // name added in mixed case by another way would never be found.
    static const QSet<QString> tables = [] {
        QSet<QString> s;
        for (const char *t :
             {"Orders", "Bills", "Bills_Currency", "Center_Orders", "Center_Bills", "Cancel_Bills", "Cancel_Orders",
              "Other_Orders", "Other_Orders_List", "OrderTemp", "XiaoFei", "XiaoFei_Company", "Hand_Deposit_RecvList",
              "Other_RecvList", "Cards", "Card_UseList", "Card_ACList", "Card_Item_Prices", "Card_Item_UseList",
              "Card_AC_QianKuan", "Card_ItemConvertMoney", "Card_JFExchangeList", "Card_Read_Ago",
              "CardShare_Client_OptList", "Coupons", "Contract_ARList", "Contract_ARRecv", "Group_Booking",
              "Group_Guest", "Group_TC", "Group_TCList", "Group_TC_PayMoney", "Servfee_Detail", "ServFee_CardTcList",
              "Request_Service", "Request_Affirm", "Hand_Send_Recv", "Lock_OptLog", "Pkf", "Pkf_SucceedList",
              "QzPaiZhong_Detail", "Evaluation_List", "CheckWork", "C_CheckLog", "PersonCheck", "PersonHoliday",
              "Emp_Penalty", "S_Emp_Penalty", "S_Emp_Holiday", "EmpLoyee_OutJob_List", "EmpGongZi_OrderList",
              "EmpGongZi_Sum", "Emp_ShangZhongShu", "Emp_ShangZhongShu_List", "EmpMoney", "EmpBillSum", "S_Salary",
              "Q_Salary", "Emp_MonthResult", "Q_ResultNamed", "Logs", "RptAllSum", "BillSumRecv", "LoginUserRecv",
              "RepSold", "C_Mon_Report", "B_CrossTmp", "Temp_CancelOrder_Query"})
            s.insert(QString::fromLatin1(t).toLower());
        return s;
    }();
    return tables;
}

// The fields of a selection that a catalogue gives (an item's type, price or hours): a list that shows
// them beside the history shows nothing there for a row whose catalogue row is gone, as it shows no
// name. Each item of the outer select list whose expression names a catalogue (or its alias).
QSet<QString> catalogueFields(const QString &sql)
{
    QStringList names;
    // The loop covers the kinds from 0 to JobKind, so a kind placed after JobKind in the
    // enumeration would be left out here until this bound is moved.
    for (int k = 0; k <= CatalogueCodes::JobKind; ++k)
        names << CatalogueCodes::table(CatalogueCodes::Kind(k)).table;
    // The word after a table name may be its alias or just the next keyword. "JOIN Prices p ON"
    // yields the alias p, while "FROM Prices WHERE" yields WHERE, which this pattern filters out.
    static const QRegularExpression keyword(u"^(ON|WHERE|LEFT|RIGHT|INNER|CROSS|OUTER|JOIN|GROUP|ORDER|UNION|AS)$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression named(u"\\b(?:FROM|JOIN)\\s+("_s + names.join(u'|') + u")\\b(?:\\s+(?:AS\\s+)?([A-Za-z_]\\w*))?"_s,
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList refs = names;
    for (auto it = named.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(2).isEmpty() && !keyword.match(m.captured(2)).hasMatch())
            refs << m.captured(2);
    }
    // A reference is a table name or alias with a dot behind it, so an unqualified column is not
    // taken as a catalogue's, even where the catalogue is joined.
    const QRegularExpression ref(u"\\b(?:"_s + refs.join(u'|') + u")\\."_s, QRegularExpression::CaseInsensitiveOption);
    // the outer select list, parted at its own commas
    QSet<QString> out;
    // The first SELECT in the text is the outer one. A source without any, such as an empty one,
    // gives no catalogue fields, so readingOf() leaves none of its numeric columns out on that
    // ground.
    const qsizetype select = sql.indexOf(u"SELECT"_s, 0, Qt::CaseInsensitive);
    if (select < 0)
        return out;
    QStringList items;
    QString item;
    int depth = 0;
    for (qsizetype i = select + 6; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // FROM ends the list only outside brackets, so the FROM of a subselect within an item is
        // passed over. The comparison wants a plain space on both sides of the word.
        if (depth == 0 && sql.mid(i, 6).compare(u" FROM "_s, Qt::CaseInsensitive) == 0)
            break;
        // Depth is updated before the comma is tested. In "a, COALESCE(b, 0) AS d" the second
        // comma stands at depth 1 and stays in its item, which leaves two items.
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        if (c == u',' && depth == 0) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    static const QRegularExpression alias(u"\\s+AS\\s+([\\w\\p{L}]+)\\s*$"_s, QRegularExpression::CaseInsensitiveOption);
    for (const QString &i : std::as_const(items)) {
        const auto a = alias.match(i);
        const QString expr = a.hasMatch() ? i.left(a.capturedStart()) : i;
        // The field is named as the recordset will name it: "p.Price AS 单价" gives 单价, and
        // "p.Price" without an alias gives what follows the last dot, Price. It is stored in lower
        // case, as readingOf() looks it up.
        const QString field = a.hasMatch() ? a.captured(1) : expr.trimmed().section(u'.', -1);
        if (ref.match(expr).hasMatch())
            out.insert(field.toLower());
    }
    return out;
}

// an amount, a quantity or a count, whose sum says something: not a column of whole numbers (an
// identity, which a run's staging numbers on from the runs before it, a kind, a code), nor a figure a
// catalogue gives
Reading readingOf(const Recordset &rs)
{
    static const QSet<QString> numbers{u"money"_s, u"numeric"_s, u"decimal"_s, u"real"_s, u"float"_s, u"integer"_s};
    // The source text decides which columns are left out. Their sums would change as soon as a
    // catalogue row goes, although the history itself stayed the same.
    const QSet<QString> catalogue = catalogueFields(rs.source());
    Reading r;
    r.rows = rs.recordCount();
    for (int c = 0; c < rs.fieldCount(); ++c)
        if (numbers.contains(rs.fieldType(c)) && !catalogue.contains(rs.fieldName(c).toLower()))
            r.sums.insert(rs.fieldName(c), rs.sum(rs.fieldName(c)).toDouble());
    return r;
}

// a column of names: a name, a department, a kind or a person; not what only a catalogue row knows,
// which its history does not record (an item's type, a technician's or a staff member's department)
bool namesSomething(const QString &job, const QString &caption)
{
    // 名, 部门, 类别 and 类型 may stand anywhere in the caption, but 人, 员 and 技师 only at its end. 经手人 is
    // therefore a column of names, while a head count such as 人数 is not.
    static const QRegularExpression names(u"名|部门|类别|类型|人$|员$|技师$"_s);
    static const QStringList itemsOwn{u"项目类型"_s, u"项目类别"_s};
    // These pairs hold for one job only: the job is matched by how its name begins and the caption
    // in full, so 部门 in other jobs is still checked for blanks.
    static const QList<std::pair<QString, QString>> rowsOwn{{u"技师提成管理"_s, u"部门"_s}, {u"生成员工薪资表"_s, u"部门名称"_s}};
    return names.match(caption).hasMatch() && !itemsOwn.contains(caption)
        && std::none_of(rowsOwn.begin(), rowsOwn.end(), [&](const auto &r) { return job.startsWith(r.first) && r.second == caption; });
}

QString viewName(const QTableView *v, int index)
{
    // The name falls back from the view's accessible name to its parent's and then to its object
    // name. The index is added in each case, so that two views of one window with the same or no
    // name keep different keys.
    QString n = v->accessibleName();
    if (n.isEmpty())
        n = v->parentWidget() ? v->parentWidget()->accessibleName() : QString();
    if (n.isEmpty())
        n = v->objectName();
    return n + u'@' + QString::number(index);
}

// the most used code a query's first column gives (rows ordered by use), null when none
QVariant busiest(Database &db, const QString &sql, const QVariantList &params = {})
{
    // The query's own ORDER BY decides what comes first; this only takes the first column of the
    // first row. Callers end their order with the code itself, so that equal counts give the same
    // choice on each run.
    const Recordset r = db.query(sql, params);
    return r.recordCount() > 0 ? r.valueAt(0, 0) : QVariant();
}

}

// Has to be called before a job's lists, prints or messages are recorded, since they are filed
// under m_job. Clearing the counters starts the job's keys at #0 again, which lets two books of
// the same job line up; running one job twice in a book replaces its earlier readings.
void Book::beginJob(const QString &job)
{
    m_job = job;
    m_seen.clear();
}

void Book::keep(const QString &key, const Reading &r)
{
    // The number tells apart repeated readings of one list within a job: the first is kept as
    // "#0", the next as "#1". Two books match only where the job reads its lists in the same
    // order. The job comes first, before " | ", because the comparisons cut it off there, so a
    // job's name must not hold that separator.
    const int n = m_seen[key]++;
    readings.insert(m_job + u" | "_s + key + u" #"_s + QString::number(n), r);
}

void Book::readLists(const QString &pressing)
{
    // Goes over all visible top-level windows, not just the job's own, so a window left open from
    // an earlier job is read again under the current one.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        int index = 0;
        for (QTableView *v : top->findChildren<QTableView *>()) {
            if (!v->isVisible() || !v->model())
                continue;
            const auto *info = dynamic_cast<const GridModelInfo *>(v->model());
            const Recordset *rs = info ? info->gridRecordset() : nullptr;
            // The index moves on for each visible view with a model, also for one that is then not
            // kept. A view's number thus depends on the views before it, not on what they read.
            const QString key = pressing + u" | "_s + top->windowTitle() + u" / "_s + viewName(v, index++);
            if (rs && rs->isOpen()) {
                // A recordset without a source text gives nothing to judge by, so it is kept; one
                // whose source names no history table is left out, as its rows may rightly change
                // when catalogue rows are deleted.
                if (readsHistory(rs->source()) || rs->source().isEmpty()) {
                    Reading r = readingOf(*rs);
                    readShown(v, r);
                    keep(key, r);
                }
            } else if (!info) {
                // A view whose model is no GridModelInfo has no recordset to sum, so only its rows
                // and shown cells are recorded. A grid that has the interface but no open
                // recordset falls through both branches and is not recorded.
                Reading r;
                r.rows = v->model()->rowCount();
                readShown(v, r);
                keep(key, r);
            }
        }
    }
}

void Book::readShown(const QTableView *v, Reading &r) const
{
    const QAbstractItemModel *m = v->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        // Hidden columns are passed over, since a blank in them is nothing the operator sees.
        if (v->isColumnHidden(c))
            continue;
        const QString caption = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
        // The cells' texts are kept only for a job and column that labels() names; for other
        // columns the count of blanks is enough and the book stays small.
        const bool labelled = std::any_of(labels().begin(), labels().end(),
                                          [&](const Label &l) { return l.job == m_job && l.column == caption; });
        const bool names = namesSomething(m_job, caption);
        if (!names && !labelled)
            continue;
        int blank = 0;
        QSet<QString> texts;
        for (int row = 0; row < m->rowCount(); ++row) {
            const QString text = m->index(row, c).data().toString().trimmed();
            blank += text.isEmpty();
            if (labelled)
                texts.insert(text);
        }
        // Blanks are added up, so two shown columns with the same caption share one count.
        if (names)
            r.blanks[caption] += blank;
        // The set leaves each text once and in no fixed order, so the list serves to look up a
        // text and not to compare two lists by position.
        if (labelled)
            r.texts[caption] = QStringList(texts.begin(), texts.end());
    }
}

// A print has no view, so it brings rows and sums but no blanks or texts. A print that reads no
// history table is dropped without a trace, just as a list is.
void Book::readPrint(const QString &pressing, const QString &print, const Recordset &rows)
{
    if (readsHistory(rows.source()))
        keep(pressing + u" | "_s + print, readingOf(rows));
}

// The messages matter to differences(): a job in which the program said that a row was deleted is
// left out of the comparison there.
void Book::heard(const QString &text)
{
    told[m_job] << text;
}

// The JSON object has three parts, readings, told and noted, that load() reads back under the same
// names; a field added to Reading has to be written here and read there, or it is lost between the
// runs.
bool Book::save(const QString &path) const
{
    QJsonObject all, heardOf, notes;
    for (auto it = readings.begin(); it != readings.end(); ++it) {
        QJsonObject sums, blanks, texts;
        for (auto s = it->sums.begin(); s != it->sums.end(); ++s)
            sums.insert(s.key(), *s);
        for (auto b = it->blanks.begin(); b != it->blanks.end(); ++b)
            blanks.insert(b.key(), *b);
        for (auto t = it->texts.begin(); t != it->texts.end(); ++t)
            texts.insert(t.key(), QJsonArray::fromStringList(*t));
        all.insert(it.key(), QJsonObject{{u"rows"_s, it->rows}, {u"sums"_s, sums}, {u"blanks"_s, blanks}, {u"texts"_s, texts}});
    }
    for (auto it = told.begin(); it != told.end(); ++it)
        heardOf.insert(it.key(), QJsonArray::fromStringList(*it));
    for (auto it = noted.begin(); it != noted.end(); ++it)
        notes.insert(it.key(), QJsonArray::fromStringList(*it));
    // QSaveFile writes beside the target and puts the result in its place only at commit(). A run
    // that breaks off leaves the former file as it was, and a failed write shows in the returned
    // false.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(QJsonObject{{u"readings"_s, all}, {u"told"_s, heardOf}, {u"noted"_s, notes}})
                .toJson(QJsonDocument::Compact));
    return f.commit();
}

// Gives no book only when the file cannot be opened. Members that are absent from the JSON come
// back as zero or empty, and text that does not parse as a JSON object gives a book with no
// readings.
std::optional<Book> Book::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    Book b;
    const QJsonObject all = o.value(u"readings"_s).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        Reading r;
        r.rows = it->toObject().value(u"rows"_s).toInteger();
        const QJsonObject sums = it->toObject().value(u"sums"_s).toObject();
        for (auto s = sums.begin(); s != sums.end(); ++s)
            r.sums.insert(s.key(), s->toDouble());
        const QJsonObject blanks = it->toObject().value(u"blanks"_s).toObject();
        for (auto k = blanks.begin(); k != blanks.end(); ++k)
            r.blanks.insert(k.key(), k->toInt());
        const QJsonObject texts = it->toObject().value(u"texts"_s).toObject();
        // A column's entry is made when its first text is appended. A column saved with no texts
        // therefore comes back without an entry, and labelsAndNames() then passes over it.
        for (auto t = texts.begin(); t != texts.end(); ++t)
            for (const QJsonValue &v : t->toArray())
                r.texts[t.key()] << v.toString();
        b.readings.insert(it.key(), r);
    }
    const QJsonObject heardOf = o.value(u"told"_s).toObject();
    for (auto it = heardOf.begin(); it != heardOf.end(); ++it)
        for (const QJsonValue &t : it->toArray())
            b.told[it.key()] << t.toString();
    const QJsonObject notes = o.value(u"noted"_s).toObject();
    for (auto it = notes.begin(); it != notes.end(); ++it)
        for (const QJsonValue &t : it->toArray())
            b.noted[it.key()] << t.toString();
    return b;
}

void Book::add(const Book &other)
{
    // Readings under a key that both books hold are replaced by the other book's, while messages
    // and notes are appended. Merging the books of different jobs loses nothing, as the job is
    // part of the key.
    readings.insert(other.readings);
    for (auto it = other.told.begin(); it != other.told.end(); ++it)
        told[it.key()] << *it;
    for (auto it = other.noted.begin(); it != other.noted.end(); ++it)
        noted[it.key()] << *it;
}

// Compares whole identifiers without regard to case. Underscores and digits belong to a word, so
// Orders_Old would not count as Orders. The text is not parsed: a column or alias spelled like a
// history table counts as well.
bool readsHistory(const QString &sql)
{
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_]*"_s);
    for (auto it = word.globalMatch(sql); it.hasNext();)
        if (historyTables().contains(it.next().captured().toLower()))
            return true;
    return false;
}

// Splits the text into words as readsHistory() does, but hands them to CatalogueCodes::find as
// they are spelled.
bool readsCatalogue(const QString &sql)
{
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_]*"_s);
    for (auto it = word.globalMatch(sql); it.hasNext();)
        if (CatalogueCodes::find(it.next().captured()))
            return true;
    return false;
}

// Picks, among the departments whose catalogue items have checkout lines, the one with the fewest
// such items, then the most lines, then the first name. With two items each and 40 lines against
// 10, the one with 40 is taken. The join needs the item rows, so it has to be asked before they
// are deleted; afterwards it would name another department.
QString departmentDeletedWhole(Database &db)
{
    return busiest(db, u"SELECT p.Depart_Name FROM Orders o INNER JOIN Prices p ON p.PriceID=o.PriceID WHERE p.Depart_Name<>''"
                       " GROUP BY p.Depart_Name ORDER BY COUNT(DISTINCT p.PriceID), COUNT(*) DESC, 1"_s)
        .toString();
}

// Orders as the department query in deleteBusiestRows() does, by most lines and then by the
// highest name, so on the same checkout lines both arrive at the same department. It reads the
// lines alone and gives the same answer after the catalogue row is gone.
QString departmentDeleted(Database &db)
{
    return busiest(db, u"SELECT Depart_Name FROM Orders WHERE Depart_Name<>'' GROUP BY Depart_Name ORDER BY COUNT(*) DESC, 1 DESC"_s)
        .toString();
}

// The table behind ListCheck. An entry names a window's class and a list's label, then either a
// query that gives the codes the history holds under the column name k, or no query and the reason
// why there is nothing to compare. It is built once, on the first call, and asks DBConn() for its
// dialect then, so the SQL keeps that dialect for the rest of the process.
const QList<ConditionList> &conditionLists()
{
    // what a history's lines hold, apart from the program's reads: the department of a line is its
    // item's, or where the item is gone the one the line records (a checkout line) or the one the
    // item's checkout lines are booked to (a service order, and the item statistics)
    static const QString recordedDepartment =
        u"SELECT CASE WHEN p.PriceID IS NULL THEN o.Depart_Name ELSE p.Depart_Name END AS k FROM Orders o"
        " LEFT JOIN Prices p ON p.PriceID=o.PriceID"_s;
    // The argument is put behind FROM as it stands, so it may bring its own condition:
    // "Center_Orders WHERE ItemNum<0" limits the lines to those with a negative number. For an
    // item that is gone, MAX picks one name where its checkout lines are booked to several
    // departments, and gives null where it has none.
    const auto bookedDepartment = [](const QString &lines) {
        return u"SELECT CASE WHEN p.PriceID IS NULL THEN (SELECT MAX(b.Depart_Name) FROM Orders b WHERE b.PriceID=i.PriceID)"
               " ELSE p.Depart_Name END AS k FROM (SELECT DISTINCT PriceID FROM %1) i LEFT JOIN Prices p ON p.PriceID=i.PriceID"_s.arg(lines);
    };
    const auto of = [](const QString &column, const QString &table) { return u"SELECT %1 AS k FROM %2"_s.arg(column, table); };
    using C = ConditionList;
    static const QString contract = u"a contract customer with checkouts is never deleted (its list window refuses it)"_s;
    static const QString ownEntries = u"entries of its own"_s;
    static const QString catalogueWindow = u"a catalogue's own window: it lists the catalogue's rows, not history"_s;
    static const QString cards = of(u"CardType"_s, u"Cards"_s);
    // The tables are strung together with UNION ALL, which may repeat a value; ListCheck selects
    // distinct values around the whole query, so the repeats do no harm.
    const auto ofEach = [&of](const QString &column, const QStringList &tables) {
        QStringList parts;
        for (const QString &t : tables)
            parts << of(column, t);
        return parts.join(u" UNION ALL "_s);
    };
    static const QStringList personRecords{u"PersonHoliday"_s, u"PersonCheck"_s, u"PersonTrain"_s, u"PersonBody"_s, u"PersonBorrow"_s};
    // An entry without a query still has a use: it makes the list known, so that check() does not
    // report it. A new condition list in a window therefore needs a line here in either form.
    static const QList<ConditionList> all{
        {u"frmRptOrder"_s, u"房间"_s, of(u"HouseCode"_s, u"Orders"_s)},
        {u"frmRptOrder"_s, u"付款方式"_s, of(u"PayMentCode"_s, u"Bills_Currency"_s)},
        {u"frmRptOrder"_s, u"操作员"_s, of(u"RecvUser"_s, u"Orders"_s)},
        {u"frmRptOrder"_s, u"项目部门"_s, recordedDepartment, {}, C::ItemDepartment, u"结帐单明细表"_s},
        {u"frmRptOrder"_s, u"项目"_s, of(u"PriceID"_s, u"Orders"_s)},
        {u"frmRptOrder"_s, u"上钟类别"_s, of(u"WorkSele"_s, u"Orders"_s)},
        {u"frmRptBill"_s, u"结帐人"_s, of(u"RecvUser"_s, u"Bills"_s)},
        {u"frmRptBill"_s, u"合约单位"_s, {}, contract},
        {u"frmRptBill"_s, u"付款方式"_s, of(u"PayMentCode"_s, u"Bills_Currency"_s)},
        {u"frmRptBill"_s, u"卡类型"_s, of(u"CardType"_s, u"Cards"_s)},
        {u"frmRptBill_Cancel"_s, u"结帐人"_s, of(u"RecvUser"_s, u"Cancel_Bills"_s)},
        {u"frmRptBill_Cancel"_s, u"房间"_s, of(u"HouseCode"_s, u"Cancel_Orders"_s)},
        {u"frmQuery_OtherOrders"_s, u"子系统"_s, of(u"SendType"_s, u"Other_Orders"_s)},
        {u"frmQuery_OtherOrders"_s, u"收款状态"_s, {}, ownEntries},
        {u"frmQuery_OtherOrders"_s, u"收款人"_s, of(u"RecvUser"_s, u"Other_Orders"_s)},
        {u"frmEmp_XiaoFei_Query"_s, u"收银员"_s, of(u"RecvUser"_s, u"XiaoFei"_s)},
        {u"frmEmp_XiaoFei_Query"_s, u"付款方式"_s, of(u"PayMentCode"_s, u"XiaoFei"_s)},
        {u"frmEmp_XiaoFei_Query"_s, u"币种"_s, of(u"CurrencyID"_s, u"XiaoFei"_s)},
        {u"frmCompany_XiaoFei_Query"_s, u"收银员"_s, of(u"RecvUser"_s, u"XiaoFei_Company"_s)},
        {u"frmCompany_XiaoFei_Query"_s, u"付款方式"_s, of(u"PayMentCode"_s, u"XiaoFei_Company"_s)},
        {u"frmCompany_XiaoFei_Query"_s, u"币种"_s, of(u"CurrencyID"_s, u"XiaoFei_Company"_s)},
        {u"frmRptSold"_s, u"收款员"_s, of(u"RecvUser"_s, u"Orders"_s)},
        {u"frmRptSold"_s, u"部门"_s, bookedDepartment(u"Orders"_s) + u" UNION "_s + bookedDepartment(u"Center_Orders"_s), {},
         C::ItemDepartment, u"结帐情况分项目统计表"_s},
        {u"frmQuery_Center_Orders"_s, u"项目部门"_s, bookedDepartment(u"Center_Orders"_s), {}, C::ItemDepartment,
         u"综合查询开单情况(原始单)"_s},
        {u"frmQuery_Center_Orders"_s, u"项目"_s, of(u"PriceID"_s, u"Center_Orders"_s)},
        {u"frmQuery_Center_Orders"_s, u"上钟类别"_s, of(u"WorkSele"_s, u"Center_Orders"_s)},
        {u"frmQuery_Center_Orders"_s, u"房间"_s, of(u"HouseCode"_s, u"Center_Orders"_s)},
        {u"frmQuery_Cancel_CO"_s, u"部门"_s, bookedDepartment(u"Center_Orders WHERE ItemNum<0"_s), {}, C::ItemDepartment,
         u"减钟明细查询"_s},
        {u"frmRptSum_Multi_Time"_s, u"项目部门"_s, recordedDepartment, {}, C::ItemDepartment, u"分时段统计营业情况图表"_s},
        {u"frmRptSumPrice_HD"_s, u"房间类别"_s, u"SELECT h.HouseType AS k FROM Orders o INNER JOIN Houses h ON h.HouseCode=o.HouseCode"_s,
         {}, C::Panel, u"按房间类别及项目部门统计"_s},
        {u"frmRptSumPrice_HD"_s, u"项目部门"_s, recordedDepartment + u" UNION "_s + bookedDepartment(u"Center_Orders"_s), {}, C::Panel,
         u"按房间类别及项目部门统计"_s},
        {u"frmRptSumPrice_HD"_s, u"项目类别"_s, {}, u"the items' types, a property of the item's row (a gone item has none)"_s,
         C::Panel, u"按房间类别及项目部门统计"_s},
        {u"frmRptSumPrice_HD"_s, u"指定项目"_s, of(u"PriceID"_s, u"Orders"_s) + u" UNION "_s + of(u"PriceID"_s, u"Center_Orders"_s), {},
         C::Panel, u"按房间类别及项目部门统计"_s},
        {u"frmRptSumPrice_HD"_s, u"手牌类别"_s, {}, u"the hand tags' types, a property of the tag's row"_s, C::Panel,
         u"按房间类别及项目部门统计"_s},
        {u"frmRptSumPrice_AcDepart"_s, u"入帐部门"_s, of(u"Depart_Name"_s, u"Orders"_s), {}, C::Department,
         u"项目明细统计表(入帐部门)"_s},
        {u"frmRptSumPrice_AcDepart"_s, u"收款员"_s, {}, u"the cashiers by their role's cashier flag, a property of the operator's row"_s},
        {u"frmRptSumPrice_Group"_s, u"收款员"_s, of(u"RecvUser"_s, u"Orders"_s)},
        {u"frmRptSumContract_Order"_s, u"合约单位"_s, {}, contract},
        {u"frmRptSumContract_SaleUser"_s, u"合约单位"_s, {}, contract},
        {u"frmRptSumContract_ARList"_s, u"合约单位"_s, {}, contract},
        {u"frmRptSumContract_ARList"_s, u"收款方式"_s,
         u"SELECT PayMentCode AS k FROM Other_RecvList WHERE RecvType='合约单位挂帐收款'"_s},
        {u"frmCard_ACList"_s, u"卡类型"_s, of(u"CardType"_s, u"Cards"_s)},
        {u"frmCard_ACList"_s, u"操作员"_s, of(u"UserCode"_s, u"Card_ACList"_s)},
        {u"frmCard_ACList"_s, u"收款方式"_s,
         u"SELECT PayMentCode AS k FROM Other_RecvList WHERE RecvType='贵宾卡充值' OR RecvType='贵宾卡发行'"_s},
        {u"frmCard_Item_UseList"_s, u"操作员"_s, of(u"UserCode"_s, u"Card_Item_UseList"_s)},
        {u"frmCard_JFExchange_QueryList"_s, u"兑换模板"_s, of(u"TemplateName"_s, u"Card_JFExchangeList"_s)},
        {u"frmCard_JFExchange_QueryList"_s, u"操作员"_s, of(u"UserCode"_s, u"Card_JFExchangeList"_s)},
        {u"frmCard_QueryQianKuan"_s, u"卡类型"_s, of(u"CardType"_s, u"Cards"_s)},
        {u"frmCardHis"_s, u"卡类型"_s, u"SELECT c.CardType AS k FROM Cards c INNER JOIN Card_UseList u ON u.CardNo=c.CardNo"_s},
        {u"frmCardHis"_s, u"操作员"_s, of(u"RecvUser"_s, u"Card_UseList"_s)},
        {u"frmRC_OptList"_s, u"操作类别"_s, {}, ownEntries},
        {u"frmRC_OptList"_s, u"工作站"_s, {}, u"the sites the centre shares cards with, each a station's own row"_s},
        {u"frmRC_OptList"_s, u"卡类型"_s, {}, u"the card types of the site chosen, as that site names them"_s},
        {u"frmRC_OptList"_s, u"操作员"_s,
         u"SELECT UserCode AS k FROM CardShare_Client_OptList WHERE SourceWKID=(SELECT MAX(WorkStationID) FROM"
         " CardShare_Client_Workstation_OwnSet)"_s},
        {u"frmRC_WKSum"_s, u"操作类别"_s, {}, ownEntries},
        {u"frmRC_WKSum"_s, u"工作站"_s, {}, u"the statement is made for each site of the list"_s},
        {u"frmQuery_EvaluateList"_s, u"评价类别"_s, {}, ownEntries},
        {u"frmQuery_EvaluateList"_s, u"房号"_s, of(u"HouseCode"_s, u"Evaluation_List"_s)},
        {u"frmQuery_LockOptLog"_s, u"操作类别"_s, of(u"OptType"_s, u"Lock_OptLog"_s)},
        {u"frmQuery_LockOptLog"_s, u"房号"_s, of(u"HouseCode"_s, u"Lock_OptLog"_s)},
        {u"frmRptDianZhong_Analyse"_s, u"操作员"_s, of(u"RequestUser"_s, u"Lock_OptLog"_s)},
        {u"frmQuery_BookingList"_s, u"房间"_s, {}, u"a booking's rooms are a text of its own, matched in part"_s},
        {u"frmQuery_BookingList"_s, u"状态"_s, {}, ownEntries},
        {u"frmQuery_BookingList"_s, u"接待人"_s, of(u"ReceptionUser"_s, u"Pkf"_s)},
        {u"frmQuery_BookingList"_s, u"预约人"_s, of(u"BookingUser"_s, u"Pkf"_s)},
        {u"frmQuery_BookingList"_s, u"操作人"_s, of(u"UserCode"_s, u"Pkf"_s)},
        {u"frmSumRequest"_s, u"房号"_s, of(u"HouseCode"_s, u"Request_Service"_s)},
        {u"frmSumRequest"_s, u"请求人"_s, of(u"Request_UserCode"_s, u"Request_Service"_s)},
        {u"frmHandSR_List"_s, u"状态"_s, {}, ownEntries},
        {u"frmGroup_Booking"_s, u"团体名称"_s, of(u"GroupName"_s, u"Group_Booking"_s)},
        {u"frmGroup_Query"_s, u"团体名称"_s, of(u"GroupName"_s, u"Group_Booking"_s)},
        {u"frmGroup_TCPay_List"_s, u"团体名"_s, of(u"GroupName"_s, u"Group_Booking"_s)},
        {u"frmGroup_TCPay_List"_s, u"操作员"_s, of(u"UserCode"_s, u"Group_TC_PayMoney"_s)},
        {u"frmCoupon"_s, u"类型"_s, of(u"CouponType"_s, u"Coupons"_s)},
        {u"frmEmp_SumZS"_s, u"工种"_s, {}, u"the technicians counted by their job kind, a property of the technician's row"_s},
        {u"frmEmp_SumZS"_s, u"技师部门"_s, {}, u"the technicians counted by their department, a property of the technician's row"_s},
        {u"frmEmp_SZS"_s, u"技师号"_s, of(u"EmpCode"_s, u"Emp_ShangZhongShu"_s)},
        {u"frmEmp_SZS_List"_s, u"技师号"_s, of(u"EmpCode"_s, u"Emp_ShangZhongShu_List"_s)},
        {u"frmEmpGongZi_List"_s, u"技师号"_s, of(u"EmpCode"_s, u"EmpGongZi_OrderList"_s)},
        {u"frmEmpGongZi_List"_s, u"项目"_s, of(u"PriceName"_s, u"EmpGongZi_OrderList"_s)},
        {u"frmEmpGongZi_List"_s, u"上钟类别"_s, of(u"WorkSele"_s, u"EmpGongZi_OrderList"_s)},
        {u"frmEmpGongZi_List"_s, u"结帐说明"_s, {}, ownEntries},
        {u"frmEmpGongZi_Sum"_s, u"部门"_s, of(u"Depart_Name"_s, u"EmpGongZi_Sum"_s)},
        {u"frmEmpGongZi_Sum"_s, u"技师"_s, of(u"EmpCode"_s, u"EmpGongZi_Sum"_s)},
        {u"frmEmpGongZi_Sum"_s, u"项目"_s, of(u"ItemName"_s, u"EmpGongZi_Sum"_s)},
        {u"frmEmp_SumZS"_s, u"时间类别"_s, {}, ownEntries},
        {u"frmEmp_SumZS"_s, u"统计模板"_s, {}, u"the statistics' templates, a set-up of the window, not a condition of the lines"_s},
        {u"frmEmp_SumZS"_s, u"性别"_s, {}, ownEntries},
        {u"frmEmp_SumZS"_s, u"在/离职"_s, {}, ownEntries},
        {u"frmrepEmpZh"_s, u"项目类别"_s, of(u"ItemKind"_s, u"EmpMoney"_s)},
        {u"frmQHoliday"_s, u"员工工号"_s, ofEach(u"EmpCode"_s, personRecords)},
        {u"frmQHoliday"_s, u"员工姓名"_s, ofEach(u"EmpName"_s, personRecords)},
        {u"frmHoliday"_s, u"原因"_s, of(u"KindType"_s, u"PersonHoliday"_s)},
        {u"frmHoliday"_s, u"经手人"_s, of(u"Sanction_User"_s, u"PersonHoliday"_s)},
        {u"frmHoliday"_s, u"状态"_s, {}, ownEntries},
        {u"frmRealWork"_s, u"月度:"_s, {}, u"the months up to this one, entries of its own"_s},
        {u"frmEMP_Penalty"_s, u"状态"_s, {}, ownEntries},
        {u"frmEMP_Penalty_Print"_s, u"状态"_s, {}, ownEntries},
        {u"frm_SEmp_Holiday"_s, u"原因"_s, of(u"KindType"_s, u"S_Emp_Holiday"_s)},
        {u"PersonnelReportWindow"_s, u"选定部门"_s, {},
         u"the staff counted by their department, a property of the staff member's row; a department a staff member "
         "holds is never deleted (its code tree refuses it) and a renamed one is renamed on the staff rows"_s},
        {u"B_Salary"_s, u"部门名称:"_s, {},
         u"the salary rows picked by the staff member's department, which the sheet reads from the staff member's row"_s},
        {u"B_S_Item"_s, u"薪资表名:"_s, {}, u"the salary sheet whose items are set up, a choice of the set-up, not a condition"_s},
        {u"frmCard"_s, u"卡类型"_s, cards},
        {u"frmCard"_s, u"状态"_s, {}, ownEntries},
        {u"frmCard_DelLost"_s, u"卡类型"_s, cards},
        {u"frmCard_ChangeMoney"_s, u"卡类型"_s, cards},
        {u"frmCard_SumAll"_s, u"卡类型"_s, cards},
        {u"frmCard_SumSEBalance"_s, u"卡类型"_s, cards},
        {u"frmCard_SumUseTimes"_s, u"卡类型"_s, cards},
        {u"frmCard_SumUseTimes"_s, u"赠送金额"_s, {}, ownEntries},
        {u"frmCard_SumUseTimes"_s, u"使用次数"_s, {}, ownEntries},
        {u"frmCard_SumUseTimes"_s, u"积分"_s, {}, ownEntries},
        {u"frmCard_SumUseTimes"_s, u"余额"_s, {}, ownEntries},
        {u"frmCard_ACList"_s, u"操作类型"_s, {}, ownEntries},
        {u"frmCard_QueryQianKuan"_s, u"收款情况"_s, {}, ownEntries},
        {u"frmCard_Item_UseList"_s, u"项目名称"_s,
         u"SELECT %1 AS k FROM Card_Item_UseList"_s.arg(
             DBConn().dialect().concat({u"CASE WHEN PriceType='保健' THEN 'S' ELSE 'C' END"_s, u"PriceID"_s}))},
        {u"frmCard_Item_UseList"_s, u"项目类型"_s, {}, ownEntries},
        {u"frmCard_Item_UseList"_s, u"赠送项目"_s, {}, ownEntries},
        {u"frmCard_Item_UseList"_s, u"操作类型"_s, {}, ownEntries},
        {u"frmCoupon"_s, u"状态"_s, {}, ownEntries},
        {u"frmRptDianZhong_Analyse"_s, u"操作次数"_s, {}, ownEntries},
        {u"frmRptSumContract_ARList"_s, u"收款状态"_s, {}, ownEntries},
        {u"frmGroup_QueryPay"_s, u"团体预约记录"_s, {},
         u"the group bookings about this hour, each a booking itself, not a catalogue row"_s},
        {u"frmEmpLoy_OutJob_List"_s, u"在/离职"_s, {}, ownEntries},
        {u"frmEmploy"_s, u"工  种"_s, {}, catalogueWindow},
        {u"frmEmploy"_s, u"在/离职"_s, {}, ownEntries},
        {u"A_Employee"_s, u"部门"_s, {}, catalogueWindow},
        {u"frmSet_Price"_s, u"项目分类"_s, {}, catalogueWindow},
    };
    return all;
}

ListCheck::ListCheck(Database &db)
{
    // The held codes are read once, when the object is made. Rows written to the history
    // afterwards are not in them, so the object has to be made once the history stands as the
    // windows will show it.
    for (const ConditionList &l : conditionLists()) {
        if (l.held.isEmpty())
            continue;
        // Wrapping the query is what makes the alias k a must for each entry. Nulls go here and
        // blank texts in the loop below, since neither is a code that a list could offer.
        const Recordset r = db.query(u"SELECT DISTINCT x.k FROM (%1) x WHERE x.k IS NOT NULL"_s.arg(l.held));
        QStringList values;
        for (int i = 0; i < r.recordCount(); ++i)
            if (const QString v = r.valueAt(i, 0).toString().trimmed(); !v.isEmpty())
                values << v;
        m_held.insert(l.window + u" / "_s + l.list, values);
    }
}

namespace {
// a drop-down that picks rows: a condition box, any drop-down of a query panel, or one whose first
// entry is "(全部)" (whatever widget the window builds it with)
bool isCondition(const QComboBox *box)
{
    if (qobject_cast<const ConditionBox *>(box) || (box->count() > 0 && box->itemText(0) == ConditionBox::AllEntry))
        return true;
    // Any ancestor counts, not just the direct parent, so a drop-down in a nested layout widget of
    // the query panel is found too.
    for (const QWidget *w = box->parentWidget(); w; w = w->parentWidget())
        if (w->objectName() == u"queryPanel"_s)
            return true;
    return false;
}
}

// May be called for many windows, and again for the same class: what the lists offer is added up
// under the class and label, so a value counts as offered when any of these calls met it.
void ListCheck::check(QWidget *window)
{
    if (!window)
        return;
    const QString cls = QString::fromLatin1(window->metaObject()->className());
    for (QComboBox *box : window->findChildren<QComboBox *>()) {
        const QString key = cls + u" / "_s + box->accessibleName();
        const auto known = std::find_if(conditionLists().begin(), conditionLists().end(), [&](const ConditionList &l) {
            return l.window == cls && l.list == box->accessibleName();
        });
        // A drop-down missing from the table is reported only if it looks like a condition; other
        // drop-downs, such as those of an edit form, are passed over.
        if (known == conditionLists().end()) {
            if (isCondition(box))
                m_unknown.insert(key);
            continue;
        }
        // Fetching the entry creates it even when the box is empty. That way faults() still goes
        // over the list and reports each code the history holds, where a list without an entry
        // would be passed over.
        QSet<QString> &offered = m_offered[key];
        for (int i = 0; i < box->count(); ++i) {
            // The code behind an entry is compared, and its text only where it has no code. An
            // entry that shows a name but carries 01 is thus recorded as 01, as the history's rows
            // hold it.
            const QString code = box->itemData(i).toString();
            offered.insert((code.isEmpty() ? box->itemText(i) : code).trimmed().toCaseFolded());
        }
    }
    // the choice lists a window opens over itself to pick rows by (the table names them; the other
    // pick panels edit a code list of a set-up row)
    for (PickListPanel *panel : window->findChildren<PickListPanel *>()) {
        if (!panel->isVisible())
            continue;
        // The panel is asked for list after list until it has no more; its lists are told apart by
        // their label's text, which takes the place of a drop-down's accessible name in the key.
        for (int l = 0; panel->list(l); ++l) {
            const QString key = cls + u" / "_s + (panel->listLabel(l) ? panel->listLabel(l)->text() : QString());
            if (std::none_of(conditionLists().begin(), conditionLists().end(),
                             [&](const ConditionList &c) { return c.window + u" / "_s + c.list == key; }))
                continue;
            QSet<QString> &offered = m_offered[key];
            // Only the data under Qt::UserRole is taken here, with no fallback to the text, so an
            // entry without a code is recorded as an empty string and matches no held value.
            for (int i = 0; i < panel->list(l)->count(); ++i)
                offered.insert(panel->list(l)->item(i)->data(Qt::UserRole).toString().trimmed().toCaseFolded());
        }
    }
}

// Answers from the codes read at construction, without regard to case or outer blanks. A list that
// is not in the table, or has only a reason there, holds nothing and gives false.
bool ListCheck::holds(const QString &list, const QString &value) const
{
    return m_held.value(list).contains(value.trimmed(), Qt::CaseInsensitive);
}

QStringList ListCheck::faults() const
{
    QStringList out;
    for (const QString &key : m_unknown)
        out << key + u": a condition list the census does not know"_s;
    // Only lists that check() met are gone over, so one whose window was never opened brings no
    // fault here. Both sides are case-folded, so "a01" in the history is met by an offered "A01".
    for (auto it = m_offered.begin(); it != m_offered.end(); ++it)
        for (const QString &v : m_held.value(it.key()))
            if (!it->contains(v.toCaseFolded()))
                out << u"%1: does not offer %2, which its history holds"_s.arg(it.key(), v);
    return out;
}

QStringList deleteBusiestRows(Database &db, const QString &loginUser)
{
    // Taken before the loop at the end of the choosing and before any deletion, because it joins
    // the checkout lines to item rows that are about to go.
    const QString department = departmentDeletedWhole(db);
    // each table's busiest row, found before any is deleted (a job kind by its technicians' lines)
    const QString most = u" ORDER BY COUNT(*) DESC, 1 DESC"_s;
    using namespace CatalogueCodes;
    // each catalogue, and its codes in the month's history: one per row of history
    const std::pair<Kind, QString> uses[] = {
        {Item, u"SELECT PriceID FROM Orders"_s},
        {Item, u"SELECT PriceID FROM Center_Orders"_s},
        {CardType, u"SELECT c.CardType FROM Card_UseList u INNER JOIN Cards c ON c.CardNo=u.CardNo"_s},
        {PayMent, u"SELECT PayMentCode FROM Bills_Currency"_s},
        {Currency, u"SELECT CurrencyId FROM Bills_Currency"_s},
        {RoomType, u"SELECT h.HouseType FROM Orders o INNER JOIN Houses h ON h.HouseCode=o.HouseCode"_s},
        {Technician, u"SELECT EmpCode FROM Orders"_s},
        {Staff, u"SELECT EMPCODE FROM S_Salary"_s},
        {Operator, u"SELECT RecvUser FROM Orders WHERE RecvUser<>?"_s},
        {Department, u"SELECT Depart_Name FROM Orders"_s},
        {JobKind, u"SELECT e.JobCode FROM Orders o INNER JOIN Employee e ON e.EmpCode=o.EmpCode"_s},
    };
    // The codes are all chosen in one loop and deleted in the next. Choosing and deleting in turn
    // would let an earlier deletion sway a later choice, as the job kind is found through the
    // technicians' rows.
    QList<std::pair<Kind, QVariant>> codes;
    for (const auto &[kind, sql] : uses) {
        // The column is cut out of the query's text: from "SELECT c.CardType FROM ..." the second
        // word is c.CardType, and the part after the dot gives x.CardType. A query added above
        // therefore has to name one column, without blanks in it, right after SELECT.
        const QString code = u"x."_s + sql.section(u' ', 1, 1).section(u'.', -1);
        // A number key is only tested for null, as comparing it with an empty text makes no sense
        // in each dialect; for a text key <>'' drops nulls as well, since a comparison with null
        // is not true.
        const QString grouped = u"SELECT * FROM (%1) x WHERE %2 GROUP BY %3"_s.arg(
            sql, table(kind).numberKey ? code + u" IS NOT NULL"_s : code + u"<>''"_s, code);
        // Only the operators' query holds a question mark. It takes the user logged in, who is
        // thus never chosen, however many of the checkout lines are that user's own.
        codes.append({kind, busiest(db, grouped + most, sql.contains(u'?') ? QVariantList{loginUser} : QVariantList())});
    }
    QStringList out;
    for (const auto &[kind, code] : codes) {
        const Table &t = table(kind);
        // Only a deletion that removed a row is listed. Where one item is the busiest in both
        // Orders and Center_Orders, the second attempt finds nothing and the item is named once.
        // The form, the kind's word, a blank and the code, is what labelsAndNames() takes apart
        // again.
        if (!code.isNull() && db.exec(u"DELETE FROM %1 WHERE %2=?"_s.arg(t.table, t.key), {code}) > 0)
            out << t.word + u' ' + code.toString();
    }
    // and the items of a department, one by one as the catalogue window deletes them
    const Recordset items = db.query(u"SELECT PriceID FROM Prices WHERE Depart_Name=? ORDER BY PriceID"_s, {department});
    // The items were read after the deletions above, so one already removed as the busiest is not
    // among them and is not named twice.
    for (int i = 0; i < items.recordCount(); ++i)
        if (db.exec(u"DELETE FROM Prices WHERE PriceID=?"_s, {items.valueAt(i, 0)}) > 0)
            out << table(Item).word + u' ' + items.valueAt(i, 0).toString();
    return out;
}

// Goes from the earlier book to the later one: a reading that only the later book has is not
// reported. For each reading the first kind of difference found ends the comparison, in the order
// missing, rows, sums.
QStringList differences(const Book &before, const Book &after)
{
    QStringList out;
    // A job counts as told when one of its messages after the deletion holds this phrase. The
    // whole job is then passed over, since the program has announced that its figures lack
    // something.
    const auto told = [&](const QString &job) {
        const QStringList said = after.told.value(job);
        return std::any_of(said.begin(), said.end(), [](const QString &t) { return t.contains(u"已被删除，其"_s); });
    };
    // the windows that report a catalogue itself, not history: the staff's headcount by department,
    // sex and education counts the staff member deleted no more; the operators' window lists the login
    // history of the operator its list starts with, another one once that operator is deleted
    static const QStringList catalogueReports{u"人事日报..."_s, u"人事月报..."_s, u"用户登录信息"_s};
    for (auto it = before.readings.begin(); it != before.readings.end(); ++it) {
        const QString job = it.key().section(u" | "_s, 0, 0);
        if (told(job) || catalogueReports.contains(job))
            continue;
        const auto other = after.readings.constFind(it.key());
        if (other == after.readings.constEnd()) {
            out << it.key() + u": not read with the rows deleted"_s;
            continue;
        }
        // With a different number of rows the sums would mostly differ too, so only the rows are
        // named.
        if (other->rows != it->rows) {
            out << u"%1: %2 rows, %3 with the rows deleted"_s.arg(it.key()).arg(it->rows).arg(other->rows);
            continue;
        }
        // A total missing from the later reading comes back as NaN. Every comparison with NaN is
        // false, so the negated test reports it, where a plain ">= 0.005" would let it pass. The
        // margin absorbs rounding: 12.340 against 12.344 passes, 12.34 against 12.35 is reported.
        // One differing total per reading is enough.
        for (auto s = it->sums.begin(); s != it->sums.end(); ++s)
            if (const double d = other->sums.value(s.key(), std::nan("")); !(std::abs(d - *s) < 0.005)) {
                out << u"%1: %2 totals %3, %4 with the rows deleted"_s.arg(it.key(), s.key()).arg(*s, 0, 'f', 2).arg(d, 0, 'f', 2);
                break;
            }
    }
    return out;
}


const QList<Label> &labels()
{
    // Each entry holds a job, a column, the kind of catalogue row and the text the column has to
    // show once that row is gone. The entry also makes readShown() keep the column's texts, so a
    // label added here is only checked in books recorded afterwards.
    static const QList<Label> all{{u"按房间类别及项目部门统计"_s, u"房间类型"_s, CatalogueCodes::RoomType, u"未定义房间"_s}};
    return all;
}

// Takes up what differences() does not look at: names that turned blank and codes shown bare. The
// deleted rows come as deleteBusiestRows() lists them; a reading without a counterpart in the
// earlier book is skipped, as there is nothing to hold it against.
QStringList labelsAndNames(const Book &before, const Book &after, const QStringList &deleted)
{
    QStringList out;
    for (auto it = after.readings.begin(); it != after.readings.end(); ++it) {
        const auto was = before.readings.constFind(it.key());
        if (was == before.readings.constEnd())
            continue;
        // Blanks are compared only between equal numbers of rows, and only an increase counts, so
        // cells that were blank before the deletion are no fault. A caption the earlier reading
        // lacks counts as zero blanks.
        if (was->rows == it->rows)
            for (auto b = it->blanks.begin(); b != it->blanks.end(); ++b)
                if (*b > was->blanks.value(b.key()))
                    out << u"%1: %2 blank cells of %3, %4 before the deletion"_s.arg(it.key()).arg(*b).arg(b.key()).arg(
                        was->blanks.value(b.key()));
        const QString job = it.key().section(u" | "_s, 0, 0);
        for (const Label &l : labels()) {
            if (l.job != job || !it->texts.contains(l.column))
                continue;
            // The blank belongs to the prefix, so that a kind whose word merely begins with this
            // one does not match, and the rest of the text is the code, with any blanks of its
            // own.
            const QString word = CatalogueCodes::table(CatalogueCodes::Kind(l.kind)).word + u' ';
            for (const QString &d : deleted) {
                if (!d.startsWith(word))
                    continue;
                const QString code = d.mid(word.size());
                const QStringList &shown = it->texts.value(l.column);
                // For a deleted room type 03 the column has to show 未定义房间 and no 03. A cell with
                // 03 gives the first fault; neither of the two in a list with rows gives the
                // second. A list without rows cannot show the label and is let be.
                if (shown.contains(code))
                    out << u"%1: %2 shows the deleted code %3, not \"%4\""_s.arg(it.key(), l.column, code, l.label);
                else if (!shown.contains(l.label) && it->rows > 0)
                    out << u"%1: %2 shows no \"%3\" for the deleted %4"_s.arg(it.key(), l.column, l.label, d);
            }
        }
    }
    return out;
}

// Plants two rows for each year, month and ItemFlag found, one with a null staff code and one with
// an empty one: three such groups give six rows. The ones and twos in S0 to S5 tell the two sorts
// apart. The result has to be kept and handed to removePlanted().
qint64 plantStafflessSalaries(Database &db)
{
    // Read before the insertion, as it marks the border between the rows that were there and the
    // planted ones; an empty table gives 0, and then nothing is planted either.
    const qint64 after = db.scalar(u"SELECT COALESCE(MAX(id),0) FROM S_Salary"_s).toLongLong();
    db.exec(u"INSERT INTO S_Salary (year, month, ItemFlag, EMPCODE, S0, S1, S2, S3, S4, S5)"
            " SELECT year, month, ItemFlag, NULL, 1, 1, 1, 1, 1, 1 FROM S_Salary GROUP BY year, month, ItemFlag"
            " UNION ALL SELECT year, month, ItemFlag, '', 2, 2, 2, 2, 2, 2 FROM S_Salary GROUP BY year, month, ItemFlag"_s);
    return after;
}

void removePlanted(Database &db, qint64 after)
{
    // Both conditions are needed: the id keeps rows without a staff code that stood there before,
    // and the empty code keeps staff rows that a job wrote after the planting.
    db.exec(u"DELETE FROM S_Salary WHERE id>? AND (EMPCODE IS NULL OR EMPCODE='')"_s, {after});
}

// Reads the pay files and removes them, so a second call reports only what was written in between.
// A file that cannot be opened is left in place and not listed.
PayFiles payFilesWritten(const QString &folder)
{
    PayFiles out;
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList({u"Sala_out*.txt"_s}, QDir::Files)) {
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        out.files << f.fileName();
        // The text is decoded before it is split, because a GBK character may have a second byte
        // in the ASCII range. A line counts as staffless when nothing but blanks stands before its
        // first comma: ",100" does, "A01,100" does not.
        const QString text = QStringDecoder("GBK").decode(file.readAll());
        for (const QString &line : text.split(u"\r\n"_s, Qt::SkipEmptyParts))
            if (line.section(u',', 0, 0).trimmed().isEmpty())
                out.stafflessLines << f.fileName() + u": "_s + line;
        // Closed before the removal, since Windows refuses to delete a file that is still open.
        file.close();
        QFile::remove(f.filePath());
    }
    return out;
}

// Held through a plain pointer that MidRunDeletion owns, so the destructor that deletes it has to
// stay in this file, where the type is complete.
struct MidRunDeletion::Station {
    explicit Station(const QString &path) : other(path) {}
    OtherStation other;
};

// The path is all that follows the first colon of the connection text, later colons included: from
// "x:C:/data/a.db" it takes "C:/data/a.db". The second connection thus works on the same database
// file as the program.
MidRunDeletion::MidRunDeletion(Database &db) : m_station(new Station(db.connectionText().section(u':', 1)))
{
    // the item the month's checkout lines use most of those still in the catalogue
    m_code = busiest(db, u"SELECT o.PriceID FROM Orders o WHERE EXISTS (SELECT 1 FROM Prices p WHERE p.PriceID=o.PriceID)"
                         " GROUP BY o.PriceID ORDER BY COUNT(*) DESC, 1 DESC"_s)
                 .toString();
    // the program holds its lock through a run: the station does not wait for it, and deletes later
    m_station->other.setBusyTimeout(0);
    // WHERE 1=0 copies the columns without any row, so the item can be put aside and brought back
    // whole. The table is temporary and belongs to the station's connection, which therefore has
    // to stay open from the deletion to endJob().
    m_station->other.exec(u"CREATE TEMP TABLE kept AS SELECT * FROM Prices WHERE 1=0"_s);
}

MidRunDeletion::~MidRunDeletion()
{
    // The watch goes first: it holds this object and uses its station, so a statement run after
    // the deletion below would otherwise reach freed memory.
    Database::setStatementWatch({});
    delete m_station;
}

void MidRunDeletion::beginJob()
{
    // The three flags describe one job only. Each beginJob() needs its endJob() before the next,
    // or an item still deleted would be forgotten here and not be put back.
    m_catalogueRead = m_deleted = m_locked = false;
    // Without an item in both the checkout lines and the catalogue there is nothing to delete, so
    // no watch is set and endJob() returns an empty text.
    if (m_code.isEmpty())
        return;
    static const QRegularExpression item(u"\\bPrices\\b"_s, QRegularExpression::CaseInsensitiveOption);
    Database::setStatementWatch([this](const QString &sql, const QVariantList &) {
        if (m_deleted)
            return;
        // This test stands before the one that sets m_catalogueRead, so a statement that reads
        // both the items and the history does not trigger the deletion itself. After "SELECT ...
        // FROM Prices" the next statement on Orders does; after a join of the two it takes one
        // more history statement.
        if (m_catalogueRead && readsHistory(sql)) {
            OtherStation &o = m_station->other;
            // The copy comes first and && stops at its failure, so the item is deleted only once a
            // row has been put aside. Success sets m_deleted, which keeps the watch from deleting
            // again in this job.
            if (o.exec(u"INSERT INTO temp.kept SELECT * FROM Prices WHERE PriceID=?"_s, {m_code}) > 0
                && o.exec(u"DELETE FROM Prices WHERE PriceID=?"_s, {m_code}) > 0)
                m_deleted = true;
            else {
                // Neither step waits for a lock, so a failure is expected while the program holds
                // it. The copy is cleared, or a later attempt would put the item aside twice, and
                // the next history statement tries again.
                m_locked = true;
                o.exec(u"DELETE FROM temp.kept"_s);
            }
        }
        if (item.match(sql).hasMatch())
            m_catalogueRead = true;
    });
}

QString MidRunDeletion::endJob()
{
    // Taken off before anything else, so that no statement run from here on can start a deletion
    // that nobody would undo.
    Database::setStatementWatch({});
    if (m_deleted) {
        OtherStation &o = m_station->other;
        // During the job the station gives up at once on a lock; putting the item back is worth
        // waiting for, so the wait is raised to 10000 and set back to 0 for the next job.
        o.setBusyTimeout(10000);
        const bool back = o.exec(u"INSERT INTO Prices SELECT * FROM temp.kept"_s) > 0;
        o.exec(u"DELETE FROM temp.kept"_s);
        o.setBusyTimeout(0);
        return back ? u"deleted mid-run"_s : u"deleted mid-run, not put back: "_s + o.error();
    }
    // Asked only when nothing was deleted: a job whose first attempt was locked out and whose
    // second succeeded counts as deleted. An empty text means that no attempt was made, for
    // instance because no history was read after the items.
    return m_locked ? u"kept from a mid-run deletion"_s : QString();
}
}
