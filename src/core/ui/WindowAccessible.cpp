#include "core/ui/WindowAccessible.h"

#include "core/ui/FunctionWindow.h"
#include "core/ui/TableAccessible.h"

#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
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

// The shown text as a read-only Text interface: screen readers on Linux read a widget's text through it
// (the bridge carries no Value text)
class ShownText : public QAccessibleTextInterface {
public:
    virtual QString shownText() const = 0;

    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString t = shownText();
        start = qBound(0, start, int(t.size()));
        end = end < 0 ? int(t.size()) : qBound(start, end, int(t.size()));
        return t.mid(start, end - start);
    }
    int characterCount() const override { return int(shownText().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return QString();
    }
};

// a label showing a value, or a widget given one: the name is the caption, the value the text shown
class ValueAccessible : public QAccessibleWidget, public ShownText {
public:
    explicit ValueAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    using ShownText::text;

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                               : QAccessibleWidget::interface_cast(t);
    }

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

    QString shownText() const override
    {
        const QVariant v = widget()->property(kAccessibleValueProperty);
        if (v.isValid())
            return v.toString();
        const auto *l = qobject_cast<const QLabel *>(widget());
        if (!l)
            return QString();
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return QTextDocumentFragment::fromHtml(l->text()).toPlainText().simplified();
        // a label without a buddy shows its ampersands as they stand
        return l->textFormat() == Qt::PlainText || !l->buddy() ? l->text().simplified()
                                                                : withoutMnemonics(l->text()).simplified();
    }
};

const char *const kGridEditorProperty = "qb_gridEditor";

// a drop-down named by its caption, not by its current entry (the entry is its value); its list and,
// when it is editable, its line edit are its children
class ComboAccessible : public QAccessibleWidget, public ShownText {
public:
    explicit ComboAccessible(QComboBox *c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
    using ShownText::text;
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    // the entry shown is read as the drop-down's text
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                               : QAccessibleWidget::interface_cast(t);
    }
    QString shownText() const override
    {
        return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return combo()->accessibleName().isEmpty() ? combo()->currentText() : combo()->accessibleName();
        case QAccessible::Value:
            return shownText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessibleInterface *parent() const override
    {
        if (combo()->property(kGridEditorProperty).toBool())
            for (QWidget *p = combo()->parentWidget(); p; p = p->parentWidget())
                if (qobject_cast<DataGrid *>(p))
                    return QAccessible::queryAccessibleInterface(p);
        return QAccessibleWidget::parent();
    }
    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *c) const override
    {
        if (!c)
            return -1;
        if (c->object() == combo()->view())
            return 0;
        return combo()->isEditable() && c->object() == combo()->lineEdit() ? 1 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QString localizedActionDescription(const QString &action) const override
    {
        return action == showMenuAction() || action == pressAction() ? u"打开列表"_s : QString();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// a grid: its parts, and the editor open in one of its cells (an editor lives in the view's viewport,
// which screen readers never reach from the table)
class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(QWidget *grid) : QAccessibleWidget(grid, QAccessible::Grouping) {}
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> c = parts();
        return index >= 0 && index < c.size() ? QAccessible::queryAccessibleInterface(c.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(parts().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QList<QWidget *> parts() const
    {
        QList<QWidget *> out;
        for (QObject *o : widget()->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !w->isHidden())
                out << w;
        for (QWidget *w : widget()->findChildren<QWidget *>())
            if (w->property(kGridEditorProperty).toBool() && w->isVisible())
                out << w;
        return out;
    }
};

QAccessibleInterface *factory(const QString &, QObject *o)
{
    if (auto *grid = qobject_cast<DataGrid *>(o))
        return new GridAccessible(grid);
    if (auto *c = qobject_cast<QComboBox *>(o))
        return new ComboAccessible(c);
    if (auto *t = qobject_cast<QTableView *>(o))
        return tableAccessible(t);
    if (auto *w = qobject_cast<FunctionWindow *>(o))
        return new WindowAccessible(w);
    if (auto *l = qobject_cast<QLabel *>(o); l && !l->buddy() && l->pixmap().isNull())
        return new ValueAccessible(l);
    if (auto *w = qobject_cast<QWidget *>(o); w && w->property(kAccessibleValueProperty).isValid())
        return new ValueAccessible(w);
    return nullptr;
}

}

QString withoutMnemonics(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (i + 1 == caption.size())
                break;
            ++i;   // "&&" is one ampersand, "&x" is x
        }
        out += caption.at(i);
    }
    return out;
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

void markGridEditor(QWidget *editor)
{
    editor->setProperty(kGridEditorProperty, true);
}
