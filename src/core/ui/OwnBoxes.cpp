/*
 * Keeps windows from closing or being deleted while a modal box runs over them. Open raises a
 * count on each visible top-level window other than the box, and the Hold filter on that window
 * swallows closes and deferred deletes while the count is above zero, remembering what was asked.
 * When the last Open for a window is destroyed, the remembered ending goes back through the event
 * loop.
 */
#include "core/ui/OwnBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>

namespace OwnBoxes {

namespace {
// Counts the boxes open over its window; meanwhile a close waits and a deferred delete is held back.
class Hold : public QObject {
public:
    explicit Hold(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }
    int boxes = 0;
    std::function<void()> then;   // the ending asked meanwhile
    bool deleteAsked = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_window || boxes == 0)
            return false;
        if (e->type() == QEvent::Close) {
            e->ignore();
            if (!then)
                then = [w = m_window] { w->close(); };
            return true;
        }
        if (e->type() == QEvent::DeferredDelete) {
            deleteAsked = true;
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
};

// Uses dynamic_cast because Hold has no Q_OBJECT macro for qobject_cast. Null in gives null out,
// which covers held windows that died before the Open did.
Hold *holdOf(const QWidget *window)
{
    if (window)
        for (QObject *c : window->children())
            if (auto *h = dynamic_cast<Hold *>(c))
                return h;
    return nullptr;
}
}

Open::Open(const QWidget *box)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == box || !w->isVisible() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
            continue;
        Hold *h = holdOf(w);
        if (!h)
            h = new Hold(w);
        ++h->boxes;
        m_held.append(w);
    }
}

Open::~Open()
{
    for (const QPointer<QWidget> &w : std::as_const(m_held)) {
        Hold *h = holdOf(w);
        // Boxes can nest: with two open the count goes 2, 1, 0, and only the step to 0 replays the
        // ending.
        if (!h || --h->boxes > 0)
            continue;
        const std::function<void()> then = std::exchange(h->then, {});
        if (std::exchange(h->deleteAsked, false)) {
            // deleted once the code that opened the box has returned to the event loop
            QCoreApplication::postEvent(w, new QDeferredDeleteEvent);
        } else if (then) {
            // Queued so the code that ran the box can return first; by then the window may be gone
            // or hidden, hence the test on the QPointer.
            QMetaObject::invokeMethod(
                w, [w, then] {
                    if (w && w->isVisible())
                        then();
                },
                Qt::QueuedConnection);
        }
    }
}

int exec(QDialog &box)
{
    const Open open(&box);
    return box.exec();
}

int count(const QWidget *window)
{
    const Hold *h = holdOf(window ? window->window() : nullptr);
    return h ? h->boxes : 0;
}

bool wait(QWidget *window, std::function<void()> then)
{
    Hold *h = holdOf(window);
    if (!h || h->boxes == 0)
        return false;
    h->then = std::move(then);
    return true;
}

}
