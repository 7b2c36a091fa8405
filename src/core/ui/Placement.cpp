#include "core/ui/Placement.h"

#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <functional>

using namespace Qt::StringLiterals;

namespace Placement {

namespace {
// the frame the window manager put around the last window it framed in the normal state: the
// frame a window not yet framed will get (the window manager frames windows of a kind alike)
QMargins &lastFrame()
{
    static QMargins m;
    return m;
}

bool framed(const QWidget *w)
{
    return !(w->windowFlags() & Qt::FramelessWindowHint) && w->windowType() != Qt::Popup
           && w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen;
}

// the window's frame: its own once the window manager has framed it (it is exposed; before, the
// platform reports no frame or a passing one), else the one the last framed window got
QMargins frameMargins(const QWidget *w)
{
    if (!framed(w))
        return {};
    const QWindow *h = w->windowHandle();
    if (!h || !h->isExposed())
        return lastFrame();
    const QMargins own = h->frameMargins();
    if (!own.isNull() && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        lastFrame() = own;
    return own;
}

}

QRect frameOf(const QWidget *w)
{
    return w->isWindow() ? w->geometry().marginsAdded(frameMargins(w)) : w->frameGeometry();
}

namespace {
// A window placed before the window manager framed it is placed again once it is framed (as it
// is first exposed) when its frame is not the one it was placed with.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget *w, QWindow *h) : QObject(w), m_window(w)
    {
        setObjectName(u"placement-frame-watch"_s);
        h->installEventFilter(this);
    }
    std::function<void()> again;
    QMargins placedWith;

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Expose || !static_cast<QWindow *>(o)->isExposed())
            return false;
        o->removeEventFilter(this);
        deleteLater();
        // once the expose is through (the window's geometry as the window manager left it)
        QMetaObject::invokeMethod(m_window, [w = m_window, again = again, used = placedWith] {
            if (w && w->isVisible() && frameMargins(w) != used)
                again();
        }, Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

// `again` runs once the window is framed when it is placed before (with the frame `used`)
void placeAgainWhenFramed(QWidget *w, const QMargins &used, std::function<void()> again)
{
    QWindow *h = w->windowHandle();
    if (!h || h->isExposed() || !framed(w))
        return;
    auto *watch = w->findChild<FrameWatch *>(u"placement-frame-watch"_s, Qt::FindDirectChildrenOnly);
    if (!watch)
        watch = new FrameWatch(w, h);
    watch->placedWith = used;
    watch->again = std::move(again);
}
}

namespace {
// set on a window of neither base asked to show maximised: it fills the main window's client area
constexpr const char *kFillsClientArea = "placementFillsClientArea";

class FirstShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && !e->spontaneous()) {
            auto *w = static_cast<QWidget *>(o);
            deleteLater();
            w->removeEventFilter(this);
            if (!w->property(kFillsClientArea).toBool())
                centreOver(w, ownerOf(w));
        }
        return false;
    }
};

// Every window is owned by its owner as it shows (before the window system shows it), and a window
// that closes hands the windows it owns to its own owner. A window of neither base asked to show
// maximised (a print preview) fills the main window's client area as theirs do: the window manager is
// never asked to maximise a window over the menu.
class WindowGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if ((e->type() != QEvent::WindowStateChange && e->type() != QEvent::Show && e->type() != QEvent::Hide)
            || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow())
            return false;
        if (e->type() == QEvent::Hide) {
            // hidden by the program (closed), not minimised by the window manager
            if (!e->spontaneous())
                handOwned(w);
            return false;
        }
        if (e->type() == QEvent::Show && !e->spontaneous())
            own(w);
        // (the main window, the one shown maximised, may be asked before it is known as the main one)
        if (w->inherits("FunctionWindow") || w->inherits("FormWindow") || w->inherits("QMainWindow"))
            return false;
        const bool fills = e->type() == QEvent::WindowStateChange
                               ? takeMaximise(w, e)
                               : !e->spontaneous() && w->property(kFillsClientArea).toBool();
        if (fills) {
            w->setProperty(kFillsClientArea, true);
            if (w->isVisible())
                setFrame(w, clientArea(w));
        }
        return false;
    }
};
}

