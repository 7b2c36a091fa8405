#include "core/ui/FunctionWindow.h"

#include "core/data/Globals.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/Keyboard.h"
#include "core/ui/Placement.h"
#include "core/ui/Windows.h"
#include "core/ui/WindowAccessible.h"

#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- RecordCounter

QString RecordCounter::text(int position, int count, Style style)
{
    if (count <= 0 || position < 0)
        position = 0;
    const QString core = u"%1/%2"_s.arg(position).arg(qMax(0, count));
    switch (style) {
    case Prefixed: return u"记录: "_s + core;
    case CurrentPrefix: return count <= 0 ? u"0/0"_s : u"当前记录:"_s + core;
    case Plain: break;
    }
    return core;
}

// ---------------------------------------------------------------- EditPanel

OkCancel addOkCancelRow(QWidget *owner, QBoxLayout *into, const QString &okText, const QString &cancelText)
{
    auto *row = new QHBoxLayout;
    OkCancel b{new QPushButton(okText, owner), new QPushButton(cancelText, owner)};
    b.ok->setAccessibleName(okText);
    b.cancel->setAccessibleName(cancelText);
    row->addStretch();
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    into->addLayout(row);
    return b;
}

EditPanel::EditPanel(QWidget *window, const QString &okText, const QString &cancelText) : OverlayPanel(window)
{
    auto *frame = new QVBoxLayout(this);
    m_form = new QFormLayout;
    frame->addLayout(m_form);
    const OkCancel b = addOkCancelRow(this, frame, okText, cancelText);
    m_ok = b.ok;
    m_cancel = b.cancel;
    m_record = std::make_unique<RecordSave>(this);
    hide();
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!m_onAccept || m_onAccept())
            close();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
        close();
    });
}

void EditPanel::addRow(const QString &label, QWidget *box)
{
    auto *l = new QLabel(label, this);
    l->setBuddy(box);
    box->setAccessibleName(label);
    m_form->addRow(l, box);
}

void EditPanel::open(bool adding)
{
    open(adding, {});
}

void EditPanel::open(bool adding, const std::function<void()> &fill)
{
    m_adding = adding;
    m_fill = fill;
    if (m_fill)
        m_fill();
    if (m_onOpen)
        m_onOpen(adding);
    m_record->shown();
    openPanel();   // the focus goes to the first enabled box
}

void EditPanel::writeRecord(Recordset &rs, const std::function<void()> &write)
{
    m_record->write(rs, write, [this] {
        if (m_fill)
            m_fill();
        if (m_onOpen)
            m_onOpen(m_adding);
    });
}

void EditPanel::close()
{
    closePanel();
}

// ---------------------------------------------------------------- FunctionWindow

FunctionWindow::FunctionWindow(const QString &caption, QWidget *parent) : QWidget(parent, Placement::kOwnedWindow)
{
    installWindowAccessibility();
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    lay->addWidget(m_toolBar);
    // what cannot fit the window scrolls; the toolbar and the status bar stay in view
    m_scroll = new ContentScroll(this);
    auto *content = new QWidget(m_scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(2, 0, 2, 0);
    m_scroll->setWidget(content);
    lay->addWidget(m_scroll, 1);
    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    m_counter = new QLabel(this);
    m_counter->setMinimumWidth(120);
    m_counter->setAccessibleName(u"记录"_s);
    m_status->addWidget(m_counter);
    // a message goes into a text of its own beside the counter: the status bar's own message would
    // hide the counter and the totals
    m_message = new QLabel(this);
    m_message->setAccessibleName(u"提示"_s);
    m_message->hide();
    m_status->addWidget(m_message, 1);
    connect(m_status, &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            return;
        m_message->setText(text);
        m_message->show();
        m_status->clearMessage();
    });
    m_status->installEventFilter(this);
    lay->addWidget(m_status);
    connect(m_toolBar, &QToolBar::actionTriggered, this, [this](QAction *a) { dispatchTool(a); });
}

FunctionWindow::~FunctionWindow() = default;

QAction *FunctionWindow::addTool(const QString &key, const QString &text, std::function<void()> handler,
                                 const QIcon &icon)
{
    QAction *a = m_toolBar->addAction(icon, text);
    a->setData(key);
    a->setObjectName(key);
    if (QWidget *b = m_toolBar->widgetForAction(a)) {
        b->setAccessibleName(text);
        b->setObjectName(u"tool_"_s + key);
        // a window that renames the button later is read by the new caption
        connect(a, &QAction::changed, b, [a, b] { b->setAccessibleName(a->text()); });
    }
    if (handler) {
        if (m_match == ByPosition)
            onToolAt(int(m_toolBar->actions().size()), std::move(handler));
        else
            onTool(key, std::move(handler));
    }
    return a;
}

