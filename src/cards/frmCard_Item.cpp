/*
 * Shows the items of the card named in FormParam in a single CardItemsView, loaded once while the
 * window is built.
 */
#include "frmCard_Item.h"

#include "CardItemsView.h"

#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmCard_Item::frmCard_Item(QWidget *parent) : FormWindow(u"贵宾卡赠送项目明细"_s, parent)
{
    setObjectName(u"frmCard_Item"_s);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    m_view = new CardItemsView(this);
    m_view->setLogCard([] { return g().FormParam.toString(); });
    body()->addWidget(m_view, 1);
    setFixedSize(9930 / 15, 7080 / 15);
    const QString cardNo = g().FormParam.toString();
    try {
        m_view->load(cardNo);
    } catch (const DbError &e) {
        errorBox(u"读取贵宾卡项目出错"_s, e.text());
    }
    // Set after the load attempt and outside the try block, so the caption names the card even
    // when reading its items failed.
    m_view->items()->setCaption(cardNo + u" (划卡\\赠送)项目明细"_s);
}

DataGrid *frmCard_Item::grid() const { return m_view->items(); }
