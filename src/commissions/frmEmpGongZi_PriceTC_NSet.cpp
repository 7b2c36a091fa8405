/*
 * Edits the ladders of one item rate row: for each rate kind, the commission for every half clock
 * from 0.5 up, kept as one text in that kind's column. selectKind() reads the row and spreads the
 * stored ladder over the boxes. save() checks the boxes and hands the joined text, or null to
 * clear the ladder, to write(). m_read holds the row as it was last read, and write() updates
 * through it, so it has to be read again after each write.
 */
#include "frmEmpGongZi_PriceTC_NSet.h"

#include "Ladder.h"
#include "Rules.h"
#include "frmEmpGongZi_PriceTC_List.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/NumberRule.h"
#include "core/ui/DataGrid.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// An empty or unreadable box counts as 0. save() refuses unreadable text before it relies on these
// amounts.
Money amountOf(const QLineEdit *box)
{
    return Money::fromText(box->text().trimmed()).value_or(Money());
}
}

frmEmpGongZi_PriceTC_NSet::frmEmpGongZi_PriceTC_NSet(QWidget *parent)
    : FormWindow(u"技师提成规则按同一次上钟数明细定义"_s, parent)
{
    setObjectName(u"frmEmpGongZi_PriceTC_NSet"_s);
    QString item;
    if (auto *rates = qobject_cast<frmEmpGongZi_PriceTC_List *>(Windows::instance(u"frmEmpGongZi_PriceTC_List"_s))) {
        // Without the rates window m_row stays 0, and selectKind() then returns before it picks a
        // kind, which makes save() do nothing either.
        m_row = rates->grid()->value(u"ID"_s).toInt();
        item = rates->grid()->text(u"项目"_s);
    }
    setWindowTitle(windowTitle() + u"  -----  "_s + item);

    auto *kinds = new QGridLayout;
    const Rules::RateKind *rk = Rules::rateKinds();
    for (int k = 0; k < 8; ++k) {
        auto *b = new QRadioButton(QString::fromUtf8(rk[k].caption), this);
        b->setAccessibleName(b->text());
        connect(b, &QRadioButton::clicked, this, [this, k] { selectKind(k); });
        // Kinds 0 to 3 fill the first line of buttons and 4 to 7 the second.
        kinds->addWidget(b, k / 4, k % 4);
        m_kinds.append(b);
    }
    body()->addLayout(kinds);
    auto *levels = new QGridLayout;
    for (int half = 0; half < 2; ++half) {
        levels->addWidget(new QLabel(u"钟数"_s, this), 0, half * 2);
        levels->addWidget(new QLabel(u"提成"_s, this), 0, half * 2 + 1);
    }
    for (int i = 0; i < Ladder::Levels; ++i) {
        // Level 0 gives "0.5", level 1 "1.0" and level 29 "15.0".
        const QString clocks = QString::number(0.5 * (i + 1), 'f', 1);
        auto *label = new QLabel(clocks, this);
        auto *box = new QLineEdit(this);
        box->setAccessibleName(u"提成 "_s + clocks);
        label->setBuddy(box);
        selectAllOnFocus(box);
        box->installEventFilter(this);
        // m_save is created further down, so no text may be put into a box before then.
        connect(box, &QLineEdit::textChanged, this, [this] { m_save->setEnabled(true); });
        // Fifteen levels stand under each pair of headings: level 14 lands in row 15, column 0,
        // and level 15 in row 1, column 2.
        levels->addWidget(label, 1 + i % 15, (i / 15) * 2);
        levels->addWidget(box, 1 + i % 15, (i / 15) * 2 + 1);
        m_labels.append(label);
        m_boxes.append(box);
    }
    body()->addLayout(levels);
    body()->addWidget(new QLabel(u"提示：若0.5个钟提成<>0，方可保存，否则清除所有提成设置。"_s, this));
    m_save = addButton(u"保 存"_s, [this] { save(); });
    m_exit = addButton(u"退 出"_s, [this] { exitClicked(); });
    m_save->setEnabled(false);
    m_record = std::make_unique<RecordSave>(this);
    m_kinds.at(0)->setChecked(true);
    // setChecked() does not raise clicked, so the first kind has to be loaded by a call of its
    // own.
    selectKind(0);
}

