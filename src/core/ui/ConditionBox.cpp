#include "core/ui/ConditionBox.h"

#include "core/data/Database.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

const QString ConditionBox::AllEntry = u"(全部)"_s;

ConditionBox::ConditionBox(bool typing, QWidget *parent) : QComboBox(parent)
{
    if (typing) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }
    clearToAll();
}

void ConditionBox::clearToAll()
{
    clear();
    addItem(AllEntry, QString());
    setCurrentIndex(0);
}

void ConditionBox::addEntries(const QList<GridValueItem> &items)
{
    for (const GridValueItem &item : items)
        if (!item.value.isNull())
            addItem(item.text, item.value.toString());
}

void ConditionBox::addRows(const QString &sql, const QVariantList &params)
{
    addEntries(GridValues::fromQuery(sql, params));
}

void ConditionBox::addCoded(const QString &sql, const QString &between, const QVariantList &params)
{
    QList<GridValueItem> items = GridValues::fromQuery(sql, params);
    for (GridValueItem &item : items)
        if (!item.value.isNull())
            item.text = item.value.toString() + between + item.text;
    addEntries(items);
}

QList<GridValueItem> ConditionBox::offeredEntries(const CatalogueCodes::Offer &offer, const QString &between)
{
    QList<GridValueItem> out;
    for (const CatalogueCodes::OfferedRow &row : CatalogueCodes::offeredRows(DBConn(), offer)) {
        const QVariant &code = row.code;
        if (code.isNull())
            continue;
        const QVariant &name = row.name;
        const QString shownCode = code.toString().mid(offer.lead.size());
        // a row without a name shows its code, as the prints show it
        out.append({code.toString(), name.isNull()        ? shownCode
                                     : between.isEmpty() ? CatalogueCodes::shown(shownCode, name.toString())
                                                         : shownCode + between + name.toString()});
    }
    return out;
}

void ConditionBox::addOffered(const CatalogueCodes::Offer &offer, const QString &between)
{
    for (const GridValueItem &e : offeredEntries(offer, between))
        addItem(e.text, e.value);
}

void ConditionBox::fillOffered(const CatalogueCodes::Offer &offer, const QString &between)
{
    clearToAll();
    addOffered(offer, between);
    setCurrentIndex(0);
}

void ConditionBox::fillRows(const QString &sql, const QVariantList &params)
{
    clearToAll();
    addRows(sql, params);
    setCurrentIndex(0);
}

void ConditionBox::fillCoded(const QString &sql, const QString &between, const QVariantList &params)
{
    clearToAll();
    addCoded(sql, between, params);
    setCurrentIndex(0);
}

bool ConditionBox::entryChosen() const
{
    const int i = currentIndex();
    return i > 0 && (!isEditable() || currentText() == itemText(i));
}

QString ConditionBox::code() const
{
    if (entryChosen())
        return itemData(currentIndex()).toString();
    if (!isEditable())
        return QString();
    const QString typed = currentText();
    return typed == AllEntry ? QString() : typed;
}

QString ConditionBox::chosenText() const
{
    if (entryChosen())
        return itemText(currentIndex());
    if (!isEditable())
        return QString();
    const QString typed = currentText();
    return typed == AllEntry ? QString() : typed;
}
