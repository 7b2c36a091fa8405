#include "core/ui/WindowRun.h"

#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace WindowRun {

namespace {
constexpr const char *kStopped = "windowRunStopped";
}

void ended(QWidget *window, bool finished)
{
    if (QWidget *w = window ? window->window() : nullptr)
        w->setProperty(kStopped, !finished);
}

bool stopped(const QWidget *w)
{
    const QWidget *top = w ? w->window() : nullptr;
    return top && top->property(kStopped).toBool();
}

QString stoppedText()
{
    return u"统计已中止，没有统计结果，请重新统计后再打印！"_s;
}

}
