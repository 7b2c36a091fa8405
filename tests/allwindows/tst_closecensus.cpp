#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {
// the button that ends the window, as its caption reads without blanks and mnemonics
QAbstractButton *exitOf(QWidget *window)
{
    static const QStringList exits{u"退出"_s, u"关闭"_s, u"退出本窗口"_s, u"关闭本窗口"_s, u"返回"_s, u"取消"_s};
    QAbstractButton *found = nullptr;
    int rank = int(exits.size());
    for (QAbstractButton *b : MenuWindows::buttons(window, true)) {
        QString caption = MenuWindows::captionOf(b).remove(u' ');
        caption.remove(QRegularExpression(u"\\(&.\\)|&"_s));
        if (const int at = int(exits.indexOf(caption)); at >= 0 && at < rank) {
            found = b;
            rank = at;
        }
    }
    return found;
}

// what a screen reader's press does: the button's accessible action, which reaches a button that a box
// blocks (a mouse click does not); answers why it could not press
QString pressAccessibly(QAbstractButton *button)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
    if (!a || !a->actionInterface())
        return u"no accessible action"_s;
    if (!a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return u"no press among its actions"_s;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return {};
}
}

// Every menu window over the demo month, each of its buttons pressed with the boxes it opens really
// shown (message and input boxes, previews, file boxes, windows shown modally): while each box shows,
// the window's exit is pressed as a screen reader presses it. The window must still be there while the
// box shows (a close asked meanwhile waits for the box), and the program must live on after the box is
// answered. A window that shows no exit is closed through its title bar's close. A window the census
// cannot reach (it does not open, or its exit cannot be pressed under its box) fails it, with the reason.
class TstCloseCensus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerAllWindows(); }

    void exitPressedUnderEveryBox()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        db->useSourceReports();
        QStringList faults;
        QPointer<QWidget> subject;
        int boxes = 0, exits = 0;
        QSet<QString> windowsWithBoxes;
        QStringList boxesSeen;   // "<window>: <box title> <text>"
        WindowRuns::PressHooks hooks;
        hooks.bodyButtons = true;
        hooks.opened = [](QWidget *w) { WindowRuns::demoPeriod(w); };   // the month's rows, so that reports print
        hooks.before = [&](QWidget *w) {
            subject = w;
            Messages::setScripted(false);
            setFileDialogHook({});   // the file boxes shown too
        };
        hooks.after = [&](QWidget *, const QString &) {
            Messages::setScripted(true);
            setFileDialogHook([](const FileDialogRequest &) { return QString(); });
        };
        hooks.caught = [&](QWidget *box, const QString &press) {
            // a box is modal: a window opened beside the window is none of its boxes
            if (!subject || box == subject || (!box->isModal() && box->windowModality() == Qt::NonModal))
                return;
            ++boxes;
            const QString window = press.section(u" / "_s, 0, 0);
            windowsWithBoxes << window;
            auto *message = qobject_cast<QMessageBox *>(box);
            boxesSeen << u"%1: %2 \"%3\" %4"_s.arg(window, QString::fromLatin1(box->metaObject()->className()),
                                                   box->windowTitle(), message ? message->text() : QString());
            // its exit as a screen reader presses it, or the title bar's close where it shows no exit
            QString caption = u"the title bar's close"_s;
            if (QAbstractButton *exit = exitOf(subject)) {
                caption = MenuWindows::captionOf(exit);
                if (const QString why = pressAccessibly(exit); !why.isEmpty()) {
                    faults << u"%1: %2 cannot be pressed under its box: %3"_s.arg(press, caption, why);
                    return;
                }
            } else if (!subject->windowHandle()) {
                faults << press + u": the window shows no exit and no title bar under its box"_s;
                return;
            } else {
                subject->windowHandle()->close();
            }
            ++exits;
            QTest::qWait(150);   // the press (a push button's is a short animated click) in the box's own loop
            if (!subject || !subject->isVisible()) {
                const QString fault = u"%1: %2 pressed under the box \"%3\" closed the window under it"_s.arg(
                    press, caption, box->windowTitle());
                qWarning("%s", qPrintable(fault));   // before what it leads to
                faults << fault;
            }
            // answered as the scripted boxes of the other runs are: its default button
            if (message && message->defaultButton())
                message->defaultButton()->click();
        };
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(WindowRuns::menuTargets(), hooks);
        Messages::setScripted(true);
        qInfo("%d presses; %d boxes over %d windows, the window's exit pressed under %d of them", run.pressed,
              boxes, int(windowsWithBoxes.size()), exits);
        faults << run.failures;
        // the windows that crashed the program once
        for (const auto &[window, text] :
             {std::pair{u"减钟明细查询"_s, u"统计完毕!"_s}, std::pair{u"合约单位消费统计表"_s, u"PagePreview"_s}})
            if (boxesSeen.filter(window + u": "_s).filter(text).isEmpty())
                faults << u"%1: not reached under its box %2"_s.arg(window, text);
        for (const QString &b : std::as_const(boxesSeen))
            qInfo("%s", qPrintable(b));
        faults.removeDuplicates();
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
    }
};

QB_TEST_MAIN(TstCloseCensus)
#include "tst_closecensus.moc"
