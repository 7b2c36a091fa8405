#include "core/ui/FormWindow.h"

#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Keyboard.h"
#include "core/ui/OwnBoxes.h"
#include "core/ui/Placement.h"
#include "core/ui/WindowAccessible.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// "工  号:" -> "工  号", "重复新密码：" -> "重复新密码"
QString nameOf(const QString &label)
{
    QString n = label.trimmed();
    while (n.endsWith(u':') || n.endsWith(u'：'))
        n.chop(1);
    return n.trimmed();
}
}

FormWindow::FormWindow(const QString &caption, QWidget *parent) : QDialog(parent)
{
    installWindowAccessibility();
    setWindowTitle(caption);
    setAccessibleName(caption);
    // the fields and the body scroll when the screen cannot hold them; the buttons stay in view
    auto *outer = new QVBoxLayout(this);
    m_scroll = new ContentScroll(this);
    auto *content = new QWidget(m_scroll);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_fields = new QGridLayout;
    m_layout->addLayout(m_fields);
    m_body = new QVBoxLayout;
    m_layout->addLayout(m_body, 1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    outer->addLayout(m_buttons);
}

void FormWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        Placement::fitContent(this, m_scroll);
        useFreeWidth();
        // wide enough for its caption (the screen permitting)
        // (a title bar's font is often larger than the window's)
        const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) * 4 / 3 + 120;
        if (width() < titleWidth && maximumWidth() >= titleWidth)
            resize(titleWidth, height());
        if (!m_fillsClientArea)
            Placement::showGridsOver(this, Placement::ownerOf(this));
    }
    if (m_fillsClientArea)
        Placement::setFrame(this, Placement::clientArea(this));
    Keyboard::focusFirstInput(this);
}

FormWindow::~FormWindow() = default;

void FormWindow::useFreeWidth()
{
    const QSize room = Placement::room(this);
    if (sizeHint().height() <= room.height() || m_fields->isEmpty())
        return;
    const auto relayout = [this] {
        m_fields->invalidate();
        m_layout->invalidate();
        m_scroll->updateGeometry();
        layout()->invalidate();
    };
    // taller than the screen: the body (its lists) goes beside the fields, where the width allows
    if (!m_body->isEmpty()) {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_fields->setRowStretch(m_fields->rowCount(), 1);   // the fields stay at the top
        relayout();
        if (sizeHint().width() > room.width()) {
            m_layout->setDirection(QBoxLayout::TopToBottom);
            relayout();
        } else {
            m_beside = true;
        }
    }
    // still too tall: the fields in two columns
    if (sizeHint().height() > room.height()) {
        const QList<FieldCell> before = fieldCells();
        if (!before.isEmpty()) {
            int rows = 0;
            for (const FieldCell &c : before)
                rows = qMax(rows, c.row + 1);
            const int half = (rows + 1) / 2;
            QList<FieldCell> split = before;
            for (FieldCell &c : split)
                if (c.row >= half) {
                    c.row -= half;
                    c.column += 4;   // beyond a column of space
                }
            placeFields(split);
            m_fields->setColumnMinimumWidth(3, 16);
            relayout();
            if (sizeHint().width() > room.width()) {
                placeFields(before);
                m_fields->setColumnMinimumWidth(3, 0);
                relayout();
            } else {
                m_fieldColumns = 2;
            }
        }
    }
    if (m_beside || m_fieldColumns > 1)
        resize(sizeHint().expandedTo(minimumSizeHint()).boundedTo(room));
}

QList<FormWindow::FieldCell> FormWindow::fieldCells() const
{
    // the fields as rows of single cells (a field under its label spans the row: not split)
    QList<FieldCell> cells;
    for (int i = 0; i < m_fields->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_fields->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (rowSpan != 1 || columnSpan != 1 || column > 2)
            return {};
        cells.append({m_fields->itemAt(i), row, column});
    }
    return cells;
}

void FormWindow::placeFields(const QList<FieldCell> &cells)
{
    while (m_fields->count() > 0)
        m_fields->takeAt(0);
    for (const FieldCell &c : cells)
        m_fields->addItem(c.item, c.row, c.column);
}

void FormWindow::takeBox(QWidget *box)
{
    box->setParent(this);
    box->installEventFilter(this);
    m_boxes << box;
}

