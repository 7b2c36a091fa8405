/*
 * Resolves which record source a call uses: the one passed in, else the program-wide one, else a
 * thrown DbError.
 */
#include "core/data/RecordSource.h"

#include "core/data/DbError.h"

using namespace Qt::StringLiterals;

namespace {
RecordSource *g_program = nullptr;
}

RecordSource &RecordSource::of(RecordSource *source)
{
    if (source)
        return *source;
    if (!g_program)
        throw DbError(u"No database is open."_s);
    return *g_program;
}

void RecordSource::setProgramSource(RecordSource *source)
{
    // Only the pointer is kept; nothing here deletes the source.
    g_program = source;
}
