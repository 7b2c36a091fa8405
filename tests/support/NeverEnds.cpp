#include "NeverEnds.h"

#include <QtGlobal>
#include <limits>

namespace NeverEnds {

int ms()
{
    static const int bound = [] {
        bool ok = false;
        const qint64 watchdog = qEnvironmentVariable("QTEST_FUNCTION_TIMEOUT").toLongLong(&ok);
        return int(qMin<qint64>((ok && watchdog > 0 ? watchdog : 300000) / 4, std::numeric_limits<int>::max()));
    }();
    return bound;
}

}
