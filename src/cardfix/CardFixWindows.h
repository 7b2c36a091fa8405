#pragma once

// the card correction and housekeeping windows
void registerCardFixWindows();
