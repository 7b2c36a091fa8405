/*
 * Lets the operator choose one bed-fee item, or none, for a room type and keeps the choice in
 * HouseType_Bed_Prices. The constructor fills the list and showStored() selects the stored item
 * and remembers it. confirm() compares that remembered item with the database under a lock before
 * it deletes or writes the row.
 */
#include "frmHouseType_Bed_Price.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmHouseType_Bed_Price::frmHouseType_Bed_Price(QWidget *parent) : FormWindow(u"定义床位费"_s, parent)
{
    // The globals are read during construction, so the caller has to set both parameters before
    // creating the window.
    m_houseType = g().FormParam.toString();
    m_title = new QLabel(u"床位费项目选择（"_s + g().FormParam2.toString() + u"）"_s);
    m_combo = addFieldBelow(m_title, new QComboBox, u"床位费项目"_s);
    m_ok = addButton(u"确 认"_s, [this] { confirm(); });
    m_cancel = addButton(u"取 消"_s, [this] { reject(); });
    setEscapeCloses(true);

    m_record = std::make_unique<RecordSave>(this);
    m_combo->addItem(u"无床位费项目"_s);
    m_ids << QString();
    Recordset rs = DBConn().query(DBConn().dialect().blanks(u"Select PriceID,PriceName From Prices Where COALESCE(PriceID,'')<>'' and COALESCE(PriceName,'')<>'' Order By PriceID"_s));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        m_combo->addItem(rs.text(u"PriceID"_s) + u"  "_s + rs.text(u"PriceName"_s));
        m_ids << rs.text(u"PriceID"_s);
    }
    showStored();
}

void frmHouseType_Bed_Price::showStored()
{
    m_stored = DBConn().scalar(u"Select PriceID From HouseType_Bed_Prices Where HouseType=?"_s,
                               {m_houseType}).toString();
    const int at = m_stored.isEmpty() ? 0 : int(m_ids.indexOf(m_stored));
    m_combo->setCurrentIndex(at > 0 ? at : 0);
    m_record->shown();
}

void frmHouseType_Bed_Price::confirm()
{
    const int line = m_combo->currentIndex();
    int changed = 0;
    // Set just before the throw, so that after a failed attempt a conflict can be told from other
    // errors.
    bool changedMeanwhile = false;
    const bool saved = attempt(u"保存床位费项目出错:"_s, [&] {
        Database &db = DBConn();
        Transaction tx;
        // another station's choice of an item stands (one it removed is set again: the row is added)
        const QString now = db.scalar(u"Select PriceID From %1 Where HouseType=?"_s.arg(db.dialect().lockedTable(u"HouseType_Bed_Prices"_s)),
                                      {m_houseType}).toString();
        // With A shown, finding B is a conflict, while finding A or nothing goes on.
        if (!now.isEmpty() && now != m_stored) {
            changedMeanwhile = true;
            throw DbConflict(Recordset::conflictText());
        }
        if (line <= 0) {
            changed = DBConn().exec(u"Delete From HouseType_Bed_Prices Where HouseType=?"_s, {m_houseType});
        } else {
            // update or insert under the write lock: another station adding the row meanwhile
            // cannot leave two
            changed = DBConn().updateOrInsert(u"HouseType_Bed_Prices"_s, {u"HouseType"_s},
                                              {m_houseType}, {u"PriceID"_s}, {m_ids.value(line)});
        }
        tx.commit();
    });
    if (!saved) {
        // After a conflict the stored item is loaded again. Either way the window stays open.
        if (changedMeanwhile)
            m_record->showAgain([this] { showStored(); });
        return;
    }
    // Choosing no item where no row existed changes nothing: the window closes without the
    // message.
    if (changed > 0)
        info(u"处理成功！"_s);
    accept();
}
