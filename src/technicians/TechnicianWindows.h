#pragma once

// registers the technician register's windows with the Windows service
void registerTechnicianWindows();
