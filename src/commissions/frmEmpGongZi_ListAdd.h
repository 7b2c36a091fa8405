/*
 * Declares the form that collects a name, a start and an end and adds them as a sub-table.
 */
#pragma once
#include "core/ui/FormWindow.h"

class QDateTimeEdit;
class QLineEdit;

// Adds one dated sub-table to the sheet in FormParam.
class frmEmpGongZi_ListAdd : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_ListAdd(QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return m_name; }
    QDateTimeEdit *startBox() const { return m_start; }
    QDateTimeEdit *endBox() const { return m_end; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void confirm();

    // Taken from FormParam at construction; a later change of FormParam does not reach it.
    int m_sheet = 0;
    QLineEdit *m_name;
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
};
