#include "BaseCodes.h"

#include "core/ui/WindowFramework.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace BaseCodes {

bool insertBuiltInClockKinds()
{
    static const struct {
        int type;
        const char *name;
    } kinds[] = {{1, "排钟"}, {2, "点钟"}, {3, "自点"}, {4, "CALL钟"}};
    bool inserted = false;
    // one statement per kind: two stations opening the window at once cannot both add it
    for (const auto &k : kinds)
        if (DBConn().insertIfMissing(u"TimeKind"_s, {u"TimeType"_s, u"TimeName"_s},
                                     {k.type, QString::fromUtf8(k.name)})
            > 0)
            inserted = true;
    return inserted;
}

void setUpCodeTableGrid(FunctionWindow *window, DataGrid *grid)
{
    window->toolBar()->hide();
    grid->setAllowAdd(true);
    grid->setAllowDelete(true);
    grid->onAfterCellUpdate([grid](GridCellUpdate &) {
        // written at once; a refused row stays edited and is written when it is left
        const Recordset &rs = grid->recordset();
        const int row = grid->currentRow();
        if (row >= 0 && rs.isRowDirty(row)) {
            try {
                grid->recordset().updateAt(row);
                grid->model()->refreshRow(row);
            } catch (const DbError &) {
                // a refused row stays edited and is written (and its error shown) when it is left
            }
        }
    });
    grid->onBeforeDelete([window](GridDelete &e) { e.cancel = !window->ask(u"是否要删除该记录?"_s); });
    window->setRecordCounter(grid);
}

QString weekDayList(const bool ticked[7])
{
    QString list;
    for (int n = 1; n <= 7; ++n) {
        if (!ticked[n - 1])
            continue;
        if (list.isEmpty())
            list += u',';
        list += QString::number(n) + u',';
    }
    return list;
}

bool hasWeekDay(const QString &list, int n)
{
    return list.contains(QString::number(n) + u',');
}

}
