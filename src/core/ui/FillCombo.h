#pragma once
#include <QString>
#include <QVariantList>

class QComboBox;
class QListWidget;

// Fills a combo box from a query: mode 1 appends, any other mode clears the box first; a mode above
// 1 shows "code  name" from the first two columns; rows whose first column is null are skipped.
void FillCombo(const QString &sql, int mode, QComboBox *box, const QVariantList &params = {});
// The department names (mode 2: the salary table names); mode 0 adds "(全部)" first.
// Answers whether the query found rows.
bool FillDeptCombo(QComboBox *box, int mode);
bool FillDeptCombo(QListWidget *box, int mode);
