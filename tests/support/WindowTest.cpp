#include "support/WindowTest.h"

#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QListWidget>
#include <QTest>

using namespace Qt::StringLiterals;

bool WindowTestBase::expose(QWidget *widget)
{
    widget->show();
    return QTest::qWaitForWindowExposed(widget, NeverEnds::ms());
}

void WindowTestBase::verifyExposed(QWidget *widget)
{
    (void)QTest::qVerify(expose(widget), "expose(widget)", qPrintable(widget->objectName()), __FILE__, __LINE__);
}

bool WindowTestBase::showUntil(QWidget *widget, const std::function<bool()> &ready, int timeoutMs)
{
    return expose(widget) && QTest::qWaitFor(ready, timeoutMs);
}

void WindowTestBase::tick(QListWidget *list, const QStringList &codes)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *it = list->item(i);
        if (it->isSelected() != codes.contains(it->data(Qt::UserRole).toString())) {
            list->scrollToItem(it);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
        }
    }
}

QStringList WindowTestBase::ticked(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList WindowTestBase::offered(DataGrid *grid, const QString &captionOrField)
{
    QStringList out;
    for (const GridValueItem &it : grid->column(captionOrField).valueItems)
        out << it.text;
    return out;
}

int WindowTestBase::rowOf(const DataGrid *grid, const QString &captionOrField, const QString &text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->textAt(r, captionOrField) == text)
            return r;
    return -1;
}

QString WindowTestBase::defaultOperator() { return u"007"_s; }

void WindowTestBase::init(const QString &operatorCode)
{
    db.reset();   // the previous test's file is closed before the next one opens
    db = std::make_unique<TestDb>();
    Messages::setScripted(true);
    Messages::clear();
    Windows::setInterceptor({});
    Windows::clearLog();
    g().LoginUserCode = operatorCode;
}

void WindowTestBase::cleanup()
{
    Windows::setInterceptor({});
    Windows::unloadAll();
    db.reset();
}

void WindowTestBase::intercept(Windows::Interceptor f) { Windows::setInterceptor(std::move(f)); }
