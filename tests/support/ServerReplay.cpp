#include "ServerReplay.h"

#include <limits>

#include "RecordingDriver.h"
#include "core/data/BaseSchema.h"
#include "core/data/DbError.h"
#include "core/data/SqlGuard.h"

using namespace Qt::StringLiterals;

namespace {

// a text holding a character code page 936 lacks
const QString kUncarried = u"A长\U0001F600"_s;

bool isDate(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return true;
    case QMetaType::QString:
        return SqlGuard::isDateTimeText(v.toString());
    default:
        return false;
    }
}

bool isTextType(const QString &type)
{
    return type.contains(u"char"_s) || type.endsWith(u"text"_s);
}

} // namespace

ServerReplay::ServerReplay() : m_driver(new RecordingDriver), m_db(u"replay"_s)
{
    m_db.openServerDriver(m_driver);
}

ServerReplay::~ServerReplay() = default;

QString ServerReplay::send(const QString &sql, const QVariantList &values, QVariantList *got)
{
    m_driver->sent.clear();
    try {
        const Database::EmbeddedOnly unlogged;   // a replay is no statement of the program's
        m_db.exec(sql, values);
    } catch (const TextRefused &) {
        return u"refused"_s;
    } catch (const NumberRefused &) {
        return u"refused"_s;
    } catch (const MoneyOverflow &e) {
        // a figure past what money holds that a statement would write is the program's refusal too
        return e.field().isEmpty() ? e.text() : u"refused"_s;
    } catch (const DbError &e) {
        return e.text();
    }
    if (m_driver->sent.isEmpty())
        return u"nothing sent"_s;
    if (got)
        *got = m_driver->sent.last().values;
    return {};
}

QStringList ServerReplay::judge(const QString &sql, const QVariantList &values, int *tried)
{
    QVariantList got;
    if (const QString why = send(sql, values, &got); !why.isEmpty())
        return {u"not sent with the values it ran with: %1"_s.arg(why)};
    const SqlGuard::Shape &shape = SqlGuard::shape(sql);
    QStringList out;
    // the send path judges a text by its parameter's place alone: one probe per place of its kind
    // (the rows of a many-row insert share theirs once the reading ties each row to its columns)
    QSet<QString> probed;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const QVariant sent = got.value(i);
        const SqlGuard::Param p = shape.params.value(i);
        const bool text = p.textOperand || (p.column && isTextType(p.column->type));
        const QString n = QString::number(i + 1);
        const QLatin1StringView sentType(sent.typeName());
        // a number beyond the column it is written into is refused before anything is sent
        if (p.number && !probed.contains(u"number "_s + p.table + u'.' + p.column->name)) {
            probed.insert(u"number "_s + p.table + u'.' + p.column->name);
            QVariantList probe = values;
            // float holds 1e308; nothing holds infinity
            probe[i] = p.column->type.startsWith(u"float"_s, Qt::CaseInsensitive)
                           ? std::numeric_limits<double>::infinity() : 1e308;
            if (tried)
                ++*tried;
            if (send(sql, probe).isEmpty())
                out << u"parameter %1: a number beyond %2.%3 (%4) reaches the server"_s.arg(n, p.table, p.column->name, p.column->type);
        }
        if (isDate(v) && !text && sent.typeId() != QMetaType::QDateTime)
            out << u"parameter %1: the date %2 goes as %3, read by the login's date format"_s.arg(n, v.toString(), sentType);
        if (isDate(v) && text && sent.typeId() != QMetaType::QString)
            out << u"parameter %1: the date %2 is compared with a text but goes as %3"_s.arg(n, v.toString(), sentType);
        // a text that cannot be stored: compared only, or bound for a column of numbers, date-times
        // or national characters
        if (sent.typeId() != QMetaType::QString || p.compared || (p.column && SqlGuard::codePageWidth(p.column->type) < 0))
            continue;
        const QString place = p.column ? u"%1.%2 %3%4%5"_s.arg(p.table, p.column->name).arg(p.assigned).arg(p.textOperand).arg(p.check)
                                       : u"unknown %1"_s.arg(p.check);
        if (probed.contains(place))
            continue;
        probed.insert(place);
        QVariantList probe = values;
        probe[i] = kUncarried;
        if (tried)
            ++*tried;
        if (send(sql, probe).isEmpty())
            out << u"parameter %1: a text holding a character code page 936 lacks reaches the server"_s.arg(n);
        const int width = p.column && p.assigned ? SqlGuard::codePageWidth(p.column->type) : 0;
        probe[i] = QString(width + 1, u'x');
        if (width > 0 && send(sql, probe).isEmpty())
            out << u"parameter %1: a text wider than %2.%3 (%4) reaches the server"_s.arg(n, p.table, p.column->name, p.column->type);
    }
    return out;
}

QStringList ServerReplay::judgeAll(const QList<QPair<QString, QVariantList>> &statements)
{
    QStringList out;
    for (const auto &[sql, values] : statements)
        if (const QStringList found = judge(sql, values); !found.isEmpty())
            out << u"%1\n    statement: %2\n    values: %3"_s.arg(found.join(u"\n"_s), sql,
                                                             RecordingDriver::Sent{sql, values}.rendered());
    return out;
}
