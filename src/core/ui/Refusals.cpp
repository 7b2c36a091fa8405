#include "core/ui/Refusals.h"

#include "core/data/DbError.h"
#include "core/ui/DataGrid.h"

#include <QPointer>
#include <QTableView>
#include <QWidget>

using namespace Qt::StringLiterals;

void RefusalTargets::add(const QString &name, QWidget *box)
{
    QPointer<QWidget> target(box);
    m_targets.insert(name, [target] {
        if (target)
            target->setFocus();
    });
}

void RefusalTargets::add(const QString &name, DataGrid *grid, int column)
{
    QPointer<DataGrid> target(grid);
    m_targets.insert(name, [target, column] {
        if (!target)
            return;
        QTableView *view = target->viewOf(column);
        const int row = std::max(target->currentRow(), 0);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, column));
    });
}

bool RefusalTargets::focus(const QString &name) const
{
    if (name.isEmpty())
        return false;
    if (const auto it = m_targets.constFind(name); it != m_targets.constEnd()) {
        (*it)();
        return true;
    }
    if (auto *box = m_window->findChild<QWidget *>(name)) {
        box->setFocus();
        return true;
    }
    const QList<QWidget *> all = m_window->findChildren<QWidget *>();
    for (QWidget *box : all)
        if (box->accessibleName() == name) {
            box->setFocus();
            return true;
        }
    return false;
}

void RefusalTargets::refuse(const Refusal &r, Messages::Icon icon, const QString &title) const
{
    Messages::show(m_window, r.message, title, icon);
    focus(r.focus);
}

bool attempt(QWidget *window, const QString &fixedText, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const DbError &e) {
        Messages::error(window, fixedText, e.text());
        return false;
    }
}

bool RefusalTargets::attempt(const QString &fixedText, const std::function<void()> &write) const
{
    return ::attempt(m_window, fixedText, write);
}