bool frmEmpGongZi_PriceTC_NSet::eventFilter(QObject *o, QEvent *e)
{
    auto *box = qobject_cast<QLineEdit *>(o);
    if (box && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Enter moves on to the next box, from the last one back to the first, but stays on an
        // empty box. Returning true keeps the key from going any further.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (!box->text().isEmpty())
                m_boxes.at((m_boxes.indexOf(box) + 1) % m_boxes.size())->setFocus();
            return true;
        }
        const QString t = k->text();
        if (k->key() == Qt::Key_Backspace || t.isEmpty() || !t.at(0).isPrint())   // Delete and the like edit
            return FormWindow::eventFilter(o, e);
        // isDigit() also accepts the digits of other scripts, hence the limit to 127. Pasted text
        // doesn't come through as typed characters, which is why save() checks the amounts again.
        if (t.size() != 1 || !(t.at(0).isDigit() || t.at(0) == u'.') || t.at(0).unicode() > 127)
            return true;
    }
    return FormWindow::eventFilter(o, e);
}

void frmEmpGongZi_PriceTC_NSet::selectKind(int k)
{
    if (m_row == 0)
        return;
    m_kind = k;
    for (QLineEdit *b : m_boxes)
        b->clear();
    try {
        m_read = DBConn().queryEditable(u"select * from EmpGongZi_PriceTC where ID=?"_s, u"EmpGongZi_PriceTC"_s,
                                        u"ID"_s, {m_row});
        // A row that is gone reads as null here, the same as a ladder never set, and leaves the
        // boxes empty.
        const QVariant text = m_read.isEmpty() ? QVariant() : m_read.value(QLatin1String(Rules::rateKinds()[k].ladder));
        // Entries are matched by their clocks, not by their position in the text; one whose clocks
        // fit no level is not shown.
        if (!text.isNull())
            for (const Ladder::Entry &en : Ladder::read(text.toString()))
                for (int i = 0; i < Ladder::Levels; ++i)
                    if (Ladder::levelClocks(i) == en.clocks)
                        m_boxes.at(i)->setText(en.amount.plainText());
    } catch (const DbError &e) {
        errorBox(u"读取提成明细出错"_s, e.text());
    }
    m_record->shown();
}

void frmEmpGongZi_PriceTC_NSet::write(const QString &column, const QVariant &text)
{
    // With no row read there is nothing to update, so this is reported like a row changed by
    // another station.
    if (m_read.isEmpty())
        throw DbConflict(Recordset::conflictText());
    // a ladder another station changed since it was shown is not overwritten: the row is shown anew
    m_record->write(m_read, [&] {
        // The ladder and its copies to the other kinds are committed together.
        Transaction tx;
        m_read.setValue(column, text);
        m_read.update();
        // A ladder set for the first kind is also given to the other seven where theirs is still
        // empty; the case expression keeps one that is already there. Clearing the first kind is
        // not passed on.
        if (m_kind == 0 && !text.isNull()) {
            QStringList sets;
            QVariantList params;
            for (int k = 1; k < 8; ++k) {
                const QString c = QLatin1String(Rules::rateKinds()[k].ladder);
                sets << u"%1=case when COALESCE(%1,'')='' then ? else %1 end"_s.arg(c);
                params << text;
            }
            // The row id comes last, after the seven ladder texts, to follow the order of the
            // question marks.
            params << m_row;
            DBConn().exec(DBConn().dialect().blanks(u"update EmpGongZi_PriceTC set "_s + sets.join(u","_s) + u" where ID=?"_s),
                          params);
        }
        tx.commit();
    }, [this] { selectKind(m_kind); });
    // the boxes show what was written: the next save is judged against it
    m_read = DBConn().queryEditable(u"select * from EmpGongZi_PriceTC where ID=?"_s, u"EmpGongZi_PriceTC"_s, u"ID"_s,
                                    {m_row});
    m_record->shown();
}

