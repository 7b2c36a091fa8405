#pragma once
#include "techattendance/PenaltyRules.h"

// The staff's penalties and rewards (S_Emp_Penalty), kept by the technicians' register, entry and
// statistics windows under this description.
namespace StaffPenalty {
const PenaltyRules::Book &book();
}
