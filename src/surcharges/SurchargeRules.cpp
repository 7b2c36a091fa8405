#include "SurchargeRules.h"

#include "core/BaseSchema.h"
#include "core/DataGrid.h"
#include "core/Database.h"
#include "core/DbError.h"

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
            for (const QString &sql : db.dialect().addColumns(table, {BaseSchema::columnDef(c, db.dialect())})) {
                try {
                    db.exec(sql);
                } catch (const DbError &) {
                    // the column is there already
                }
            }
        }
    }
    db.forgetSchemaCache();
}

QList<GridValueItem> itemChoices()
{
    QList<GridValueItem> items;
    Recordset rs = DBConn().query(QStringLiteral(
        "Select COALESCE(PriceID,'') as PriceID,COALESCE(PriceName,'') as PriceName From Prices Order By PriceID"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString id = rs.text(QStringLiteral("PriceID"));
        const QString name = rs.text(QStringLiteral("PriceName"));
        if (!id.isEmpty() && !name.isEmpty())
            items.append({id, id + u' ' + name});
    }
    return items;
}

QString listNames(const QString &stored, const QString &nameSql)
{
    QString out;
    for (const QString &code : stored.split(u',', Qt::SkipEmptyParts))
        out += u'/' + DBConn().scalar(nameSql, {code}).toString();
    return out;
}

void codeListDisplay(DataGrid *grid, const QString &column, const QString &nameSql)
{
    const QString field = grid->column(column).field;
    QList<GridValueItem> items;
    Recordset rs = grid->recordset().clone();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString stored = rs.text(field);
        if (!stored.isEmpty())
            items.append({stored, listNames(stored, nameSql)});
    }
    grid->setValueItems(column, items, true);
}

QString leastMoneyNote()
{
    return QStringLiteral("说明：当“计算最低消费的项目列表”为空时，“不计算最低消费的项目列表”才会有效！");
}

}

#include "core/PickListPanel.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace SurchargeRules {

static QList<GridValueItem> itemRows(const QString &blanks)
{
    QList<GridValueItem> items;
    Recordset rs = DBConn().query(QString::fromLatin1(kSqlItems));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString id = rs.text(QStringLiteral("PriceID"));
        items.append({id, id + blanks + rs.text(QStringLiteral("PriceName"))});
    }
    return items;
}

PickListPanel *makeItemRulePanel(QWidget *window, const QString &ruleColumn, const QString &explanation,
                                 const QString &tableOne, const QString &tableTwo)
{
    auto *p = new PickListPanel(window, QStringLiteral("确 认"), QStringLiteral("取 消"));
    if (!explanation.isEmpty()) {
        auto *note = new QLabel(explanation, p);
        note->setWordWrap(true);
        static_cast<QVBoxLayout *>(p->layout())->insertWidget(0, note);
    }
    p->addList(tableOne, u',', false, ruleColumn);
    p->addList(tableTwo, u'/', false, ruleColumn);
    p->list(0)->setStyleSheet(QStringLiteral("color: blue"));
    p->list(1)->setStyleSheet(QStringLiteral("color: red"));
    return p;
}

void openItemRulePanel(PickListPanel *panel, DataGrid *grid, const QString &ruleColumn)
{
    if (panel->list(0)->count() == 0) {
        const QList<GridValueItem> rows = itemRows(QStringLiteral("  "));
        panel->fill(0, rows);
        panel->fill(1, rows);
    }
    panel->open(grid, ruleColumn, PickListPanel::Centred);
}

PickListPanel *makeHandTypePanel(QWidget *window, DataGrid *grid, const QString &column)
{
    auto *p = new PickListPanel(window, QStringLiteral("确 认"), QStringLiteral("取 消"));
    p->addList(column);
    p->onConfirmed([grid, column] { codeListDisplay(grid, column, QString::fromLatin1(kSqlHandTypeName)); });
    return p;
}

void openHandTypePanel(PickListPanel *panel, DataGrid *grid, const QString &column)
{
    panel->fill(0, QString::fromLatin1(kSqlHandTypes), QStringLiteral("HandType"), QStringLiteral("TypeName"));
    panel->open(grid, column, PickListPanel::Centred);
}

bool rowWritten(DataGrid *grid)
{
    return grid->currentRow() >= 0 && !grid->value(QStringLiteral("ID")).toString().isEmpty();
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
    }
}

}

#include <QStatusBar>

namespace SurchargeRules {

PickListPanel *makeItemListPanel(QWidget *window, DataGrid *grid, const QStringList &columns)
{
    auto *p = new PickListPanel(window, QStringLiteral("确 认"), QStringLiteral("取 消"));
    p->addList(QStringLiteral("00"), u',', true);
    p->onConfirmed([grid, columns] {
        for (const QString &c : columns)
            codeListDisplay(grid, c, QString::fromLatin1(kSqlPriceName));
    });
    return p;
}

void openItemListPanel(PickListPanel *panel, DataGrid *grid, const QString &column)
{
    panel->listLabel(0)->setText(column);
    panel->fill(0, itemRows(QStringLiteral("   ")));
    panel->open(grid, column, PickListPanel::Centred);
}

void addLeastMoneyNote(QStatusBar *bar)
{
    auto *note = new QLabel(leastMoneyNote(), bar);
    note->setToolTip(leastMoneyNote());
    bar->addWidget(note, 1);
}

}

#include "core/TextUtil.h"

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
