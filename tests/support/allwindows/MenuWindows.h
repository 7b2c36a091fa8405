#pragma once
// Every window the menu reaches, opened as the menu opens it, and a catcher that answers every
// other window an action opens. The every-window tests are built on these.
//
//   registerAllWindows();
//   DialogCatcher catcher;                       // every window that shows is recorded and closed
//   for (const MenuWindows::Item &item : MenuWindows::all()) {
//       QWidget *w = MenuWindows::open(item);    // all rights: the menu's rights are not consulted
//       catcher.keep(w);
//       for (QAbstractButton *b : MenuWindows::buttons(w)) ...
//   }
#include "mainwindow/MenuTable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QAbstractButton;
class QAction;
class QMenu;
class QToolButton;
class QWidget;

class QPushButton;

namespace MenuWindows {

struct Item {
    QString caption;     // the menu item
    QString className;   // the window it opens
    const MenuTable::Entry *entry = nullptr;
};
// the menu items whose window is registered, in menu order
QList<Item> all();
// opens the item's window with the argument its menu item sets; modal ones are shown non-modally
// so that a test drives them; nullptr when nothing opened
QWidget *open(const Item &item);
// what an operator presses on a window: a function window's toolbar buttons, a form window's
// button row, then the buttons of the window's other toolbars (enabled and visible ones); body: also
// the push buttons of its body (a query row's, a form's own)
QList<QAbstractButton *> buttons(QWidget *window, bool body = false);
// a button's caption as the operator reads it
QString captionOf(const QAbstractButton *button);
// a toolbar button's drop-down: the button's menu, or its action's
QMenu *dropDownOf(const QToolButton *button, const QAction *action);
// the entries of the window's drop-down menus an operator chooses from (a toolbar button's, a push
// button's, the window's own menu bar), shown and enabled, each as "<button or menu> > <entry>"
QList<std::pair<QString, QAction *>> menuEntries(QWidget *window);
// what an operator presses on a window: its buttons (buttons()) by their captions, then, with
// `entries`, its drop-down menus' entries (menuEntries())
QList<std::pair<QString, QObject *>> presses(QWidget *window, bool body, bool entries);
// presses a button or chooses an entry as a queued call, so that what escapes it reaches the
// application as it would
void pressLater(QObject *target);
// the visible, enabled buttons that take what an edit panel or dialog inside the window holds
// (保存, 确定, 确认, 存盘, and those ending so: 计算并保存, 新增确认, 保存(&S))
QList<QPushButton *> saveButtons(QWidget *window);
// lets queued work run (deferred closes, timers due now)
void settle();
// a window just shown: waits until the window manager has framed it and its frame has stopped
// moving (it is placed again in its frame); at once offscreen, where a window is placed as it shows
void settleFrame(QWidget *w);

}

// While it exists, every top-level window that shows, other than the kept ones, is recorded and
// answered as an operator who declines would: Escape, then closing it. File dialogs are
// cancelled through their hook; message boxes are scripted by the test (Messages).
class DialogCatcher : public QObject {
public:
    // a window with this property set true is left to the test that shows it (also when set just
    // after it showed)
    static constexpr const char *KeptByTest = "keptByTest";
    struct Seen {
        QString name;        // object name or class name, and title
        QRect frame;         // as placed, when it had shown
        QRect ownerFrame;    // the window it opened over (setOwner), empty when none
        QRect available;     // where a window may lie: the screen's available area below the main menu
        bool dialog = false; // a dialog or a window that is not a list filling the main window
    };
    DialogCatcher();
    ~DialogCatcher() override;
    void keep(QWidget *w);
    // the next window that shows is the one the test opens: kept
    void expectSubject() { m_expectSubject = true; }
    // the window that actions are pressed on now (a shown window is checked against it)
    void setOwner(QWidget *w) { m_owner = w; }
    QWidget *owner() const { return m_owner; }
    QList<Seen> take();
    // called with every caught window once it has placed itself, before it is answered (a window
    // the call closes is left as it answered)
    void onCaught(std::function<void(QWidget *)> f) { m_onCaught = std::move(f); }
    // while on, message boxes are left to the test that answers them as they show (every catcher's)
    static void leaveMessageBoxes(bool on);
    // the windows seen and not centred over their owner (moved inside the screen where it cuts them)
    static QStringList notCentred(const QList<Seen> &seen, int tolerance = 3);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void answer(QWidget *w, int attempt);
    QList<QPointer<QWidget>> m_kept;
    QPointer<QWidget> m_owner;
    bool m_expectSubject = false;
    QList<Seen> m_seen;
    std::function<void(QWidget *)> m_onCaught;
};
