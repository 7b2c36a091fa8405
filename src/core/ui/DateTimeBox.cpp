#include "core/ui/DateTimeBox.h"

#include "core/ui/Keyboard.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

QString DateTimeBox::formatOf(Kind kind)
{
    switch (kind) {
    case Date: return u"yyyy-MM-dd"_s;
    case Time: return u"HH:mm:ss"_s;
    case DateTime: break;
    }
    return u"yyyy-MM-dd HH:mm:ss"_s;
}

DateTimeBox::DateTimeBox(Kind kind, QWidget *parent) : QDateTimeEdit(parent), m_kind(kind)
{
    setDisplayFormat(formatOf(kind));
    setCalendarPopup(kind != Time);
    lineEdit()->installEventFilter(this);
}

bool DateTimeBox::eventFilter(QObject *o, QEvent *e)
{
    if (o == lineEdit() && e->type() == QEvent::MouseButtonPress)
        m_caretTyped = m_keySelected = false;
    // a click into a section selects it, so that what is typed then takes its place (the box would
    // put the digits in front of what it holds and refuse them)
    if (o == lineEdit() && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText()
        && currentSection() != NoSection) {
        m_digitSection = -1;
        setSelectedSection(currentSection());
    }
    return QDateTimeEdit::eventFilter(o, e);
}

void DateTimeBox::focusInEvent(QFocusEvent *e)
{
    m_caretTyped = m_keySelected = false;
    m_digitSection = -1;
    QDateTimeEdit::focusInEvent(e);
    // back from the box after it as from the one before: the value is typed from its start (the
    // box would select its last section)
    if (e->reason() == Qt::BacktabFocusReason && sectionCount() > 0) {
        setCurrentSectionIndex(0);
        setSelectedSection(sectionAt(0));
    }
}

DateTimeBox::DateTimeBox(const QDateTime &value, QWidget *parent) : DateTimeBox(DateTime, parent)
{
    setDateTime(value);
}

DateTimeBox::DateTimeBox(const QDate &value, QWidget *parent) : DateTimeBox(Date, parent)
{
    setDate(value);
}

DateTimeBox::DateTimeBox(const QTime &value, QWidget *parent) : DateTimeBox(Time, parent)
{
    setTime(value);
}

void DateTimeBox::keyPressEvent(QKeyEvent *e)
{
    if (Keyboard::typesNothing(e)) {
        QDateTimeEdit::keyPressEvent(e);
        return;   // the section a digit moved out of is still the one left
    }
    // a whole value pasted takes the place of what the box holds, whatever part of it is selected
    // (the line would insert it into the selected section and refuse the result)
    if (e->matches(QKeySequence::Paste)) {
        m_digitSection = -1;
        QString pasted = QGuiApplication::clipboard()->text().trimmed();
        int at = 0;
        if (!pasted.isEmpty() && validate(pasted, at) == QValidator::Acceptable) {
            e->accept();
            setDateTime(dateTimeFromText(pasted));
            selectAll();
            return;
        }
    }
    // the section a digit was typed into, to see whether the digit moved on to the next one
    const int before = std::exchange(m_digitSection, -1);
    const bool typing = std::exchange(m_caretTyped, false);
    const bool keySelected = std::exchange(m_keySelected, false);
    const QString t = e->text();
    QLineEdit *line = lineEdit();
    if (t.size() == 1 && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!line->text().trimmed().isEmpty() && line->selectedText() == line->text()) {
            setSelectedSection(sectionAt(0));   // typed over the whole text: from the first section
        } else if (t.at(0).isDigit() && !typing && !line->hasSelectedText() && currentSection() != NoSection) {
            // a caret put into a section: the digit types it over from its start (the box would
            // put it in front of what the section holds and refuse it)
            setSelectedSection(currentSection());
        } else if (!t.at(0).isDigit() && before >= 0 && currentSectionIndex() != before) {
            e->accept();
            m_caretTyped = true;
            return;   // the separator of a section already left
        }
        if (t.at(0).isDigit())
            m_digitSection = currentSectionIndex();
        QDateTimeEdit::keyPressEvent(e);
        m_caretTyped = true;
        return;
    }
    if ((e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        // typing goes on where a character was deleted; a key that only moved the caret placed it
        const QString was = line->text();
        QDateTimeEdit::keyPressEvent(e);
        m_caretTyped = line->text() != was;
        return;
    }
    // in a section the keys selected, the arrows go on a character at a time from the caret (the
    // line would jump to the selection's end)
    if (keySelected && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)
        && !(e->modifiers() & ~Qt::KeypadModifier) && line->hasSelectedText())
        line->setCursorPosition(line->cursorPosition());
    const int section = currentSectionIndex();
    QDateTimeEdit::keyPressEvent(e);
    // the keys moved the caret into another section: it is selected, as a click selects it, the
    // caret at the end of it nearer where the keys put it (so that the arrows go on from there)
    if (hasFocus() && !line->hasSelectedText() && currentSectionIndex() != section && currentSection() != NoSection) {
        const int caret = line->cursorPosition();
        setSelectedSection(currentSection());
        const int from = line->selectionStart();
        if (const int size = int(line->selectedText().size()); size > 0 && caret - from > from + size - caret)
            line->setSelection(from, size);
        m_keySelected = line->hasSelectedText();
    }
}
