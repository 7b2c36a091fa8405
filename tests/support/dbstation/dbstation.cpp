// A station on a database file, in a process of its own that a test can kill: opens the file as the
// program does (waiting at most MS for another program's lock), says "opened" and the connection's
// journal, then answers each line of its standard input:
//   count        the cards read: "counted N <journal>"
//   add N        N cards added in one transaction: "added N <journal>"
//   save FILE    a settings key saved at FILE: "written", or "refused <the refusal>"
// and ends with its input.
//
//   dbstation MS FILE
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/PrivateProfile.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

QString journal()
{
    const Database::EmbeddedOnly own;
    return DBConn().scalar(QStringLiteral("PRAGMA journal_mode")).toString();
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 3) {
        QTextStream(stderr) << "usage: dbstation MS FILE\n";
        return 2;
    }
    Database::BusyWait wait;
    wait.timeoutMs = app.arguments().at(1).toInt();
    Database::setBusyWait(wait);
    int added = 0;
    try {
        DBConn().openSqlite(app.arguments().at(2));
        say(QStringLiteral("opened ") + journal());
        for (std::string line; std::getline(std::cin, line);) {
            const QString command = QString::fromStdString(line);
            if (command == QStringLiteral("count")) {
                const int n = DBConn().scalar(QStringLiteral("select count(*) from Cards")).toInt();
                say(QStringLiteral("counted %1 ").arg(n) + journal());
            } else if (command.startsWith(QStringLiteral("add "))) {
                const int n = command.mid(4).toInt();
                Transaction tx;
                for (int k = 0; k < n; ++k, ++added)
                    DBConn().exec(QStringLiteral("insert into Cards values (?, ?)"),
                                  {QStringLiteral("S%1").arg(added), QStringLiteral("会员%1").arg(added)});
                tx.commit();
                say(QStringLiteral("added %1 ").arg(n) + journal());
            } else if (command.startsWith(QStringLiteral("save "))) {
                QString error;
                say(PrivateProfile::writeString(QStringLiteral("Login"), QStringLiteral("Server"), QStringLiteral("host2"),
                                                command.mid(5), &error)
                        ? QStringLiteral("written")
                        : QStringLiteral("refused ") + error);
            }
        }
    } catch (const DbError &e) {
        QTextStream(stderr) << "dbstation: " << e.text() << '\n';
        return 1;
    }
    DBConn().close();
    return 0;
}
