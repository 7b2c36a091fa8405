/*
 * Finds the windows the menu can open, lists what can be pressed on them, and answers the windows
 * those presses bring up. A test takes an item from all(), opens it, and queues presses that run
 * only once the event loop turns, which settle() sees to. DialogCatcher filters the events of the
 * whole application: a window's show event schedules a reading of its frame, then the test's hook,
 * then an answer that grows more forceful until the window is gone. Because the loop runs inside
 * these steps, a window may vanish between any two of them, so it is held through QPointer and
 * asked again. The frames recorded feed notCentred().
 */
#include "allwindows/MenuWindows.h"

#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Placement.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace MenuWindows {

QList<Item> all()
{
    QList<Item> out;
    for (const MenuTable::Entry &e : MenuTable::entries()) {
        if (e.kind != MenuTable::Kind::Item || !e.opens || e.how == MenuTable::Open::None)
            continue;
        const QString cls = QString::fromLatin1(e.opens);
        // The item points into the menu table instead of copying the entry, so it can be used only
        // while that table lives.
        if (Windows::isRegistered(cls))
            out.append(Item{e.caption, cls, &e});
    }
    return out;
}

QWidget *open(const Item &item)
{
    // The argument has to be set before the window is made, as the open call itself carries only
    // the class name and the mode.
    MenuTable::applyArgument(*item.entry);
    switch (item.entry->how) {
    case MenuTable::Open::ClosedFirst: return Windows::open(item.className, Windows::ClosedFirst);
    case MenuTable::Open::SecondInstance: return Windows::open(item.className, Windows::NewNonModal);
    case MenuTable::Open::NonModal:
    case MenuTable::Open::Modal: return Windows::open(item.className, Windows::NonModal);
    case MenuTable::Open::None: break;
    }
    return nullptr;
}

// Order counts: the window's own bar or row first, then other toolbars, then the body. The later
// steps skip a button already listed, so a push button found in two places appears once.
QList<QAbstractButton *> buttons(QWidget *window, bool body)
{
    QList<QAbstractButton *> out;
    auto usable = [](QAbstractButton *b) { return b && b->isVisible() && b->isEnabled(); };
    // findChildren also goes down into child dialogs; comparing b->window() keeps their buttons
    // out.
    auto bodyButtons = [&] {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (usable(b) && b->window() == window && !out.contains(b))
                out << b;
    };
    if (auto *f = qobject_cast<FunctionWindow *>(window)) {
        // The action's visibility is asked, not the button's: a button moved into the overflow is
        // hidden although its action is still offered.
        for (QAction *a : f->toolBar()->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                if (auto *b = qobject_cast<QAbstractButton *>(f->toolBar()->widgetForAction(a)))
                    out << b;   // also the ones the toolbar's overflow shows
    } else if (auto *d = qobject_cast<FormWindow *>(window)) {
        for (int i = 0; i < d->buttonRow()->count(); ++i)
            if (auto *b = qobject_cast<QAbstractButton *>(d->buttonRow()->itemAt(i)->widget()); usable(b))
                out << b;
    } else {
        // A window of neither kind has no known row of buttons, so its push buttons are taken even
        // when the caller did not ask for the body.
        body = true;
    }
    // the window's other toolbars (a list's record bar: 登记, 作废, 销假)
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (bar->window() == window && bar->isVisible())
            for (QAction *a : bar->actions())
                if (auto *b = qobject_cast<QAbstractButton *>(bar->widgetForAction(a));
                    !a->isSeparator() && a->isVisible() && a->isEnabled() && usable(b) && !out.contains(b))
                    out << b;
    if (body)
        bodyButtons();
    return out;
}

QString captionOf(const QAbstractButton *button)
{
    // A button showing only an icon has no text; its accessible name stands in.
    return button->text().isEmpty() ? button->accessibleName() : button->text();
}

QMenu *dropDownOf(const QToolButton *button, const QAction *action)
{
    return button->menu() ? button->menu() : action->menu<QMenu *>();
}

QList<std::pair<QString, QAction *>> menuEntries(QWidget *window)
{
    QList<std::pair<QString, QAction *>> out;
    auto entries = [&](const QString &owner, const QMenu *menu) {
        // A button without a menu passes null here and adds nothing.
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                out.append({owner + u" > "_s + a->text(), a});
    };
    if (auto *f = qobject_cast<FunctionWindow *>(window))
        for (QAction *a : f->toolBar()->actions())
            if (auto *b = qobject_cast<QToolButton *>(f->toolBar()->widgetForAction(a));
                b && a->isVisible() && a->isEnabled() && b->isEnabled())
                entries(captionOf(b), dropDownOf(b, a));
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->menu() && b->window() == window && b->isVisible() && b->isEnabled())
            entries(captionOf(b), b->menu());
    // The mnemonic mark is removed from the menu's title only: "&File" with the entry "&Open"
    // gives "File > &Open".
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        if (bar->window() == window && bar->isVisible())
            for (QAction *m : bar->actions())
                if (m->menu() && m->isVisible() && m->isEnabled())
                    entries(QString(m->text()).remove(u'&'), m->menu());
    return out;
}

