#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;

// A window stays until the boxes it opened over itself are answered (message and input boxes, print
// previews, file and print boxes, windows shown modally from it). A close asked meanwhile (a button, the
// title bar, a screen reader's press of a button the box blocks) waits, and the window closes once its
// last box has returned to the code that opened it: a window is never deleted under a box whose loop
// runs in one of its member functions.
//
//   OwnBoxes::exec(box);                        // a dialog: box.exec() over its parent's window
//   OwnBoxes::Open open(owner); loop.exec();    // any other modal run over the window of `owner`
namespace OwnBoxes {

// While it lives, a box is open over the window of `owner` (any widget of it).
class Open {
public:
    explicit Open(QWidget *owner);
    ~Open();
    Open(const Open &) = delete;
    Open &operator=(const Open &) = delete;

private:
    QPointer<QWidget> m_window;
};

// box.exec() over the window of the box's parent (the active window when it has none)
int exec(QDialog &box);

// the boxes open over the window now
int count(const QWidget *window);

// a window's own ending asked while its boxes are open (a dialog's done()): true when it waits, and
// `then` runs once the last box has returned
bool wait(QWidget *window, std::function<void()> then);

}
