#include "Keystrokes.h"
#include "NeverEnds.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace Keystrokes {

namespace {
bool needsShift(QChar c)
{
    return c.isUpper() || u"~!@#$%^&*()_+{}|:\"<>?"_s.contains(c);
}

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// the key presses the program's windows receive (each once, as the window system delivers them to
// a window: the one typed into, or a popup over it such as a box's calendar)
class PressCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && o->isWindowType() && !isModifier(static_cast<QKeyEvent *>(e)->key()))
            ++count;
        return false;
    }
};

// a character as an input method gives it: a key event carrying the text
void typeAsInputMethod(QWidget *w, QChar c)
{
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
}

void type(QWidget *w, const QString &text, bool keypad)
{
    QPointer<QWidget> guard(w);
    for (QChar c : text) {
        if (!guard)
            return;
        if (c.unicode() >= 0x80) {
            typeAsInputMethod(w, c);
            continue;
        }
        Qt::KeyboardModifiers m = needsShift(c) ? Qt::ShiftModifier : Qt::NoModifier;
        if (keypad && (c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'*' || c == u'/'))
            m = Qt::KeypadModifier;
        // QTest sends Shift's own press before the key and its release after it
        QTest::keyClick(w, char(c.unicode()), m);
    }
}

bool onXServer()
{
    return QGuiApplication::platformName() == u"xcb"_s && !QStandardPaths::findExecutable(u"xdotool"_s).isEmpty();
}

QString xdotool(QWidget *window, const QStringList &args, int presses)
{
    QPointer<QWindow> handle = window->window()->windowHandle();
    if (!handle)
        return u"no window on the X server"_s;
    PressCount counted;
    qApp->installEventFilter(&counted);
    QProcess p;
    p.start(u"xdotool"_s, args);
    // the event loop runs meanwhile: the window manager may ask the window for the focus
    const bool ended = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, NeverEnds::ms());
    QString fault;
    if (!ended) {
        p.kill();
        p.waitForFinished();
        fault = u"xdotool %1 did not end"_s.arg(args.join(u' '));
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fault = u"xdotool %1: %2"_s.arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    } else if (!QTest::qWaitFor([&] { return counted.count >= presses; }, NeverEnds::ms())) {
        fault = u"%1 of %2 keys reached the window"_s.arg(counted.count).arg(presses);
    }
    qApp->removeEventFilter(&counted);
    return fault;
}

QString typeOnX(QWidget *window, const QStringList &first, int firstPresses, const QString &text)
{
    QPointer<QWidget> guard(window);
    QStringList args = first;
    int presses = firstPresses;
    QString run;   // what the keyboard types, up to a character it lacks
    auto send = [&] {
        if (!run.isEmpty())
            args << u"type"_s << u"--delay"_s << u"4"_s << run;
        const QString fault = args.isEmpty() ? QString() : xdotool(window, args, presses + int(run.size()));
        args.clear();
        presses = 0;
        run.clear();
        return fault;
    };
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            run += c;
            continue;
        }
        if (const QString fault = send(); !fault.isEmpty())
            return fault;
        if (!guard)
            return u"the window closed"_s;
        QWidget *focus = QApplication::focusWidget();
        typeAsInputMethod(focus ? focus : window, c);
    }
    return send();
}

QStringList clickAt(const QPoint &global)
{
    QStringList move{u"mousemove"_s};
    if (QCursor::pos() != global)
        move << u"--sync"_s;   // which waits for a move (for ever where there is none)
    return move + QStringList{QString::number(global.x()), QString::number(global.y()), u"click"_s, u"1"_s};
}

QString activate(QWidget *window, bool evenIfActive)
{
    const QPointer<QWidget> top = window->window();
    if (!evenIfActive && QApplication::activeWindow() == top)
        return {};
    const QString fault = xdotool(top, {u"windowactivate"_s, u"--sync"_s, QString::number(top->winId())}, 0);
    if (!fault.isEmpty())
        return fault;
    if (!top)
        return {};   // closed meanwhile: nothing is left to be active
    return QTest::qWaitForWindowActive(top, NeverEnds::ms()) ? QString() : u"%1 did not become active"_s.arg(top->windowTitle());
}

}
