#include "SurchargeRules.h"

#include "core/data/BaseSchema.h"
#include "core/ui/DataGrid.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"

namespace SurchargeRules {

void addColumnsEach(const QString &table, const QStringList &columns)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    if (!t)
        return;
    Database &db = DBConn();
    for (const QString &name : columns) {
        for (const BaseSchema::Column &c : t->columns) {
            if (c.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // one column a statement: a column that is there already stops no other
            db.execEach(db.dialect().addColumns(table, {BaseSchema::columnDef(c, db.dialect(), table)}));
        }
    }
    db.forgetSchemaCache();
}

QList<GridValueItem> itemChoices()
{
    QList<GridValueItem> items;
    Recordset rs = DBConn().query(DBConn().dialect().blanks(u"Select COALESCE(PriceID,'') as PriceID,COALESCE(PriceName,'') as PriceName From Prices Order By PriceID"_s));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString id = rs.text(u"PriceID"_s);
        const QString name = rs.text(u"PriceName"_s);
        if (!id.isEmpty() && !name.isEmpty())
            items.append({id, id + u' ' + name});
    }
    return items;
}

QString leastMoneyNote()
{
    return u"说明：当“计算最低消费的项目列表”为空时，“不计算最低消费的项目列表”才会有效！"_s;
}

}

#include "core/ui/PickListPanel.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace SurchargeRules {

PickListPanel *makeHandTypePanel(QWidget *window, DataGrid *grid, const QString &column)
{
    auto *p = new SingleListPanel(window, column);
    p->onConfirmed([grid, column] { CodeListDisplay(grid, column, QString::fromLatin1(kSqlHandTypeName)); });
    return p;
}

void openHandTypePanel(PickListPanel *panel, DataGrid *grid, const QString &column)
{
    panel->fill(0, QString::fromLatin1(kSqlHandTypes), u"HandType"_s, u"TypeName"_s);
    panel->open(grid, column, PickListPanel::Centred);
}

}

namespace SurchargeRules {

void writeRowQuietly(DataGrid *grid)
{
    const int row = grid->currentRow();
    if (row < 0 || !grid->recordset().isRowDirty(row))
        return;
    try {
        grid->recordset().updateAt(row);
        grid->model()->refreshRow(row);
    } catch (const DbError &) {
        // a refused row stays edited and is written (and its error shown) when it is left
    }
}

}

#include <QStatusBar>

namespace SurchargeRules {

PickListPanel *makeItemListPanel(QWidget *window, DataGrid *grid, const QStringList &columns)
{
    auto *p = new SelectAllListPanel(window, u"00"_s);
    p->onConfirmed([grid, columns] {
        for (const QString &c : columns)
            CodeListDisplay(grid, c, QString::fromLatin1(kSqlPriceName));
    });
    return p;
}

void openItemListPanel(PickListPanel *panel, DataGrid *grid, const QString &column)
{
    panel->setListLabel(0, column);
    panel->fill(0, QString::fromLatin1(kSqlItems), u"PriceID"_s, u"PriceName"_s, {},
                PickListPanel::CodeThreeBlanks);
    panel->open(grid, column, PickListPanel::Centred);
}

void addLeastMoneyNote(QStatusBar *bar)
{
    auto *note = new QLabel(leastMoneyNote(), bar);
    note->setToolTip(leastMoneyNote());
    bar->addWidget(note, 1);
}

}

#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace SurchargeRules {

double numberOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return v.toDouble();
    default:
        return TextUtil::leadingNumber(v.toString());
    }
}

}
