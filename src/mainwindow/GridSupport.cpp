#include "GridSupport.h"

#include "core/ui/DataGrid.h"
#include "core/data/Database.h"

using namespace Qt::StringLiterals;

QList<GridValueItem> TimeKindItems()
{
    QList<GridValueItem> kinds;
    Recordset r = DBConn().query(u"select TimeType,TimeName from TimeKind order by TimeType"_s);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        kinds.append({r.isNull(u"TimeType"_s) ? QVariant(QString()) : r.value(0),
                      r.text(u"TimeName"_s)});
    return kinds;
}
