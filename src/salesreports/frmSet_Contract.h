#pragma once
#include "ContractRegister.h"
#include "core/ui/FunctionWindow.h"

class QLineEdit;

// The contract customer list: five search boxes, the register's rows, the editor for a new or the
// current contract.
class frmSet_Contract : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Contract(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QLineEdit *searchBox(int i) const { return m_search[i]; }
    void QueryContracts();
    void editContract(int id);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void editCurrent();
    void requery();

    QLineEdit *m_search[5];
    DataGrid *m_grid;
    ContractRegister::Query m_query;
    bool m_firstActivation = true;
};
