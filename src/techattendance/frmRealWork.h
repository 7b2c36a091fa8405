#pragma once
#include "core/ui/FunctionWindow.h"
#include "techattendance/MonthGrid.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;

// The monthly day grid of leave, or of penalties or rewards: choose the month and its start, build
// the operator's rows, find a row by code, print. The technicians' grid takes FormParam "Holiday" or
// "Penalty"; the staff's lays out penalties or rewards only.
class frmRealWork : public FunctionWindow {
    Q_OBJECT
public:
    // what differs between the technicians' grid and the staff's
    struct Book {
        QString className;
        const MonthGrid::Source *source = nullptr;
        bool leaveMode = true;           // FormParam chooses leave or penalties; false: penalties only
        bool findTool = true;            // the toolbar's 查找 button
        QString penaltyStartKey;         // the sys.ini key of the penalty grid's start
        QString birthdayKey;             // the sys.ini key of 区分生日休假
        QString who;                     // "技师罚款月汇总报表"
        QString recordPrefix;            // before "罚款记录 " in the month caption
        QString findName;                // the name of a code (bound); no row: the code is unknown
    };
    static const Book &technicianBook();

    explicit frmRealWork(const Book &book = technicianBook(), QWidget *parent = nullptr);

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
    const MonthGrid::Source &source() const;
    MonthGrid::State state() const;

    const Book &m_book;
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
