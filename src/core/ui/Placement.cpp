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

namespace Placement {

namespace {
QMargins frameMargins(const QWidget *w)
{
    const QWindow *h = w->windowHandle();
    return h ? h->frameMargins() : QMargins();
}
}

namespace {
class FirstShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && !e->spontaneous()) {
            auto *w = static_cast<QWidget *>(o);
            deleteLater();
            w->removeEventFilter(this);
            centreOver(w, ownerOf(w));
        }
        return false;
    }
};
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
    const QRect before = w->frameGeometry();
    showGrids(w);
    if (w->frameGeometry().size() == before.size())
        return;
    QRect grown(QPoint(0, 0), w->frameGeometry().size());
    grown.moveCenter(before.center());
    setFrame(w, grown);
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


void setFrame(QWidget *w, const QRect &frame)
{
    const QRect screen = windowArea(w);
    QRect f = frame;
    f.setSize(f.size().boundedTo(screen.size()));
    f.moveLeft(qBound(screen.left(), f.left(), screen.right() - f.width() + 1));
    f.moveTop(qBound(screen.top(), f.top(), screen.bottom() - f.height() + 1));
    const QMargins m = frameMargins(w);
    const QRect inner = f.marginsRemoved(m);
    // a layout's minimum larger than the area would push the window off the screen
    w->setMinimumSize(w->minimumSize().boundedTo(inner.size()));
    w->setGeometry(inner);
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
    const QMargins m = frameMargins(w);
    QRect f(QPoint(0, 0), (w->size().grownBy(m)).boundedTo(area.size()));
    f.moveCenter((owner ? owner->frameGeometry() : area).center());
    setFrame(w, f);   // moved inside the screen where the owner's centre would cut it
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
    if (m_growQueued || !isVisible())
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
        if ((more <= 0 && wider <= 0) || !isVisible() || win->isMaximized() || win->isFullScreen())
            return;
        const int h = qMax(0, more), w = qMax(0, wider);
        const QRect frame = win->frameGeometry();
        Placement::setFrame(win, frame.adjusted(-w / 2, -h / 2, w - w / 2, h - h / 2));   // about its centre
    }, Qt::QueuedConnection);
}

void ContentScroll::showEvent(QShowEvent *e)
{
    QScrollArea::showEvent(e);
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
