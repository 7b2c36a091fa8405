#include "salaries/SalariesWindows.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSalariesWindows()
{
}
