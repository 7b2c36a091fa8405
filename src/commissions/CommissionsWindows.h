#pragma once

// registers the technician commission windows with the Windows service
void registerCommissionsWindows();
