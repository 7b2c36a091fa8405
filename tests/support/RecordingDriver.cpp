#include "RecordingDriver.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

using namespace Qt::StringLiterals;

namespace {

class RecordingResult : public QSqlResult {
public:
    explicit RecordingResult(const RecordingDriver *d) : QSqlResult(d), m_driver(const_cast<RecordingDriver *>(d)) {}

protected:
    QVariant data(int i) override { return m_rows.value(at()).value(i); }
    bool isNull(int i) override { return data(i).isNull(); }
    bool reset(const QString &sql) override
    {
        setQuery(sql);
        return run(sql, {});
    }
    bool prepare(const QString &sql) override
    {
        setQuery(sql);
        return true;
    }
    bool exec() override { return run(lastQuery(), boundValues()); }
    bool fetch(int i) override
    {
        if (i < 0 || i >= m_rows.size())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(int(m_rows.size()) - 1); }
    int size() override { return int(m_rows.size()); }
    int numRowsAffected() override { return isSelect() ? -1 : m_affected; }
    QSqlRecord record() const override
    {
        QSqlRecord r;
        for (qsizetype c = 0; c < qMax(m_rows.value(0).size(), m_names.size()); ++c)
            r.append(QSqlField(m_names.value(c, u"c%1"_s.arg(c + 1)), m_rows.value(0).value(c).metaType()));
        return r;
    }

private:
    bool run(const QString &sql, const QVariantList &values)
    {
        m_driver->sent.append({sql, values});
        m_rows.clear();
        m_names.clear();
        try {
            if (m_driver->withSchema && sql.contains(u"from syscolumns"_s)) {
                m_names = {u"name"_s};
                if (const BaseSchema::Table *t = BaseSchema::find(values.value(0).toString()))
                    for (const BaseSchema::Column &c : t->columns)
                        m_rows.append({c.name});
            } else if (m_driver->answer) {
                m_rows = m_driver->answer(sql, values);
                if (m_driver->names)
                    m_names = m_driver->names(sql);
            }
            m_affected = m_driver->affected ? m_driver->affected(sql, values) : 1;
        } catch (const DbError &e) {
            // as QODBC tells it: the server's records, then the driver's own words
            setLastError(QSqlError(u"QODBC: Unable to execute statement"_s, e.said(), QSqlError::StatementError,
                                   e.codes()));
            return false;
        }
        setSelect(sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive) || sql.contains(u"SCOPE_IDENTITY"_s));
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }
    RecordingDriver *m_driver;
    QList<QVariantList> m_rows;
    QStringList m_names;   // of the result's columns (c1, c2, … where not given)
    int m_affected = 1;
};

} // namespace

RecordingDriver::RecordingDriver()
{
    setObjectName(u"recording server"_s);
}

bool RecordingDriver::hasFeature(DriverFeature f) const
{
    return f == Transactions || f == PreparedQueries || f == PositionalPlaceholders || f == QuerySize;
}

bool RecordingDriver::open(const QString &, const QString &, const QString &, const QString &, int, const QString &)
{
    setOpen(true);
    setOpenError(false);
    return true;
}

void RecordingDriver::close()
{
    setOpen(false);
}

QSqlResult *RecordingDriver::createResult() const
{
    return new RecordingResult(this);
}

bool RecordingDriver::beginTransaction()
{
    units << u"begin"_s;
    return true;
}

bool RecordingDriver::commitTransaction()
{
    units << u"commit"_s;
    return true;
}

bool RecordingDriver::rollbackTransaction()
{
    units << u"rollback"_s;
    return true;
}

QString RecordingDriver::literal(const QVariant &v)
{
    if (v.isNull())
        return u"NULL"_s;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return u"datetime '%1'"_s.arg(v.toDateTime().toString(v.toDateTime().time().msec() ? u"yyyy-MM-dd hh:mm:ss.zzz"_s
                                                                                          : u"yyyy-MM-dd hh:mm:ss"_s));
    case QMetaType::QString:
        return u"'%1'"_s.arg(v.toString().replace(u"'"_s, u"''"_s));
    default:
        return v.toString();
    }
}

QString RecordingDriver::Sent::rendered() const
{
    QStringList out;
    for (const QVariant &v : values)
        out << literal(v);
    return out.join(u", "_s);
}

QList<QVariantList> RecordingDriver::answeredFromTheFile(const QString &sql, const QVariantList &values)
{
    const Recordset rs = DBConn().query(sql, values);
    QList<QVariantList> out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < rs.fieldCount(); ++c)
            row << rs.valueAt(r, c);
        out << row;
    }
    return out;
}