void FunctionWindow::addToolSeparator() { m_toolBar->addSeparator(); }

void FunctionWindow::onTool(const QString &key, std::function<void()> handler)
{
    m_keyHandlers.insert(key, std::move(handler));
}

void FunctionWindow::onToolAt(int position, std::function<void()> handler)
{
    m_posHandlers.insert(position, std::move(handler));
}

bool FunctionWindow::dispatchTool(QAction *button)
{
    if (!button)
        return false;
    std::function<void()> h;
    switch (m_match) {
    case ExactKey: h = m_keyHandlers.value(button->data().toString()); break;
    case LowerCaseKey: h = m_keyHandlers.value(button->data().toString().toLower()); break;
    case ByPosition: h = m_posHandlers.value(int(m_toolBar->actions().indexOf(button)) + 1); break;
    }
    if (!h)
        return false;
    // a toolbar button takes no focus: the date being typed is ended (or refused) before the handler reads it
    for (QWidget *f = focusWidget(); f && f != this; f = f->parentWidget())
        if (auto *box = qobject_cast<DateTimeBox *>(f); box && !box->finishTyping())
            return true;
    if (const auto need = m_rowNeeds.constFind(button); need != m_rowNeeds.cend() && need->grid
        && !need->grid->hasCurrentRow()) {
        if (!need->message.isEmpty())
            Messages::info(this, need->message, need->title.isEmpty() ? windowTitle() : need->title);
        return true;
    }
    h();
    return true;
}

void FunctionWindow::setToolNeedsRow(const QString &key, DataGrid *grid, const QString &message, const QString &title)
{
    if (const QAction *a = toolAction(key))
        m_rowNeeds.insert(a, RowNeed{grid, message, title});
}

QAction *FunctionWindow::toolAction(const QString &key) const
{
    for (QAction *a : m_toolBar->actions())
        if (!a->isSeparator() && a->data().toString() == key)
            return a;
    return nullptr;
}

QToolButton *FunctionWindow::toolButton(const QString &key) const
{
    QAction *a = toolAction(key);
    return a ? qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)) : nullptr;
}

QAction *FunctionWindow::queryTool() const
{
    if (!m_queryKey.isEmpty())
        return toolAction(m_queryKey);
    for (QAction *a : m_toolBar->actions()) {
        const QString t = a->text().remove(u' ');
        if (!a->isSeparator() && (t == u"查询"_s || t == u"刷新"_s))
            return a;
    }
    return nullptr;
}

void FunctionWindow::setToolEnabled(const QString &key, bool on)
{
    if (QAction *a = toolAction(key))
        a->setEnabled(on);
}

QWidget *FunctionWindow::queryPanel()
{
    if (!m_query) {
        m_query = new QFrame(this);
        m_query->setObjectName(u"queryPanel"_s);   // where a print finds the period of the query
        m_queryLayout = new FlowLayout(m_query, 8);
        m_queryLayout->setContentsMargins(4, 2, 4, 2);
        m_body->insertWidget(0, m_query);
    }
    return m_query;
}

QWidget *FunctionWindow::addQueryGroup(const QList<QWidget *> &parts)
{
    queryPanel();
    return static_cast<FlowLayout *>(m_queryLayout)->addGroup(parts);
}

void FunctionWindow::addQueryLineBreak()
{
    queryPanel();
    static_cast<FlowLayout *>(m_queryLayout)->addBreak();
}

void FunctionWindow::addQueryRow(const QString &label, QWidget *box)
{
    auto *l = new QLabel(label, queryPanel());
    l->setBuddy(box);
    box->setAccessibleName(label);
    addQueryGroup({l, box});
}

void FunctionWindow::addQueryRange(const QString &label, QWidget *from, QWidget *to, const QString &between)
{
    QList<QWidget *> parts;
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, queryPanel());
        l->setBuddy(from);
        parts << l;
    }
    if (from->accessibleName().isEmpty())
        from->setAccessibleName((label + u" 从"_s).trimmed());
    if (to->accessibleName().isEmpty())
        to->setAccessibleName((label + u" "_s + between).trimmed());
    parts << from << new QLabel(between, queryPanel()) << to;
    addQueryGroup(parts);
}

DataGrid *FunctionWindow::addGrid(int stretch)
{
    auto *g = new DataGrid(this);
    g->view()->setAccessibleName(windowTitle());   // until the grid gets a caption of its own
    m_body->addWidget(g, stretch);
    m_grids.append(g);
    return g;
}

