#include "core/ui/DateTimeBox.h"

#include "core/ui/Keyboard.h"
#include "core/ui/Messages.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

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

namespace {
// a part of the box's text as typing fills it
struct Part {
    QDateTimeEdit::Section section;
    int width;
    int max;
    bool date;
};

QList<Part> partsOf(const QDateTimeEdit &box)
{
    QList<Part> out;
    for (int i = 0; i < box.sectionCount(); ++i) {
        const QDateTimeEdit::Section s = box.sectionAt(i);
        switch (s) {
        case QDateTimeEdit::YearSection:
            out.append({s, box.displayFormat().contains(u"yyyy"_s) ? 4 : 2, 9999, true});
            break;
        case QDateTimeEdit::MonthSection: out.append({s, 2, 12, true}); break;
        case QDateTimeEdit::DaySection: out.append({s, 2, 31, true}); break;
        case QDateTimeEdit::HourSection: out.append({s, 2, 23, false}); break;
        case QDateTimeEdit::MinuteSection: out.append({s, 2, 59, false}); break;
        case QDateTimeEdit::SecondSection: out.append({s, 2, 59, false}); break;
        case QDateTimeEdit::MSecSection: out.append({s, 3, 999, false}); break;
        default: out.append({s, 0, 0, false}); break;   // no digits (AM/PM)
        }
    }
    return out;
}

// The typed text read into the parts from the part `first` on, as the box's own typing fills them: a
// separator (any character but a digit) ends a part not yet full, a part is full at its width or when no
// further digit fits it. Digits that go on past a date part ended short belong to no part ("2025" typed
// into a month is no month 2, day 02 and hour 5).
struct Reading {
    QHash<int, int> values;   // by part
    bool fits = true;         // every digit has its place
    int digits = 0;
    int fields = 0;           // runs of digits
    int firstDigits = 0;      // the first run's digits
};

Reading readInto(const QList<Part> &parts, const QString &typed, int first)
{
    Reading r;
    int at = first, value = 0, count = 0;
    bool inField = false, endedShort = false;
    for (const QChar c : typed) {
        if (!c.isDigit()) {
            if (count > 0)
                ++at, value = 0, count = 0;
            inField = endedShort = false;
            continue;
        }
        if (!inField) {
            inField = true;
            ++r.fields;
        }
        if (r.fields == 1)
            ++r.firstDigits;
        ++r.digits;
        if (at >= parts.size() || endedShort || parts.at(at).width == 0) {
            r.fits = false;
            return r;
        }
        const Part &p = parts.at(at);
        value = value * 10 + c.digitValue();
        ++count;
        if (value > p.max) {
            r.fits = false;
            return r;
        }
        r.values.insert(at, value);
        if (count == p.width || value * 10 > p.max) {
            endedShort = count < p.width && p.date;
            ++at, value = 0, count = 0;
        }
    }
    return r;
}

// every date part given (every part where the box shows no date)
bool namesWhole(const QList<Part> &parts, const Reading &r)
{
    const bool anyDate = std::any_of(parts.cbegin(), parts.cend(), [](const Part &p) { return p.date; });
    for (int i = 0; i < parts.size(); ++i)
        if ((parts.at(i).date || !anyDate) && !r.values.contains(i))
            return false;
    return true;
}
}

