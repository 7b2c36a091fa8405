// Every menu window over the busy demo month: opened as the menu opens it, its period set to the
// month, its query pressed, and the time from the press to the rows shown (painted) measured: the
// best of up to seven presses in this thread's CPU time, which a busy machine disturbs less than
// the wall clock (printed beside it). A window without a query shows its rows as it opens: its open
// again (warm) is its measure. Each run is judged beside the machine's floor read after it
// (WindowBench::floorSeconds); a line's target is its own (bench/targets), at most half a second on a
// quiet desktop.
//
//   bench_windows [--list] [WORD...]    only the windows whose caption or menu name holds a WORD;
//                                        --list prints each window's pickers and buttons instead
#include "BenchData.h"
#include "BenchResult.h"
#include "WindowBench.h"
#include "allwindows/MenuWindows.h"

#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace WindowBench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;   // the month's copy, kept while the benchmark runs
    QApplication app(argc, argv);
    QStringList words = app.arguments().mid(1);
    const bool list = words.removeAll(u"--list"_s) > 0;
    openMonthCopy(dir.path());
    // a report is shown as laid out: its rows are what the press shows
    ReportEngine::setPreviewHook([](const ReportEngine &r) { noteReportRows(r.rows().recordCount()); });

    DialogCatcher catcher;
    // a window a press opens asks for its conditions: the month, then its query or acceptance
    catcher.onCaught(answerConditions);
    int over = 0, measured = 0;
    for (const MenuWindows::Item &item : MenuWindows::all()) {
        if (!picked(item, words))
            continue;
        const QString control = QString::fromLatin1(item.entry->control);
        double openCpu = 0;
        const QPointer<QWidget> w = openItem(item, catcher, &openCpu);
        if (!w)
            continue;
        if (list) {
            std::printf("%s (%s, %s): %s\n", qPrintable(item.caption), qPrintable(control), qPrintable(item.className),
                        qPrintable(describe(w)));
        } else {
            setMonth(w);
            managersChoices(w);
            const QList<QAbstractButton *> queries = buttonsCaptioned(w, kQueries);
            QStringList figures;
            // a window without a query shows its rows as it opens
            double worst = 0, floor = 1e9, ratio = 0;
            if (queries.isEmpty()) {
                // its first open (the first of its class) printed; the line is its open again, warm
                figures << u"opened %1 s, %2 rows"_s.arg(openCpu, 0, 'f', 3).arg(rowsShown(w));
                const Measure m = measureOpen(item, catcher);
                figures << u"opened again %1 s (wall %2 s, %3 runs)"_s.arg(m.cpu, 0, 'f', 3).arg(m.wall, 0, 'f', 3).arg(m.runs);
                worst = m.cpu;
                floor = m.floor;
                ratio = ratioOf(m);
            }
            for (QAbstractButton *b : queries) {
                const QString caption = bare(MenuWindows::captionOf(b));
                QPointer<QAbstractButton> button(b);
                const Measure m = measure(w, [&] { pressQuery(w, button); });
                figures << u"%1 %2 s (wall %3 s, %4 runs), %5 rows"_s.arg(caption).arg(m.cpu, 0, 'f', 3)
                               .arg(m.wall, 0, 'f', 3).arg(m.runs).arg(m.rows);
                if (!Messages::shown().isEmpty())
                    figures.last() += u", said \"%1\""_s.arg(Messages::shown().last().text.simplified());
                worst = std::max(worst, m.cpu);
                floor = std::min(floor, m.floor);
                ratio = std::max(ratio, ratioOf(m));
                if (!w)
                    break;
            }
            if (floor >= 1e9)
                floor = floorSeconds();
            std::printf("%s (%s): %s; floor %.3f s\n", qPrintable(item.caption), qPrintable(control),
                        qPrintable(figures.join(u"; "_s)), floor);
            const QByteArray name = "windows_" + control.toLatin1();
            ++measured;
            over += !benchResult(name.constData(), worst, ratio, kTargetRatio);
        }
        closeAll();
    }
    if (list)
        return 0;
    std::printf("%d windows measured, %d over their targets (each at most %.4f floors, half a second on a quiet desktop; "
                "the floor now %.4f s, %.4f s on a quiet desktop)\n",
                measured, over, kTargetRatio, floorSeconds(), kQuietFloor);
    return BenchData::planCheck() ? 0 : 1;
}
