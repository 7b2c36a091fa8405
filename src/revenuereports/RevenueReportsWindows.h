#pragma once

// Registers the windows of the revenue and settlement reports.
void registerRevenueReportsWindows();
