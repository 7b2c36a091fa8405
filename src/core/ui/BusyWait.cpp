#include "core/ui/BusyWait.h"

#include "core/data/Database.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace BusyWait {

QString message(int waitedSeconds)
{
    return u"另一个工作站正在使用数据库(写锁定)，已等待 %1 秒。\n"
                          "重试: 继续等待；取消: 放弃这次操作。"_s
        .arg(waitedSeconds);
}

QString title()
{
    return u"数据库忙"_s;
}

void install(int timeoutMs)
{
    Database::BusyWait w;
    w.timeoutMs = timeoutMs;
    // painted and timers run, but no click starts another action in the middle of a statement
    w.tick = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5); };
    w.askRetry = [](int waitedMs) {
        return Messages::show(QApplication::activeWindow(), message((waitedMs + 500) / 1000), title(),
                              Messages::Warning, Messages::RetryCancel)
            == Messages::AnsRetry;
    };
    Database::setBusyWait(std::move(w));
}

}