DateTimeBox::DateTimeBox(Kind kind, QWidget *parent) : QDateTimeEdit(parent), m_kind(kind)
{
    // SQL Server's datetime: an earlier day would be sent and refused there
    setDateTimeRange(QDateTime(earliestDay(), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    setDisplayFormat(formatOf(kind));
    setCalendarPopup(kind != Time);
    lineEdit()->installEventFilter(this);
}

bool DateTimeBox::event(QEvent *e)
{
    // the calendar (a popup child of the box) is made as it first opens
    if (e->type() == QEvent::ChildPolished)
        if (QObject *child = static_cast<QChildEvent *>(e)->child(); child->isWidgetType()
            && static_cast<QWidget *>(child)->windowType() == Qt::Popup)
            takeCalendarTyping(static_cast<QWidget *>(child));
    return QDateTimeEdit::event(e);
}

void DateTimeBox::takeCalendarTyping(QWidget *popup)
{
    auto *calendar = popup->findChild<QCalendarWidget *>();
    auto *days = calendar ? calendar->findChild<QAbstractItemView *>() : nullptr;
    if (!days || days == m_calendarDays)
        return;
    calendar->setDateEditEnabled(false);
    days->installEventFilter(this);
    m_calendarDays = days;
}

bool DateTimeBox::typedIntoCalendar(QKeyEvent *e)
{
    const QString t = e->text();
    if (t.isEmpty() || !t.at(0).isPrint() || t.at(0).isSpace() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;   // the calendar's own keys
    m_calendarDays->window()->hide();
    if (!hasFocus())
        setFocus(Qt::PopupFocusReason);
    // typed over the whole text, as a value typed into the box over its selected text
    selectAll();
    QKeyEvent typed(e->type(), e->key(), e->modifiers(), t, e->isAutoRepeat(), e->count());
    keyPressEvent(&typed);
    return true;
}

bool DateTimeBox::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_calendarDays && e->type() == QEvent::KeyPress && typedIntoCalendar(static_cast<QKeyEvent *>(e)))
        return true;
    if (o == lineEdit() && e->type() == QEvent::MouseButtonPress) {
        if (!finish(false))
            return true;   // the click ended a refused typing: it puts no caret
        m_caretTyped = m_keySelected = false;
    }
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

DateTimeBox::Judged DateTimeBox::judge(const Typing &t, bool final) const
{
    const QList<Part> parts = partsOf(*this);
    const QString name = boxName();
    const QString noDate = noDateWords();
    // the value a reading names over what the box held, or the words that refuse it
    const auto valueOf = [&](const Reading &r, QString *refusal) -> std::optional<QDateTime> {
        int y = t.before.date().year(), mo = t.before.date().month(), d = t.before.date().day();
        int h = t.before.time().hour(), mi = t.before.time().minute(), sec = t.before.time().second();
        int ms = t.before.time().msec();
        for (auto it = r.values.cbegin(); it != r.values.cend(); ++it) {
            switch (parts.at(it.key()).section) {
            case YearSection: y = it.value(); break;
            case MonthSection: mo = it.value(); break;
            case DaySection: d = it.value(); break;
            case HourSection: h = it.value(); break;
            case MinuteSection: mi = it.value(); break;
            case SecondSection: sec = it.value(); break;
            case MSecSection: ms = it.value(); break;
            default: break;
            }
        }
        const QDate date(y, mo, d);
        if (!date.isValid() || r.digits == 0) {
            *refusal = noDate;
            return std::nullopt;
        }
        const QDateTime value(date, QTime(h, mi, sec, ms));
        const QDateTime low = std::max(minimumDateTime(), QDateTime(earliestDay(), QTime(0, 0)));
        if (value < low) {
            *refusal = u"%1不能早于%2，请重输！"_s.arg(name, low.date().toString(u"yyyy-MM-dd"_s));
            return std::nullopt;
        }
        if (value > maximumDateTime()) {
            *refusal = u"%1不能晚于%2，请重输！"_s.arg(name, maximumDate().toString(u"yyyy-MM-dd"_s));
            return std::nullopt;
        }
        return value;
    };
    Judged j;
    // read from the first part: a whole value, wherever the caret stood
    const Reading whole = readInto(parts, t.text, 0);
    QString wholeRefusal;
    if (whole.fits && namesWhole(parts, whole))
        if (const auto v = valueOf(whole, &wholeRefusal)) {
            j.value = v;
            j.whole = true;
            return j;
        }
    // led by a year in full and going on: meant as a whole value, not as the parts after the caret
    const bool meantWhole = !parts.isEmpty() && parts.first().section == YearSection && parts.first().width == 4
                            && whole.firstDigits >= 4 && (whole.fields > 1 || whole.firstDigits > 4);
    const Reading caret = readInto(parts, t.text, t.section);
    if (!final) {
        j.fits = caret.fits && !(meantWhole && t.section > 0);
        return j;
    }
    if (meantWhole) {
        j.refusal = wholeRefusal.isEmpty() ? noDate : wholeRefusal;
        return j;
    }
    if (!caret.fits) {
        j.refusal = noDate;
        return j;
    }
    j.value = valueOf(caret, &j.refusal);
    return j;
}

QString DateTimeBox::boxName() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    return displayedSections() & DateSections_Mask ? u"日期"_s : u"时间"_s;
}

QString DateTimeBox::noDateWords() const
{
    return (displayedSections() & DateSections_Mask ? u"%1不是有效的日期，请重输！"_s : u"%1不是有效的时间，请重输！"_s)
        .arg(boxName());
}

void DateTimeBox::refuse(const QString &words, bool later)
{
    const auto tell = [this, words] {
        if (!isVisible())
            return;
        Messages::info(this, words);
        setFocus();
        selectAll();
    };
    if (later)
        QTimer::singleShot(0, this, tell);   // the focus is on its way elsewhere
    else
        tell();
}

bool DateTimeBox::finishTyping()
{
    return finish(false);
}

bool DateTimeBox::finish(bool tellLater)
{
    if (!m_typing)
        return true;
    const Typing t = *std::exchange(m_typing, std::nullopt);
    m_caretTyped = false;
    m_digitSection = -1;
    QString refusal;
    if (t.read) {
        const Judged j = judge(t, true);
        if (j.value) {
            if (dateTime() != *j.value)
                setDateTime(*j.value);
            return true;
        }
        refusal = j.refusal;
    } else {
        // the line's own edit (after a character was deleted): what it shows must be a date the box holds
        QString text = lineEdit()->text();
        int at = 0;
        if (text.trimmed().isEmpty() || validate(text, at) == QValidator::Acceptable)
            return true;
        const QDateTime shown = QDateTime::fromString(text, displayFormat());
        refusal = shown.isValid() && shown < minimumDateTime()
            ? u"%1不能早于%2，请重输！"_s.arg(boxName(), std::max(minimumDate(), earliestDay()).toString(u"yyyy-MM-dd"_s))
            : noDateWords();
    }
    setDateTime(t.before);
    refuse(refusal, tellLater);
    return false;
}

DateTimeBox::Take DateTimeBox::take(const QString &text)
{
    if (!m_typing || !m_typing->read)
        return Take::Line;
    m_typing->text += text;
    const Judged j = judge(*m_typing, false);
    if (j.whole) {
        // the whole value at once; the keys after it go on in it, no longer into the line's parts
        m_typing->detached = true;
        if (dateTime() != *j.value)
            setDateTime(*j.value);
        lineEdit()->deselect();
        lineEdit()->end(false);
        return Take::Done;
    }
    if (j.fits && !m_typing->detached)
        return Take::Line;
    // the keys name no place in the parts typed into (a whole value under way, or no date): the box
    // shows what it held until they make a whole value, or the typing ends and refuses them
    m_typing->detached = true;
    if (dateTime() != m_typing->before)
        setDateTime(m_typing->before);
    return Take::Done;
}

void DateTimeBox::focusOutEvent(QFocusEvent *e)
{
    finish(true);
    QDateTimeEdit::focusOutEvent(e);
}

void DateTimeBox::mousePressEvent(QMouseEvent *e)
{
    if (!finish(false)) {
        e->accept();
        return;
    }
    QDateTimeEdit::mousePressEvent(e);
}

void DateTimeBox::inputMethodEvent(QInputMethodEvent *e)
{
    // characters an input method gives ("年", full-width digits) count as typed keys
    if (!e->commitString().isEmpty()) {
        if (!m_caretTyped)
            beginTyping(e->commitString().at(0).isDigit());
        if (take(e->commitString()) == Take::Done) {
            e->accept();
            m_caretTyped = true;
            return;
        }
        m_caretTyped = true;
    }
    QDateTimeEdit::inputMethodEvent(e);
}

void DateTimeBox::beginTyping(bool read)
{
    finish(false);
    QLineEdit *line = lineEdit();
    const bool overAll = !line->text().trimmed().isEmpty() && line->selectedText() == line->text();
    m_typing = Typing{QString(), overAll ? 0 : std::max(0, currentSectionIndex()), dateTime(), read};
}

void DateTimeBox::keyPressEvent(QKeyEvent *e)
{
    if (Keyboard::typesNothing(e)) {
        QDateTimeEdit::keyPressEvent(e);
        return;   // the section a digit moved out of is still the one left
    }
    QLineEdit *line = lineEdit();
    // a whole value pasted takes the place of what the box holds, whatever part of it is selected
    // (the line would insert it into the selected section and refuse the result); anything else is refused
    if (e->matches(QKeySequence::Paste)) {
        e->accept();
        if (!finish(false))
            return;
        m_digitSection = -1;
        const bool overAll = line->selectedText() == line->text();
        const QString pasted = QGuiApplication::clipboard()->text().trimmed();
        if (const Judged j = judge(Typing{pasted, overAll ? 0 : std::max(0, currentSectionIndex()), dateTime()}, false);
            j.whole) {
            setDateTime(*j.value);
            selectAll();
        } else {
            const Judged read = judge(Typing{pasted, 0, dateTime()}, true);
            refuse(read.value ? noDateWords() : read.refusal, false);
        }
        return;
    }
    // the section a digit was typed into, to see whether the digit moved on to the next one
    const int before = std::exchange(m_digitSection, -1);
    const bool typing = std::exchange(m_caretTyped, false);
    const bool keySelected = std::exchange(m_keySelected, false);
    const QString t = e->text();
    if (t.size() == 1 && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // the caret put anew: a new typing, read by the box when it begins with a digit
        if (!typing || !m_typing)
            beginTyping(t.at(0).isDigit());
        if (!line->text().trimmed().isEmpty() && line->selectedText() == line->text()) {
            setSelectedSection(sectionAt(0));   // typed over the whole text: from the first section
        } else if (t.at(0).isDigit() && !typing && !line->hasSelectedText() && currentSection() != NoSection) {
            // a caret put into a section: the digit types it over from its start (the box would
            // put it in front of what the section holds and refuse it)
            setSelectedSection(currentSection());
        }
        if (take(t) == Take::Done) {
            e->accept();
            m_caretTyped = true;
            return;
        }
        if (!t.at(0).isDigit() && before >= 0 && currentSectionIndex() != before) {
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
        // keys held from the line: the last one is taken back
        if (typing && m_typing && m_typing->read && m_typing->detached) {
            if (e->key() == Qt::Key_Backspace)
                m_typing->text.chop(1);
            take(QString());
            e->accept();
            m_caretTyped = true;
            return;
        }
        // typing goes on where a character was deleted, in the line's own edit; a key that only moved
        // the caret placed it
        if (!typing || !m_typing)
            beginTyping(false);
        m_typing->read = false;
        const QString was = line->text();
        QDateTimeEdit::keyPressEvent(e);
        m_caretTyped = line->text() != was;
        return;
    }
    // any other key ends the typing: what makes no date is refused, and the key does nothing more
    if (!finish(false)) {
        e->accept();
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
