#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"
#include "core/ui/Messages.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class DataGrid;
class OverlayPanel;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;

// One setting of the parameter editor: its key, default and history label, and how its control
// shows the stored text and composes the text to store.
struct SysSetting {
    enum CheckKind {
        NoCheck,
        EndsSave,   // runs at the setting's place; a failed check ends the save there
        Warns       // runs before anything is written; a failed check only warns
    };
    int number = 0;                 // the setting number within its tab (the LoadedValues column)
    QString mainItem;
    QString subItem;
    QString defaultValue;
    QString remark;                 // given to GetSysSetup when it inserts the row
    QString label;                  // the history label
    QWidget *control = nullptr;
    std::function<QString()> fromGlobal;                   // the value comes from a start-up global
    std::function<QString(const QString &value)> show;     // sets the control; answers the loaded value
    std::function<QString()> compose;                      // the text to store
    CheckKind checkKind = NoCheck;
    std::function<QString()> check;                        // the failed check's message, empty when it passes
    QString checkTitle;
    Messages::Icon checkIcon = Messages::Information;
    std::function<void(const QString &value)> setGlobal;   // the start-up global a saved change sets
    std::function<bool()> saved;                           // false: left out of this save
};

// One tab: its caption, the message after a save and its settings in saving order.
struct SysSettingsTab {
    QString caption;
    QString savedMessage;
    QList<SysSetting> settings;
    QList<int> loadOrder;              // setting numbers, when loading takes another order
    std::function<void()> beforeLoad;
    std::function<void()> afterLoad;
};

// The parameter editor: six tabs of settings over System_Setup, saved tab by tab with their
// change history in Setup_Log.
class Sys_Setup : public FormWindow {
    Q_OBJECT
public:
    Sys_Setup();

    void LoadTab(int tab);
    // saves the tab shown; false when a check, a refused value or a failed write ended the save
    bool SaveCurrentTab();
    void ShowHistory();
    void FillOptionLists();
    void FillJobKindLists();
    static void AddCodesToList(const QString &text, QListWidget *list, bool check);

    QString loadedValue(int tab, int number) const { return m_loaded.at(tab).at(number); }
    QTabWidget *tabs() const { return m_tabWidget; }
    const SysSettingsTab &tab(int i) const { return m_tabs.at(i); }
    DataGrid *historyGrid() const { return m_historyGrid; }
    OverlayPanel *historyPanel() const { return m_history; }
    const QList<QPair<QString, QString>> &roleTable() const { return m_roleTable; }
    const QList<QPair<QString, QString>> &jobKindTable() const { return m_jobKindTable; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    static constexpr int kTabs = 6;
    void buildBusinessTab();
    void buildDefaultsTab();
    void buildOrderEntryTab();
    void buildClockRoomTab();
    void buildControllerTab();
    void buildCashierTab();
    void buildHistoryPanel();
    void probeHistoryTable();
    void fillClockRoomSkills();
    void saveClicked();

    // ---- building a tab
    QGridLayout *newPage(int tab);
    SysSetting &add(int tab, int number, const QString &mainItem, const QString &subItem,
                    const QString &defaultValue, const QString &label, QWidget *control,
                    const QString &remark = QString());
    // a labelled control in a grid cell pair (label, control[, unit]); the control takes the label's name
    template <class W> W *place(QGridLayout *grid, int row, int col, const QString &label, W *control,
                                const QString &unit = QString())
    {
        placeRow(grid, row, col, label, control, unit);
        return control;
    }
    void placeRow(QGridLayout *grid, int row, int col, const QString &label, QWidget *control,
                  const QString &unit);
    QLineEdit *textBox(const QString &name, bool numberBox);
    QComboBox *optionList(const QString &name, const QStringList &options, bool typed = false);
    QListWidget *checkList(const QString &name);

    // ---- the control kinds
    static void asNumberBox(SysSetting &s, QLineEdit *box);
    static void asText(SysSetting &s, QLineEdit *box, bool trimmed);
    static void asYesNo(SysSetting &s, QComboBox *list);
    static void asPosition(SysSetting &s, QComboBox *list, int last);
    // a code list of the ticked lines' codes; withYesNo: "是" in front, "否" for none
    static void asCodeList(SysSetting &s, QListWidget *list, bool withYesNo = false);
    static QStringList tickedCodes(const QListWidget *list);
    static void tickListed(QListWidget *list, const QString &stored);

    QTabWidget *m_tabWidget = nullptr;
    std::array<SysSettingsTab, kTabs> m_tabs;
    std::array<QStringList, 8> m_loaded;              // LoadedValues: 8 tabs by 17 setting numbers
    std::array<QStringList, 8> m_stored;              // as the database held them when read
    std::unique_ptr<RecordSave> m_record;
    std::array<QString, kTabs> m_readError;           // why a tab's settings could not be read
    QList<QPair<QComboBox *, QStringList>> m_optionLists;
    QList<QLineEdit *> m_numberBoxes;
    QList<QListWidget *> m_roleLists;
    QList<QListWidget *> m_jobKindLists;
    QList<QPair<QString, QString>> m_roleTable;       // RoleTable: role id, role name
    QList<QPair<QString, QString>> m_jobKindTable;    // JobKindTable: job code, job name
    QButtonGroup *m_pointsRule = nullptr;
    QList<QLineEdit *> m_pointUnits;
    QListWidget *m_skills = nullptr;                  // List3(2)
    QListWidget *m_requestKinds = nullptr;            // List3(3)
    QListWidget *m_uncountedKinds = nullptr;          // List3(4)
    QLineEdit *m_extraKinds = nullptr;                // Text7
    OverlayPanel *m_history = nullptr;
    DataGrid *m_historyGrid = nullptr;
};
