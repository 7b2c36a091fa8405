#include "core/ui/NumberBoxes.h"

#include "core/ui/Keyboard.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace NumberBoxes {

namespace {
class NumberTyping : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::FocusIn:
            m_typing = nullptr;   // the caret put anew
            return false;
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        auto *box = qobject_cast<QAbstractSpinBox *>(o);
        if (!box || qobject_cast<QDateTimeEdit *>(box) || box->isReadOnly())
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        if (Keyboard::typesNothing(k))
            return false;
        const QString t = k->text();
        if (t.size() == 1 && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // a digit where the caret was put: over the whole number (the box would put it in
            // front of the number, or refuse it)
            const QLineEdit *line = box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
            if (t.at(0).isDigit() && m_typing != box && line && !line->hasSelectedText())
                box->selectAll();
            m_typing = box;
        } else if ((k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
                   && !(k->modifiers() & ~Qt::KeypadModifier)) {
            m_typing = box;   // typing goes on where a character was deleted
        } else {
            m_typing = nullptr;
        }
        return false;
    }

private:
    QPointer<QAbstractSpinBox> m_typing;   // the box whose caret stands where its last key typed or deleted
};
}

void install(QObject *application)
{
    application->installEventFilter(new NumberTyping(application));
}

}
