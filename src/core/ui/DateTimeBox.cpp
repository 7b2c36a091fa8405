#include "core/ui/DateTimeBox.h"

#include <QClipboard>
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

namespace {
// a key that types nothing itself: it changes what the next key types (Shift for a ":") or locks
bool typesNothing(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}
}

void DateTimeBox::keyPressEvent(QKeyEvent *e)
{
    if (typesNothing(e)) {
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
    const QString t = e->text();
    if (t.size() == 1 && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QLineEdit *line = lineEdit();
        if (!line->text().trimmed().isEmpty() && line->selectedText() == line->text()) {
            setSelectedSection(sectionAt(0));   // typed over the whole text: from the first section
        } else if (!t.at(0).isDigit() && before >= 0 && currentSectionIndex() != before) {
            e->accept();
            return;   // the separator of a section already left
        }
        if (t.at(0).isDigit())
            m_digitSection = currentSectionIndex();
    }
    QDateTimeEdit::keyPressEvent(e);
}
