#pragma once

class QLineEdit;

// The box selects its whole text whenever it gets the focus (the convention of the edit boxes).
void selectAllOnFocus(QLineEdit *box);
