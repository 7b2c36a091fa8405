#include "core/ui/UpDownBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

UpDownBox::UpDownBox(Step step, const QString &longestValue, QWidget *parent)
    : QAbstractSpinBox(parent), m_step(std::move(step)), m_longest(longestValue)
{
    setKeyboardTracking(true);
}

void UpDownBox::stepBy(int steps) { lineEdit()->setText(QString::number(m_step(text(), steps > 0 ? 1 : -1))); }

QSize UpDownBox::longestSize() const
{
    // as Qt sizes a spin box by its bounds: the text, a blank and the caret, then the frame and buttons
    ensurePolished();
    const QSize content(fontMetrics().horizontalAdvance(m_longest + u' ') + 2, lineEdit()->sizeHint().height());
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, content, this);
}

QSize UpDownBox::sizeHint() const { return QAbstractSpinBox::sizeHint().expandedTo(longestSize()); }

QSize UpDownBox::minimumSizeHint() const { return QAbstractSpinBox::minimumSizeHint().expandedTo(longestSize()); }
