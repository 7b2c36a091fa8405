#pragma once
#include "Handshake.h"

#include "core/data/Refusal.h"

#include <QString>
#include <functional>

// The login without its window: opening the database a connection-server reply names, the
// operator's checks, the login log and how the program ends. Database errors are thrown (DbError).
namespace LoginService {

// the connection texts the rest of the program reads (g().DBConnString, g().RptConnect)
QString connectionText(const Handshake::Reply &reply);
QString reportConnectText(const Handshake::Reply &reply);

// Opens the reply's database, an embedded file or SQL Server through ODBC, and reads the
// operators once. `beforeEmbeddedOpen` runs just before a file is opened (the window installs the
// lock wait there). A file that does not exist or cannot be written is refused, never created.
void openDatabase(const Handshake::Reply &reply, const std::function<void()> &beforeEmbeddedOpen = {});

// the boxes a refusal puts the cursor in
inline const QString CodeBox = u"code"_s;
inline const QString PasswordBox = u"password"_s;

struct Verdict {
    enum Kind {
        Passed,
        NoSuchCode,      // no operator on duty with this code
        WrongPassword,
        NoRight          // the operator's role may not use this program
    } kind = Passed;
    Check refusal;       // the message and the box, when not passed
};
// The operator's checks in their order; from the password check on, the operator's code, name
// and role are set in g() (also for NoRight).
Verdict check(const QString &code, const QString &password);

// Writes the login log row (adding the log's id and version columns where missing); answers the
// login time. A failed row does not stop the login.
QString recordLogin(const QString &code);
// Writes the logout time into this login's row; a failure is dropped (the program ends anyway).
void recordLogout(const QString &loginTime, const QString &code);

// How the program ends (the third failed try, the unloading). Tests replace it.
void setProgramEnd(std::function<void()> f);
void endProgram();
bool programEnded();
void resetProgramEnded();

}
