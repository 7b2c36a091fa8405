#pragma once
// Keys as a keyboard sends them, in the tests that type.
//
//   Keystrokes::type(box, u"2025-11-01 08:30:00"_s);            // Qt key events, Shift of its own
//   if (Keystrokes::onXServer())                                  // a real X server and xdotool
//       Keystrokes::typeOnX(box, {u"key"_s, u"ctrl+a"_s}, 1, text);
#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

namespace Keystrokes {
// each character as a US keyboard types it: one that needs Shift (":", "!", capitals) between
// Shift's own press and release, the keypad's digits with the keypad's flag (`keypad`), and one
// the keyboard lacks ("年") as an input method gives it
void type(QWidget *w, const QString &text, bool keypad = false);
// the program runs on an X server (not offscreen) and xdotool is at hand: keys can go through it
bool onXServer();
// runs xdotool with `args` (its chained commands), then waits until the window (or a popup over it,
// a box's calendar) has received `presses` key presses other than modifiers; answers what went
// wrong, empty when nothing did
QString xdotool(QWidget *window, const QStringList &args, int presses);
// the xdotool commands `first` (a click, "key ctrl+a": `firstPresses` key presses), then `text`
// typed through the X server (`xdotool type`, Shift pressed for a ":" as the keyboard needs it);
// a character the keyboard lacks ("年") goes in as an input method gives it (xdotool would remap
// a key for it, and a window manager takes its key grabs afresh at each remap, holding clicks
// meanwhile); answers what went wrong
QString typeOnX(QWidget *window, const QStringList &first, int firstPresses, const QString &text);
// xdotool's commands for a click of the left button at `global` (the pointer moved there first)
QStringList clickAt(const QPoint &global);
// makes the window the active one as the window manager does (a click on its title); empty when it is
// (asked of the window manager again, `evenIfActive`, where the program may hold a focus it no longer has)
QString activate(QWidget *window, bool evenIfActive = false);
}
