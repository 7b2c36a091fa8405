#pragma once
#include "TimeBandChart.h"

#include "core/ui/FormWindow.h"

#include <memory>

class ConditionBox;
class Progress;
class QCheckBox;
class QDateTimeEdit;
class QListWidget;
class QRadioButton;

// "分时段统计营业情况图表": a period's order lines summed per hour band, day or month for one
// target, staged and printed as a chart. The ticked half-hour points are kept in sys.ini.
class frmRptSum_Multi_Time : public FormWindow {
    Q_OBJECT
public:
    explicit frmRptSum_Multi_Time(QWidget *parent = nullptr);
    ~frmRptSum_Multi_Time() override;

    static const QString IniSection;

    QDateTimeEdit *startPicker() const { return m_start; }
    QDateTimeEdit *endPicker() const { return m_end; }
    ConditionBox *departmentBox() const { return m_department; }
    QRadioButton *categoryOption(int i) const { return m_category[i]; }
    QRadioButton *unitOption(int i) const { return m_unit[i]; }
    QRadioButton *targetOption(int i) const { return m_target[i]; }
    QRadioButton *timeOption(int i) const { return m_time[i]; }
    QCheckBox *windowCheck() const { return m_window; }
    QDateTimeEdit *windowTime(int i) const { return m_windowTime[i]; }
    QListWidget *pointList() const { return m_points; }

    // validates, stages the bands and prints the chart
    void runChart();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void unitChanged();
    TimeBandChart::Params params() const;

    QDateTimeEdit *m_start, *m_end;
    ConditionBox *m_department;
    QRadioButton *m_category[3], *m_unit[3], *m_target[3], *m_time[2];
    QCheckBox *m_window;
    QDateTimeEdit *m_windowTime[2];
    QListWidget *m_points;
    std::unique_ptr<Progress> m_progress;
    bool m_ticksChanged = false;
};
