/*
 * Holds the one shared Globals, built on the first g() call.
 */
#include "core/data/Globals.h"

Globals &g()
{
    static Globals globals;
    return globals;
}
