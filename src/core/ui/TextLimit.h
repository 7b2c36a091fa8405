#pragma once
#include <QString>
#include <QValidator>

class QLineEdit;

// What a text column of the shared database holds, as a box's limit: at most its width in
// code-page 936 bytes (a double-byte character counts two) and no character the code page lacks.
// Typing beyond it is not taken; the write check refuses what reaches a statement anyway.
class CodePageValidator : public QValidator {
public:
    // bytes <= 0: any length
    CodePageValidator(int bytes, QObject *parent) : QValidator(parent), m_bytes(bytes) {}
    State validate(QString &text, int &pos) const override;
    int bytes() const { return m_bytes; }

private:
    int m_bytes;
};

// the width in bytes of a base-schema text column (0 when unbounded); -1 when the table has no
// such column or it holds no code-page text
int columnTextWidth(const QString &table, const QString &column);
// limits the box to the base-schema column (nothing for a column that is not a code-page text);
// answers whether it did
bool limitToColumn(QLineEdit *box, const QString &table, const QString &column);
// The code typed into the box, as it is written: without the blanks at its ends (CodeKeys::typed), and the
// box shows it so. A code as `held` (as the box was filled: the row's code as read) stays as it is.
QString typedCode(QLineEdit *box, const QString &held = QString());
