/*
 * Checks a column formula and provides the dialog in which it is written. The formula comes in
 * through the global FormParam2 and goes back the same way when the dialog is accepted. Double
 * clicks in the three lists insert item names, statements and operators at the caret. Both the
 * check button and the accept button go through passes(), which shows what CheckFormula finds
 * wrong.
 */
#include "frmEmp_SumZS_Template_Formula.h"

#include "clockstats/ClockStatsRun.h"
#include "clockstats/StatTemplate.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString FormulaCaption = u"技师钟数统计  公式定义"_s;
}

// The cheap checks on the text come first and give plain messages; only a formula that passes them
// is tried out by TrialFormula, whose exceptions become critical messages. The first problem found
// ends the check.
FormulaCheck CheckFormula(const QString &formula)
{
    const auto plain = [](const QString &m) { return FormulaCheck{FormulaCheck::Plain, m}; };
    for (const QString &mark : {u"（"_s, u"）"_s}) {
        // The position is told counting from 1: in "（1+2)" the full-width bracket is at index 0
        // and is reported as character 1.
        const qsizetype at = formula.indexOf(mark);
        if (at >= 0)
            return plain(u"表达式中第 %1 个字符出现错误的%2符号"_s.arg(at + 1).arg(mark));
    }
    // Walks through the bracket pairs from left to right. In "[M1]+[M2]" the first pass finds 0
    // and 3, takes the name M1 and goes on from 4. In "[M1+[M2]" the first "[" pairs with the only
    // "]", so the name "M1+[M2" contains a bracket and is refused.
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = formula.indexOf(u'[', from), close = formula.indexOf(u']', from);
        if (open < 0 && close < 0)
            break;
        // one missing, or a "]" before the next "["
        if (open < 0 || close < 0 || close < open)
            return plain(u"[ ]符号不匹配!"_s);
        const QString name = formula.mid(open + 1, close - open - 1);
        if (name.isEmpty())
            return plain(u"[ ]符号内项目名称为空!"_s);
        if (name.contains(u'['))
            return plain(u"[ ]符号不匹配!"_s);
        from = close + 1;
    }
    // Only the numbers are compared, not the order: ")(" gets past this line and is left to the
    // trial.
    if (formula.count(u'(') != formula.count(u')'))
        return plain(u"( )符号不匹配!"_s);
    try {
        TrialFormula(formula);
    } catch (const DbError &e) {
        return {FormulaCheck::Critical, u"公式有误，原因"_s + e.text()};
    } catch (const StatDefinitionError &e) {
        return {FormulaCheck::Critical, u"公式有误，原因"_s + e.text()};
    }
    return {};
}

