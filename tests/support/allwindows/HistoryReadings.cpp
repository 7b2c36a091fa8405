#include "allwindows/HistoryReadings.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Recordset.h"
#include "core/ui/GridModelInfo.h"
#include "support/OtherStation.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    for (int k = 0; k <= CatalogueCodes::JobKind; ++k)
        names << CatalogueCodes::table(CatalogueCodes::Kind(k)).table;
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
    const QRegularExpression ref(u"\\b(?:"_s + refs.join(u'|') + u")\\."_s, QRegularExpression::CaseInsensitiveOption);
    // the outer select list, parted at its own commas
    QSet<QString> out;
    const qsizetype select = sql.indexOf(u"SELECT"_s, 0, Qt::CaseInsensitive);
    if (select < 0)
        return out;
    QStringList items;
    QString item;
    int depth = 0;
    for (qsizetype i = select + 6; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (depth == 0 && sql.mid(i, 6).compare(u" FROM "_s, Qt::CaseInsensitive) == 0)
            break;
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
    static const QRegularExpression names(u"名|部门|类别|类型|人$|员$|技师$"_s);
    static const QStringList itemsOwn{u"项目类型"_s, u"项目类别"_s};
    static const QList<std::pair<QString, QString>> rowsOwn{{u"技师提成管理"_s, u"部门"_s}, {u"生成员工薪资表"_s, u"部门名称"_s}};
    return names.match(caption).hasMatch() && !itemsOwn.contains(caption)
        && std::none_of(rowsOwn.begin(), rowsOwn.end(), [&](const auto &r) { return job.startsWith(r.first) && r.second == caption; });
}

QString viewName(const QTableView *v, int index)
{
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
    const Recordset r = db.query(sql, params);
    return r.recordCount() > 0 ? r.valueAt(0, 0) : QVariant();
}

}

void Book::beginJob(const QString &job)
{
    m_job = job;
    m_seen.clear();
}

void Book::keep(const QString &key, const Reading &r)
{
    const int n = m_seen[key]++;
    readings.insert(m_job + u" | "_s + key + u" #"_s + QString::number(n), r);
}

void Book::readLists(const QString &pressing)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        int index = 0;
        for (QTableView *v : top->findChildren<QTableView *>()) {
            if (!v->isVisible() || !v->model())
                continue;
            const auto *info = dynamic_cast<const GridModelInfo *>(v->model());
            const Recordset *rs = info ? info->gridRecordset() : nullptr;
            const QString key = pressing + u" | "_s + top->windowTitle() + u" / "_s + viewName(v, index++);
            if (rs && rs->isOpen()) {
                if (readsHistory(rs->source()) || rs->source().isEmpty()) {
                    Reading r = readingOf(*rs);
                    readShown(v, r);
                    keep(key, r);
                }
            } else if (!info) {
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
        if (v->isColumnHidden(c))
            continue;
        const QString caption = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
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
        if (names)
            r.blanks[caption] += blank;
        if (labelled)
            r.texts[caption] = QStringList(texts.begin(), texts.end());
    }
}

void Book::readPrint(const QString &pressing, const QString &print, const Recordset &rows)
{
    if (readsHistory(rows.source()))
        keep(pressing + u" | "_s + print, readingOf(rows));
}

void Book::heard(const QString &text)
{
    told[m_job] << text;
}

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
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(QJsonObject{{u"readings"_s, all}, {u"told"_s, heardOf}, {u"noted"_s, notes}})
                .toJson(QJsonDocument::Compact));
    return f.commit();
}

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
    readings.insert(other.readings);
    for (auto it = other.told.begin(); it != other.told.end(); ++it)
        told[it.key()] << *it;
    for (auto it = other.noted.begin(); it != other.noted.end(); ++it)
        noted[it.key()] << *it;
}

bool readsHistory(const QString &sql)
{
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_]*"_s);
    for (auto it = word.globalMatch(sql); it.hasNext();)
        if (historyTables().contains(it.next().captured().toLower()))
            return true;
    return false;
}

bool readsCatalogue(const QString &sql)
{
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_]*"_s);
    for (auto it = word.globalMatch(sql); it.hasNext();)
        if (CatalogueCodes::find(it.next().captured()))
            return true;
    return false;
}

QStringList deleteBusiestRows(Database &db, const QString &loginUser)
{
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
    QList<std::pair<Kind, QVariant>> codes;
    for (const auto &[kind, sql] : uses) {
        const QString code = u"x."_s + sql.section(u' ', 1, 1).section(u'.', -1);
        const QString grouped = u"SELECT * FROM (%1) x WHERE %2 GROUP BY %3"_s.arg(
            sql, table(kind).numberKey ? code + u" IS NOT NULL"_s : code + u"<>''"_s, code);
        codes.append({kind, busiest(db, grouped + most, sql.contains(u'?') ? QVariantList{loginUser} : QVariantList())});
    }
    QStringList out;
    for (const auto &[kind, code] : codes) {
        const Table &t = table(kind);
        if (!code.isNull() && db.exec(u"DELETE FROM %1 WHERE %2=?"_s.arg(t.table, t.key), {code}) > 0)
            out << t.word + u' ' + code.toString();
    }
    return out;
}

QStringList differences(const Book &before, const Book &after)
{
    QStringList out;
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
        if (other->rows != it->rows) {
            out << u"%1: %2 rows, %3 with the rows deleted"_s.arg(it.key()).arg(it->rows).arg(other->rows);
            continue;
        }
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
    static const QList<Label> all{{u"按房间类别及项目部门统计"_s, u"房间类型"_s, CatalogueCodes::RoomType, u"未定义房间"_s}};
    return all;
}

