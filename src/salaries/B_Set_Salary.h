#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// Creates a salary table with its 60 items (EditRecordID -1) or renames table EditRecordID, with the
// staff ranks it covers; DialogOK 1 after a save.
class B_Set_Salary : public FormWindow {
    Q_OBJECT
public:
    explicit B_Set_Salary(QWidget *parent = nullptr);

    QLineEdit *numberBox() const { return m_number; }
    QLineEdit *nameBox() const { return m_name; }
    QListWidget *rankList() const { return m_ranks; }
    QPushButton *okButton() const { return m_ok; }

private:
    void confirm();
    void showRanks(int edit);

    QString m_read;   // the table as read (Salaries::TableAsRead)
    std::unique_ptr<RecordSave> m_record;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_name = nullptr;
    QListWidget *m_ranks = nullptr;
    QPushButton *m_ok = nullptr;
};