void frmEmpGongZi_PriceTC_NSet::save()
{
    if (m_kind < 0)
        return;
    const QString column = QLatin1String(Rules::rateKinds()[m_kind].ladder);
    // an amount that is no number, below zero (a pasted "-5") or cannot be held is refused, never taken as
    // 0 or written into the ladder
    for (int i = 0; i < Ladder::Levels; ++i) {
        const QString text = m_boxes.at(i)->text().trimmed();
        if (text.isEmpty())
            continue;
        const QString field = u"钟数级别（"_s + m_labels.at(i)->text() + u"）的提成金额"_s;
        const QString why = NumberRule::amount(field, text, NumberRule::Domain{.negative = false}).refusal;
        if (why.isEmpty())
            continue;
        info(why);
        m_boxes.at(i)->setFocus();
        return;
    }
    // The amount for 0.5 clocks decides: 0 or empty means the whole ladder is to be cleared, and
    // null is written to the column once the user agrees.
    if (amountOf(m_boxes.at(0)).isZero()) {
        if (ask(u"是否要清除当前的设置（0.5个钟提成=0）？"_s))
            attempt(u"保存提成明细出错"_s, [&] { write(column, QVariant()); });
        m_save->setEnabled(false);
        return;
    }
    // Amounts may not fall from one level to the next, and an empty box may not stand before a
    // filled one. 10, 20, empty, 30 is refused at the third box because of the 30; 10, 20 and
    // nothing but empty boxes after them passes.
    for (int i = 1; i < Ladder::Levels; ++i) {
        const QString label = m_labels.at(i)->text();
        QString message;
        const bool empty = m_boxes.at(i)->text().isEmpty();
        if (amountOf(m_boxes.at(i - 1)) > amountOf(m_boxes.at(i)) && !empty) {
            message = u"请注意：钟数级别（"_s + label + u"）的提成金额比前一级的小!请修改后再保存"_s;
        } else if (empty) {
            for (int j = i + 1; j < Ladder::Levels && message.isEmpty(); ++j)
                if (amountOf(m_boxes.at(j)) > Money())
                    message = u"请注意：钟数级别（"_s + label + u"）的提成金额不可以为空"_s;
        }
        // Exactly 10000 yuan still passes; only more than that is refused.
        if (message.isEmpty() && amountOf(m_boxes.at(i)) > Money::fromUnits(10000 * Money::unitsPerYuan))
            message = u"请注意：钟数级别（"_s + label + u"）的提成金额太大,请修改后再保存"_s;
        if (!message.isEmpty()) {
            info(message);
            m_boxes.at(i)->setFocus();
            return;
        }
    }
    if (!ask(u"是否保存当前的修改？"_s))
        return;
    // One amount per level, in level order; empty boxes go in as 0.
    QList<Money> amounts;
    for (const QLineEdit *b : m_boxes)
        amounts.append(amountOf(b));
    const QString text = Ladder::write(amounts);
    // When the write fails, the button stays enabled and the entries can be saved again.
    const bool saved = attempt(u"保存提成明细出错"_s, [&] { write(column, text); });
    if (!saved)
        return;
    info(u"保存成功!"_s);
    m_save->setEnabled(false);
}

void frmEmpGongZi_PriceTC_NSet::exitClicked()
{
    // A text change in any box enables the save button and a successful save disables it, so its
    // state decides whether leaving needs a question.
    if (m_save->isEnabled() && !ask(u"是否不保存所作的修改而退出？"_s))
        return;
    close();
}
