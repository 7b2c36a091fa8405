#pragma once
#include <QString>

class Database;

// Making a new embedded database (the whole shared schema at the program's level) and its first
// operator; the dbinit tool's two commands. Both throw DbError with a readable text.
namespace DbInit {

// Refuses an existing file. Leaves the database open as DBConn.
void create(const QString &path);
// the kind rows of MS_Code that a new database starts with (kinds already there are kept)
void seedCodeKinds(Database &db);
// the query-condition dialog's field catalogue (Z_disp) of the staff register, unless it has one
void seedFieldCatalogue(Database &db);
// Adds an on-duty operator holding a role with the back-office flag (such a role is made when none
// exists). Refuses a code that is already taken. Opens the file as DBConn.
void addOperator(const QString &path, const QString &code, const QString &password, const QString &name);

}
