#include "core/ui/SelectOnFocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
class SelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(o))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);   // after the click that focused it
        return false;
    }
};
}

void selectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(new SelectAllFilter(box));
}
