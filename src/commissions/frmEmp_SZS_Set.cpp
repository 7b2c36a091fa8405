/*
 * Edits the clock weight of each item, with only the weight column open for typing. On opening it
 * first brings the rows in line with the price catalogue and then reads them into an editable
 * grid, so that new items already appear.
 */
#include "frmEmp_SZS_Set.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

using namespace Qt::StringLiterals;

frmEmp_SZS_Set::frmEmp_SZS_Set(QWidget *parent) : FunctionWindow(u"设置统计技师上钟总数规则"_s, parent)
{
    setObjectName(u"frmEmp_SZS_Set"_s);
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden().locked(),
        GridColumn(u"项目编号"_s, u"PriceID"_s).locked(),
        GridColumn(u"项目名称"_s, u"PriceName"_s).locked(),
        GridColumn(u"计算钟数"_s, u"CalNum"_s),
    });
    m_grid->setAllowAdd(false);
    m_grid->setAllowDelete(true);
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否删除？"_s); });
    setRecordCounter(m_grid);
    // Seeding and loading are caught apart, so a failed seeding is reported and the existing rows
    // can still be loaded.
    try {
        seedClockWeights();
    } catch (const DbError &e) {
        errorBox(u"整理项目钟数出错"_s, e.text());
    }
    try {
        // The table and key names let edited rows be written back; the hidden ID column is that
        // key.
        m_grid->setRecordset(DBConn().queryEditable(u"select * from Emp_ShangZhongShu_Set order by PriceID"_s,
                                                    u"Emp_ShangZhongShu_Set"_s, u"ID"_s));
    } catch (const DbError &e) {
        errorBox(u"读取项目钟数出错"_s, e.text());
    }
}

void frmEmp_SZS_Set::seedClockWeights()
{
    Database &db = DBConn();
    // Shared by both statements so that they agree on which items count: commission enabled, with
    // a code and a name that are not empty.
    const QString items = u"from Prices P where COALESCE(P.TcEnable,0)<>0 and COALESCE(P.PriceID,'')<>'' "
                          "and COALESCE(P.PriceName,'')<>''"_s;
    Transaction tx;
    // Touches only rows whose name differs from the catalogue; min() reduces the matching names to
    // the single value the assignment needs. CalNum is left alone, so weights already entered
    // survive.
    db.exec(db.dialect().blanks(u"update Emp_ShangZhongShu_Set set PriceName=(select min(P.PriceName) "_s + items
                + u" and P.PriceID=Emp_ShangZhongShu_Set.PriceID) where exists (select 1 "_s + items
                + u" and P.PriceID=Emp_ShangZhongShu_Set.PriceID and P.PriceName<>COALESCE(Emp_ShangZhongShu_Set.PriceName,''))"_s));
    // Items without a row get one with weight 1; the not exists test keeps a second opening from
    // adding them again.
    db.exec(db.dialect().blanks(u"insert into Emp_ShangZhongShu_Set (PriceID, PriceName, CalNum) select P.PriceID, "
                                "P.PriceName, 1 "_s
                                + items
                                + u" and not exists (select 1 from Emp_ShangZhongShu_Set S where S.PriceID=P.PriceID) "
                                  "order by P.PriceID"_s));
    // Renamed and added rows take effect together.
    tx.commit();
}