frmEmp_SumZS_Template_Formula::frmEmp_SumZS_Template_Formula(QWidget *parent) : FormWindow(FormulaCaption, parent)
{
    setObjectName(u"frmEmp_SumZS_Template_Formula"_s);
    // Kept for accept(), which treats emptied text differently when there was a formula before.
    m_cameIn = g().FormParam2.toString();
    auto *top = new QHBoxLayout;
    body()->addLayout(top);
    auto *frame = new QGroupBox(u"公式定义"_s, this);
    auto *frameLayout = new QVBoxLayout(frame);
    m_text = new QPlainTextEdit(m_cameIn, frame);
    m_text->setAccessibleName(u"公式定义"_s);
    frameLayout->addWidget(m_text);
    top->addWidget(frame, 1);
    auto *buttons = new QVBoxLayout;
    top->addLayout(buttons);
    const auto button = [this, buttons](const QString &caption, std::function<void()> f) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, f);
        buttons->addWidget(b);
    };
    button(u"确定"_s, [this] { accept(); });
    button(u"校验"_s, [this] { check(); });
    button(u"取消"_s, [this] { reject(); });
    buttons->addStretch();

    auto *lists = new QGridLayout;
    body()->addLayout(lists, 1);
    const auto list = [this, lists](int c, const QString &label) {
        auto *l = new QLabel(label, this);
        auto *w = new QListWidget(this);
        // The accessible name is the label without its closing colon.
        w->setAccessibleName(label.chopped(1));
        l->setBuddy(w);
        lists->addWidget(l, 0, c);
        lists->addWidget(w, 1, c);
        return w;
    };
    m_names = list(0, u"项目名称:"_s);
    m_statements = list(1, u"语句:"_s);
    m_operators = list(2, u"运算符:"_s);
    for (int n = 0; n < StatTemplateModel::kColumns; ++n)
        m_names->addItem(u"M%1"_s.arg(n));
    m_names->addItems({u"工号"_s, u"性别"_s, u"工种代码"_s, u"部门"_s, u"奖励金额"_s, u"罚款金额"_s, u"消费项目推销提成"_s,
                       u"贵宾卡推销提成"_s});
    // The list shows an explained entry, while the text that is actually inserted is kept in the
    // item's user data.
    const auto fill = [](QListWidget *w, const QList<QPair<QString, QString>> &entries) {
        for (const auto &e : entries)
            (new QListWidgetItem(e.first, w))->setData(Qt::UserRole, e.second);
    };
    fill(m_statements, {{u"Case When Then Else End--如果,则,否则"_s, u"Case When Then Else End"_s},
                        {u">    大于"_s, u">"_s},
                        {u">=   大于等于"_s, u">= "_s},
                        {u"=    等于"_s, u"="_s},
                        {u"<>   不等于"_s, u"<>"_s},
                        {u"<    小于"_s, u"<"_s},
                        {u"<=   小于等于"_s, u"<="_s}});
    fill(m_operators, {{u"+    加"_s, u"+"_s},
                       {u"-    减"_s, u"-"_s},
                       {u"*    乘"_s, u"*"_s},
                       {u"/    除"_s, u"/"_s},
                       {u"\\    整除"_s, u"\\"_s},
                       {u"MOD  余数"_s, u"MOD "_s}});
    connect(m_names, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { insert(u"["_s + i->text() + u"]"_s); });
    for (QListWidget *w : {m_statements, m_operators})
        connect(w, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { insert(i->data(Qt::UserRole).toString()); });
}

// At the caret, in front of a selection (which stays).
void frmEmp_SumZS_Template_Formula::insert(const QString &text)
{
    // textCursor() returns a copy. Setting its position drops the selection, so insertText adds
    // the text instead of replacing what was selected. With characters 4 to 7 selected, the text
    // goes in at 4.
    QTextCursor c = m_text->textCursor();
    const int at = std::min(c.position(), c.anchor());
    c.setPosition(at);
    c.insertText(text);
    m_text->setTextCursor(c);
    m_text->setFocus();
}

bool frmEmp_SumZS_Template_Formula::passes()
{
    const FormulaCheck r = CheckFormula(m_text->toPlainText());
    if (r.kind == FormulaCheck::Plain)
        Messages::show(this, r.message, QApplication::applicationName(), Messages::NoIcon);
    else if (r.kind == FormulaCheck::Critical)
        Messages::show(this, r.message, FormulaCaption, Messages::Critical);
    return r.kind == FormulaCheck::Accepted;
}

void frmEmp_SumZS_Template_Formula::check()
{
    if (m_text->toPlainText().trimmed().isEmpty())
        return;
    if (passes())
        info(u"公式正确"_s);
}

void frmEmp_SumZS_Template_Formula::accept()
{
    const QString text = m_text->toPlainText();
    if (text.trimmed().isEmpty()) {
        // Blank text is refused where there was no formula before. Where there was one, it means
        // deleting it, which is asked first; the blank text is then handed back without a formula
        // check.
        if (m_cameIn.isEmpty()) {
            Messages::show(this, u"表达式的内容不能为空!"_s, QApplication::applicationName(), Messages::NoIcon);
            return;
        }
        if (!Messages::question(this, u"要立即删除原有公式？"_s, u"确认"_s))
            return;
    } else if (!passes()) {
        return;
    }
    // The result is stored before the dialog closes, and exactly as typed. Cancelling never gets
    // here, so FormParam2 then still holds the old formula.
    g().FormParam2 = text;
    FormWindow::accept();
}
