#pragma once

// Registers the windows of the login subsystem with the Windows service.
void registerLoginWindows();

// Start-up: loads the login window and shows it modally. Answers its LogOK (false also when the
// login ended the program, after three failed tries or by its close box). The window stays loaded
// and hidden afterwards.
bool runLogin();

// Shut-down: unloads the login window, which closes the socket, writes the logout time into
// Logs and ends the program.
void unloadLogin();
