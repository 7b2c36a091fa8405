/*
 * Shows the payment text of one checkout in a read-only box floating over the host. The host calls
 * FillPaymentPanel with a checkout id, and a click on the check box does the same with the id from
 * m_currentBill. The text is built into m_built, and a copy with plain line feeds goes to the box.
 * The event filter moves the box with the mouse, using m_dragStart as its only drag state.
 */
#include "checkoutreports/CheckoutPaymentPanel.h"

#include "core/data/DbError.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "mainwindow/BillDetail.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QColor PanelInk(128, 0, 0);
}

CheckoutPaymentPanel::CheckoutPaymentPanel(QWidget *host, bool contractLine)
    : QObject(host), m_host(host), m_contract(contractLine)
{
    m_check = new QCheckBox(u"显示结帐明细"_s, host);
    m_check->setObjectName(u"CheckTP"_s);
    QPalette cp = m_check->palette();
    cp.setColor(QPalette::WindowText, PanelInk);
    m_check->setPalette(cp);
    // The clicked signal comes from the user and not from setChecked, so code that ticks the box
    // must call FillPaymentPanel itself. Without a callback the id is 0 and the panel stays
    // hidden.
    connect(m_check, &QCheckBox::clicked, this, [this] {
        FillPaymentPanel(m_currentBill ? m_currentBill() : 0, true);
    });

    m_text = new QPlainTextEdit(host);
    m_text->setObjectName(u"TxtPayRemark"_s);
    m_text->setAccessibleName(u"结帐明细"_s);
    m_text->setReadOnly(true);
    // lines longer or more than the panel holds scroll
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setToolTip(u"点击鼠左右键不放开可拖动该显示框到任意位置"_s);
    // Twips to pixels at 15 to the pixel: 261 wide and 317 high.
    m_text->resize(3915 / 15, 4755 / 15);
    QPalette tp = m_text->palette();
    tp.setColor(QPalette::Base, tp.color(QPalette::ToolTipBase));
    tp.setColor(QPalette::Text, PanelInk);
    m_text->setPalette(tp);
    m_text->hide();
    m_text->installEventFilter(this);
    // The viewport gets the mouse events over the text and the edit gets those on its frame, so
    // both are watched.
    m_text->viewport()->installEventFilter(this);
}

void CheckoutPaymentPanel::FillPaymentPanel(qint64 billId, bool fromClick)
{
    if (!m_check->isChecked() || billId == 0) {
        m_text->hide();
        return;
    }
    m_text->show();
    m_text->raise();
    // Cleared before reading, so a failure cannot leave the previous checkout's text under the new
    // row.
    m_built.clear();
    try {
        BuildBillDetailText(m_built, billId, BillTextLines{false, m_contract});
    } catch (const DbError &e) {
        // Errors during row changes stay silent, or a lost connection would raise a message for
        // each row passed.
        if (fromClick)
            Messages::error(m_host, u"读取结帐单时出错，原因："_s, e.text(), m_host->windowTitle());
    }
    // The line ends are changed in a copy, because text() hands out m_built with CR LF.
    QString shown = m_built;
    // the document's text replaced, without the edit's cursor selecting the old text first (the view
    // starts again at its top as the old text goes)
    m_text->document()->setPlainText(shown.replace(u"\r\n"_s, u"\n"_s));
}

void CheckoutPaymentPanel::placeAt(const DataGrid *grid)
{
    const QWidget *view = grid->view();
    const QPoint topRight = view->mapTo(m_host, QPoint(view->width(), 0));
    // The 10 twips round to 1 pixel. With the grid's right edge at 800 and a width of 261, the
    // left edge lands at 538.
    m_text->move(topRight.x() - qRound(10 / 15.0) - m_text->width(), topRight.y());
}

bool CheckoutPaymentPanel::eventFilter(QObject *o, QEvent *e)
{
    // Each path passes the event on to the base filter, so dragging does not take mouse events
    // away from the edit.
    if (o != m_text && o != m_text->viewport())
        return QObject::eventFilter(o, e);
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(o, e);
    auto *me = static_cast<QMouseEvent *>(e);
    // the point inside the panel
    const QPoint at = static_cast<QWidget *>(o)->mapTo(m_text, me->position().toPoint());
    if (type == QEvent::MouseButtonPress) {
        m_dragStart = at;
    } else if (type == QEvent::MouseButtonRelease) {
        // Negative coordinates mean that no drag is under way, which the test below relies on.
        m_dragStart = QPoint(-1, -1);
    } else if (m_dragStart.x() > 0 && m_dragStart.y() > 0) {
        // The point is relative to the panel, so the start stays valid after each move. Pressed at
        // (40,30) and now at (45,28), the panel shifts by (5,-2) and the pointer is over (40,30)
        // again.
        m_text->move(m_text->pos() + (at - m_dragStart));
    }
    return QObject::eventFilter(o, e);
}