void install(QApplication *app)
{
    app->installEventFilter(new WindowGuard(app));
}

void fitContent(QWidget *w, QScrollArea *scroll)
{
    scroll->updateGeometry();
    if (QLayout *l = w->layout())
        l->activate();
    if (!w->testAttribute(Qt::WA_Resized)) {
        // the whole hint (adjustSize would stop at two thirds of the screen); the area clips it
        w->resize(w->sizeHint().expandedTo(w->minimumSizeHint()));
        return;
    }
    const QWidget *content = scroll->widget();
    if (!content)
        return;
    // what the content needs at least, as the scroll area sizes it
    const QSize view = scroll->viewport()->size();
    QSize needs = content->minimumSizeHint();
    if (content->hasHeightForWidth())
        needs.setHeight(content->heightForWidth(qMax(view.width(), needs.width())));
    const QSize missing = (needs - view).expandedTo(QSize(0, 0));
    if (missing.isNull())
        return;
    const QSize grown = (w->size() + missing).boundedTo(room(w)).expandedTo(w->size());
    w->setMaximumSize(w->maximumSize().expandedTo(grown));
    w->resize(grown);
}

void showGrids(QWidget *w)
{
    const QSize room = clientArea(w).size().shrunkBy(frameMargins(w));
    if (!room.isEmpty() && !room.expandedTo(w->size()).boundedTo(room).isEmpty())
        w->resize(w->size().boundedTo(room));   // as the area will clip it
    if (QLayout *l = w->layout())
        l->activate();
    // grids laid out one above the other share what the window grows: a few rounds
    for (int round = 0; round < 10; ++round) {
        int wider = 0, taller = 0;
        for (DataGrid *g : w->findChildren<DataGrid *>()) {
            const QTableView *v = g->view();
            if (g->window() != w || !v->isVisibleTo(w))
                continue;
            int columns = 0;
            for (int c = 0; c < v->model()->columnCount(); ++c)
                columns += v->isColumnHidden(c) ? 0 : v->columnWidth(c);
            wider = qMax(wider, columns - v->viewport()->width());
            // a sideways scroll bar the grid will need takes its height from the rows
            const QScrollBar *bar = v->horizontalScrollBar();
            const int barHeight = columns > v->viewport()->width() && !bar->isVisible() ? bar->sizeHint().height() : 0;
            const int rows = kGridRows * v->verticalHeader()->defaultSectionSize() + barHeight;
            taller = qMax(taller, rows - v->viewport()->height());
        }
        const QSize grown = (w->size() + QSize(qMax(0, wider), qMax(0, taller))).boundedTo(room).expandedTo(w->size());
        if (grown == w->size())
            return;
        w->setMaximumSize(w->maximumSize().expandedTo(grown));   // a window of fixed size too
        w->resize(grown);
        if (QLayout *l = w->layout())
            l->activate();
    }
}

void showGridsOver(QWidget *w, const QWidget *owner)
{
    showGrids(w);
    centreOver(w, owner);
    // rows a window loads as it shows (after this) count too: once more when they are in
    QMetaObject::invokeMethod(w, [w, o = QPointer<const QWidget>(owner)] {
        const QSize before = w->size();
        showGrids(w);
        if (w->size() != before)
            centreOver(w, o);
    }, Qt::QueuedConnection);
}

void growForRows(QWidget *w)
{
    const auto *f = qobject_cast<const FunctionWindow *>(w);
    if (!w->isVisible() || (f && f->fitsMainWindow()) || w->isMaximized() || w->isMinimized() || w->isFullScreen())
        return;
    const QRect before = frameOf(w);
    showGrids(w);
    if (frameOf(w).size() != before.size())
        centreOn(w, before.center(), windowArea(w).size());
}

void placeOnFirstShow(QWidget *w)
{
    if (!w->inherits("FunctionWindow") && !w->inherits("FormWindow") && w->isWindow())
        w->installEventFilter(new FirstShow(w));
}

