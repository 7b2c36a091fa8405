#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class Recordset;

// The save of a record a window read earlier, the one way every editor saves one.
//
//   m_save = new RecordSave(this);            // every input box of the window
//   void showCard() { ...fill the boxes...; m_save->shown(); }
//   try {
//       m_save->write(rs, [&] { rs.setValue(...); ...; rs.update(); }, [this] { showCard(); });
//   } catch (const DbError &e) { ...the window's message... }
//
// The recordset writes only the fields whose value differs from what was read, and only while the row
// still holds what was read of them (Recordset). A refused write, whatever refused it, leaves the row as
// read and the boxes as typed, so the corrected save is judged against what was read. When another
// station changed the row meanwhile, the row is read again and shown anew; what the operator typed stays
// in every box whose record value the other station left as it was (in a list, every entry). When
// another station deleted the row, the refusal (DbVanished) says so in the window's words, where it has
// its own, and the boxes keep the typing.
class RecordSave {
public:
    explicit RecordSave(QWidget *form);
    // the window's words for a row deleted meanwhile (Recordset::vanishedText() when none)
    void setVanishedText(const QString &text) { m_vanished = text; }
    // the boxes now show the record as read
    void shown();
    // runs `write`; on a refusal puts the row back as read (and shows it anew through `show` when another
    // station changed it), then throws the refusal on
    void write(Recordset &rs, const std::function<void()> &write, const std::function<void()> &show);
    // shows the record anew through `show`, keeping the typing that does not collide with it
    void showAgain(const std::function<void()> &show);
    // the boxes the operator changed since the record was shown
    QList<QWidget *> typedBoxes() const;
    // boxes that show one line of a list, its key first (the line's item): a line whose key the operator
    // changed is another line, shown anew whole as stored when another station changed any of its boxes
    void addLine(const QList<QWidget *> &boxes) { m_lines << boxes; }

private:
    QHash<QWidget *, QVariant> state() const;
    static QVariant stateOf(QWidget *box);
    static void restore(QWidget *box, const QVariant &value);
    QPointer<QWidget> m_form;
    QHash<QWidget *, QVariant> m_shown;
    QList<QList<QWidget *>> m_lines;
    QString m_vanished;
};
