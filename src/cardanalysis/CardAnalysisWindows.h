#pragma once

// registers the card analysis windows with the Windows service
void registerCardAnalysisWindows();
