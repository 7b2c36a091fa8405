#pragma once
#include <QDateTimeEdit>
#include <QPointer>
#include <optional>

// The date and time box of every window: a date, a date and a time, or a time of day, typed or
// picked from the calendar (the date kinds). What is typed is kept as typed:
// - typed over the whole text, the text fills the sections from the first one ("2025-11-01 08:00:00",
//   "20251101080000", "2025-1-5 8:0:0");
// - every digit counts wherever the caret was put (a click, Home, End, the arrows, Tab, Shift+Tab):
//   a click into a section selects it, the keys that move the caret into another section select
//   that one (the arrows still go on a character at a time), and a digit typed where the caret
//   stands without a selection types the section over from its start; what is typed replaces the
//   section and goes on into the next ones;
// - coming in by Tab or by Shift+Tab (from the box after it) selects the first section;
// - a character deleted (Backspace, Delete) leaves the caret where it was deleted, and the digits
//   typed next fill the section from there; Up and Down step the section the caret stands in;
// - a separator typed after a section that moved on by itself (being full) is not a further move, so
//   "08:00" typed into the hours keeps its minutes, also where the separator needs Shift (a key of
//   its own, pressed before it) or the digits come from the keypad;
// - a whole value typed from any caret (its year in full, then at least the month and the day; every
//   part where the box shows no date) becomes the value: "2025-11-05 12:34:04" typed after a click
//   on the month is that day and time; a whole date typed into a date-time box keeps the time;
// - a whole value pasted replaces what the box holds, whatever part of it is selected;
// - what is typed and makes no date (a whole value that names no day, "2025-02-30", or parts that do
//   not fit the parts typed into) is refused in words naming the box when the typing ends (a key that
//   moves on, a click, the focus leaving, a toolbar button), and the box keeps the value it held;
// - the box holds days from 1753-01-01 to 9999-12-31 (SQL Server's datetime); an earlier day typed
//   is refused in the same way;
// - typed while its calendar is open, the keys are typed into the box: the first one closes the
//   calendar and types over the whole text, so that a whole value lands as typed or is refused as
//   above (the calendar's own typing, which reads the keys in another order and takes a day of its
//   own when they make none, is off); the calendar's keys (the arrows, Page Up and Down, Enter,
//   Escape) choose a day in it as before.
//
//   auto *from = addQueryField(u"开始时间"_s, new DateTimeBox(QDateTime(day, QTime(0, 0))));
//   auto *day = addField(u"日期"_s, new DateTimeBox(DateTimeBox::Date));
class DateTimeBox : public QDateTimeEdit {
    Q_OBJECT
public:
    enum Kind { Date, DateTime, Time };
    explicit DateTimeBox(QWidget *parent = nullptr) : DateTimeBox(DateTime, parent) {}
    explicit DateTimeBox(Kind kind, QWidget *parent = nullptr);
    explicit DateTimeBox(const QDateTime &value, QWidget *parent = nullptr);
    explicit DateTimeBox(const QDate &value, QWidget *parent = nullptr);
    explicit DateTimeBox(const QTime &value, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    // the format of each kind: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "HH:mm:ss"
    static QString formatOf(Kind kind);
    // the first day a box holds
    static QDate earliestDay() { return QDate(1753, 1, 1); }
    // ends the typing under way: what makes no date is refused in words and the box gets back the value
    // it held; false when it was refused
    bool finishTyping();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool event(QEvent *e) override;

private:
    // the calendar the box opens, its typing handed to the box
    void takeCalendarTyping(QWidget *popup);
    bool typedIntoCalendar(QKeyEvent *e);
    QPointer<QWidget> m_calendarDays;   // the calendar's table of days, which gets its keys
    // the keys typed since the caret was put, and what the box held before them
    struct Typing {
        QString text;
        int section = 0;        // the part typing began in
        QDateTime before;
        bool read = true;       // read by the box (false once a character was deleted: the line's own edit)
        bool detached = false;  // the line no longer shows the keys (a whole value, or keys held from it)
    };
    // the value the typed text names, or the words that refuse it; final: the typing has ended
    struct Judged {
        std::optional<QDateTime> value;
        bool whole = false;     // a whole value
        bool fits = true;       // (not final) the keys still fit the parts typed into
        QString refusal;
    };
    Judged judge(const Typing &t, bool final) const;
    // the keys typed: Line, the line takes them as its parts; Done, the box took them
    enum class Take { Line, Done };
    Take take(const QString &text);
    void beginTyping(bool read);
    bool finish(bool tellLater);
    // the box as the words name it, and the words that refuse what makes no date
    QString boxName() const;
    QString noDateWords() const;
    void refuse(const QString &words, bool later);
    Kind m_kind;
    std::optional<Typing> m_typing;
    int m_digitSection = -1;   // the section the last key typed a digit into
    bool m_caretTyped = false;  // the caret stands where the last key typed or deleted a character
    bool m_keySelected = false; // the selection is the section the last key moved the caret into
};
