/*
 * Fills the type box and value lists of a card list and colours its card numbers. The two
 * functions share no state, but both find grid columns by title, so the grid needs its columns
 * first.
 */
#include "CardListLook.h"

#include "CardState.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/GridColumn.h"

using namespace Qt::StringLiterals;

namespace CardListLook {

void loadTypesAndOperators(FunctionWindow *window, DataGrid *grid, ConditionBox *typeBox)
{
    // Reset before the reads, so a failure still leaves an entry to select below.
    typeBox->clearToAll();
    QList<GridValueItem> types, users;
    try {
        typeBox->fillOffered(CatalogueCodes::offer(CatalogueCodes::CardType, true,
                                                   {CatalogueCodes::heldIn(DBConn().dialect(), u"Cards"_s, u"CardType"_s)}));
        types = ConditionBox::offeredEntries(CatalogueCodes::offer(CatalogueCodes::CardType, true));
        users = GridValues::fromQuery(u"select UserCode, ChineseName from Users"_s);
    } catch (const DbError &e) {
        window->errorBox(u"读取代码表出错"_s, e.text());
    }
    typeBox->setCurrentIndex(0);
    // Outside the try on purpose: after a failed read the lists are set with whatever was read,
    // possibly nothing.
    grid->setValueItems(u"卡类型"_s, types);
    grid->setValueItems(u"操作员"_s, users);
}

void colourCardNumbers(DataGrid *grid)
{
    // Looked up once, so the column must not move afterwards.
    const int cardNoColumn = grid->columnIndex(u"卡号"_s);
    grid->onCellStyle([grid, cardNoColumn](int row, int column, GridStyle &style) {
        if (column != cardNoColumn || row >= grid->rowCount())
            return;
        if (CardState::isExpired(grid->valueAt(row, u"EndDay"_s), QDate::currentDate()))
            style.background = QColor(255, 0, 0);
        // Comes after the expiry test and overwrites it: a card both expired and lost shows the
        // lost colour.
        if (!grid->textAt(row, u"挂失日期"_s).isEmpty())
            style.background = QColor(235, 191, 148);
    });
}

}
