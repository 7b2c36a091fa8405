#pragma once
#include "core/data/Database.h"

#include <QStringList>
#include <QVariantList>

class RecordingDriver;

// Statements the program ran on the embedded database, sent again through SQL Server's bind path
// into a recording driver, and judged on what the server would be sent: no date as a text the
// login's date format reads (nor a date compared with a text), no text holding a character code
// page 936 lacks, or wider than the column it is written into, where it could be stored.
class ServerReplay {
public:
    ServerReplay();
    ~ServerReplay();
    ServerReplay(const ServerReplay &) = delete;
    ServerReplay &operator=(const ServerReplay &) = delete;

    // what the server would be sent wrong by the statement run with these values; `tried` counts
    // the texts put in a text's place
    QStringList judge(const QString &sql, const QVariantList &values, int *tried = nullptr);
    // the same for each statement, each finding with its statement and values; empty when none
    QStringList judgeAll(const QList<QPair<QString, QVariantList>> &statements);

private:
    QString send(const QString &sql, const QVariantList &values, QVariantList *got = nullptr);
    RecordingDriver *m_driver;   // the connection owns it
    Database m_db;
};
