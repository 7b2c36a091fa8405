#pragma once
// The tree's one literal style for headers too: u"…"_s makes a QString at compile time.
#include <QString>

using namespace Qt::StringLiterals;
