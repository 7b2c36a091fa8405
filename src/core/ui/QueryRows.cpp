#include "core/ui/QueryRows.h"

#include "core/ui/FunctionWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QueryRows::QueryRows(FunctionWindow *window, int rows)
{
    QWidget *host = window->queryPanel();
    m_panel = new QWidget(host);
    auto *v = new QVBoxLayout(m_panel);
    v->setContentsMargins(0, 0, 0, 0);
    for (int r = 0; r < rows && r < 3; ++r) {
        m_rows[r] = new QHBoxLayout;
        v->addLayout(m_rows[r]);
    }
    host->layout()->addWidget(m_panel);
}

void QueryRows::addBox(int row, const QString &label, QWidget *box)
{
    auto *l = new QLabel(label, m_panel);
    l->setBuddy(box);
    m_rows[row]->addWidget(l);
    box->setParent(m_panel);
    if (box->accessibleName().isEmpty())
        box->setAccessibleName(label);
    m_rows[row]->addWidget(box);
}

void QueryRows::addWidget(int row, QWidget *w)
{
    w->setParent(m_panel);
    m_rows[row]->addWidget(w);
}

QString footerText(const QVariant &sum) { return sum.isNull() ? u"0"_s : sum.toString(); }
