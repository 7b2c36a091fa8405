#include "core/data/BaseSchema.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace BaseSchema {

QList<Table> parse(const QString &text)
{
    QList<Table> out;
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        const int hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QStringList w = line.split(ws, Qt::SkipEmptyParts);
        if (w.first() == QLatin1String("table")) {
            out.append(Table{w.value(1), {}, {}});
            continue;
        }
        if (w.first() == QLatin1String("view")) {
            static const QRegularExpression head(QStringLiteral("^view\\s+\\S+\\s+"));
            const auto m = head.match(line);
            if (!m.hasMatch())
                throw DbError(QStringLiteral("schema: bad line %1: %2").arg(n + 1).arg(lines.at(n)));
            out.append(Table{w.at(1), {}, line.mid(m.capturedEnd())});
            continue;
        }
        if (out.isEmpty() || w.size() < 2)
            throw DbError(QStringLiteral("schema: bad line %1: %2").arg(n + 1).arg(lines.at(n)));
        Column c;
        c.name = w.at(0);
        c.type = w.at(1).toLower();
        for (int k = 2; k < w.size(); ++k) {
            const QString t = w.at(k).toLower();
            if (t == QLatin1String("default") && k + 1 < w.size())
                c.defaultValue = w.at(++k);
            else if (t == QLatin1String("not") && k + 1 < w.size() && w.at(k + 1).toLower() == QLatin1String("null")) {
                c.notNull = true;
                ++k;
            } else if (t == QLatin1String("key"))
                c.key = true;
            else if (t == QLatin1String("collate"))
                c.collate = true;
            else
                throw DbError(QStringLiteral("schema: bad word %1 on line %2").arg(w.at(k)).arg(n + 1));
        }
        out.last().columns.append(c);
    }
    return out;
}

void merge(QList<Table> &into, const QList<Table> &more)
{
    for (const Table &decl : more) {
        auto same = [&](const Table &x) { return x.name.compare(decl.name, Qt::CaseInsensitive) == 0; };
        auto it = std::find_if(into.begin(), into.end(), same);
        if (it == into.end()) {
            into.append(decl);
            continue;
        }
        for (const Column &c : decl.columns) {
            const bool known = std::any_of(it->columns.begin(), it->columns.end(), [&](const Column &x) {
                return x.name.compare(c.name, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                it->columns.append(c);
        }
    }
}

const QList<Table> &tables()
{
    static const QList<Table> all = [] {
        QList<Table> t;
        QDir dir(QStringLiteral(":/schema"));
        const QStringList files = dir.entryList({QStringLiteral("*.tables")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly))
                merge(t, parse(QString::fromUtf8(file.readAll())));
        }
        merge(t, SchemaUpgrade::finalShape());
        return t;
    }();
    return all;
}

const Table *find(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString columnType(const Column &c, const Dialect &d)
{
    const QString &t = c.type;
    static const QRegularExpression sized(QStringLiteral("^(varchar|nvarchar|char|nchar)\\((\\d+)\\)$"));
    const auto m = sized.match(t);
    if (t == QLatin1String("id"))
        return d.identityColumn();
    if (t == QLatin1String("money"))
        return d.moneyType();
    if (m.hasMatch())
        return d.isSqlite() ? t + QStringLiteral(" COLLATE CNCI") : t;
    if (t == QLatin1String("text") || t == QLatin1String("ntext"))
        return d.isSqlite() ? t + QStringLiteral(" COLLATE CNCI") : t;
    if (d.isSqlite()) {
        if (t == QLatin1String("float") || t == QLatin1String("real") || t.startsWith(QLatin1String("decimal")))
            return QStringLiteral("REAL");
        if (t == QLatin1String("image"))
            return QStringLiteral("BLOB");
    }
    return t;
}

QString columnDef(const Column &c, const Dialect &d)
{
    if (c.type == QLatin1String("id"))
        return c.name + u' ' + d.identityColumn();
    QString s = c.name + u' ' + columnType(c, d);
    if (d.isSqlServer()) {
        if (c.collate)
            s += QStringLiteral(" COLLATE Chinese_PRC_CI_AS");
        s += c.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
    } else if (c.notNull) {
        s += QStringLiteral(" NOT NULL");
    }
    if (!c.defaultValue.isEmpty())
        s += QStringLiteral(" DEFAULT (%1)").arg(c.defaultValue);
    return s;
}

QString createSql(const Table &t, const Dialect &d)
{
    if (t.isView())
        return QStringLiteral("CREATE VIEW %1 AS %2").arg(t.name, t.select);
    QStringList cols;
    QStringList keys;
    bool textImage = false;
    for (const Column &c : t.columns) {
        cols << columnDef(c, d);
        if (c.key)
            keys << c.name;
        textImage = textImage || c.type == QLatin1String("image") || c.type == QLatin1String("text")
            || c.type == QLatin1String("ntext");
    }
    if (!keys.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u','));
    return d.createTable(t.name, cols, textImage);
}

void create(Database &db)
{
    Transaction tx;   // one commit for the whole schema
    for (bool views : {false, true})
        for (const Table &t : tables())
            if (t.isView() == views && !db.tableExists(t.name))
                db.exec(createSql(t, db.dialect()));
    tx.commit();
}

}
