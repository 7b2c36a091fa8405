#pragma once
#include "frontdesk/RequestStats.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class QDateTimeEdit;
class QPushButton;
class QRadioButton;

// The service requests of the rooms in a period: the request list, the summary per requester and
// item staged for the operator's key, and four prints.
class frmSumRequest : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSumRequest(QWidget *parent = nullptr);

    DataGrid *detailGrid() const { return m_detail; }
    DataGrid *summaryGrid() const { return m_summary; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    ConditionBox *houseBox() const { return m_house; }
    ConditionBox *requesterBox() const { return m_requester; }
    QRadioButton *stateOption(int i) const { return m_state[i]; }
    QRadioButton *printOption(int i) const { return m_print[i]; }
    QPushButton *button(int i) const { return m_button[i]; }
    QString detailFormula() const { return m_formula; }

    // runs the request list under the panel's conditions (false: the list stays as it was)
    bool ShowRequestDetail();
    // stages the summary and shows it (false: the message has been shown)
    bool BuildRequestSummary();

private:
    RequestStats::Filter filter() const;
    void loadNames();
    void showGrid(DataGrid *grid);
    void printChosen();

    QDateTimeEdit *m_picker[2];
    ConditionBox *m_house, *m_requester;
    QRadioButton *m_state[3], *m_print[4];
    QPushButton *m_button[4];
    DataGrid *m_detail, *m_summary;
    RequestStats::Names m_names;
    bool m_namesLoaded = false;
    int m_stateIndex = 0;
    int m_printIndex = 0;
    QString m_formula;
};
