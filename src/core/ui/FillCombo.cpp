#include "core/ui/FillCombo.h"

#include "core/data/Lookups.h"

#include <QComboBox>
#include <QListWidget>

void FillCombo(const QString &sql, int mode, QComboBox *box, const QVariantList &params)
{
    const QStringList items = ComboItems(sql, mode, params);
    if (mode != 1)
        box->clear();
    box->addItems(items);
}

bool FillDeptCombo(QComboBox *box, int mode)
{
    QStringList items;
    const bool found = DeptItems(mode, items);
    box->clear();
    box->addItems(items);
    return found;
}

bool FillDeptCombo(QListWidget *box, int mode)
{
    QStringList items;
    const bool found = DeptItems(mode, items);
    box->clear();
    box->addItems(items);
    return found;
}
