// Another station's start-up on a database file, in a process of its own: opens the file as the
// program does and makes the indexes of an older text order again (the start-up's first step), prints
// the unique keys that kept it from doing so and closes the file.
//
//   dbstart FILE
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: dbstart FILE\n";
        return 2;
    }
    try {
        DBConn().openSqlite(app.arguments().at(1));
        for (const QString &same : BaseSchema::reorder(DBConn()))
            QTextStream(stdout) << same << '\n';
    } catch (const DbError &e) {
        QTextStream(stderr) << "dbstart: " << e.text() << '\n';
        DBConn().close();
        return 1;
    }
    DBConn().close();
    return 0;
}
