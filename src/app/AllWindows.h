#pragma once

// Registers every window the program has with the Windows service (the program and the tests
// that open every window).
void registerAllWindows();
