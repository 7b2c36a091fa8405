#include "core/data/DbInit.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace DbInit {

void seedCodeKinds(Database &db)
{
    // the kind rows of the information codes, as the shared database brings them
    const char16_t *const kinds[][2] = {
        {u"B0", u"工种"}, {u"B1", u"员工级别"}, {u"B2", u"专业"}, {u"B4", u"职务"}, {u"B6", u"职称"},
        {u"B8", u"学历"}, {u"C2", u"外语"}, {u"C4", u"省份"}, {u"C6", u"国籍"}, {u"C8", u"民族"},
        {u"D2", u"离职原因"}};
    for (const auto &k : kinds)
        if (db.scalar(u"select count(*) from MS_Code where Kind=? and CodeLevel='0'"_s, {QString::fromUtf16(k[0])})
                .toInt() == 0)
            db.exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values (?,'',?,'0')"_s,
                    {QString::fromUtf16(k[0]), QString::fromUtf16(k[1])});
}

void seedFieldCatalogue(Database &db)
{
    // the fields the query-condition dialog offers for the staff register: the staff list's captions
    const char16_t *const fields[][3] = {
        {u"CODE", u"员工编号", u"TEXT"},          {u"Name", u"姓名", u"TEXT"},
        {u"LastName", u"别名", u"TEXT"},          {u"SEX", u"性别", u"TEXT"},
        {u"Bron_Date", u"出生日期", u"DATE"},     {u"IDCARD", u"身份证号", u"TEXT"},
        {u"Country", u"国籍", u"TEXT"},           {u"Nation", u"民族", u"TEXT"},
        {u"Height", u"身高", u"NUM"},             {u"Weight", u"体重", u"NUM"},
        {u"Education", u"学历", u"TEXT"},         {u"Special", u"专业", u"TEXT"},
        {u"School", u"毕业学校", u"TEXT"},        {u"Qualification", u"职称", u"TEXT"},
        {u"DEP_CODE", u"部门名称", u"TEXT"},      {u"Post", u"职务", u"TEXT"},
        {u"LevelB", u"级别", u"TEXT"},            {u"Kind_Code", u"工种", u"TEXT"},
        {u"InJob_Date", u"入职日期", u"DATE"},    {u"InMove_Date", u"转正日期", u"DATE"},
        {u"Contact_Date", u"合同终止日期", u"DATE"}, {u"Leave_Date", u"离职日期", u"DATE"},
        {u"Leave_Reason", u"离职原因", u"TEXT"},  {u"Now_Address", u"现住址", u"TEXT"},
        {u"Now_Tele", u"现住址电话", u"TEXT"},    {u"MoveTele", u"手机", u"TEXT"},
        {u"Email", u"Email", u"TEXT"},            {u"Bank_No", u"银行帐号", u"TEXT"},
        {u"Bron_Province", u"出生地省份", u"TEXT"}, {u"Other", u"备注", u"TEXT"},
        {u"CardNo", u"卡号", u"TEXT"}};
    if (db.scalar(u"select count(*) from Z_disp where [table]='S_Employee'"_s).toInt() > 0)
        return;
    for (const auto &f : fields)
        db.exec(u"insert into Z_disp ([table],Field,field_name,filed_type) values ('S_Employee',?,?,?)"_s,
                {QString::fromUtf16(f[0]), QString::fromUtf16(f[1]), QString::fromUtf16(f[2])});
}

void create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw DbError(u"%1 already exists; it is not overwritten."_s.arg(path));
    // built beside the target and renamed into place when complete: a failed or killed create
    // leaves nothing at the path
    const QString temp = path + u".creating-%1"_s.arg(QCoreApplication::applicationPid());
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
        seedCodeKinds(db);
        seedFieldCatalogue(db);
        // everything into the main file, so that the file alone is the database
        const Database::EmbeddedOnly own;
        db.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        db.exec(u"PRAGMA journal_mode=DELETE"_s);
        db.close();
    } catch (const DbError &) {
        db.close();
        removeTemp();
        throw;
    }
    if (QFileInfo::exists(temp + u"-wal"_s) || !QFile::rename(temp, path)) {
        removeTemp();
        throw DbError(u"%1 could not be put in place."_s.arg(path));
    }
    db.openSqlite(path);
}

void addOperator(const QString &path, const QString &code, const QString &password, const QString &name)
{
    if (!QFileInfo::exists(path))
        throw DbError(u"%1 does not exist; run create first."_s.arg(path));
    if (code.isEmpty() || code.size() > 6 || !Database::isPlainIdentifier(u"x"_s + code)
        || code.contains(u'_'))
        throw DbError(u"An operator code has 1 to 6 letters or digits."_s);
    if (password.isEmpty())
        throw DbError(u"The password must not be empty."_s);
    Database &db = DBConn();
    db.openSqlite(path);
    Transaction tx;
    if (db.scalar(u"select count(*) from Users where UserCode=?"_s, {code}).toInt() > 0)
        throw DbError(u"The operator %1 exists already."_s.arg(code));
    QVariant role = db.scalar(u"select min(RoleId) from Roles where HouTai<>0"_s);
    if (role.isNull()) {
        role = db.scalar(u"select COALESCE(max(RoleId),0)+1 from Roles"_s);
        db.exec(u"insert into Roles (RoleId,RoleName,RoleLevel,HouTai,KaiDan,ZhongFang,ShouYin) "
                               "values (?,?,?,1,0,0,0)"_s,
                {role, u"后台管理员"_s, 0});
    }
    db.exec(u"insert into Users (UserCode,ChineseName,RoleID,Availability,PassWord,OwnerPwd) "
                           "values (?,?,?,1,?,'')"_s,
            {code, name.isEmpty() ? code : name, role, password});
    tx.commit();
}

}
