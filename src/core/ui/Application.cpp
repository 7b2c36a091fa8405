#include "core/ui/Application.h"
#include "core/data/ServerTime.h"

#include "core/data/DbError.h"
#include "core/ui/FileBoxes.h"
#include "core/ui/NumberBoxes.h"
#include "core/ui/Messages.h"
#include "core/ui/Placement.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QWheelEvent>
#include <exception>

using namespace Qt::StringLiterals;

namespace {
int escaped = 0;
QString lastText;

// A drop-down or a date picker without the focus leaves the wheel to what holds it, so that a
// form scrolled under the pointer keeps its values; the focused one turns as Qt turns it.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Wheel || !o->isWidgetType())
            return false;
        QWidget *picker = nullptr;
        for (auto *w = static_cast<QWidget *>(o); w && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<QComboBox *>(w) || qobject_cast<QDateTimeEdit *>(w)) {
                picker = w;
                break;
            }
        if (!picker)
            return false;
        const QWidget *focus = picker->window()->focusWidget();
        if (focus && (focus == picker || picker->isAncestorOf(focus)))
            return false;
        // passed up as Qt passes an ignored wheel (a sent one would stop at the first parent)
        auto *we = static_cast<QWheelEvent *>(e);
        for (QWidget *holder = picker->parentWidget(); holder; holder = holder->parentWidget()) {
            const QPointF at = static_cast<QWidget *>(o)->mapTo(holder, we->position());
            QWheelEvent passed(at, we->globalPosition(), we->pixelDelta(), we->angleDelta(), we->buttons(),
                               we->modifiers(), we->phase(), we->inverted(), we->source(), we->pointingDevice());
            QCoreApplication::sendEvent(holder, &passed);
            if (passed.isAccepted() || holder->isWindow() || holder->testAttribute(Qt::WA_NoMousePropagation))
                break;
        }
        return true;
    }
};
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    holdLocalZone();
    installEventFilter(new WheelGuard(this));
    FileBoxes::install(this);
    NumberBoxes::install(this);
    Placement::install(this);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const NoCurrentRow &e) {
        // a press that needs a row, over a list without one: nothing went wrong, the manager is told
        Messages::info(activeWindow(), e.text());
    } catch (const DbError &e) {
        reportEscaped(e.text());
    } catch (const std::exception &e) {
        reportEscaped(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportEscaped(u"未知错误"_s);
    }
    return false;
}

void Application::reportEscaped(const QString &text)
{
    ++escaped;
    lastText = text;
    qCritical("unhandled exception in an event handler: %s", qPrintable(text));
    Messages::critical(activeWindow(), u"操作未完成，原因：\n"_s + text);
}

int Application::escapedCount() { return escaped; }
QString Application::lastEscaped() { return lastText; }
