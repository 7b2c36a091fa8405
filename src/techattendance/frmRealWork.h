#pragma once
#include "core/ui/FunctionWindow.h"
#include "techattendance/MonthGrid.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;

// The monthly day grid of leave, or of penalties or rewards: choose the month and its start, build
// the operator's rows, find a technician's row, print. FormParam "Holiday" or "Penalty".
class frmRealWork : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRealWork(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QLineEdit *codeBox() const { return m_code; }
    QComboBox *monthBox() const { return m_month; }
    QDateTimeEdit *startPicker() const { return m_start; }
    QCheckBox *birthdayBox() const { return m_birthdays; }
    QCheckBox *inServiceBox() const { return m_inService; }
    QProgressBar *progressBar() const { return m_progress; }
    MonthGrid::Mode mode() const { return m_mode; }

    static inline const QString kSection = QStringLiteral("月报表");
    // the settings file (sys.ini beside the program unless a test names another; empty: that one)
    static void setIniFile(const QString &path);
    static QString iniFile();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void switchMode(MonthGrid::Mode mode);
    void monthChosen();
    void openRows();
    void build();
    void find();
    void print();
    void writeStart();
    QString startKey() const;
    MonthGrid::State state() const;

    DataGrid *m_grid;
    QLineEdit *m_code;
    QComboBox *m_month;
    QDateTimeEdit *m_start;
    QCheckBox *m_birthdays;
    QCheckBox *m_inService;
    QProgressBar *m_progress;
    MonthGrid::Mode m_mode = MonthGrid::Leave;
    int m_penaltyKind = 0;
    QDate m_monthDate;
    // the stored start (day of month and time); the picker shows it clamped to the month's days
    int m_storedDay = 1;
    QTime m_storedTime;
    bool m_startChanged = false;
    bool m_settingStart = false;
};
