#include "core/ui/Application.h"
#include "core/data/ServerTime.h"

#include "core/data/DbError.h"
#include "core/ui/Messages.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {
int escaped = 0;
QString lastText;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    holdLocalZone();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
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