QList<std::pair<QString, QObject *>> presses(QWidget *window, bool body, bool entries)
{
    QList<std::pair<QString, QObject *>> out;
    for (QAbstractButton *b : buttons(window, body))
        out.append({captionOf(b), b});
    if (entries)
        for (const auto &[caption, a] : menuEntries(window))
            out.append({caption, a});
    return out;
}

// Returns before the press has happened; the caller has to run the event loop, as settle() does.
// An action has the slot "trigger" and a button "click", hence the choice by type.
void pressLater(QObject *target)
{
    QMetaObject::invokeMethod(target, qobject_cast<QAction *>(target) ? "trigger" : "click", Qt::QueuedConnection);
}

QList<QPushButton *> saveButtons(QWidget *window)
{
    static const QStringList captions{u"保存"_s, u"确定"_s, u"确认"_s, u"存盘"_s};
    // the caption without blanks and its key ("保存(&S)"); a save that says what it does first counts
    // ("计算并保存", "新增确认")
    static const QRegularExpression key(u"\\(\\w\\)$"_s);
    QList<QPushButton *> out;
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        // "保 存(&S)" loses its blank and mark to become "保存(S)", then the key, leaving "保存". The
        // end of the caption is compared, so "计算并保存" matches as well.
        const QString caption = b->text().remove(u' ').remove(u'&').remove(key);
        // Unlike buttons(), this does not compare b->window(), so the buttons of a visible child
        // dialog count too.
        if (b->isVisible() && b->isEnabled()
            && std::any_of(captions.begin(), captions.end(), [&](const QString &c) { return caption.endsWith(c); }))
            out << b;
    }
    return out;
}

void settle()
{
    // Three rounds, so that work queued by one round runs in the next. processEvents() alone can
    // leave deleteLater() objects waiting, therefore their deletion is sent explicitly.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void settleFrame(QWidget *w)
{
    QPointer<QWidget> guard(w);
    if (!w || QGuiApplication::platformName() == u"offscreen"_s)
        return;   // placed as it shows
    (void)QTest::qWaitForWindowExposed(w, 5000);
    // the window manager's answers to the window's requests, the last one included
    QRect before;
    // Ends when two readings in a row agree. The first is compared with an empty rectangle, so a
    // framed window gets at least two rounds. A window that keeps moving is given up after 25
    // rounds of 20 ms or more, about half a second at least.
    for (int round = 0; guard && guard->isVisible() && round < 25; ++round) {
        settle();
        QTest::qWait(20);
        if (!guard)
            return;
        const QRect now = Placement::frameOf(guard);
        if (now == before)
            return;
        before = now;
    }
}

}

// ---------------------------------------------------------------- DialogCatcher

DialogCatcher::DialogCatcher()
{
    // The filter sits on the application, so it sees the show events of every widget, whoever made
    // it.
    qApp->installEventFilter(this);
    setFileDialogHook([](const FileDialogRequest &) { return QString(); });
}

DialogCatcher::~DialogCatcher()
{
    qApp->removeEventFilter(this);
    // The hook is emptied, not set back to an earlier one.
    setFileDialogHook({});
}

void DialogCatcher::keep(QWidget *w)
{
    if (w)
        m_kept.append(w);
}

QList<DialogCatcher::Seen> DialogCatcher::take()
{
    // Hands over the list and leaves it empty, so each window is reported by one take() only.
    return std::exchange(m_seen, {});
}

namespace {
// Shared by all catchers and outliving them: it stays on until a test turns it off.
bool boxesLeft = false;
}

void DialogCatcher::leaveMessageBoxes(bool on)
{
    boxesLeft = on;
}

