#pragma once
#include "core/ui/EditNavigation.h"
#include "core/ui/Messages.h"
#include "core/ui/Refusals.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include "core/data/Literals.h"

class QGridLayout;
class QHBoxLayout;
class ContentScroll;
class QLabel;
class QLayoutItem;
class QPushButton;
class QVBoxLayout;

// The base of dialogs and edit windows: labelled fields above a right-aligned button row.
//
//   frmOwnPwd::frmOwnPwd() : FormWindow(u"自设密码"_s)
//   {
//       m_code = addField(u"工  号:"_s, new QLineEdit);
//       addButton(u"确 认"_s, [this] { onOk(); });
//       addButton(u"取 消"_s, [this] { close(); });
//       setEnterMovesOn(true);
//   }
//
// A field's box takes its label's caption (without the colon) as accessible name and the label as
// buddy; buttons are read by their captions (as shown now) and never become default on focus, and Enter on a
// focused button presses it. The window opens with Tab in screen order and the focus in its first
// enabled box; its accessible name follows its title. Messages are titled with the window's caption.
class FormWindow : public QDialog {
    Q_OBJECT
public:
    explicit FormWindow(const QString &caption, QWidget *parent = nullptr);
    ~FormWindow() override;

    // ---- fields: one grid row each (label, box, an optional trailing text)
    template <class W> W *addField(const QString &label, W *box, const QString &after = QString())
    {
        addFieldRow(label, box, after);
        return box;
    }
    // a box under a label of its own (a label whose text changes stays reachable through the box's name)
    template <class W> W *addFieldBelow(QLabel *label, W *box, const QString &accessibleName)
    {
        addFieldBelowRow(label, box, accessibleName);
        return box;
    }
    QLabel *fieldLabel(QWidget *box) const;
    QList<QWidget *> fieldBoxes() const { return m_boxes; }
    // the free area between the fields and the button row
    QVBoxLayout *body() const { return m_body; }
    QGridLayout *fields() const { return m_fields; }
    // the body stands beside the fields, or the fields stand in two columns: the window was taller
    // than the screen allows
    bool bodyBeside() const { return m_beside; }
    int fieldColumns() const { return m_fieldColumns; }

    // ---- the button row, right-aligned, in the order added
    QPushButton *addButton(const QString &caption, std::function<void()> handler,
                           const QString &objectName = QString());
    QHBoxLayout *buttonRow() const { return m_buttons; }

    // ---- keys
    // Enter in a field box moves to the next box, from the last one to `then` (focus only);
    // otherwise Enter does nothing in a box
    void setEnterMovesOn(bool on, QPushButton *then = nullptr);
    // Escape closes the window (otherwise it is ignored)
    void setEscapeCloses(bool on) { m_escapeCloses = on; }

    // ---- messages titled with the window's caption
    void info(const QString &text);
    void warning(const QString &text);
    bool ask(const QString &text, bool defaultNo = false);
    void errorBox(const QString &fixedText, const QString &description);
    void refuse(const Refusal &r, Messages::Icon icon = Messages::Information, const QString &title = QString())
    {
        m_refusals.refuse(r, icon, title);
    }
    bool attempt(const QString &fixedText, const std::function<void()> &write) const
    {
        return m_refusals.attempt(fixedText, write);
    }
    // the window's run (core/ui/WindowRun.h): one that stopped leaves nothing to print until a run finishes
    bool attemptRun(const QString &fixedText, const std::function<void()> &run) const
    {
        return m_refusals.attemptRun(fixedText, run);
    }
    void setRefusalFocus(const QString &name, QWidget *box) { m_refusals.add(name, box); }

    // ---- edit windows: the list's clone handed over by EditNavigation (created on first use)
    EditNavigator &navigator(const QString &idField = u"id"_s);
    bool hasNavigator() const { return m_navigator != nullptr; }

    // ---- the reply to the caller (see Windows::Reply)
    void replyFormParam(const QVariant &value);     // FormParamOK: "OK" after a save
    void replyFormParam2(const QVariant &value);    // FormParam2Set
    void replyDialogOK();                           // DialogOKSet

    // asked while a box of the window is open (a screen reader presses a button the box blocks), the
    // window ends once the box is answered
    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // placed once as it first shows: centred over the window it was opened from, inside the screen;
    // the focus in the first enabled input
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void addFieldRow(const QString &label, QWidget *box, const QString &after);
    void addFieldBelowRow(QLabel *label, QWidget *box, const QString &accessibleName);
    void takeBox(QWidget *box);
    void useFreeWidth();
    struct FieldCell {
        QLayoutItem *item;
        int row;
        int column;
    };
    QList<FieldCell> fieldCells() const;
    void placeFields(const QList<FieldCell> &cells);
    QVBoxLayout *m_layout;
    QGridLayout *m_fields;
    QVBoxLayout *m_body;
    QHBoxLayout *m_buttons;
    QList<QWidget *> m_boxes;
    QList<QLabel *> m_labels;
    bool m_enterMovesOn = false;
    QPushButton *m_afterLast = nullptr;
    bool m_escapeCloses = false;
    bool m_placed = false;
    bool m_fillsClientArea = false;   // shown maximised
    bool m_beside = false;
    int m_fieldColumns = 1;
    bool m_placing = false;
    ContentScroll *m_scroll = nullptr;
    RefusalTargets m_refusals{this};
    std::unique_ptr<EditNavigator> m_navigator;
};
