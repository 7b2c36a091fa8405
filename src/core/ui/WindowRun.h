#pragma once
#include "core/data/MoneyRange.h"

#include <QPointer>
#include <QString>

class QWidget;

// A window's run: a press that works figures out and stages them for the window's list and prints (a
// report's 统计, 重新统计, 计算). While it goes, a figure past what money holds that it meets for a
// staged column is named by the caption the window's grids give that column (MoneyRange::Captions).
// A run that stopped (refused, failed or cancelled) leaves nothing to print: until a run of the window
// finishes, a print of staged rows (a template that reads a staging table) and a print of the window's
// grids say that the figures were not computed (stoppedText) and print nothing. A window runs through
// attemptRun (FunctionWindow, FormWindow); a run that tells its failure itself holds a Run.
namespace WindowRun {

class Run {
public:
    explicit Run(QWidget *window);
    // the run ended: stopped unless it finished
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;
    void finished() { m_finished = true; }

private:
    QPointer<QWidget> m_window;
    MoneyRange::Captions m_captions;
    bool m_finished = false;
};

// the run of `window` (the window it lies in) ended: finished, or stopped
void ended(QWidget *window, bool finished);
// whether the last run of the window `w` lies in stopped, no run having finished since
bool stopped(const QWidget *w);
// what a print says after a stopped run
QString stoppedText();

}
