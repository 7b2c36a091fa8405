/*
 * Shows a card's items in one grid and, floating over it, a second grid with the use log of the
 * current item. load() fills the items and hides the log; openLog() reads the log for the current
 * row, places it and raises it. Item names come from value lists read once at construction,
 * matched to the rows by a key of family and code.
 */
#include "CardItemsView.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Lookups.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CardItemsView::CardItemsView(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_items = new DataGrid(this);
    m_items->setObjectName(u"TDBItem"_s);
    m_items->setColumns({
        GridColumn(u"项目类别"_s, u"PriceType"_s),
        GridColumn(u"项目名称"_s, u"PriceName"_s),
        GridColumn(u"赠送"_s, u"FreeBL"_s).checkBox(),
        GridColumn(u"发行数"_s, u"AllNum"_s).plainNumber(),
        GridColumn(u"余额数"_s, u"RemainNum"_s).plainNumber(),
        GridColumn(u"项目代码"_s, u"PriceID"_s),
        GridColumn(u"使用明细"_s).onButton([this] { openLog(); }),
    });
    m_items->setReadOnly();
    m_items->onDblClick([this] {
        // The timer starts before the log opens, so the click handler can tell the tail of this
        // double click from a new click.
        m_opened.start();
        openLog();
    });
    // the release that ends a double click is a click too: it leaves the log open
    m_items->onClick([this] {
        if (!m_opened.isValid() || m_opened.elapsed() > QApplication::doubleClickInterval())
            hideLog();
    });
    lay->addWidget(m_items);

    // A child of the view but not in the layout, so it can lie over the items; placeLog() sets its
    // geometry instead.
    m_log = new DataGrid(this);
    m_log->setObjectName(u"TDBItem_List"_s);
    m_log->setColumns({
        GridColumn(u"使用数"_s, u"UseNum"_s).plainNumber(),
        GridColumn(u"获取数"_s, u"GainNum"_s).plainNumber(),
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作日期"_s, u"ModiTime"_s).dateTime(),
    });
    m_log->setReadOnly();
    m_log->hide();
    loadNames();
}

// The keys are the family, one space and the code, such as "保健 12", because codes are read from
// two separate tables. load() builds the same text in SQL, so the separator must stay equal in
// both. If a read fails, the names gathered up to then are still used.
void CardItemsView::loadNames()
{
    QList<GridValueItem> names;
    try {
        for (const GridValueItem &p : GridValues::fromQuery(u"Select PriceID, PriceName From Prices Order by PriceID"_s))
            names.append({u"保健 "_s + p.value.toString(), p.text});
        if (HasBeautyTables())
            for (const GridValueItem &p : GridValues::fromQuery(
                     u"Select Sortbh as PriceID,SortName as PriceName From mr_F_Sort Where layer=2 order by Sortbh"_s))
                names.append({u"美容 "_s + p.value.toString(), p.text});
    } catch (const DbError &e) {
        Messages::error(this, u"读取项目名称出错"_s, e.text());
    }
    m_items->setValueItems(u"项目名称"_s, names);
}

// The old log is hidden before the read, so it cannot stay up over another card's items.
void CardItemsView::load(const QString &cardNo)
{
    hideLog();
    const Dialect &d = DBConn().dialect();
    m_items->setRecordset(DBConn().query(u"Select *,"_s + d.concat({u"PriceType"_s, u"' '"_s, u"PriceID"_s})
                                             + u" as PriceName From Card_Item_Prices Where CardNo=?"
                                               " Order By PriceType,PriceID"_s,
                                         {cardNo}));
}

void CardItemsView::clear()
{
    hideLog();
    // A condition that stored rows with an ID do not meet, which empties the grid by an ordinary
    // query.
    m_items->setRecordset(DBConn().query(u"Select * From Card_Item_Prices Where ID Is Null"_s));
}

void CardItemsView::openLog()
{
    if (m_items->rowCount() == 0 || m_items->currentRow() < 0 || m_items->currentRow() >= m_items->rowCount())
        return;
    const QString family = m_items->text(u"项目类别"_s);
    if (family.isEmpty())
        return;
    // The gift flag is part of what identifies an item: a prepaid and a gift row of the same
    // family and code have separate logs. A null flag in the log counts as not a gift.
    const bool gift = m_items->value(u"赠送"_s).toDouble() != 0;
    const QString cardNo = m_logCard ? m_logCard() : QString();
    try {
        m_log->setRecordset(DBConn().query(
            u"SELECT * FROM Card_Item_UseList Where CardNo=? and PriceType=?"_s
                + (gift ? u" And COALESCE(FreeBL,0)<>0"_s : u" And COALESCE(FreeBL,0)=0"_s)
                + u" and PriceID=? Order by Card_Item_UseList.ID Desc"_s,
            {cardNo, family, m_items->value(u"PriceID"_s)}));
    } catch (const DbError &e) {
        Messages::error(this, u"读取项目使用明细出错"_s, e.text());
        // Leaves before the caption and show(), so a failed read does not bring up a log.
        return;
    }
    m_log->setCaption(family + u"--"_s + m_items->text(u"项目名称"_s) + u" 使用明细"_s);
    placeLog();
    m_log->show();
    m_log->raise();
}

void CardItemsView::hideLog() { m_log->hide(); }

void CardItemsView::placeLog()
{
    // In a view 800 wide and 600 high the log is 481x337 at x 159, y 68. At a height of 380 the
    // top moves up to 43, so the bottom still fits.
    const int w = std::min(width() - 20, 481), h = std::min(height() - 20, 337);
    m_log->setGeometry((width() - w) / 2, std::min(68, std::max(0, height() - h)), std::max(w, 100), std::max(h, 80));
}

void CardItemsView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Runs while the log is hidden too; it only sets geometry and does not show it.
    placeLog();
}
