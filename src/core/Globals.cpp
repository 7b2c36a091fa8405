/*
 * Holds the one Globals object, created at the first g() call.
 */
#include "Globals.h"

Globals &g()
{
    static Globals globals;
    return globals;
}