QList<DataGrid *> FunctionWindow::addGridsSideBySide(int count)
{
    auto *row = new QHBoxLayout;
    QList<DataGrid *> out;
    for (int i = 0; i < count; ++i) {
        auto *g = new DataGrid(this);
        g->view()->setAccessibleName(windowTitle());
        row->addWidget(g, 1);
        m_grids.append(g);
        out.append(g);
    }
    m_body->addLayout(row, 1);
    return out;
}

EditPanel *FunctionWindow::addEditPanel(const QString &okText, const QString &cancelText)
{
    return new EditPanel(this, okText, cancelText);
}

void FunctionWindow::setRecordCounter(DataGrid *grid, RecordCounter::Style style)
{
    if (m_counterGrid)
        disconnect(m_counterGrid, &DataGrid::positionChanged, this, &FunctionWindow::updateRecordCounter);
    m_counterGrid = grid;
    m_counterStyle = style;
    if (grid)
        connect(grid, &DataGrid::positionChanged, this, &FunctionWindow::updateRecordCounter);
    updateRecordCounter();
}

void FunctionWindow::updateRecordCounter()
{
    if (!m_counterGrid)
        return;
    const Recordset &rs = m_counterGrid->recordset();
    const int count = rs.isOpen() ? rs.recordCount() : 0;
    const int row = m_counterGrid->currentRow();
    const QString text = RecordCounter::text(row >= 0 ? row + 1 : 0, count, m_counterStyle);
    m_counter->setText(text);
    // the counter's name carries its text, so that a screen reader reads the position
    m_counter->setAccessibleName(text.startsWith(u"记录"_s) || text.startsWith(u"当前记录"_s)
                                     ? text
                                     : u"记录 "_s + text);
}

void FunctionWindow::setFitToMainWindow(Fit fit)
{
    m_fit = true;
    m_fitSpec = fit;
}

void FunctionWindow::setFitToMainWindow(bool testState, int topTwips, int leftTwips)
{
    setFitToMainWindow(Fit{testState, topTwips, leftTwips});
}

void FunctionWindow::setDesignSize(int widthTwips, int heightTwips)
{
    resize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

void FunctionWindow::placePanel(QWidget *panel, std::optional<QPoint> at)
{
    QWidget *w = panel->parentWidget();
    if (!w)
        return;
    QWidget *top = w->window();
    const QSize need = panel->size() - w->size();
    if (need.width() > 0 || need.height() > 0) {
        // the window grows so that the whole panel lies inside it, as far as the screen allows
        QSize grown = top->size() + QSize(qMax(0, need.width()) + 8, qMax(0, need.height()) + 8);
        if (const QScreen *s = top->screen())
            grown = grown.boundedTo(s->availableGeometry().size());
        top->resize(grown);
        if (QLayout *l = top->layout())
            l->activate();
    }
    if (panel->width() > w->width() || panel->height() > w->height())
        panel->resize(panel->size().boundedTo(w->size()));
    QPoint p = at.value_or(QPoint((w->width() - panel->width()) / 2, (w->height() - panel->height()) / 2));
    p.setX(qBound(0, p.x(), qMax(0, w->width() - panel->width())));
    p.setY(qBound(0, p.y(), qMax(0, w->height() - panel->height())));
    panel->move(p);
}

void FunctionWindow::fitToMainWindow()
{
    if (!m_fit || m_placing || !isVisible())
        return;
    if (m_fitSpec.testState && (isMinimized() || isMaximized()))
        return;
    m_placing = true;
    if (g().MainForm && qobject_cast<QWidget *>(g().MainForm.data())->isVisible()) {
        // the client area below the offsets, to its bottom edge
        QRect area = Placement::clientArea(this);
        area.setTop(qMin(area.bottom() - 100, area.top() + twipsToPixels(m_fitSpec.topTwips)));
        area.setLeft(qMin(area.right() - 100, area.left() + twipsToPixels(m_fitSpec.leftTwips)));
        Placement::setFrame(this, area);
    } else {
        Placement::setFrame(this, Placement::frameOf(this));
    }
    m_placing = false;
}

void FunctionWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitToMainWindow();
}

void FunctionWindow::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    fitToMainWindow();
}

