#pragma once
#include "core/ui/FormWindow.h"

#include <memory>

class DataGrid;
class Progress;
class QLabel;
class QPushButton;
class QRadioButton;

// The leader commission of one booking (FormParam): counts it again and shows the stored detail or
// summary rows; answers "OK" once a count ran.
class frmGroup_TCSum : public FormWindow {
    Q_OBJECT
public:
    explicit frmGroup_TCSum(QWidget *parent = nullptr);
    ~frmGroup_TCSum() override;
    DataGrid *grid() const { return m_grid; }
    QPushButton *countButton() const { return m_count; }
    QPushButton *printButton() const { return m_print; }
    QRadioButton *summaryOption() const { return m_summary; }
    QRadioButton *detailOption() const { return m_detail; }
    Progress *progress() const { return m_progress.get(); }
    QLabel *counter() const { return m_counter; }

    void loadView();
    void recount();

private:
    bool mayRecount();
    void updateCounter();
    QString m_no;
    std::unique_ptr<Progress> m_progress;
    QPushButton *m_count;
    QPushButton *m_print;
    QRadioButton *m_detail;
    QRadioButton *m_summary;
    DataGrid *m_grid;
    QLabel *m_counter;
};
