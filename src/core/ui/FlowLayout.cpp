#include "core/ui/FlowLayout.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

using namespace Qt::StringLiterals;

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QWidget *FlowLayout::addGroup(const QList<QWidget *> &parts)
{
    auto *group = new QWidget(parentWidget());
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QWidget *p : parts)
        row->addWidget(p);
    addWidget(group);
    return group;
}

void FlowLayout::addBreak()
{
    auto *mark = new QSpacerItem(0, 0);
    m_breaks.append(mark);
    m_items.append(mark);
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index >= 0 && index < m_items.size())
        m_breaks.removeAll(m_items.at(index));
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    QSize s;
    for (const QLayoutItem *item : m_items)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // each line as long as its items, one after the other
    int w = 0, line = 0, h = 0, lineHeight = 0;
    for (const QLayoutItem *item : m_items) {
        if (m_breaks.contains(item)) {
            w = qMax(w, line);
            h += lineHeight + (h ? spacing() : 0);
            line = lineHeight = 0;
            continue;
        }
        if (item->isEmpty())
            continue;
        line += (line ? spacing() : 0) + item->sizeHint().width();
        lineHeight = qMax(lineHeight, item->sizeHint().height());
    }
    w = qMax(w, line);
    h += lineHeight + (h && lineHeight ? spacing() : 0);
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

namespace {
bool isInputBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w);
}

// the widgets of an item in their order on screen: the item's widget, or those of its group
QList<const QWidget *> partsOf(const QWidget *w)
{
    QList<const QWidget *> out;
    if (const QLayout *row = w && !isInputBox(w) ? w->layout() : nullptr) {
        for (int i = 0; i < row->count(); ++i)
            if (const QWidget *p = row->itemAt(i)->widget())
                out << p;
    } else if (w) {
        out << w;
    }
    return out;
}

// the word between the two boxes of a range ("[起] 至 [止]")
bool isRangeWord(const QWidget *w)
{
    const auto *l = qobject_cast<const QLabel *>(w);
    static const QStringList words{u"至"_s, u"到"_s, u"-"_s, u"--"_s, u"~"_s, u"～"_s};
    return l && words.contains(l->text().trimmed());
}

// a range's boxes: "从 [起] ...", or boxes with the word of a range between them ("[起] 至 [止]")
bool isRange(const QList<const QWidget *> &parts)
{
    if (parts.size() < 2)
        return false;
    const auto *from = qobject_cast<const QLabel *>(parts.first());
    if (from && (from->text().trimmed() == u"从"_s || from->text().trimmed() == u"自"_s) && isInputBox(parts.at(1)))
        return true;
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        if (isRangeWord(parts.at(i)) && isInputBox(parts.at(i - 1)) && isInputBox(parts.at(i + 1)))
            return true;
    return false;
}
}

bool FlowLayout::bound(int i) const
{
    // item i stays on the line of item i - 1: a box without a label of its own belongs to what
    // stands before it ("收款时间 [box]" after a tick), a label is never parted from what follows it,
    // and a range is read whole: the word between its boxes ("至 [止]") stays with the box before it,
    // and the range with the tick that names it ("[x] 预到时间 从 [起] 至 [止]")
    if (i <= 0 || i >= m_items.size() || m_breaks.contains(m_items.at(i)) || m_breaks.contains(m_items.at(i - 1)))
        return false;
    const QWidget *w = m_items.at(i)->widget();
    const QWidget *before = m_items.at(i - 1)->widget();
    if ((w && isInputBox(w)) || qobject_cast<const QLabel *>(before))
        return true;
    const QList<const QWidget *> parts = partsOf(w), partsBefore = partsOf(before);
    if (!partsBefore.isEmpty() && qobject_cast<const QCheckBox *>(partsBefore.last()) && isRange(parts))
        return true;
    return !parts.isEmpty() && isRangeWord(parts.first()) && !partsBefore.isEmpty() && isInputBox(partsBefore.last());
}

int FlowLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const auto hintOf = [&](const QLayoutItem *item) {
        return item->sizeHint().boundedTo(QSize(qMax(area.width(), item->minimumSize().width()), QWIDGETSIZE_MAX));
    };
    int x = area.x(), y = area.y(), lineHeight = 0;
    bool lineBreak = false;
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items.at(i);
        if (m_breaks.contains(item)) {
            lineBreak = true;
            continue;
        }
        if (item->isEmpty())
            continue;
        const QSize hint = hintOf(item);
        // the width of the item and of those bound to it: they go to a new line together
        int chain = hint.width();
        if (!bound(i))
            for (int j = i + 1; j < m_items.size() && bound(j); ++j)
                if (!m_items.at(j)->isEmpty())
                    chain += spacing() + hintOf(m_items.at(j)).width();
        const bool chainFits = chain <= area.width();
        const bool startsChain = !bound(i) || !chainFits;
        if (x > area.x() && (lineBreak || (startsChain && x + (chainFits ? chain : hint.width()) > area.right() + 1)
                             || x + hint.width() > area.right() + 1)) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        lineBreak = false;
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing();
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}
