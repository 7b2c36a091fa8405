#pragma once
class QObject;
class QWidget;

// The program's file boxes (open, save, a print's output file and its completion) list folders without
// opening the files they list: SQLite's locks on the database file are POSIX locks, which the process
// loses the moment it closes any descriptor of that file, and Qt's own folder model opens files to tell
// their type from their contents. Here the type and icon go by the name alone.
namespace FileBoxes {

// every file box the application shows from now on (Qt's dialogs, not the platform's own)
void install(QObject *application);
// the folder models under root, now: called as a box is made, before it lists anything
void guard(QObject *root);

}
