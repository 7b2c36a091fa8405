#pragma once

// Registers the card analysis windows with the Windows service.
void registerCardAnalysisWindows();
