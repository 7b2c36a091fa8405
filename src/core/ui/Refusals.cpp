#include "core/ui/Refusals.h"

#include "core/data/DbError.h"
#include "core/data/CodeKeys.h"
#include "core/ui/DataGrid.h"
#include "core/ui/WindowRun.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>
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

namespace {
QString boxText(QWidget *w)
{
    if (auto *le = qobject_cast<QLineEdit *>(w))
        return le->text();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        return pe->toPlainText();
    if (auto *te = qobject_cast<QTextEdit *>(w))
        return te->toPlainText();
    if (auto *cb = qobject_cast<QComboBox *>(w); cb && cb->isEditable())
        return cb->currentText();
    return QString();
}
}

QWidget *boxHolding(QWidget *window, const QString &value)
{
    if (value.isEmpty())
        return nullptr;
    QWidget *trimmed = nullptr;   // windows often write a box's text without its blanks
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (qobject_cast<QComboBox *>(w->parentWidget()))   // a drop-down's own line edit: the drop-down names it
            continue;
        const QString text = boxText(w);
        if (text == value)
            return w;
        if (!trimmed && !text.isEmpty() && text.trimmed() == value.trimmed())
            trimmed = w;
    }
    return trimmed;
}

QString boxCaption(QWidget *box)
{
    QString name = box->accessibleName();
    if (name.isEmpty())
        name = box->objectName();
    return name.remove(u':').remove(u'：').trimmed();
}

bool showTextRefused(QWidget *window, const TextRefused &e)
{
    QWidget *box = boxHolding(window, e.value());
    // a text typed into an input box is named by its prompt
    const QString name = box ? boxCaption(box) : Messages::promptAnswered(e.value());
    Messages::show(window, e.message(name), QString(), Messages::Information);
    if (box)
        box->setFocus();
    return false;
}

namespace {
// the box that holds the text, or a number that reads as it (a box's text bound as its number)
QWidget *numberBoxHolding(QWidget *window, const QString &value)
{
    if (QWidget *box = boxHolding(window, value))
        return box;
    bool isNumber = false;
    const double n = value.toDouble(&isNumber);
    if (!isNumber)
        return nullptr;
    const QList<QLineEdit *> boxes = window->findChildren<QLineEdit *>();
    for (QLineEdit *b : boxes) {
        bool read = false;
        if (!qobject_cast<QComboBox *>(b->parentWidget()) && b->text().trimmed().toDouble(&read) == n && read)
            return b;
    }
    return nullptr;
}
}

bool showNumberRefused(QWidget *window, const NumberRefused &e)
{
    QWidget *box = numberBoxHolding(window, e.value());
    const QString name = box ? boxCaption(box) : Messages::promptAnswered(e.value());
    Messages::show(window, e.message(name), QString(), Messages::Information);
    if (box)
        box->setFocus();
    return false;
}

bool showMoneyOverflow(QWidget *window, const QString &fixedText, const MoneyOverflow &e)
{
    // a figure about to be written that a box holds was typed there: refused in the box's words
    if (e.row().isEmpty() && !e.field().isEmpty())
        if (QWidget *box = numberBoxHolding(window, e.figure())) {
            Messages::show(window, NumberRule::message(boxCaption(box), NumberRule::fit(u"money"_s, e.figure().toDouble())),
                           QString(), Messages::Information);
            box->setFocus();
            return false;
        }
    Messages::error(window, fixedText, e.text());
    return false;
}

bool showCodeTaken(QWidget *window, const CodeTaken &e)
{
    // the code typed into a box is named by the box's caption
    QWidget *box = e.typed().size() == 1 ? boxHolding(window, e.typed().first().toString()) : nullptr;
    Messages::show(window, box ? e.message(boxCaption(box)) : e.text(), QString(), Messages::Information);
    if (box)
        box->setFocus();
    return false;
}

bool attempt(QWidget *window, const QString &fixedText, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const TextRefused &e) {
        return showTextRefused(window, e);
    } catch (const CodeTaken &e) {
        return showCodeTaken(window, e);
    } catch (const ValueRequired &e) {
        Messages::show(window, e.text(), QString(), Messages::Information);
        return false;
    } catch (const NoCurrentRow &e) {
        Messages::show(window, e.text(), QString(), Messages::Information);
        return false;
    } catch (const NumberRefused &e) {
        return showNumberRefused(window, e);
    } catch (const MoneyOverflow &e) {
        return showMoneyOverflow(window, fixedText, e);
    } catch (const DbError &e) {
        Messages::error(window, fixedText, e.text());
        return false;
    }
}

bool RefusalTargets::attempt(const QString &fixedText, const std::function<void()> &write) const
{
    return ::attempt(m_window, fixedText, write);
}

bool RefusalTargets::attemptRun(const QString &fixedText, const std::function<void()> &run) const
{
    // a run that throws past the failures attempt() tells has stopped too
    WindowRun::Run going(m_window);
    const bool finished = ::attempt(m_window, fixedText, run);
    if (finished)
        going.finished();
    return finished;
}
