#pragma once

// Registers the windows of the main-window folder with the Windows service.
void registerMainWindowWindows();
