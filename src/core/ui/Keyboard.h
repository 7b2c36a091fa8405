#pragma once

class QKeyEvent;
class QWidget;

// The keyboard conventions every window and panel shares.
namespace Keyboard {
// Sets the Tab order of the focusable controls inside `container` to their order on screen: rows
// from top to bottom, each row from left to right. Call it once the container is laid out.
void orderTabsByScreen(QWidget *container);
// The first enabled, visible input box of `container` in screen order (a line, combo or spin box,
// a tick, a list); else its first focusable control; null when it has none.
QWidget *firstInput(QWidget *container);
// Orders the Tab chain and puts the focus in the first input, unless the focus already is on an
// enabled control inside the container.
void focusFirstInput(QWidget *container);
// Enter or Return on a focused push button (or tool button) of `window` presses it; true when it did.
bool pressFocusedButton(QWidget *window, QKeyEvent *e);
// Whether the widget is an input box (line, combo or spin box, tick) or the line edit inside one.
bool isInputBox(const QWidget *w);
// Whether the key is Enter or Return without modifiers other than the keypad's.
bool isEnter(const QKeyEvent *e);
// Whether the key types nothing itself: a modifier (Shift for a ":") or a lock.
bool typesNothing(const QKeyEvent *e);
}