QRect screenArea(const QWidget *w)
{
    const QScreen *s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect windowArea(const QWidget *w)
{
    QRect area = screenArea(w);
    auto *main = qobject_cast<QMainWindow *>(g().MainForm.data());
    if (!main || !main->isVisible() || main == w || !main->menuWidget() || !main->menuWidget()->isVisible())
        return area;
    const QWidget *menu = main->menuWidget();
    const int below = menu->mapToGlobal(QPoint(0, menu->height())).y();
    if (below > area.top() && below < area.bottom() - 100)
        area.setTop(below);
    return area;
}

QSize room(const QWidget *w)
{
    return windowArea(w).size().shrunkBy(frameMargins(w));
}

QRect clientArea(const QWidget *w)
{
    const QRect screen = screenArea(w);
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    if (!main || !main->isVisible() || main == w)
        return screen;
    QWidget *client = main;
    if (auto *mw = qobject_cast<QMainWindow *>(main); mw && mw->centralWidget())
        client = mw->centralWidget();
    const QRect area(client->mapToGlobal(QPoint(0, 0)), client->size());
    const QRect inside = area & screen;
    return inside.isEmpty() ? screen : inside;
}

namespace {
QHash<const QWidget *, QPointer<QWidget>> &owners()
{
    static QHash<const QWidget *, QPointer<QWidget>> h;
    return h;
}
}

void setOwner(QWidget *w, QWidget *owner)
{
    if (!owners().contains(w))
        QObject::connect(w, &QObject::destroyed, [w] { owners().remove(w); });
    owners().insert(w, owner);
}

QWidget *ownerOf(const QWidget *w)
{
    if (QWidget *given = owners().value(w); given && given != w && given->isVisible())
        return given;
    if (w->parentWidget())
        return w->parentWidget()->window();
    QWidget *active = QApplication::activeWindow();
    if (active && active != w && active->isVisible())
        return active;
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    return main && main != w && main->isVisible() ? main : nullptr;
}

void makeOwnable(QWidget *w)
{
    if (w->windowType() == Qt::Window && !w->testAttribute(Qt::WA_WState_Created) && !w->inherits("QMainWindow"))
        w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
}

namespace {
// the owner of a window on the window system; Qt tells the window system only as the window shows, so
// that a window already shown is told the X server here (its WM_TRANSIENT_FOR)
void setOwnerOnWindowSystem(QWindow *h, QWindow *by)
{
    h->setTransientParent(by);
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !by || !h->handle() || !by->handle() || !h->isVisible())
        return;
    const auto owner = xcb_window_t(by->winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(h->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &owner);
    xcb_flush(x11->connection());
#endif
}
}

void handOwned(QWidget *w)
{
    const QWindow *h = w->windowHandle();
    if (!h)
        return;
    QWindow *up = h->transientParent();
    while (up && !up->isVisible())
        up = up->transientParent();
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    if (!up && main && main != w && main->isVisible())
        up = main->windowHandle();
    for (QWidget *owned : QApplication::topLevelWidgets()) {
        QWindow *oh = owned->windowHandle();
        if (owned != w && oh && oh->transientParent() == h && owned->isVisible()
            && (owned->windowType() == Qt::Window || owned->windowType() == Qt::Dialog))
            setOwnerOnWindowSystem(oh, up);
    }
}

void own(QWidget *w)
{
    QWindow *h = w->windowHandle();
    if (!h || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) || w->inherits("QMainWindow")
        || w == g().MainForm.data())
        return;
    QWidget *owner = ownerOf(w);
    QWindow *by = owner ? owner->window()->windowHandle() : nullptr;
    // a window shown again while one it owns is active belongs to the main window instead
    for (const QWindow *up = by; up; up = up->transientParent())
        if (up == h) {
            auto *main = qobject_cast<QWidget *>(g().MainForm.data());
            by = main && main != w ? main->windowHandle() : nullptr;
            break;
        }
    if (h->transientParent() != by)
        h->setTransientParent(by);
}


