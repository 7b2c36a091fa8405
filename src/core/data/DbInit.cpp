#include "core/data/DbInit.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace DbInit {

void create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("%1 already exists; it is not overwritten.").arg(path));
    // built beside the target and renamed into place when complete: a failed or killed create
    // leaves nothing at the path
    const QString temp = path + QStringLiteral(".creating-%1").arg(QCoreApplication::applicationPid());
    auto removeTemp = [&] {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(temp + QLatin1String(suffix));
    };
    removeTemp();
    Database &db = DBConn();
    try {
        db.openSqlite(temp);
        BaseSchema::create(db);
        // a freshly made schema already has the final shape: the guard cannot fire
        SchemaUpgrade::UpgradeSchema(db);
        // everything into the main file, so that the file alone is the database
        const Database::EmbeddedOnly own;
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        db.close();
    } catch (const DbError &) {
        db.close();
        removeTemp();
        throw;
    }
    if (QFileInfo::exists(temp + QStringLiteral("-wal")) || !QFile::rename(temp, path)) {
        removeTemp();
        throw DbError(QStringLiteral("%1 could not be put in place.").arg(path));
    }
    db.openSqlite(path);
}

void addOperator(const QString &path, const QString &code, const QString &password, const QString &name)
{
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("%1 does not exist; run create first.").arg(path));
    if (code.isEmpty() || code.size() > 6 || !Database::isPlainIdentifier(QStringLiteral("x") + code)
        || code.contains(u'_'))
        throw DbError(QStringLiteral("An operator code has 1 to 6 letters or digits."));
    if (password.isEmpty())
        throw DbError(QStringLiteral("The password must not be empty."));
    Database &db = DBConn();
    db.openSqlite(path);
    Transaction tx;
    if (db.scalar(QStringLiteral("select count(*) from Users where UserCode=?"), {code}).toInt() > 0)
        throw DbError(QStringLiteral("The operator %1 exists already.").arg(code));
    QVariant role = db.scalar(QStringLiteral("select min(RoleId) from Roles where HouTai<>0"));
    if (role.isNull()) {
        role = db.scalar(QStringLiteral("select COALESCE(max(RoleId),0)+1 from Roles"));
        db.exec(QStringLiteral("insert into Roles (RoleId,RoleName,RoleLevel,HouTai,KaiDan,ZhongFang,ShouYin) "
                               "values (?,?,?,1,0,0,0)"),
                {role, QStringLiteral("后台管理员"), 0});
    }
    db.exec(QStringLiteral("insert into Users (UserCode,ChineseName,RoleID,Availability,PassWord,OwnerPwd) "
                           "values (?,?,?,1,?,'')"),
            {code, name.isEmpty() ? code : name, role, password});
    tx.commit();
}

}
