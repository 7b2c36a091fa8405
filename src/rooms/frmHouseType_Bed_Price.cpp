#include "frmHouseType_Bed_Price.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmHouseType_Bed_Price::frmHouseType_Bed_Price(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("定义床位费"));
    setAccessibleName(windowTitle());
    m_houseType = g().FormParam.toString();

    auto *lay = new QVBoxLayout(this);
    m_title = new QLabel(QStringLiteral("床位费项目选择（") + g().FormParam2.toString() + QStringLiteral("）"), this);
    lay->addWidget(m_title);
    m_combo = new QComboBox(this);
    m_combo->setAccessibleName(QStringLiteral("床位费项目"));
    m_title->setBuddy(m_combo);
    lay->addWidget(m_combo);
    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确 认"), this);
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_ok->setAccessibleName(m_ok->text());
    m_cancel->setAccessibleName(m_cancel->text());
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &frmHouseType_Bed_Price::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_combo->addItem(QStringLiteral("无床位费项目"));
    m_ids << QString();
    m_stored = DBConn().scalar(QStringLiteral("Select PriceID From HouseType_Bed_Prices Where HouseType=?"),
                               {m_houseType}).toString();
    Recordset rs = DBConn().query(DBConn().dialect().blanks(QStringLiteral(
        "Select PriceID,PriceName From Prices Where COALESCE(PriceID,'')<>'' and COALESCE(PriceName,'')<>'' Order By PriceID")));
    int current = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString id = rs.text(QStringLiteral("PriceID"));
        m_combo->addItem(id + QStringLiteral("  ") + rs.text(QStringLiteral("PriceName")));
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
    try {
        if (line <= 0) {
            changed = DBConn().exec(QStringLiteral("Delete From HouseType_Bed_Prices Where HouseType=?"), {m_houseType});
        } else {
            // update or insert under the write lock: another station adding the row meanwhile
            // cannot leave two
            changed = DBConn().updateOrInsert(QStringLiteral("HouseType_Bed_Prices"), {QStringLiteral("HouseType")},
                                              {m_houseType}, {QStringLiteral("PriceID")}, {m_ids.value(line)});
        }
    } catch (const DbError &e) {
        Messages::error(this, QStringLiteral("保存床位费项目出错:"), e.text(), windowTitle());
        return;
    }
    if (changed > 0)
        Messages::info(this, QStringLiteral("处理成功！"), windowTitle());
    accept();
}
