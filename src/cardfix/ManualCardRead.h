#pragma once
#include "core/data/Refusal.h"

#include <QString>
#include <QStringList>

// Answering by hand a card-read request that no reader answered: the card's identification code
// written into the waiting request.
namespace ManualCardRead {

// the request types that may be answered here
QStringList answerableTypes();
// the unanswered requests of those types posted since `since` ("yyyy-mm-dd hh:mm:ss")
QString listSql();

// Writes the card's code into the request when it is still unanswered; a refusal otherwise (no
// such card, a card without a code, the request gone or answered meanwhile).
Check answer(int requestId, const QString &cardNo, const QString &now);

}
