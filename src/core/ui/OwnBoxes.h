#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;

// A window stays until the boxes it opened over itself are answered (message and input boxes, print
// previews, file and print boxes, windows shown modally from it). A close asked meanwhile (a button, the
// title bar, a screen reader's press of a button the box blocks) waits, and the window closes once the
// box has returned to the code that opened it: a window is never deleted under a box whose loop runs in
// one of its member functions. Which window's code opened a box is not always known (a window shown
// modally by name), so a box holds every window it blocks.
//
//   OwnBoxes::exec(box);                        // a dialog: box.exec()
//   OwnBoxes::Open open(w); loop.exec();        // any other modal run of the window w
namespace OwnBoxes {

// While it lives, the box runs: every other window shown now stays until it returns.
class Open {
public:
    explicit Open(const QWidget *box);
    ~Open();
    Open(const Open &) = delete;
    Open &operator=(const Open &) = delete;

private:
    QList<QPointer<QWidget>> m_held;
};

// box.exec(), the windows it blocks held meanwhile
int exec(QDialog &box);

// the boxes open over the window now
int count(const QWidget *window);

// a window's own ending asked while its boxes are open (a dialog's done()): true when it waits, and
// `then` runs once the last box has returned
bool wait(QWidget *window, std::function<void()> then);

}
