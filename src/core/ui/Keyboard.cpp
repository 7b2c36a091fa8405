#include "core/ui/Keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

namespace {

// a control that takes the focus as a whole (its inner line edit or viewport is not a stop of its own)
bool isCompound(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w);
}

bool isInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// the Tab stops of a container, shown or not, in screen order
QList<QWidget *> stops(QWidget *container)
{
    struct Stop {
        QWidget *w;
        QRect r;
    };
    QList<Stop> found;
    for (QWidget *w : container->findChildren<QWidget *>()) {
        if (w->isWindow() || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(container))
            continue;
        bool inner = false;
        for (QWidget *p = w->parentWidget(); p && p != container; p = p->parentWidget())
            if (isCompound(p) || p->isWindow())
                inner = true;
        if (!inner)
            found.append({w, QRect(w->mapTo(container, QPoint(0, 0)), w->size())});
    }
    std::stable_sort(found.begin(), found.end(), [](const Stop &a, const Stop &b) { return a.r.top() < b.r.top(); });
    // rows: a control whose middle lies within the row's height joins it; a row reads left to right
    QList<QWidget *> out;
    for (qsizetype i = 0; i < found.size();) {
        const QRect row = found.at(i).r;
        qsizetype j = i + 1;
        while (j < found.size() && found.at(j).r.center().y() <= row.bottom())
            ++j;
        std::stable_sort(found.begin() + i, found.begin() + j,
                         [](const Stop &a, const Stop &b) { return a.r.left() < b.r.left(); });
        for (qsizetype k = i; k < j; ++k)
            out.append(found.at(k).w);
        i = j;
    }
    return out;
}

bool usable(const QWidget *w, const QWidget *container)
{
    return w->isEnabled() && w->isVisibleTo(container);
}

}

void Keyboard::orderTabsByScreen(QWidget *container)
{
    const QList<QWidget *> s = stops(container);
    for (qsizetype i = 1; i < s.size(); ++i)
        QWidget::setTabOrder(s.at(i - 1), s.at(i));
}

QWidget *Keyboard::firstInput(QWidget *container)
{
    const QList<QWidget *> s = stops(container);
    for (QWidget *w : s)
        if (isInput(w) && usable(w, container))
            return w;
    for (QWidget *w : s)
        if (usable(w, container))
            return w;
    return nullptr;
}

void Keyboard::focusFirstInput(QWidget *container)
{
    orderTabsByScreen(container);
    QWidget *f = container->window()->focusWidget();
    if (f && f != container && container->isAncestorOf(f) && f->isEnabled() && f->isVisibleTo(container)
        && (f->focusPolicy() & Qt::TabFocus))
        return;
    if (QWidget *first = firstInput(container))
        first->setFocus(Qt::TabFocusReason);
}

bool Keyboard::isInputBox(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) && w->parentWidget() && isCompound(w->parentWidget()))
        return true;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QRadioButton *>(w);
}

bool Keyboard::isEnter(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
           && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool Keyboard::pressFocusedButton(QWidget *window, QKeyEvent *e)
{
    if (!isEnter(e))
        return false;
    auto *b = qobject_cast<QAbstractButton *>(window->focusWidget());
    if (!b || !(qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b)) || !b->isEnabled()
        || !b->isVisible() || b->window() != window->window())
        return false;
    e->accept();
    b->click();
    return true;
}

bool Keyboard::typesNothing(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}