void FormWindow::addFieldRow(const QString &label, QWidget *box, const QString &after)
{
    const int row = m_fields->rowCount() == 1 && !m_fields->itemAtPosition(0, 0) ? 0 : m_fields->rowCount();
    auto *l = new QLabel(label, this);
    l->setBuddy(box);
    takeBox(box);
    if (box->accessibleName().isEmpty())
        box->setAccessibleName(nameOf(label));
    m_labels << l;
    m_fields->addWidget(l, row, 0);
    m_fields->addWidget(box, row, 1);
    if (!after.isEmpty())
        m_fields->addWidget(new QLabel(after, this), row, 2);
}

void FormWindow::addFieldBelowRow(QLabel *label, QWidget *box, const QString &accessibleName)
{
    const int row = m_fields->rowCount() == 1 && !m_fields->itemAtPosition(0, 0) ? 0 : m_fields->rowCount();
    label->setParent(this);
    label->setBuddy(box);
    takeBox(box);
    box->setAccessibleName(accessibleName);
    m_labels << label;
    m_fields->addWidget(label, row, 0, 1, -1);
    m_fields->addWidget(box, row + 1, 0, 1, -1);
}

QLabel *FormWindow::fieldLabel(QWidget *box) const
{
    const int i = int(m_boxes.indexOf(box));
    return i < 0 ? nullptr : m_labels.value(i);
}

QPushButton *FormWindow::addButton(const QString &caption, std::function<void()> handler, const QString &objectName)
{
    auto *b = new QPushButton(caption, this);   // read by its caption, also when the window changes it
    if (!objectName.isEmpty())
        b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setDefault(false);
    m_buttons->addWidget(b);
    if (handler)
        connect(b, &QPushButton::clicked, this, [h = std::move(handler)] { h(); });
    return b;
}

void FormWindow::setEnterMovesOn(bool on, QPushButton *then)
{
    m_enterMovesOn = on;
    m_afterLast = then;
}

void FormWindow::info(const QString &text) { Messages::info(this, text); }
void FormWindow::warning(const QString &text) { Messages::warning(this, text); }
bool FormWindow::ask(const QString &text, bool defaultNo) { return Messages::question(this, text, QString(), defaultNo); }
void FormWindow::errorBox(const QString &fixedText, const QString &description)
{
    Messages::error(this, fixedText, description);
}

EditNavigator &FormWindow::navigator(const QString &idField)
{
    if (!m_navigator)
        m_navigator = std::make_unique<EditNavigator>(idField);
    return *m_navigator;
}

void FormWindow::replyFormParam(const QVariant &value) { g().FormParam = value; }
void FormWindow::replyFormParam2(const QVariant &value) { g().FormParam2 = value; }
void FormWindow::replyDialogOK() { g().DialogOK = 1; }

void FormWindow::done(int r)
{
    // the rows its lists write are written as it closes; a row refused is told again and the window stays
    // where the manager goes back to it
    for (DataGrid *g : findChildren<DataGrid *>())
        if (g->recordset().isEditable() && !g->leaveRows())
            return;
    if (!OwnBoxes::wait(this, [this, r] { done(r); }))
        QDialog::done(r);
}

void FormWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        if (m_escapeCloses)
            close();
        e->accept();
        return;
    }
    if (Keyboard::pressFocusedButton(this, e))
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // no default button: Enter in a box acts only through the boxes
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FormWindow::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // a window shown maximised keeps to the client area when its content asks for more
    if (m_fillsClientArea && isVisible() && !std::exchange(m_placing, true)) {
        Placement::setFrame(this, Placement::clientArea(this));
        m_placing = false;
    }
}

void FormWindow::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // maximised: the main window's client area, below its menu
    if (Placement::takeMaximise(this, e)) {
        m_fillsClientArea = true;
        if (isVisible())
            Placement::setFrame(this, Placement::clientArea(this));
        return;
    }
    if (e->type() == QEvent::WindowTitleChange)
        setAccessibleName(windowTitle());
}

bool FormWindow::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && m_boxes.contains(o)) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_enterMovesOn) {
            const int i = int(m_boxes.indexOf(o));
            if (i == m_boxes.size() - 1) {
                if (m_afterLast)
                    m_afterLast->setFocus();
            } else {
                focusNextChild();
            }
            return true;
        }
        if (key == Qt::Key_Escape && m_escapeCloses) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
