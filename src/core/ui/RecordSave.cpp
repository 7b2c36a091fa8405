/*
 * Takes snapshots of a form's input boxes so that typing survives a record being read again.
 * shown() records the boxes as the record fills them; a later snapshot compared with that one
 * tells what the operator changed. When write() meets a conflict, showAgain() compares three
 * snapshots (as shown, as typed, as shown anew) and puts back the typing that does not collide.
 * The callers must call shown() after filling the boxes, since every comparison rests on that
 * snapshot.
 */
#include "core/ui/RecordSave.h"

#include "core/data/DbError.h"
#include "core/data/Recordset.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {
// an entry with a check box of its own (every entry may be checked, but only one given a state shows one)
bool ticked(const QListWidgetItem *item)
{
    return (item->flags() & Qt::ItemIsUserCheckable) && item->data(Qt::CheckStateRole).isValid();
}
}

RecordSave::RecordSave(QWidget *form) : m_form(form) {}

// An invalid result means the widget holds no state, and state() leaves it out. The value's form
// must match what restore() reads back for the same kind of box.
QVariant RecordSave::stateOf(QWidget *box)
{
    // Tested before the casts, or the inner line edit would match QLineEdit and be recorded a
    // second time beside its owner.
    if (qobject_cast<QComboBox *>(box->parentWidget()) || qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
        return {};   // a drop-down's or a spin box's own line edit: its owner holds the state
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(box))
        return e->toPlainText();
    if (auto *e = qobject_cast<QTextEdit *>(box))
        return e->toPlainText();
    // Index and text are both kept because an editable box can hold text that belongs to no entry.
    if (auto *c = qobject_cast<QComboBox *>(box))
        return QVariantList{c->currentIndex(), c->currentText()};
    if (auto *b = qobject_cast<QAbstractButton *>(box); b && b->isCheckable())
        return b->isChecked();
    if (auto *d = qobject_cast<QDateTimeEdit *>(box))
        return d->dateTime();
    if (auto *s = qobject_cast<QSpinBox *>(box))
        return s->value();
    if (auto *s = qobject_cast<QDoubleSpinBox *>(box))
        return s->value();
    if (auto *l = qobject_cast<QListWidget *>(box)) {   // the entries checked, or chosen
        // Entries are known by their text, not their row, so the state still fits when the list is
        // refilled in another order. Entries with equal text count as one.
        QStringList on;
        for (int i = 0; i < l->count(); ++i) {
            const QListWidgetItem *item = l->item(i);
            if (ticked(item) ? item->checkState() == Qt::Checked : item->isSelected())
                on << item->text();
        }
        return on;
    }
    return {};
}

void RecordSave::restore(QWidget *box, const QVariant &value)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(value.toString());
    else if (auto *e = qobject_cast<QPlainTextEdit *>(box))
        e->setPlainText(value.toString());
    else if (auto *e = qobject_cast<QTextEdit *>(box))
        e->setPlainText(value.toString());
    else if (auto *c = qobject_cast<QComboBox *>(box)) {
        const QVariantList v = value.toList();
        // The index goes first: setting it replaces the edit text, which would wipe typed text put
        // back earlier.
        c->setCurrentIndex(v.value(0).toInt());
        if (c->isEditable())
            c->setEditText(v.value(1).toString());
    } else if (auto *b = qobject_cast<QAbstractButton *>(box))
        b->setChecked(value.toBool());
    else if (auto *d = qobject_cast<QDateTimeEdit *>(box))
        d->setDateTime(value.toDateTime());
    else if (auto *s = qobject_cast<QSpinBox *>(box))
        s->setValue(value.toInt());
    else if (auto *s = qobject_cast<QDoubleSpinBox *>(box))
        s->setValue(value.toDouble());
    else if (auto *l = qobject_cast<QListWidget *>(box)) {
        const QStringList on = value.toStringList();
        for (int i = 0; i < l->count(); ++i) {
            QListWidgetItem *item = l->item(i);
            if (ticked(item))
                item->setCheckState(on.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
            else
                item->setSelected(on.contains(item->text()));
        }
    }
}

