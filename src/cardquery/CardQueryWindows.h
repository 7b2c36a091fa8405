#pragma once

// Registers the card query windows with the Windows service.
void registerCardQueryWindows();
