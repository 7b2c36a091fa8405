#include "LoginService.h"

#include "ConnectionClient.h"
#include "LoginSupport.h"
#include "OwnPwd.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Workstation.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace LoginService {

namespace {
std::function<void()> &programEndHandler()
{
    static std::function<void()> f = [] { QCoreApplication::exit(0); };
    return f;
}
bool g_programEnded = false;

bool flagSet(const QVariant &v)
{
    if (v.isNull())
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : v.toBool();
}
}

QString connectionText(const Handshake::Reply &r)
{
    return u"Provider=SQLOLEDB.1;Trusted Connection=no;"_s + u"Data Source="_s + r.dataSource + u';'
        + u"Initial Catalog="_s + r.database + u';' + u"User ID="_s + r.user + u';' + u"Password="_s
        + r.password + u';';
}

QString reportConnectText(const Handshake::Reply &r)
{
    return u"Dsn="_s + r.dataSource + u";Uid="_s + r.user + u";Pwd="_s + r.password + u";Dsq="_s + r.database;
}

void openDatabase(const Handshake::Reply &reply, const std::function<void()> &beforeEmbeddedOpen)
{
    const QString source = reply.dataSource;
    if (Database::isEmbeddedSource(source)) {
        // a path that names no file would otherwise create an empty database
        const QString path = Database::embeddedPath(source);
        if (!QFileInfo(path).isFile())
            throw DbError(u"数据库文件不存在："_s + path);
        const QString problem = Database::embeddedAccessProblem(path);
        if (!problem.isEmpty())
            throw DbError(problem);
        if (beforeEmbeddedOpen)
            beforeEmbeddedOpen();
        DBConn().openSqlite(path);
    } else {
        OdbcParams p = OdbcParams::fromDataSource(source);
        p.tdsVersion = ConnectionClient::setting(u"tds_version"_s, p.tdsVersion).toString();
        p.database = reply.database;
        p.user = reply.user;
        p.password = reply.password;
        DBConn().openOdbc(Database::odbcConnectionString(p));
    }
    DBConn().query(u"Select Count(UserCode) from Users"_s);
}

Verdict check(const QString &code, const QString &password)
{
    Recordset user = DBConn().query(
        u"SELECT password,ChineseName,RoleID,OwnerPwd FROM Users where Availability=1 and UserCode=?"_s, {code});
    if (user.isEmpty())
        return {Verdict::NoSuchCode, Refusal{u"无此工号, 请重新输入!"_s, CodeBox}};
    QString expected = user.text(u"password"_s);
    const QString own = user.text(u"OwnerPwd"_s);
    if (!own.isEmpty())
        expected = DecodeOwnPwd(own);
    if (password.trimmed() != expected.trimmed())
        return {Verdict::WrongPassword, Refusal{code + u"密码错误, 请重新输入!"_s, PasswordBox}};
    g().LoginUserCode = code;
    g().LoginUserName = user.text(u"ChineseName"_s);
    g().LoginRoleID = user.value(u"RoleID"_s).toString();
    Recordset role = DBConn().query(u"Select * From Roles Where RoleId=?"_s, {user.value(u"RoleID"_s)});
    if (role.isEmpty() || !flagSet(role.value(u"HouTai"_s)))
        return {Verdict::NoRight, Refusal{u"你无权限进入本系统"_s, QString()}};
    return {};
}

QString recordLogin(const QString &code)
{
    const QString loginTime = GetServerTime();
    // the shared database may lack the log's id and version (the embedded one has them); refused when there
    DBConn().execEach(DBConn().dialect().addIdentityColumn(u"Logs"_s, u"ID"_s, {u"AppVersion varchar(20) NULL"_s}));
    try {
        DBConn().exec(u"insert into Logs (LoginTime,UserCode,Operate,AppVersion,CmptName) Values (?,?,?,?,?)"_s,
                      {loginTime, code, Handshake::ProgramTitle, AppVersionText(), GetPCName()});
    } catch (const DbError &) {
        // the login log row is a record only: a failed insert does not stop the login
    }
    return loginTime;
}

void recordLogout(const QString &loginTime, const QString &code)
{
    try {
        DBConn().exec(u"update Logs set logouttime="_s + DBConn().dialect().nowDateTime()
                          + u" where LoginTime=? and UserCode=?"_s,
                      {loginTime, code});
    } catch (const DbError &) {
        // the program ends anyway; the log row keeps no logout time
    }
}

void setProgramEnd(std::function<void()> f)
{
    programEndHandler() = f ? std::move(f) : [] { QCoreApplication::exit(0); };
}

void endProgram()
{
    g_programEnded = true;
    programEndHandler()();
}

bool programEnded()
{
    return g_programEnded;
}

void resetProgramEnded()
{
    g_programEnded = false;
}

}
