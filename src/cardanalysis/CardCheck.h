#pragma once
#include "core/data/Literals.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class ProgressReport;

// The card check: a period's issues and top-ups beside their ledger lines and payments, the receipts
// by payment method, the ledger lines and the balance roll-forward, as the operator's RptAllSum rows.
namespace CardCheck {

struct Filter {
    QDateTime start;
    QDateTime end;
    QStringList cardTypes;     // codes; none: every card type
    QList<int> workstations;   // ids; none: every workstation
};

// "时间:" + start + " 至 " + end
QString title(const Filter &f);
// Runs the check. Answers false, with nothing deleted or written, when the card register is empty.
// A failure (DbError) keeps the rows written before it.
bool run(const Filter &f, ProgressReport *progress = nullptr);
// the longest beginning of the text that fits the width in bytes (a double-byte character counts 2)
QString CutTxtLen(const QString &text, int width);

}
