#pragma once

// Registers the windows of technicians' leave, penalties and rewards with Windows (by class name).
void registerTechAttendanceWindows();
