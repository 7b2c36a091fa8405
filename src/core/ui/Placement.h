#pragma once
#include <QRect>
#include <QScrollArea>

class QApplication;
class QWidget;

// Where windows go: one rule for every window.
// - A window takes its size (its design size, else its layout's) clipped to the available area, never more.
// - No window covers the main window's menu bar: the available area lies below it.
// - A list window that fills the main window's client area fills it exactly, its bottom edge inside;
//   a window shown maximised fills the client area too.
// - A dialog, or any window that does not fill the client area, opens centred over its owner (the
//   window it was opened from), moved as little as needed to lie wholly inside the area.
// - The window manager is never asked to maximise a window, and a window's frame counts: one placed
//   before the window manager framed it is placed again in the frame it got.
namespace Placement {
// the screen's available area of the window (the primary screen's before it has one)
QRect screenArea(const QWidget *w);
// where a window may lie: the screen's available area below the main window's menu bar
QRect windowArea(const QWidget *w);
// the window's frame as the window manager has it (QWidget's own lags behind a frame the window
// manager puts around the window after it is placed), before it is framed the one it will get
QRect frameOf(const QWidget *w);
// the inner size a window can have there (its frame taken off)
QSize room(const QWidget *w);
// the main window's client area in screen coordinates, inside the screen's available area; the
// screen's available area when there is no main window
QRect clientArea(const QWidget *w);
// the window a new window belongs to: the owner it was opened from (setOwner), else its parent's
// window, else the active window, else the main window
QWidget *ownerOf(const QWidget *w);
void setOwner(QWidget *w, QWidget *owner);
// Every window is owned by the window it was opened from (ownerOf) on the window system: it stays
// over its owner under any window manager, comes to the front with it and is listed with it (on X its
// WM_TRANSIENT_FOR). X carries an owner for windows of the dialog kind only: the bases are made with
// these flags, a normal window's title bar (title, minimise, maximise, close) on the dialog kind.
inline constexpr Qt::WindowFlags kOwnedWindow = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
// the window owned by its owner as it shows (a window never by one it owns itself); install() does it
// for every window of the application
void own(QWidget *w);
// the windows the window owns on the window system, as it closes (or the program hides it), owned by its
// own owner instead (the main window's when it has none shown): a window whose owner is gone stays in the
// program's group, comes back with it and is never left out of reach; install() does it for every window
void handOwned(QWidget *w);
// a window of the normal kind made before it first shows turned into the dialog kind, keeping its
// title-bar buttons, so that it can be owned (Windows does it for every window it makes)
void makeOwnable(QWidget *w);
// puts the window's frame on `frame`, clipped to the area a window may lie in (windowArea); a
// window not yet framed by the window manager takes the frame the last framed window got, and is
// placed again once it is framed when its frame differs
void setFrame(QWidget *w, const QRect &frame);
// the window at its size, bounded by `most` with its frame, centred on `centre`, inside the area
void centreOn(QWidget *w, const QPoint &centre, const QSize &most);
// a window asked to show maximised (a state change `e`) fills the main window's client area
// instead, so that the main window's menu stays in view: the maximised state is taken back and
// true answered (the bases' windows call it; install() does it for every other window)
bool takeMaximise(QWidget *w, QEvent *e);
// the rules for every window, for the application's whole run: each owned by its owner as it shows
// (own), the windows it owns handed to its own owner as it closes (handOwned); one of neither base asked
// to show maximised fills the main window's client area
void install(QApplication *app);
// the window at its size clipped to the area, centred over `owner` (the area when none), inside the area
void centreOver(QWidget *w, const QWidget *owner);
// a window of neither base (they place themselves) is centred over its owner as it first shows
void placeOnFirstShow(QWidget *w);
// a window that code did not size takes its content's size again as it shows (what was added
// after its scroll area was laid out counts); one that code sized grows as far as its content
// needs and the area allows, so that it does not scroll where the screen has room
void fitContent(QWidget *w, QScrollArea *scroll);
// the rows a grid shows at least, where the screen allows
constexpr int kGridRows = 15;
// the window grows, as far as the area allows, until each of its grids shows kGridRows rows and
// all its columns
void showGrids(QWidget *w);
// showGrids, then centred over `owner`; again once the rows loaded as the window shows are in
void showGridsOver(QWidget *w, const QWidget *owner);
// rows loaded into a grid of a shown window: the window grows about its centre as showGrids has
// it (never shrinks); a window that fills the main window's client area keeps its place
void growForRows(QWidget *w);
}

// The scroll area that holds a window's content: it asks for the whole content's size, so that a
// window is as large as its content where the screen allows, and scrolls where it does not.
class ContentScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit ContentScroll(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // the content's layout changed: the window's layout asks for the new size
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void growLater();
    bool m_growQueued = false;
    QSize m_placedSize;             // the window's size as the program last set it
    bool m_sizedBySystem = false;   // the window system has given the window another size since
};
