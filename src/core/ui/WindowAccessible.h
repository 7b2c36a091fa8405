#pragma once
class QString;
class QWidget;

// Screen readers see a function window as a window (a dialog while it is shown modally, with the
// modal state), and only the panels of it that are shown: a hidden panel is not in the tree.
// A label that shows a value (a label without a buddy) keeps its caption as its name and exposes the
// text it shows as its value and as its text; other widgets that show a value give it with
// setAccessibleValue. A drop-down keeps its caption as its name and gives its shown entry as its text.
void installWindowAccessibility();
// the value a screen reader reads for the widget (the footer of a grid, a drawn total)
void setAccessibleValue(QWidget *w, const QString &value);
// an editor a grid opened in a cell: screen readers find it under the grid
void markGridEditor(QWidget *editor);
// a caption as read: "&&" is one ampersand, any other "&" marks the next character as the mnemonic
QString withoutMnemonics(const QString &caption);
