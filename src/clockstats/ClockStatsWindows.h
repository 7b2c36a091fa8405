#pragma once

// Registers the windows of the technicians' clock-count statistics with Windows (by class name).
void registerClockStatsWindows();