QStringList labelsAndNames(const Book &before, const Book &after, const QStringList &deleted)
{
    QStringList out;
    for (auto it = after.readings.begin(); it != after.readings.end(); ++it) {
        const auto was = before.readings.constFind(it.key());
        if (was == before.readings.constEnd())
            continue;
        if (was->rows == it->rows)
            for (auto b = it->blanks.begin(); b != it->blanks.end(); ++b)
                if (*b > was->blanks.value(b.key()))
                    out << u"%1: %2 blank cells of %3, %4 before the deletion"_s.arg(it.key()).arg(*b).arg(b.key()).arg(
                        was->blanks.value(b.key()));
        const QString job = it.key().section(u" | "_s, 0, 0);
        for (const Label &l : labels()) {
            if (l.job != job || !it->texts.contains(l.column))
                continue;
            const QString word = CatalogueCodes::table(CatalogueCodes::Kind(l.kind)).word + u' ';
            for (const QString &d : deleted) {
                if (!d.startsWith(word))
                    continue;
                const QString code = d.mid(word.size());
                const QStringList &shown = it->texts.value(l.column);
                if (shown.contains(code))
                    out << u"%1: %2 shows the deleted code %3, not \"%4\""_s.arg(it.key(), l.column, code, l.label);
                else if (!shown.contains(l.label) && it->rows > 0)
                    out << u"%1: %2 shows no \"%3\" for the deleted %4"_s.arg(it.key(), l.column, l.label, d);
            }
        }
    }
    return out;
}

qint64 plantStafflessSalaries(Database &db)
{
    const qint64 after = db.scalar(u"SELECT COALESCE(MAX(id),0) FROM S_Salary"_s).toLongLong();
    db.exec(u"INSERT INTO S_Salary (year, month, ItemFlag, EMPCODE, S0, S1, S2, S3, S4, S5)"
            " SELECT year, month, ItemFlag, NULL, 1, 1, 1, 1, 1, 1 FROM S_Salary GROUP BY year, month, ItemFlag"
            " UNION ALL SELECT year, month, ItemFlag, '', 2, 2, 2, 2, 2, 2 FROM S_Salary GROUP BY year, month, ItemFlag"_s);
    return after;
}

void removePlanted(Database &db, qint64 after)
{
    db.exec(u"DELETE FROM S_Salary WHERE id>? AND (EMPCODE IS NULL OR EMPCODE='')"_s, {after});
}

PayFiles payFilesWritten(const QString &folder)
{
    PayFiles out;
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList({u"Sala_out*.txt"_s}, QDir::Files)) {
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        out.files << f.fileName();
        const QString text = QStringDecoder("GBK").decode(file.readAll());
        for (const QString &line : text.split(u"\r\n"_s, Qt::SkipEmptyParts))
            if (line.section(u',', 0, 0).trimmed().isEmpty())
                out.stafflessLines << f.fileName() + u": "_s + line;
        file.close();
        QFile::remove(f.filePath());
    }
    return out;
}

struct MidRunDeletion::Station {
    explicit Station(const QString &path) : other(path) {}
    OtherStation other;
};

MidRunDeletion::MidRunDeletion(Database &db) : m_station(new Station(db.connectionText().section(u':', 1)))
{
    // the item the month's checkout lines use most of those still in the catalogue
    m_code = busiest(db, u"SELECT o.PriceID FROM Orders o WHERE EXISTS (SELECT 1 FROM Prices p WHERE p.PriceID=o.PriceID)"
                         " GROUP BY o.PriceID ORDER BY COUNT(*) DESC, 1 DESC"_s)
                 .toString();
    // the program holds its lock through a run: the station does not wait for it, and deletes later
    m_station->other.setBusyTimeout(0);
    m_station->other.exec(u"CREATE TEMP TABLE kept AS SELECT * FROM Prices WHERE 1=0"_s);
}

MidRunDeletion::~MidRunDeletion()
{
    Database::setStatementWatch({});
    delete m_station;
}

void MidRunDeletion::beginJob()
{
    m_catalogueRead = m_deleted = m_locked = false;
    if (m_code.isEmpty())
        return;
    static const QRegularExpression item(u"\\bPrices\\b"_s, QRegularExpression::CaseInsensitiveOption);
    Database::setStatementWatch([this](const QString &sql, const QVariantList &) {
        if (m_deleted)
            return;
        if (m_catalogueRead && readsHistory(sql)) {
            OtherStation &o = m_station->other;
            if (o.exec(u"INSERT INTO temp.kept SELECT * FROM Prices WHERE PriceID=?"_s, {m_code}) > 0
                && o.exec(u"DELETE FROM Prices WHERE PriceID=?"_s, {m_code}) > 0)
                m_deleted = true;
            else {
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
    Database::setStatementWatch({});
    if (m_deleted) {
        OtherStation &o = m_station->other;
        o.setBusyTimeout(10000);
        const bool back = o.exec(u"INSERT INTO Prices SELECT * FROM temp.kept"_s) > 0;
        o.exec(u"DELETE FROM temp.kept"_s);
        o.setBusyTimeout(0);
        return back ? u"deleted mid-run"_s : u"deleted mid-run, not put back: "_s + o.error();
    }
    return m_locked ? u"kept from a mid-run deletion"_s : QString();
}
}
