// dbinit: makes a new embedded database and its first operator.
//   dbinit create FILE
//   dbinit add-operator FILE CODE PASSWORD [NAME]
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/DbInit.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Exit status: 0 when the command is done, 1 when it throws a DbError, whose text goes to stderr,
// and 2 for a command line of the wrong shape, where neither DbInit call is made.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream err(stderr);
    const QString cmd = a.value(1);
    try {
        if (cmd == u"create"_s && a.size() == 3) {
            DbInit::create(a.at(2));
        } else if (cmd == u"add-operator"_s && (a.size() == 5 || a.size() == 6)) {
            // NAME may be left out: with only five arguments, the program's own included, value(5)
            // gives an empty name where at(5) would be out of range.
            DbInit::addOperator(a.at(2), a.at(3), a.at(4), a.value(5));
        } else {
            err << "usage: dbinit create FILE\n"
                   "       dbinit add-operator FILE CODE PASSWORD [NAME]\n";
            return 2;
        }
    } catch (const DbError &e) {
        err << "dbinit: " << e.text() << '\n';
        DBConn().close();
        return 1;
    }
    DBConn().close();
    return 0;
}
