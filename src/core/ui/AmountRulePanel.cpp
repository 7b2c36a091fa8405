#include "core/ui/AmountRulePanel.h"

#include "core/ui/DataGrid.h"
#include "core/data/DbError.h"
#include "core/ui/Messages.h"
#include "core/data/RuleTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void WholeTextEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    selectAll();
}

AmountRulePanel::AmountRulePanel(QWidget *window, bool withBase)
    : SingleListPanel(window, QStringLiteral("计算金额规则的项目选择，如果未选择任一项目即示为所有项目都在计算范围内")),
      m_withBase(withBase)
{
    auto *range = new QHBoxLayout;
    auto *from = new QLabel(QStringLiteral("金额范围"), this);
    auto *to = new QLabel(QStringLiteral("至"), this);
    m_box[0] = new WholeTextEdit(this);
    m_box[1] = new WholeTextEdit(this);
    m_box[0]->setAccessibleName(QStringLiteral("金额范围"));
    m_box[1]->setAccessibleName(QStringLiteral("至"));
    from->setBuddy(m_box[0]);
    to->setBuddy(m_box[1]);
    range->addWidget(from);
    range->addWidget(m_box[0]);
    range->addWidget(to);
    range->addWidget(m_box[1]);
    extraLayout()->addLayout(range);
    if (withBase) {
        auto *base = new QHBoxLayout;
        auto *l1 = new QLabel(QStringLiteral("减免数量以金额"), this);
        m_box[2] = new WholeTextEdit(this);
        m_box[2]->setAccessibleName(QStringLiteral("减免数量以金额为基数计算"));
        l1->setBuddy(m_box[2]);
        base->addWidget(l1);
        base->addWidget(m_box[2]);
        base->addWidget(new QLabel(QStringLiteral("为基数计算"), this));
        extraLayout()->addLayout(base);
    }
    onAccept([this] { return accept(); });
}

void AmountRulePanel::openFor(DataGrid *grid, Placement placement)
{
    open(grid, QStringLiteral("MoneyRule"), placement);
    m_box[0]->setText(AmountRule::boxText(grid->value(QStringLiteral("MoneyRule_MinMoney"))));
    m_box[1]->setText(AmountRule::boxText(grid->value(QStringLiteral("MoneyRule_MaxMoney"))));
    if (m_box[2])
        m_box[2]->setText(AmountRule::boxText(grid->value(QStringLiteral("Rule_MultipleMoney"))));
}

bool AmountRulePanel::accept()
{
    DataGrid *g = grid();
    if (!g || g->currentRow() < 0)
        return true;
    AmountRule::Values v;
    const QString refusal = AmountRule::check(m_box[0]->text(), m_box[1]->text(),
                                              m_box[2] ? m_box[2]->text() : QString(), m_withBase, v);
    QWidget *w = window();
    if (!refusal.isEmpty()) {
        Messages::info(w, refusal, w->windowTitle());
        return false;
    }
    try {
        g->setValue(QStringLiteral("MoneyRule"), joinedText(QStringLiteral("MoneyRule"), g->value(QStringLiteral("MoneyRule")).toString()));
        g->setValue(QStringLiteral("MoneyRule_MinMoney"), v.minMoney);
        g->setValue(QStringLiteral("MoneyRule_MaxMoney"), v.maxMoney);
        if (m_withBase)
            g->setValue(QStringLiteral("Rule_MultipleMoney"), v.baseMoney);
        g->operatorStamp();
    } catch (const DbError &) {
        return true;
    }
    g->writeRow();
    return true;
}
