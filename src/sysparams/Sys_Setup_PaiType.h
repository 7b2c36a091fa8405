#pragma once
#include "core/ui/FunctionWindow.h"

#include <QHash>
#include <QString>
#include <QStringList>

class DataGrid;
class EditPanel;
class PickListPanel;
class QComboBox;
class QLineEdit;
class QPushButton;

// The clock room's five extra tag categories (QzPaiType rows 1 to 5), edited through a panel with
// pickers for the technicians' skills and the service items.
class Sys_Setup_PaiType : public FunctionWindow {
    Q_OBJECT
public:
    Sys_Setup_PaiType();

    // the item names of a stored item id list, joined by ","; an id without an item gives an empty name
    static QString PriceNamesOfList(const QString &list, const QHash<QString, QString> &names);
    // rebuilds the names shown for the item lists of every category
    void RefreshItemNames();

    DataGrid *grid() const { return m_grid; }
    EditPanel *editPanel() const { return m_edit; }
    PickListPanel *picker() const { return m_pick; }
    QPushButton *skillsButton() const { return m_skillsButton; }
    QPushButton *itemsButton() const { return m_itemsButton; }

private:
    void addMissingCategories();
    void edit();
    void showCategory();
    bool saveEdit();
    void pickSkills();
    void pickItems();
    bool confirmPick();
    static QHash<QString, QString> itemNames();
    static QString nameKey(const QString &priceId) { return priceId.trimmed().toUpper(); }

    DataGrid *m_grid = nullptr;
    EditPanel *m_edit = nullptr;
    PickListPanel *m_pick = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_skills = nullptr;
    QLineEdit *m_items = nullptr;
    QPushButton *m_skillsButton = nullptr;
    QPushButton *m_itemsButton = nullptr;
    QComboBox *m_rule = nullptr;
    QComboBox *m_moves = nullptr;
    QString m_editPriceList;        // EditPriceList
    QString m_pickMode;             // PickMode: "技能" or "项目"
    QStringList m_pickPriceIds;     // PickPriceIDs
};
