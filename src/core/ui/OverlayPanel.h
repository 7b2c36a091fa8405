#pragma once
#include <QFrame>
#include <QList>
#include <QPointer>
#include <optional>

// A panel shown over its window (edit, pick-list and rule panels): framed, with its own
// background, centred (or at a given point) and wholly inside the window. While it is open the
// rest of the window is locked: every other control of the window (toolbar, query panel, grids,
// trees, a panel open under this one) is disabled, and enabled again when the panel closes or is
// hidden in any other way.
//
//   auto *panel = new OverlayPanel(this);            // child of the window
//   ... its own layout and controls ...
//   panel->openPanel();                              // or openPanel(QPoint(x, y))
//   panel->closePanel();
class OverlayPanel : public QFrame {
    Q_OBJECT
public:
    explicit OverlayPanel(QWidget *window);
    ~OverlayPanel() override;

    // locks the window, sizes the panel to its contents and shows it in place, raised, with Tab in
    // screen order and the focus in its first enabled box
    void openPanel(std::optional<QPoint> at = std::nullopt);
    // hides the panel; the window is unlocked
    void closePanel();
    bool isOpen() const { return isVisible(); }
    // whether the panel holds its window locked now
    bool isLocking() const { return m_locking; }

protected:
    void hideEvent(QHideEvent *e) override;

private:
    void lockWindow();
    void unlockWindow();
    bool m_locking = false;
    QList<QPointer<QWidget>> m_locked;   // what this panel disabled (and enables again)
};
