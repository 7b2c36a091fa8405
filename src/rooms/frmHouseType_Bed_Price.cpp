#include "frmHouseType_Bed_Price.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmHouseType_Bed_Price::frmHouseType_Bed_Price(QWidget *parent) : FormWindow(u"定义床位费"_s, parent)
{
    m_houseType = g().FormParam.toString();
    m_title = new QLabel(u"床位费项目选择（"_s + g().FormParam2.toString() + u"）"_s);
    m_combo = addFieldBelow(m_title, new QComboBox, u"床位费项目"_s);
    m_ok = addButton(u"确 认"_s, [this] { confirm(); });
    m_cancel = addButton(u"取 消"_s, [this] { reject(); });
    setEscapeCloses(true);

    m_combo->addItem(u"无床位费项目"_s);
    m_ids << QString();
    m_stored = DBConn().scalar(u"Select PriceID From HouseType_Bed_Prices Where HouseType=?"_s,
                               {m_houseType}).toString();
    Recordset rs = DBConn().query(DBConn().dialect().blanks(u"Select PriceID,PriceName From Prices Where COALESCE(PriceID,'')<>'' and COALESCE(PriceName,'')<>'' Order By PriceID"_s));
    int current = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString id = rs.text(u"PriceID"_s);
        m_combo->addItem(id + u"  "_s + rs.text(u"PriceName"_s));
        m_ids << id;
        if (!m_stored.isEmpty() && id == m_stored)
            current = int(m_ids.size()) - 1;
    }
    m_combo->setCurrentIndex(current);
}

void frmHouseType_Bed_Price::confirm()
{
    const int line = m_combo->currentIndex();
    int changed = 0;
    const bool saved = attempt(u"保存床位费项目出错:"_s, [&] {
        if (line <= 0) {
            changed = DBConn().exec(u"Delete From HouseType_Bed_Prices Where HouseType=?"_s, {m_houseType});
        } else {
            // update or insert under the write lock: another station adding the row meanwhile
            // cannot leave two
            changed = DBConn().updateOrInsert(u"HouseType_Bed_Prices"_s, {u"HouseType"_s},
                                              {m_houseType}, {u"PriceID"_s}, {m_ids.value(line)});
        }
    });
    if (!saved)
        return;
    if (changed > 0)
        info(u"处理成功！"_s);
    accept();
}