namespace {
QString labelName(const QLabel *l)
{
    QString t = withoutMnemonics(l->text());
    while (t.endsWith(u':') || t.endsWith(u'：'))
        t.chop(1);
    return t.trimmed();
}

// input boxes that a window declared without a name take their label's: its buddy, or the label
// just before them in their layout (a combo box would otherwise be read out by its current text)
void nameInputsByLabels(QWidget *root)
{
    const auto labels = root->findChildren<QLabel *>();
    for (QWidget *box : root->findChildren<QWidget *>()) {
        if (!box->accessibleName().isEmpty()
            || !(qobject_cast<QComboBox *>(box) || qobject_cast<QLineEdit *>(box) || qobject_cast<QAbstractSpinBox *>(box)))
            continue;
        if (qobject_cast<QComboBox *>(box->parentWidget()) || qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
            continue;   // the line edit inside a combo or spin box
        QString name;
        for (const QLabel *l : labels)
            if (l->buddy() == box)
                name = labelName(l);
        if (name.isEmpty() && box->parentWidget() && box->parentWidget()->layout()) {
            QLayout *lay = box->parentWidget()->layout();
            std::function<QLabel *(QLayout *)> before = [&](QLayout *in) -> QLabel * {
                QLabel *last = nullptr;
                for (int i = 0; i < in->count(); ++i) {
                    QLayoutItem *it = in->itemAt(i);
                    if (it->layout())
                        if (QLabel *found = before(it->layout()))
                            return found;
                    if (it->widget() == box)
                        return last;
                    if (auto *l = qobject_cast<QLabel *>(it->widget()))
                        last = l;
                    else if (it->widget())
                        last = nullptr;
                }
                return nullptr;
            };
            if (QLabel *l = before(lay))
                name = labelName(l);
        }
        if (!name.isEmpty())
            box->setAccessibleName(name);
    }
}
}

void FunctionWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    nameInputsByLabels(this);
    if (m_toolBar->actions().isEmpty())
        m_toolBar->hide();   // no empty strip
    if (!m_fit && !m_placed && !e->spontaneous()) {
        m_placed = true;
        Placement::fitContent(this, m_scroll);
        const QWidget *owner = Placement::ownerOf(this);
        if (m_ownerSize && owner)
            resize(owner->size());
        Placement::showGridsOver(this, owner);
    }
    fitToMainWindow();
    // a list window that names no counter counts the rows of its first list (where it shows a status bar)
    if (!m_counterGrid && !m_status->isHidden()) {
        QList<DataGrid *> lists = m_grids;
        if (lists.isEmpty())
            for (DataGrid *g : findChildren<DataGrid *>())
                if (!g->isHidden() && g->window() == this)
                    lists << g;
        if (!lists.isEmpty())
            setRecordCounter(lists.first());
    }
    updateRecordCounter();
}

void FunctionWindow::closeEvent(QCloseEvent *e)
{
    // edited rows are written when the window closes, in every grid it holds; a row refused is told
    // again and the window stays open where the manager goes back to it
    for (DataGrid *g : findChildren<DataGrid *>())
        if (!g->leaveRows()) {
            e->ignore();
            return;
        }
    QWidget::closeEvent(e);
}

void FunctionWindow::keyPressEvent(QKeyEvent *e)
{
    if (Keyboard::pressFocusedButton(this, e))
        return;
    // Enter in a query field (an input box of the window outside its grids and panels) runs the query
    QWidget *f = focusWidget();
    if (Keyboard::isEnter(e) && f && isAncestorOf(f) && Keyboard::isInputBox(f)) {
        bool query = true;
        for (QWidget *p = f; p && p != this; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p) || qobject_cast<DataGrid *>(p) || qobject_cast<OverlayPanel *>(p)
                || qobject_cast<QToolBar *>(p))
                query = false;
        QAction *a = query ? queryTool() : nullptr;
        if (a && a->isEnabled()) {
            e->accept();
            a->trigger();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

bool FunctionWindow::eventFilter(QObject *o, QEvent *e)
{
    // a summary longer than the window wraps onto further lines of the status bar, never cut
    if (o == m_status && e->type() == QEvent::ChildPolished)
        if (auto *l = qobject_cast<QLabel *>(static_cast<QChildEvent *>(e)->child()); l && l != m_counter)
            l->setWordWrap(true);
    return QWidget::eventFilter(o, e);
}

void FunctionWindow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // maximised: the main window's client area, below its menu
    if (Placement::takeMaximise(this, e)) {
        setFitToMainWindow(Fit{true, 0, 0});
        fitToMainWindow();
        return;
    }
    // screen readers read the title the window shows
    if (e->type() == QEvent::WindowTitleChange)
        setAccessibleName(windowTitle());
}

bool FunctionWindow::showCheckoutDetail(const QVariant &billId)
{
    if (billId.isNull() || billId.toString().trimmed().isEmpty())
        return false;
    // a numeric 0 is no checkout (back-office rows carry it)
    bool number = false;
    if (billId.toString().trimmed().toDouble(&number) == 0 && number)
        return false;
    Windows::showWith(u"frmBillDetail"_s, billId);
    return true;
}

void FunctionWindow::info(const QString &text) { Messages::info(this, text); }
bool FunctionWindow::ask(const QString &text, bool defaultNo) { return Messages::question(this, text, QString(), defaultNo); }
void FunctionWindow::errorBox(const QString &fixedText, const QString &description)
{
    Messages::error(this, fixedText, description);
}
