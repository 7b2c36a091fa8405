/*
 * Lists the movements of card items over a period, with the used and gained counts summed in the
 * footers. filter() reads the boxes, CardItemQuery makes the condition and the statement, and the
 * condition is also left in g(). The item box mixes two catalogues, services and beauty
 * categories; its entries carry a one-letter lead that the constructor chooses and filter() takes
 * off again. The constructor looks for the beauty tables before it builds the grid, since the item
 * column depends on the answer.
 */
#include "frmCard_Item_UseList.h"

#include "CardHistory.h"
#include "core/data/CatalogueCodes.h"
#include "core/ui/QueryRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/SelectOnFocus.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString ItemUseTitle = u"贵宾卡项目使用明细"_s;
}

frmCard_Item_UseList::frmCard_Item_UseList(QWidget *parent) : FunctionWindow(ItemUseTitle, parent)
{
    setObjectName(u"frmCard_Item_UseList"_s);
    auto tool = [this](const QString &key, const QString &caption, std::function<void()> f) {
        addTool(key, caption, [this, f] {
            m_cardNo->setFocus();
            f();
        });
    };
    tool(u"view"_s, u"查 询"_s, [this] { queryItemUse(); });
    tool(u"pay_list"_s, u"消费明细"_s, [this] {
        if (m_grid->rowCount() > 0)
            showCheckoutDetail(m_grid->value(u"BillID"_s));
    });
    tool(u"print"_s, u"打 印"_s, [this] {
        GridPrintSettings s;
        // When the grid has no caption, the window title heads the print.
        s.header = m_grid->caption().isEmpty() ? windowTitle() : m_grid->caption();
        GridPrintPreview(this, m_grid->view(), s);
    });
    tool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    tool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 2);
    for (int i = 0; i < 2; ++i) {
        m_period[i] = rows.add(0, i == 0 ? u"开始日期"_s : u"结束日期"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_cardNo = rows.add(0, u"卡号"_s, new QLineEdit);
    selectAllOnFocus(m_cardNo);
    m_operator = rows.add(0, u"操作员"_s, new ConditionBox(true));
    m_type = rows.add(1, u"项目类型"_s, new QComboBox);
    m_type->addItems({CardHistory::AllEntry, CardItemQuery::ServiceType, u"美容"_s});
    m_item = rows.add(1, u"项目名称"_s, new ConditionBox);
    m_gift = rows.add(1, u"赠送项目"_s, new QComboBox);
    m_gift->addItems({CardHistory::AllEntry, u"是"_s, u"否"_s});
    m_operation = rows.add(1, u"操作类型"_s, new QComboBox);
    m_operation->addItems({CardHistory::AllEntry, u"消费"_s, u"充值"_s, u"后台更改"_s});

    // the beauty categories only where the add-on is installed
    bool beauty = false;
    attempt(QString(), [this, &beauty] {
        // The answer is kept outside the callback because the grid columns need it later. If the
        // check throws, beauty stays false and the window is built without the categories.
        beauty = HasBeautyTables();
        const Dialect &d = DBConn().dialect();
        m_operator->fillOffered({u"Users"_s, u"UserCode"_s, {}, d.blank(u"UserCode"_s) + u"<>''"_s, {},
                                 {CatalogueCodes::heldIn(d, u"Card_Item_UseList"_s, u"UserCode"_s)}});
        // the service items, then the beauty categories, each with those the uses hold that the
        // catalogue no longer has (by the code)
        const auto used = [&d](const QString &kind) {
            // From the item codes the uses hold, this keeps those with at least one use of the
            // given kind. kind must call the inner table u, and its one ? is supplied by
            // heldParams. The two-argument arg() fills %1 and %2 in one pass, so a marker inside
            // either text is left alone.
            return u"SELECT p.k FROM (%1) p WHERE EXISTS (SELECT 1 FROM Card_Item_UseList u WHERE u.PriceID=p.k AND %2)"_s.arg(
                CatalogueCodes::heldIn(d, u"Card_Item_UseList"_s, u"PriceID"_s), kind);
        };
        CatalogueCodes::Offer services{u"Prices"_s, u"PriceID"_s, u"PriceName"_s,
                                       d.blank(u"PriceID"_s) + u"<>'' AND "_s + d.blank(u"PriceName"_s) + u"<>''"_s};
        services.held = {used(u"u.PriceType=?"_s)};
        services.heldParams = {CardItemQuery::ServiceType};
        // The lead keeps equal codes of the two catalogues apart: code 12 becomes S12 as a service
        // and C12 as a category.
        services.lead = u"S"_s;
        m_item->fillOffered(services);
        if (beauty) {
            CatalogueCodes::Offer categories{u"mr_F_Sort"_s, u"Sortbh"_s, u"SortName"_s, u"layer=2"_s};
            // Uses without a type count as categories. Null needs its own test, because in SQL a
            // comparison of NULL with <> is not true and would drop them.
            categories.held = {used(u"(u.PriceType IS NULL OR u.PriceType<>?)"_s)};
            categories.heldParams = {CardItemQuery::ServiceType};
            categories.lead = u"C"_s;
            m_item->addOffered(categories);
        }
    });

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"项目使用明细"_s);
    // The item column looks up its names with a statement that is told whether the beauty tables
    // exist. The hidden BillID is what the 消费明细 key hands to the checkout window.
    m_grid->setColumns({
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"项目类型"_s, u"PriceType"_s),
        GridColumn(u"项目名称"_s, u"ItemKey"_s).valuesFrom(CardItemQuery::itemNamesSql(beauty, true)),
        GridColumn(u"是否赠送项目"_s, u"FreeBL"_s).checkBox(),
        GridColumn(u"使用数量"_s, u"UseNum"_s).plainNumber(),
        GridColumn(u"获取数量"_s, u"GainNum"_s).plainNumber(),
        GridColumn(u"使用后余额数"_s, u"RemainNum"_s).plainNumber(),
        GridColumn(u"使用前余额数"_s, u"Last_RemainNum"_s).plainNumber(),
        GridColumn(u"操作类别或流水号"_s, u"BillCode"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"BillID"_s, u"BillID"_s).hidden(),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    // The list's type is written out because the boxes are of two classes, ConditionBox and
    // QComboBox, and the loop needs one pointer type. Index -1 leaves nothing chosen.
    for (QComboBox *b : std::initializer_list<QComboBox *>{m_operator, m_type, m_item, m_gift, m_operation})
        b->setCurrentIndex(-1);
    setFitToMainWindow(true, 700, 0);
}

CardItemQuery::ItemUseFilter frmCard_Item_UseList::filter() const
{
    CardItemQuery::ItemUseFilter f;
    f.start = m_period[0]->dateTime();
    f.end = m_period[1]->dateTime();
    f.cardNo = m_cardNo->text();
    f.operatorCode = m_operator->currentText();
    f.priceType = m_type->currentText();
    // Index -1 is nothing chosen and 0 is the entry for all; both leave itemKind and itemCode at
    // their defaults. Otherwise S12 gives a service and C12 a category, both with code 12. mid(1)
    // drops one character, so a lead must stay one letter long.
    if (m_item->currentIndex() > 0) {
        const QString key = m_item->currentData().toString();
        f.itemKind = key.startsWith(u'S') ? CardItemQuery::ItemKind::Service : CardItemQuery::ItemKind::Category;
        f.itemCode = key.mid(1);
    }
    f.gift = m_gift->currentText();
    f.operation = m_operation->currentText();
    return f;
}

void frmCard_Item_UseList::queryItemUse()
{
    const QueryCondition c = CardItemQuery::itemUseCondition(filter());
    g().QueryWhere = c.where();
    g().QueryWhereParams = c.params;
    try {
        Recordset rs = DBConn().query(CardItemQuery::itemUseSql(c), c.params);
        // The sums come from the fetched rows, not from a second statement, so they cover exactly
        // the rows the grid is about to get.
        const QVariant used = rs.sum(u"UseNum"_s);
        const QVariant got = rs.sum(u"GainNum"_s);
        m_grid->setRecordset(rs);
        m_grid->setFooter(u"使用数量"_s, footerText(used));
        m_grid->setFooter(u"获取数量"_s, used.isNull() ? u"0"_s : footerText(got));
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
}
