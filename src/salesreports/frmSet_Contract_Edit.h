#pragma once
#include "core/data/Recordset.h"
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include <QHash>

class QAction;
class QDateTimeEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolBar;

// The contract customer editor: one contract viewed, changed, saved or deleted; a new one with the
// next number. The list hands the contract's ID in ContractEditID and reads ContractSaved back.
class frmSet_Contract_Edit : public FormWindow {
    Q_OBJECT
public:
    explicit frmSet_Contract_Edit(QWidget *parent = nullptr);

    void LoadContract();
    void SaveContract();
    void deleteContract();
    void addContract();
    void editContract();
    void cancelChange();

    int currentId() const { return m_id; }
    QAction *tool(const QString &key) const { return m_tools.value(key); }
    QLineEdit *textBox(const QString &column) const { return m_texts.value(column); }
    QComboBox *saleUserBox() const { return m_saleUser; }
    QRadioButton *saleUserOption(int i) const { return m_option[i]; }
    QDateTimeEdit *datePicker(int i) const { return m_date[i]; }
    QPlainTextEdit *remarkBox() const { return m_remark; }
    bool fieldsEnabled() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    enum Mode { New, View, Edit };
    void setMode(Mode m);
    void changed();
    void fillSaleUsers(int option);

    int m_id = 0;
    bool m_loading = false;
    bool m_closing = false;
    QToolBar *m_bar;
    QHash<QString, QAction *> m_tools;
    QHash<QString, QLineEdit *> m_texts;
    QDateTimeEdit *m_date[3];
    QRadioButton *m_option[2];
    QComboBox *m_saleUser;
    QPlainTextEdit *m_remark;
    QList<QWidget *> m_fields;
    Recordset m_row;   // the contract as read, written back through
    std::unique_ptr<RecordSave> m_record;
};
