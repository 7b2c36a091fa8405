#include "core/ui/DateTimeBox.h"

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

void DateTimeBox::keyPressEvent(QKeyEvent *e)
{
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
