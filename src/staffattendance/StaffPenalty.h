#pragma once
#include "techattendance/MonthGrid.h"
#include "techattendance/PenaltyRules.h"
#include "techattendance/frmRealWork.h"

// The staff's penalties and rewards (S_Emp_Penalty), kept by the technicians' register, entry and
// statistics windows under this description.
namespace StaffPenalty {
const PenaltyRules::Book &book();
// the monthly grid's records and names, and the window's keys and texts
const MonthGrid::Source &monthSource();
const frmRealWork::Book &monthBook();
}