namespace {
QRect inArea(QWidget *w, const QRect &frame)
{
    const QRect screen = windowArea(w);
    QRect f = frame;
    f.setSize(f.size().boundedTo(screen.size()));
    f.moveLeft(qBound(screen.left(), f.left(), screen.right() - f.width() + 1));
    f.moveTop(qBound(screen.top(), f.top(), screen.bottom() - f.height() + 1));
    return f;
}

void putFrame(QWidget *w, const QRect &f, const QMargins &m)
{
    const QRect inner = f.marginsRemoved(m);
    // a layout's minimum larger than the area would push the window off the screen
    w->setMinimumSize(w->minimumSize().boundedTo(inner.size()));
    w->setGeometry(inner);
}
}

void setFrame(QWidget *w, const QRect &frame)
{
    const QMargins m = frameMargins(w);
    putFrame(w, inArea(w, frame), m);
    placeAgainWhenFramed(w, m, [w, frame] { setFrame(w, frame); });
}

void centreOn(QWidget *w, const QPoint &centre, const QSize &most)
{
    const QMargins m = frameMargins(w);
    const QSize size = w->size();
    QRect f(QPoint(0, 0), size.grownBy(m).boundedTo(most));
    f.moveCenter(centre);
    putFrame(w, inArea(w, f), m);   // moved inside the screen where the centre would cut it
    // the size the window asked for, in the frame it gets
    placeAgainWhenFramed(w, m, [w, centre, most, size] {
        w->resize(size);
        centreOn(w, centre, most);
    });
}

bool takeMaximise(QWidget *w, QEvent *e)
{
    if (e->type() != QEvent::WindowStateChange || !(w->windowState() & Qt::WindowMaximized)
        || w == g().MainForm.data())
        return false;
    w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
    return true;
}

void centreOver(QWidget *w, const QWidget *owner)
{
    const QRect area = clientArea(w);
    centreOn(w, (owner ? frameOf(owner) : area).center(), area.size());
}

}

ContentScroll::ContentScroll(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

QSize ContentScroll::sizeHint() const
{
    const int f = 2 * frameWidth();
    return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
}

bool ContentScroll::eventFilter(QObject *o, QEvent *e)
{
    if (o == window() && e->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(e)->size();
        if (!e->spontaneous())
            m_placedSize = size;
        m_sizedBySystem = e->spontaneous() && size != m_placedSize;
    }
    if (o == widget() && e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // the content is sized again once its layout has its new minimum (a scroll area sizes it
        // only as the area itself resizes: the content would keep a size below its layout's)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        growLater();
    }
    return QScrollArea::eventFilter(o, e);
}

void ContentScroll::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    growLater();
}

void ContentScroll::growLater()
{
    // a size the window system gave the window (the operator's, or a window manager's answer to an
    // earlier request while a later one is on its way) is kept as it is
    if (m_growQueued || !isVisible() || m_sizedBySystem)
        return;
    m_growQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_growQueued = false;
        // content that re-wrapped taller than the view (query rows at a narrower width), or wider
        // than it (beside the scroll bar it needs): the window grows, as far as the screen allows,
        // rather than hide what is below or beside
        const QWidget *c = widget();
        QWidget *win = window();
        const int more = c ? qMin(c->height() - viewport()->height(), win->maximumHeight() - win->height()) : 0;
        const int wider = c ? qMin(c->width() - viewport()->width(), win->maximumWidth() - win->width()) : 0;
        if ((more <= 0 && wider <= 0) || !isVisible() || m_sizedBySystem || win->isMaximized() || win->isFullScreen())
            return;
        const int h = qMax(0, more), w = qMax(0, wider);
        const QRect frame = Placement::frameOf(win);
        Placement::setFrame(win, frame.adjusted(-w / 2, -h / 2, w - w / 2, h - h / 2));   // about its centre
    }, Qt::QueuedConnection);
}

void ContentScroll::showEvent(QShowEvent *e)
{
    QScrollArea::showEvent(e);
    window()->installEventFilter(this);
    QEvent request(QEvent::LayoutRequest);
    QScrollArea::event(&request);
    // laid out again at the size the content now has (it was laid out while still hidden)
    if (QWidget *c = widget(); c && c->layout()) {
        c->layout()->invalidate();
        c->layout()->activate();
    }
}

QSize ContentScroll::minimumSizeHint() const
{
    return QSize(60, 40);
}
