/*
 * Sorts boxes tagged with a row number into the window's query groups: each add first settles the
 * line through toRow, then joins the open group or opens a new one. Going back to an earlier row
 * number starts another line.
 */
#include "core/ui/QueryRows.h"

#include "core/ui/FunctionWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QueryRows::QueryRows(FunctionWindow *window, int rows) : m_window(window)
{
    Q_UNUSED(rows);
}

QWidget *QueryRows::panel() const
{
    return m_window->queryPanel();
}

void QueryRows::toRow(int row)
{
    // Without an open group there is no break, so the first box may name any row and still starts
    // the panel.
    if (row != m_row && m_group)
        m_window->addQueryLineBreak();
    if (row != m_row)
        m_group = nullptr;
    m_row = row;
}

void QueryRows::append(const QList<QWidget *> &parts)
{
    for (QWidget *p : parts) {
        p->setParent(m_group);
        m_group->layout()->addWidget(p);
    }
}

void QueryRows::addBox(int row, const QString &label, QWidget *box)
{
    toRow(row);
    auto *l = label.trimmed().isEmpty() ? nullptr : new QLabel(label, m_window->queryPanel());
    if (l)
        l->setBuddy(box);
    if (box->accessibleName().isEmpty())
        box->setAccessibleName(label.trimmed());
    // append needs an open group, so a "至" box that comes first on its line opens its own.
    const bool joins = m_group && (!l || label.trimmed() == u"至"_s);
    QList<QWidget *> parts;
    if (l)
        parts << l;
    parts << box;
    if (joins)
        append(parts);
    else
        m_group = m_window->addQueryGroup(parts);
}

void QueryRows::addWidget(int row, QWidget *w)
{
    toRow(row);
    if (m_group && !qobject_cast<QCheckBox *>(w))
        append({w});
    else
        m_group = m_window->addQueryGroup({w});
}

QString footerText(const QVariant &sum) { return sum.isNull() ? u"0"_s : sum.toString(); }
