#include "core/ui/Windows.h"

#include "core/data/Globals.h"
#include "core/ui/OwnBoxes.h"
#include "core/ui/Placement.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
struct State {
    QHash<QString, Windows::Factory> factories;
    QHash<QString, QPointer<QWidget>> instances;
    Windows::Interceptor interceptor;
    QStringList log;
    QVariantMap pending;   // the arguments of the open under way
    QVariantMap last;
};
State &st()
{
    static State s;
    return s;
}
// sets the arguments of the open under way on the window (once: windows it opens get none)
QWidget *withArguments(QWidget *w)
{
    const QVariantMap args = std::exchange(st().pending, QVariantMap());
    for (auto it = args.constBegin(); it != args.constEnd(); ++it)
        w->setProperty(it.key().toUtf8().constData(), it.value());
    return w;
}
QString keyOf(const QString &className) { return className.toLower(); }

// a window as the factory made it, unloaded when it closes, owned by the window it opens from and
// placed as it first shows
QWidget *made(QWidget *w)
{
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    Placement::makeOwnable(w);
    Placement::placeOnFirstShow(w);
    return w;
}

// Quits a local event loop when the watched window is hidden by the program (closed) or destroyed, and
// lives no longer than the loop. A hide the window system makes (the window minimised, alone or with
// its owner) ends nothing: the run goes on until the window is closed.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget *w, QEventLoop *loop) : m_window(w), m_loop(loop)
    {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    ~CloseWatcher() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide && !e->spontaneous())
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        return QObject::eventFilter(o, e);
    }

private:
    QPointer<QWidget> m_window;
    QEventLoop *m_loop;
};

// Tells a dialog that was closed (close box, accept, reject) from one that hid itself.
class CloseSeen : public QObject {
public:
    bool closed = false;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Close)
            closed = true;
        return QObject::eventFilter(o, e);
    }
};
}

void Windows::registerWindow(const QString &className, Factory factory)
{
    st().factories.insert(keyOf(className), std::move(factory));
}

bool Windows::isRegistered(const QString &className)
{
    return st().factories.contains(keyOf(className));
}

QStringList Windows::registered()
{
    return st().factories.keys();
}

QWidget *Windows::instance(const QString &className)
{
    return st().instances.value(keyOf(className)).data();
}

QWidget *Windows::load(const QString &className)
{
    const QString k = keyOf(className);
    if (QWidget *w = st().instances.value(k).data())
        return w;
    auto f = st().factories.value(k);
    if (!f)
        return nullptr;
    QWidget *w = made(f());
    st().instances.insert(k, w);
    return w;
}

void Windows::unload(const QString &className)
{
    if (QWidget *w = instance(className)) {
        w->close();
        // a window under its own box closes once the box is answered (it unloads on close)
        if (OwnBoxes::count(w) == 0)
            delete w;
    }
    st().instances.remove(keyOf(className));
}

void Windows::unloadAll()
{
    const auto all = st().instances;
    for (const QPointer<QWidget> &w : all)
        delete w.data();
    st().instances.clear();
}

void Windows::bringBack(QWidget *w)
{
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void Windows::runModal(QWidget *w)
{
    // the window it was opened from stays while it runs
    const OwnBoxes::Open open(w);
    if (auto *dlg = qobject_cast<QDialog *>(w)) {
        // exec() would delete a dialog that unloads on close even when it only hid itself; a
        // hidden window stays loaded (the login keeps its socket), a closed one is unloaded
        const bool unloadOnClose = dlg->testAttribute(Qt::WA_DeleteOnClose);
        dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        QPointer<QDialog> guard(dlg);
        CloseSeen seen;
        dlg->installEventFilter(&seen);
        const auto finished = QObject::connect(dlg, &QDialog::finished, &seen, [&seen] { seen.closed = true; });
        dlg->exec();
        if (!guard)
            return;
        QObject::disconnect(finished);
        dlg->removeEventFilter(&seen);
        if (!unloadOnClose)
            return;
        if (seen.closed && !dlg->isVisible())
            delete dlg;
        else
            dlg->setAttribute(Qt::WA_DeleteOnClose, true);
        return;
    }
    QPointer<QWidget> guard(w);
    QEventLoop loop;
    const CloseWatcher watcher(w, &loop);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    loop.exec();
    if (guard)
        guard->setWindowModality(Qt::NonModal);
}

QWidget *Windows::open(const QString &className, Mode mode, QWidget *parent)
{
    st().log << className;
    if (st().interceptor && st().interceptor(className, mode))
        return nullptr;
    const QString k = keyOf(className);
    auto f = st().factories.value(k);
    if (!f)
        return nullptr;
    QWidget *w = nullptr;
    // the window opens over the one it was opened from, whichever window is active meanwhile
    const auto owned = [parent](QWidget *opened) {
        if (parent)
            Placement::setOwner(opened, parent->window());
        return opened;
    };
    switch (mode) {
    case NonModal:
        w = owned(withArguments(load(className)));
        bringBack(w);
        return w;
    case ClosedFirst:
        unload(className);
        w = owned(withArguments(load(className)));
        w->show();
        w->raise();
        return w;
    case Modal:
        w = owned(withArguments(load(className)));
        runModal(w);
        return nullptr;
    case NewInstance:
        w = owned(withArguments(made(f())));
        runModal(w);
        return nullptr;
    case NewNonModal:
        w = owned(withArguments(made(f())));
        w->show();
        return w;
    }
    return w;
}

QWidget *Windows::openWith(const QString &className, Mode mode, const QVariantMap &arguments, QWidget *parent)
{
    st().pending = arguments;
    st().last = arguments;
    struct Clear {
        ~Clear() { st().pending.clear(); }   // an intercepted or failed open used none
    } clear;
    return open(className, mode, parent);
}

QVariantMap Windows::lastArguments()
{
    return st().last;
}

void Windows::setInterceptor(Interceptor f)
{
    st().interceptor = std::move(f);
}

QStringList Windows::openLog()
{
    return st().log;
}

void Windows::clearLog()
{
    st().log.clear();
}

bool Windows::replied(Reply reply)
{
    switch (reply) {
    case NoReply: return true;
    case FormParamOK: return g().FormParam.toString() == u"OK"_s;
    case FormParam2Set: return !g().FormParam2.toString().isEmpty();
    case DialogOKSet: return g().DialogOK == 1;
    }
    return false;
}

bool Windows::showWith(const QString &className, const QVariant &formParam, Reply reply, Mode mode)
{
    g().FormParam = formParam;
    if (reply == DialogOKSet)
        g().DialogOK = 0;
    open(className, mode);
    return replied(reply);
}

bool Windows::showWith(const QString &className, const QVariant &formParam, const QVariant &formParam2,
                       Reply reply, Mode mode)
{
    g().FormParam2 = formParam2;
    return showWith(className, formParam, reply, mode);
}
