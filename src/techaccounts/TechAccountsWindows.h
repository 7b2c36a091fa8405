#pragma once

// Registers the technician account, tips and clock report windows with the Windows service.
void registerTechAccountsWindows();
