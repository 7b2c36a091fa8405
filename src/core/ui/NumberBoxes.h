#pragma once
class QObject;

// The program's number boxes (every spin box that is not a date-time box) take every digit typed,
// wherever the caret was put: a digit typed where a click, Home, End or an arrow left the caret
// without a selection types the whole number over, as over the selected text; the digits after it,
// and those typed after Backspace or Delete, go on where the caret stands. Up and Down step it.
namespace NumberBoxes {

// every number box of the application from now on
void install(QObject *application);

}
