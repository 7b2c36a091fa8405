#pragma once

// Screen readers see a function window as a window (a dialog while it is shown modally, with the
// modal state), and only the panels of it that are shown: a hidden panel is not in the tree.
void installWindowAccessibility();
