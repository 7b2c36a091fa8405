#pragma once

class frmMain;

// Hides the governed top menus under which the logged-in operator holds no right and disables the
// items the operator holds no right for; the rights editor's bootstrap and the card-sharing rule
// follow. When the rights cannot be read, only the exit command is left and a message says why.
void ApplyMenuRights(frmMain &w);

