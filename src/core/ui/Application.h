#pragma once
#include <QApplication>
#include <QString>

// The program's application object. An exception that escapes an event handler or a slot ends in
// notify(): it is logged and shown through Messages, and the program goes on (it never reaches
// std::terminate). The program and the tests use it alike.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // what notify() does with an escaped exception's text: logs it and shows it
    static void reportEscaped(const QString &text);
    // exceptions caught so far (tests compare before and after an action)
    static int escapedCount();
    static QString lastEscaped();
};
