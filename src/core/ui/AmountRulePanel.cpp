#include "core/ui/AmountRulePanel.h"

#include "core/ui/DataGrid.h"
#include "core/data/DbError.h"
#include "core/ui/Messages.h"
#include "core/data/RuleTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void WholeTextEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    selectAll();
}

AmountRulePanel::AmountRulePanel(QWidget *window, bool withBase)
    : SingleListPanel(window, u"计算金额规则的项目选择，如果未选择任一项目即示为所有项目都在计算范围内"_s),
      m_withBase(withBase)
{
    auto *range = new QHBoxLayout;
    auto *from = new QLabel(u"金额范围"_s, this);
    auto *to = new QLabel(u"至"_s, this);
    m_box[0] = new WholeTextEdit(this);
    m_box[1] = new WholeTextEdit(this);
    m_box[0]->setAccessibleName(u"金额范围"_s);
    m_box[1]->setAccessibleName(u"至"_s);
    from->setBuddy(m_box[0]);
    to->setBuddy(m_box[1]);
    range->addWidget(from);
    range->addWidget(m_box[0]);
    range->addWidget(to);
    range->addWidget(m_box[1]);
    extraLayout()->addLayout(range);
    if (withBase) {
        auto *base = new QHBoxLayout;
        auto *l1 = new QLabel(u"减免数量以金额"_s, this);
        m_box[2] = new WholeTextEdit(this);
        m_box[2]->setAccessibleName(u"减免数量以金额为基数计算"_s);
        l1->setBuddy(m_box[2]);
        base->addWidget(l1);
        base->addWidget(m_box[2]);
        base->addWidget(new QLabel(u"为基数计算"_s, this));
        extraLayout()->addLayout(base);
    }
    onAccept([this] { return accept(); });
}

void AmountRulePanel::openFor(DataGrid *grid, Placement placement)
{
    open(grid, u"MoneyRule"_s, placement);
    m_box[0]->setText(AmountRule::boxText(grid->value(u"MoneyRule_MinMoney"_s)));
    m_box[1]->setText(AmountRule::boxText(grid->value(u"MoneyRule_MaxMoney"_s)));
    if (m_box[2])
        m_box[2]->setText(AmountRule::boxText(grid->value(u"Rule_MultipleMoney"_s)));
}

bool AmountRulePanel::accept()
{
    DataGrid *g = grid();
    if (!g || g->currentRow() < 0)
        return true;
    AmountRule::Values v;
    const QString refusal = AmountRule::check(g->recordset().baseTable(), m_box[0]->text(), m_box[1]->text(),
                                              m_box[2] ? m_box[2]->text() : QString(), m_withBase, v);
    QWidget *w = window();
    if (!refusal.isEmpty()) {
        Messages::info(w, refusal, w->windowTitle());
        return false;
    }
    try {
        g->setValue(u"MoneyRule"_s, joinedText(u"MoneyRule"_s, g->value(u"MoneyRule"_s).toString()));
        g->setValue(u"MoneyRule_MinMoney"_s, v.minMoney);
        g->setValue(u"MoneyRule_MaxMoney"_s, v.maxMoney);
        if (m_withBase)
            g->setValue(u"Rule_MultipleMoney"_s, v.baseMoney);
        g->operatorStamp();
    } catch (const DbError &) {
        return true;
    }
    g->writeRow();
    return true;
}
