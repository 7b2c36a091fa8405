#pragma once

// registers the staff register's windows with the Windows service
void registerStaffWindows();
