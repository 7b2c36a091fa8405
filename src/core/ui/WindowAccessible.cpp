#include "core/ui/WindowAccessible.h"

#include "core/ui/FunctionWindow.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace {

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        return widget()->windowModality() != Qt::NonModal ? QAccessible::Dialog : QAccessible::Window;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = widget()->windowModality() != Qt::NonModal;
        return s;
    }
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> c = shownChildren();
        return index >= 0 && index < c.size() ? QAccessible::queryAccessibleInterface(c.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(shownChildren().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> out;
        for (QObject *o : widget()->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !w->isHidden())
                out << w;
        return out;
    }
};

const char *const kAccessibleValueProperty = "qb_accessibleValue";

// a label showing a value, or a widget given one: the name is the caption, the value the text shown
class ValueAccessible : public QAccessibleWidget {
public:
    explicit ValueAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const QString shown = shownText();
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? shown : widget()->accessibleName();
        case QAccessible::Value:
            return widget()->accessibleName().isEmpty() || shown == widget()->accessibleName() ? QString() : shown;
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    QString shownText() const
    {
        const QVariant v = widget()->property(kAccessibleValueProperty);
        if (v.isValid())
            return v.toString();
        const auto *l = qobject_cast<const QLabel *>(widget());
        if (!l)
            return QString();
        QString t = Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
        return t.remove(u'&').simplified();
    }
};

QAccessibleInterface *factory(const QString &, QObject *o)
{
    if (auto *w = qobject_cast<FunctionWindow *>(o))
        return new WindowAccessible(w);
    if (auto *l = qobject_cast<QLabel *>(o); l && !l->buddy() && l->pixmap().isNull())
        return new ValueAccessible(l);
    if (auto *w = qobject_cast<QWidget *>(o); w && w->property(kAccessibleValueProperty).isValid())
        return new ValueAccessible(w);
    return nullptr;
}

}

void installWindowAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void setAccessibleValue(QWidget *w, const QString &value)
{
    installWindowAccessibility();
    w->setProperty(kAccessibleValueProperty, value);
    QAccessibleValueChangeEvent e(w, value);
    QAccessible::updateAccessibility(&e);
}
