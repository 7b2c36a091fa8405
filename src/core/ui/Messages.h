#pragma once
#include <QList>
#include <QString>
#include <optional>

class QWidget;

// Every message box of the program goes through here. Tests switch on scripting: nothing is shown,
// each box is recorded and answered from the scripted queue (or with its default button).
// A box never stands taller or wider than the free area of its screen: a text longer than that shows in a
// read-only view inside the box that scrolls (named 消息内容), its buttons on the screen as ever.
class Messages {
public:
    enum Icon { Information, Warning, Critical, Question, NoIcon };
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum Answer { AnsOk, AnsCancel, AnsYes, AnsNo, AnsRetry };

    struct Shown {
        Icon icon;
        QString title;
        QString text;
    };

    static Answer show(QWidget *parent, const QString &text, const QString &title, Icon icon,
                       Buttons buttons = Ok, Answer defaultAnswer = AnsOk);
    static void info(QWidget *parent, const QString &text, const QString &title = QString());
    static void warning(QWidget *parent, const QString &text, const QString &title = QString());
    static void critical(QWidget *parent, const QString &text, const QString &title = QString());
    // Yes/No with the question icon; true for Yes
    static bool question(QWidget *parent, const QString &text, const QString &title = QString(),
                         bool defaultNo = false);
    // "<fixed text>\n<error's description>" with the critical icon
    static void error(QWidget *parent, const QString &fixedText, const QString &description,
                      const QString &title = QString());

    // test hooks
    // the data layer's notices (Notify) are shown as information boxes
    static void takeNotifications();
    static void setScripted(bool on);
    static bool isScripted();
    static void script(const QList<Answer> &answers);   // appended to the queue
    static QList<Shown> shown();
    static QString lastText();
    static void clear();

    // A line of text typed by the operator under the prompt, starting from initial; empty when
    // cancelled. Scripted: recorded as a question and answered from the typed queue (initial when
    // the queue is empty).
    static std::optional<QString> input(QWidget *parent, const QString &prompt, const QString &title = QString(),
                                        const QString &initial = QString());
    // the prompt of the last input box when it was answered with value (its caption, without "请输入"
    // and the colon); empty otherwise
    static QString promptAnswered(const QString &value);
    // test hook: the next input box answers this (std::nullopt: cancelled); appended to the queue
    static void scriptInput(const std::optional<QString> &typed);
};
