#pragma once

// Registers the windows of the VIP card register with the Windows service.
void registerCardsWindows();
