#pragma once
#include <functional>

class QAction;
class QString;
class QWidget;

// Hides the governed top menus under which the logged-in operator holds no right and disables the
// items the operator holds no right for; the rights editor's bootstrap and the card-sharing rule
// follow. When the rights cannot be read, only the exit command is left and a message says why.
// window: the frame (the message's parent and title); action: the frame's action of a top menu or an
// item, found by its caption.
void ApplyMenuRights(QWidget &window, const std::function<QAction *(const QString &)> &action);

// Whether the logged-in operator holds the back-office managers' right (everyone while nobody holds
// it yet, as the rights editor's bootstrap): who is told what the database refused at start-up.
// Throws DbError when the rights cannot be read.
bool HoldsManagerRight();
