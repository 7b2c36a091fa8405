#pragma once
#include "core/ui/FunctionWindow.h"

class PickListPanel;
class QComboBox;
class QLineEdit;
class QProgressBar;

// The technician list: the filtered Employee rows in an editable grid, the allowed-items picker,
// and the commands that hand a technician to the editor, delete, print, export and copy the
// technicians into the staff register.
class frmEmploy : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmploy(QWidget *parent = nullptr);

    void queryTechnicians();
    // requeries the list; the same row is current again at the same height on the screen
    void requeryKeepingPlace();

    DataGrid *grid() const { return m_grid; }
    QComboBox *stateBox() const { return m_state; }
    QComboBox *jobBox() const { return m_job; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *birthBox() const { return m_birth; }
    QLineEdit *dateBox() const { return m_date; }
    PickListPanel *itemsPanel() const { return m_items; }
    QProgressBar *progressBar() const { return m_progress; }
    QString reportFormula() const { return m_reportFormula; }
    // the selection the print hands the report: exactly the listed technicians
    QString printSelection() const;

private:
    void loadValueLists();
    void loadAllowedItems();
    void fillMnemonics();
    void beforeCellUpdate(GridCellUpdate &e);
    void openItems();
    void edit(const QString &mode);
    void deleteTechnician();
    void print();
    void copyToStaff();

    DataGrid *m_grid = nullptr;
    QComboBox *m_state = nullptr;
    QComboBox *m_job = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_birth = nullptr;
    QLineEdit *m_date = nullptr;
    QProgressBar *m_progress = nullptr;
    PickListPanel *m_items = nullptr;
    QStringList m_jobCodes;        // by the 工种 box's entry (entry 0 "(全部)" has none)
    QList<GridValueItem> m_allowedItems;   // the commission-enabled items (id, name)
    QString m_reportFormula;
};
