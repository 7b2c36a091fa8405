#include "GridSupport.h"

#include "core/ui/DataGrid.h"
#include "core/data/Database.h"

QList<GridValueItem> TimeKindItems()
{
    QList<GridValueItem> kinds;
    Recordset r = DBConn().query(QStringLiteral("select TimeType,TimeName from TimeKind order by TimeType"));
    for (r.moveFirst(); !r.eof(); r.moveNext())
        kinds.append({r.isNull(QStringLiteral("TimeType")) ? QVariant(QString()) : r.value(0),
                      r.text(QStringLiteral("TimeName"))});
    return kinds;
}
