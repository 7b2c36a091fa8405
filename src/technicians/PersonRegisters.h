#pragma once
#include <QWidget>
#include <functional>

class DataGrid;
class QLabel;
class QPushButton;
class QRadioButton;

// The personnel registers of one technician (assessments, training, medical checks, borrowed items;
// leave has a hidden option): an option per register and an editable grid of its rows for the
// technician's code and name, each edit filled with the code, name, default dates and the stamp.
class PersonRegisters : public QWidget {
    Q_OBJECT
public:
    explicit PersonRegisters(QWidget *parent = nullptr);

    // the technician's code and name as the editor's boxes hold them
    void setOwner(std::function<QString()> code, std::function<QString()> name) { m_code = std::move(code); m_name = std::move(name); }
    // rows may be added (not for a technician not yet saved)
    void setAdding(bool on) { m_adding = on; }
    // loads the chosen register; false when its query failed
    bool loadRegister();
    // chooses a register (0 leave, 1 assessment, 2 training, 3 medical check, 4 borrowed items);
    // a register that does not load gives way to the previous one
    void choose(int index);
    int registerIndex() const { return m_index; }

    DataGrid *grid() const { return m_grid; }
    QRadioButton *option(int index) const { return m_options[index]; }
    QLabel *counter() const { return m_counter; }

private:
    void formatGrid();
    void beforeCellUpdate(struct GridCellUpdate &e);
    void updateCounter();

    DataGrid *m_grid = nullptr;
    QRadioButton *m_options[5] = {};
    QPushButton *m_print = nullptr;
    QLabel *m_counter = nullptr;
    std::function<QString()> m_code, m_name;
    int m_index = 1;
    bool m_adding = true;
};
