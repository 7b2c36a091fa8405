#pragma once
#include <QDateTimeEdit>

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
// - a whole value pasted replaces what the box holds, whatever part of it is selected.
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

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Kind m_kind;
    int m_digitSection = -1;   // the section the last key typed a digit into
    bool m_caretTyped = false;  // the caret stands where the last key typed or deleted a character
    bool m_keySelected = false; // the selection is the section the last key moved the caret into
};