QHash<QWidget *, QVariant> RecordSave::state() const
{
    QHash<QWidget *, QVariant> out;
    if (!m_form)
        return out;
    const QList<QWidget *> all = m_form->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (const QVariant s = stateOf(w); s.isValid())
            out.insert(w, s);
    return out;
}

// A box created after this call is missing from the snapshot, so typedBoxes() and showAgain() pass
// over it.
void RecordSave::shown()
{
    m_shown = state();
}

QList<QWidget *> RecordSave::typedBoxes() const
{
    QList<QWidget *> out;
    const QHash<QWidget *, QVariant> now = state();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_shown.contains(it.key()) && m_shown.value(it.key()) != it.value())
            out << it.key();
    return out;
}

void RecordSave::showAgain(const std::function<void()> &show)
{
    // Copied before show() runs, because show() normally ends in shown(), which overwrites
    // m_shown.
    const QHash<QWidget *, QVariant> before = m_shown;
    const QHash<QWidget *, QVariant> typed = state();
    show();
    const QHash<QWidget *, QVariant> after = state();
    // a line turned to another key whose stored line changed meanwhile: shown whole as stored
    QSet<QWidget *> asStored;
    for (const QList<QWidget *> &line : std::as_const(m_lines)) {
        const auto changed = [&](QWidget *box) { return after.value(box) != before.value(box); };
        // Example: key A retyped as B and quantity 3 as 5, while the stored quantity became 4. The
        // line then shows A and 4, as the 5 was meant for B.
        if (!line.isEmpty() && typed.value(line.first()) != before.value(line.first())
            && std::any_of(line.cbegin(), line.cend(), changed))
            asStored.unite(QSet<QWidget *>(line.cbegin(), line.cend()));
    }
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        QWidget *box = it.key();
        if (!before.contains(box) || before.value(box) == it.value() || asStored.contains(box))
            continue;
        // typed here, and the record shows there what it showed before: the typing does not collide
        if (after.value(box) == before.value(box)) {
            // Shown "x", typed "y", shown anew "x": "y" returns. Had the record now shown "z", "z"
            // would stay.
            restore(box, it.value());
        } else if (qobject_cast<QListWidget *>(box)) {
            // a list: each entry the operator ticked or cleared that the record left as it was keeps the tick
            const QStringList was = before.value(box).toStringList(), mine = it.value().toStringList();
            QStringList now = after.value(box).toStringList();
            bool kept = false;
            // Was A, B; the operator has B, C; the record now has A, B, D. C is added and A
            // removed, giving B, D, C.
            for (const QString &entry : mine + was) {
                const bool on = mine.contains(entry);
                if (on == was.contains(entry) || now.contains(entry) != was.contains(entry) || now.contains(entry) == on)
                    continue;
                if (on)
                    now << entry;
                else
                    now.removeAll(entry);
                kept = true;
            }
            if (kept)
                restore(box, now);
        }
    }
    // The record's state is kept, not the boxes with typing put back, so that typing still counts
    // as typed at the next comparison.
    m_shown = after;
}

void RecordSave::write(Recordset &rs, const std::function<void()> &write, const std::function<void()> &show)
{
    // The first matching handler runs, so the general DbError stays last. Success takes no new
    // snapshot; that is left to the caller.
    try {
        write();
    } catch (const DbVanished &e) {
        rs.discardChanges();   // nothing to show anew: the boxes keep the typing
        if (!m_vanished.isEmpty())
            throw DbVanished(m_vanished, e.sql());
        throw;
    } catch (const DbConflict &) {
        rs.discardChanges();   // read again already: nothing is left to put back
        showAgain(show);
        throw;
    } catch (const DbError &) {
        rs.discardChanges();
        throw;
    }
}
