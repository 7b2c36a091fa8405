#pragma once
#include "core/data/ProgressReport.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QString>
#include <functional>
#include <memory>

// The progress of a long run as the operator sees it: a bar in the window's status bar, or a small
// modal with a cancel button where the run may be stopped. The windows stay painted while it runs
// (and the modal's button answers); a second start of the same run while one goes is refused.
class Progress : public ProgressReport {
public:
    enum Kind {
        StatusBar,         // a bar in the window's status bar (a modal without a button when it has none)
        Modal,             // a modal without a cancel button
        ModalWithCancel,   // a modal whose cancel button asks the run to stop
    };
    explicit Progress(QWidget *window, Kind kind = StatusBar, const QString &label = QString());
    // an existing bar, shown while a run goes
    explicit Progress(QProgressBar *bar);
    // a new bar "进度" added to `layout`, hidden until a run goes
    static std::unique_ptr<Progress> barIn(QLayout *layout, QWidget *parent);
    ~Progress() override;
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // runs fn with this progress and ends it afterwards, also by an exception; false (fn not run)
    // while a run of this progress still goes
    bool run(const std::function<void(ProgressReport &)> &fn);
    // the steps shown as words ("已打印 %1 页，共 %2 页": %1 the steps done, %2 of all) on the bar or
    // under the modal's label
    void setStepsText(const QString &text) { m_stepsText = text; }
    bool isRunning() const { return m_running; }

    void begin(int total) override;
    void step(int steps = 1) override;
    void end() override;
    bool stopRequested() const override;

    // what shows the progress, for tests: the bar, or the modal (null until the first begin)
    QProgressBar *bar() const { return m_bar; }
    QProgressDialog *dialog() const { return m_dialog; }

private:
    void keepResponsive();
    void showSteps();

    QPointer<QWidget> m_window;
    Kind m_kind = StatusBar;
    QString m_label;
    QString m_stepsText;
    QPointer<QProgressBar> m_bar;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_stopped = false;
    int m_total = 0;       // the steps of the run
    int m_done = 0;        // the steps done
    int m_shownDone = 0;   // the steps the bar shows
};
