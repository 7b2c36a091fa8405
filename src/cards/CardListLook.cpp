#include "CardListLook.h"

#include "CardState.h"
#include "core/data/DbError.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/GridColumn.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace CardListLook {

void loadTypesAndOperators(FunctionWindow *window, DataGrid *grid, QComboBox *typeBox, QStringList &typeCodes)
{
    typeBox->clear();
    typeBox->addItem(u"(全部)"_s);
    typeCodes = {QString()};
    QList<GridValueItem> types, users;
    try {
        for (const GridValueItem &t : GridValues::fromQuery(u"select CardType, CardName from CardTypes"_s)) {
            typeCodes << t.value.toString();
            typeBox->addItem(t.text);
            types << t;
        }
        users = GridValues::fromQuery(u"select UserCode, ChineseName from Users"_s);
    } catch (const DbError &e) {
        window->errorBox(u"读取代码表出错"_s, e.text());
    }
    typeBox->setCurrentIndex(0);
    grid->setValueItems(u"卡类型"_s, types);
    grid->setValueItems(u"操作员"_s, users);
}

void colourCardNumbers(DataGrid *grid)
{
    const int cardNoColumn = grid->columnIndex(u"卡号"_s);
    grid->onCellStyle([grid, cardNoColumn](int row, int column, GridStyle &style) {
        if (column != cardNoColumn || row >= grid->rowCount())
            return;
        if (CardState::isExpired(grid->valueAt(row, u"EndDay"_s), QDate::currentDate()))
            style.background = QColor(255, 0, 0);
        if (!grid->textAt(row, u"挂失日期"_s).isEmpty())
            style.background = QColor(235, 191, 148);
    });
}

}
