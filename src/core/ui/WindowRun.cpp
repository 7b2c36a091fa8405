/*
 * Keeps the outcome of a window's last run as a dynamic property on the top-level window, so the
 * answer is the same from whichever widget inside it asks. A Run writes it from its destructor, so
 * an early return or an exception leaves the window marked stopped unless finished() was called
 * first.
 */
#include "core/ui/WindowRun.h"

#include "core/ui/DataGrid.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace WindowRun {

namespace {
constexpr const char *kStopped = "windowRunStopped";

// the captions of the window's grids by the field each shows, first seen first
std::function<QString(const QString &)> gridCaptions(QWidget *window)
{
    QHash<QString, QString> captions;
    for (DataGrid *grid : window ? window->window()->findChildren<DataGrid *>() : QList<DataGrid *>())
        for (int c = 0; c < grid->columnCount(); ++c) {
            const GridColumn &col = grid->column(c);
            // Keys are lower-cased here and at the lookup; a field without a caption of its own
            // gives an empty text.
            if (!col.field.isEmpty() && col.field != col.caption && !captions.contains(col.field.toLower()))
                captions.insert(col.field.toLower(), col.caption);
        }
    return [captions](const QString &field) { return captions.value(field.toLower()); };
}
}

Run::Run(QWidget *window) : m_window(window), m_captions(gridCaptions(window)) {}

Run::~Run()
{
    ended(m_window, m_finished);
}

void ended(QWidget *window, bool finished)
{
    if (QWidget *w = window ? window->window() : nullptr)
        w->setProperty(kStopped, !finished);
}

bool stopped(const QWidget *w)
{
    const QWidget *top = w ? w->window() : nullptr;
    // A window that has had no run lacks the property, which reads as false: not stopped.
    return top && top->property(kStopped).toBool();
}

QString stoppedText()
{
    return u"统计已中止，没有统计结果，请重新统计后再打印！"_s;
}

}