// Returns false on every path: the show itself is never held back, only followed up.
bool DialogCatcher::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::Show || !o->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(o);
    const Qt::WindowType type = w->windowType();
    // Popups and tool tips have window types of their own and drop out here, as do menus and the
    // main window.
    if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog) || qobject_cast<QMenu *>(w)
        || w->inherits("QMainWindow"))
        return false;
    // The pointer of a kept window that was deleted has become null and matches nothing.
    for (const QPointer<QWidget> &k : m_kept)
        if (k == w)
            return false;
    if (boxesLeft && qobject_cast<QMessageBox *>(w))
        return false;
    if (w->property(KeptByTest).toBool())   // a window the test shows and answers itself
        return false;
    // Used up by the first window that gets past the tests above; a menu or tool tip showing
    // before it leaves the flag set.
    if (std::exchange(m_expectSubject, false)) {
        keep(w);
        return false;
    }
    // the window places itself as it shows: read it and answer it once the show is through
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, this, [this, guard] {
        // (kept by the test once it had shown: a window a run opens itself)
        const auto answered = [&] { return !guard || !guard->isVisible() || guard->property(KeptByTest).toBool(); };
        if (answered())
            return;
        // Waiting for the frame runs the event loop, in which the window may close or be marked as
        // kept, so the same question is asked again afterwards.
        MenuWindows::settleFrame(guard);
        if (answered())
            return;
        Seen s;
        s.name = (guard->objectName().isEmpty() ? QString::fromLatin1(guard->metaObject()->className())
                                                : guard->objectName())
                 + u" \""_s + guard->windowTitle() + u'"';
        // The frames are read before the hook is called, since the hook may close the window.
        s.frame = Placement::frameOf(guard);
        if (m_owner && m_owner != guard)
            s.ownerFrame = Placement::frameOf(m_owner);
        s.available = Placement::windowArea(guard);
        const auto *f = qobject_cast<FunctionWindow *>(guard.data());
        s.dialog = !f || !f->fitsMainWindow();
        m_seen.append(s);
        if (m_onCaught)
            m_onCaught(guard);
        if (guard && guard->isVisible())   // not when the hook has answered it
            answer(guard, 0);
    });
    return false;
}

// Attempt 0 sends Escape, 1 closes, and any later one rejects and hides, which ends the chain. The
// next attempt follows from a timer, and only if the window still shows, so one that refuses to
// close is hidden in the end.
void DialogCatcher::answer(QWidget *w, int attempt)
{
    QPointer<QWidget> guard(w);
    switch (attempt) {
    case 0: {
        QWidget *target = w->focusWidget() ? w->focusWidget() : w;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        if (guard)
            QApplication::sendEvent(target, &release);
        break;
    }
    case 1: w->close(); break;
    default:
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        if (guard)
            w->hide();
        return;
    }
    QTimer::singleShot(0, this, [this, guard, attempt] {
        if (guard && guard->isVisible())
            answer(guard, attempt + 1);
    });
}

QStringList DialogCatcher::notCentred(const QList<Seen> &seen, int tolerance)
{
    QStringList out;
    for (const Seen &s : seen) {
        // Without an owner's frame there is nothing to be centred over.
        if (!s.dialog || s.ownerFrame.isEmpty())
            continue;
        QRect want(QPoint(0, 0), s.frame.size());
        want.moveCenter(s.ownerFrame.center());
        if (!s.available.isEmpty()) {
            // a dialog that would be cut by the screen's edge stays inside it
            want.moveLeft(qBound(s.available.left(), want.left(), qMax(s.available.left(), s.available.right() - want.width() + 1)));
            // With an area from top 40 to bottom 1079, a dialog 300 high may start at 780 at the
            // lowest, so a wanted top of 900 becomes 780. One 1100 high would give -20; qMax holds
            // it to 40, keeping its title bar in view.
            want.moveTop(qBound(s.available.top(), want.top(), qMax(s.available.top(), s.available.bottom() - want.height() + 1)));
        }
        // Only the position can differ, as the wanted rectangle takes its size from the frame.
        // With a tolerance of 3, 3 pixels off passes and 4 is reported.
        if (qAbs(want.left() - s.frame.left()) > tolerance || qAbs(want.top() - s.frame.top()) > tolerance)
            out << u"%1 at (%2,%3) %4x%5, not centred over its window (%6,%7 %8x%9)"_s.arg(s.name)
                       .arg(s.frame.x()).arg(s.frame.y()).arg(s.frame.width()).arg(s.frame.height())
                       .arg(s.ownerFrame.x()).arg(s.ownerFrame.y()).arg(s.ownerFrame.width()).arg(s.ownerFrame.height());
    }
    return out;
}
