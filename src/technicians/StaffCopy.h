#pragma once
#include <QString>

class ProgressReport;

// The copy of every technician into the staff register (S_Employee), with the job kind and level
// codes, the rota kinds of the shift groups and the clock-in punches, so that technicians and staff
// share one attendance record. The window it runs from answers its questions and shows its state.
namespace StaffCopy {

class Host {
public:
    virtual ~Host() = default;
    virtual bool confirm(const QString &text) = 0;                       // title "提示", No the default
    virtual void inform(const QString &text, const QString &title) = 0;
    virtual void warn(const QString &text, const QString &title) = 0;
    virtual void setCaption(const QString &text) = 0;
};

// Runs the copy; a statement the database refuses (but an explicit rota-kind id) stops it and
// throws DbError, the rows written before it staying. A technician in service whose code a staff member
// in service holds is not copied: the others are, the window is told which were not, and the punches
// wait for the next run.
void run(Host &host, ProgressReport *progress);

}
