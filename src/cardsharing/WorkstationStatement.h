#pragma once
#include "core/data/Staging.h"

#include <QList>
#include <QString>
#include <optional>

class ProgressReport;

// The workstation statement: the operations this site executed on other sites' cards (kind 1) and
// those other sites executed on this site's cards (kind 2), staged as the operator's RptAllSum rows.
namespace WorkstationStatement {

struct Site {
    int id = 0;
    QString name;
};

struct Input {
    QString from, to;              // "yyyy-MM-dd hh:mm:ss", both inclusive
    int ownId = 0;
    std::optional<int> optType;    // restricts kind 1 only
    std::optional<int> site;       // the other site, of both kinds
    QList<Site> sites;             // names for Depart_Name
};

struct Result {
    int rows = 0;
    QString title;                 // "<from> 至 <to>"
    Staging::RunMark mark;         // the run's rows, for the prints
};

inline const QString SummaryTemplate = QStringLiteral("RemoteCard_SumOpt.rpt");
inline const QString DetailTemplate = QStringLiteral("RemoteCard_SumOptList.rpt");

}

// Clears the operator's rows and stages the statement in one transaction, every row stamped with the
// server time taken once; a failure (DbError) leaves the previous rows as they were.
WorkstationStatement::Result StageWorkstationStatement(const WorkstationStatement::Input &in,
                                                       ProgressReport *progress = nullptr);
