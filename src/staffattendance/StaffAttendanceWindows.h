/*
 * Declares the call that registers the staff attendance windows by key.
 */
#pragma once

void registerStaffAttendanceWindows();
