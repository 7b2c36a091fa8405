#include "core/ui/DataGrid.h"

#include "core/data/MoneyRange.h"

#include "core/data/DbError.h"
#include "core/data/CodeKeys.h"
#include "core/data/Collation.h"
#include "core/data/References.h"
#include "core/data/BaseSchema.h"
#include "core/data/NumberRule.h"
#include "core/data/ClockText.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Placement.h"
#include "core/ui/TextLimit.h"
#include "core/ui/WindowAccessible.h"
#include "core/data/Database.h"
#include "core/data/SqlGuard.h"
#include "core/data/TextUtil.h"

#include <QApplication>
#include <QCache>
#include <QComboBox>
#include <QHeaderView>
#include <limits>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- parts of the grid

class GridView : public QTableView {
public:
    explicit GridView(DataGrid *grid) : QTableView(grid), m_grid(grid) {}
    bool isEditing() const { return state() == EditingState; }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // a cell the other part of a split list shows is edited there (Tab across the split)
        if (auto *shows = static_cast<GridView *>(m_grid->viewOf(index.column())); index.isValid() && shows != this) {
            shows->setFocus();
            return shows->edit(index, trigger, event);
        }
        if (trigger != NoEditTriggers && index.isValid() && (index.flags() & Qt::ItemIsEditable)
            && state() != EditingState && !m_grid->beforeEdit(index))
            return false;
        return QTableView::edit(index, trigger, event);
    }
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // a split list moves as one list: Tab and the right arrow go on from the left part's last column to
        // the right part's first of the same row, Shift+Tab and the left arrow back
        const int way = action == MoveNext || action == MoveRight ? 1 : action == MovePrevious || action == MoveLeft ? -1 : 0;
        if (const QModelIndex across = m_grid->acrossTheSplit(this, way); across.isValid())
            return across;
        return QTableView::moveCursor(action, modifiers);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (state() != EditingState) {
            if (e->key() == Qt::Key_Delete && m_grid->allowDelete()) {
                m_grid->deleteCurrentRow();
                return;
            }
            if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_grid->takeBackRow())
                return;
            const QModelIndex cur = currentIndex();
            if ((e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)))
                && cur.isValid() && m_grid->column(cur.column()).hasButton) {
                m_grid->fireCellButton(cur.column());
                return;
            }
        }
        const bool wasEditing = state() == EditingState;
        QTableView::keyPressEvent(e);
        // a key that opened an editor went into it; passed on, it would reach the view around a
        // frozen part, which would open a second editor on the same cell and type the key again
        if (!wasEditing && state() == EditingState)
            e->accept();
    }
    void inputMethodEvent(QInputMethodEvent *e) override
    {
        // text an input method commits at once (no composing first) opens the editor and goes into
        // it, as a typed key does; the view alone would open the editor empty
        if (state() != EditingState && !e->commitString().isEmpty() && e->preeditString().isEmpty()
            && currentIndex().isValid() && (editTriggers() & AnyKeyPressed)) {
            if (edit(currentIndex(), AnyKeyPressed, e) && state() == EditingState) {
                if (QWidget *ed = QApplication::focusWidget(); ed && viewport()->isAncestorOf(ed))
                    QCoreApplication::sendEvent(ed, e);
                e->accept();
                return;
            }
        }
        QTableView::inputMethodEvent(e);
    }
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override
    {
        QTableView::scrollTo(index, hint);
        // a scrolling column must come out whole from under the frozen ones
        QTableView *frozen = m_grid->m_frozen;
        if (frozen && frozen != this && frozen->isVisible() && index.isValid() && index.column() >= m_grid->m_frozenCount) {
            const int left = visualRect(index).left();
            if (left < frozen->width())
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozen->width() - left));
        }
    }
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // a message box of an update handler runs an event loop inside the editor's own key or
        // focus event: the editor goes only once that event is over
        if (m_grid->m_committing) {
            QPointer<QWidget> ed(editor);
            QMetaObject::invokeMethod(this, [this, ed, hint] {
                if (ed && ed->isVisible())   // not closed meanwhile by the key that ended the edit
                    closeEditor(ed, hint);
            }, Qt::QueuedConnection);
            return;
        }
        // a refused cell keeps the cursor: the key that ended the edit does not move on from it
        if (m_grid->m_refusing && (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem))
            hint = QAbstractItemDelegate::NoHint;
        // the window's cursor is in the editor while a message box of the edit has the focus (or the window
        // is not active again yet): it goes to the grid, not to whatever follows the editor
        const QWidget *cursor = window()->focusWidget();
        const bool held = editor && cursor && (cursor == editor || editor->isAncestorOf(cursor));
        QTableView::closeEditor(editor, hint);
        // (not from the editor the key opened next: Tab on to the next cell, in either part of a split list)
        const QWidget *now = window()->focusWidget();
        const bool next = now && now != editor && now->isVisible()
            && (m_grid->m_view->viewport()->isAncestorOf(now) || (m_grid->m_frozen && m_grid->m_frozen->viewport()->isAncestorOf(now)));
        if (held && focusPolicy() != Qt::NoFocus && !hasFocus() && !next)
            setFocus();
    }

private:
    DataGrid *m_grid;
};

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    static QRect buttonRect(const QRect &cell)
    {
        const int w = qMin(cell.height(), 20);
        return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
    }

    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        // the whole current row is marked, not only its current cell
        const QModelIndex cur = m_grid->view()->currentIndex();
        if (cur.isValid() && index.row() == cur.row() && !(o->state & QStyle::State_Selected)
            && o->backgroundBrush.style() == Qt::NoBrush) {
            QColor c = o->palette.color(QPalette::Highlight);
            c.setAlpha(48);
            o->backgroundBrush = c;
        }
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const GridColumn &col = m_grid->column(index.column());
        if (col.style == GridColumn::CheckBox) {
            // the check box centred in the cell
            QStyleOptionViewItem o(opt);
            initStyleOption(&o, index);
            const QWidget *w = opt.widget;
            QStyle *style = w ? w->style() : QApplication::style();
            o.text.clear();
            o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            style->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
            if (!m_grid->model()->isNewRowLine(index.row())) {
                QStyleOptionButton b;
                b.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &b, w);
                b.rect.moveCenter(opt.rect.center());
                b.state = QStyle::State_Enabled
                    | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
                style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, w);
            }
        } else if (!paintPlainText(p, opt, index)) {
            QStyledItemDelegate::paint(p, opt, index);
        }
        if (col.hasButton && index.row() == m_grid->view()->currentIndex().row()) {
            QStyleOptionButton b;
            b.rect = buttonRect(opt.rect);
            b.text = u"…"_s;
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            const QWidget *w = opt.widget;
            (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &b, p, w);
        }
    }

    // A cell of one line of text alone, drawn as the style draws it with the text laid out once (the
    // style lays it out again for each part of the cell it places). False where the cell holds more
    // (a box, an icon, the focus, an editor, lines, wrapping) or a style sheet draws it: the style does.
    bool paintPlainText(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
    {
        QStyleOptionViewItem o(opt);
        initStyleOption(&o, index);
        const QWidget *w = o.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        constexpr auto more = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
            | QStyleOptionViewItem::WrapText;
        if ((o.features & more) || (o.state & (QStyle::State_HasFocus | QStyle::State_Editing))
            || !o.showDecorationSelected || style->inherits("QStyleSheetStyle")
            || (o.decorationPosition != QStyleOptionViewItem::Left && o.decorationPosition != QStyleOptionViewItem::Right)
            || o.text.contains(u'\n') || o.text.contains(QChar::LineSeparator))
            return false;
        p->save();
        p->setClipRect(o.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, w);
        if (!o.text.isEmpty()) {
            QPalette::ColorGroup cg = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (cg == QPalette::Normal && !(o.state & QStyle::State_Active))
                cg = QPalette::Inactive;
            p->setPen(o.palette.color(cg, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
            const QRect r = o.rect.adjusted(margin, 0, -margin, 0);
            // the cells a repaint shows again keep their text as laid out: only the drawing is done again
            const LaidKey key{o.text, o.font, r.width(),
                              int(o.textElideMode) << 16 | int(o.displayAlignment) << 1 | int(o.direction == Qt::RightToLeft)};
            QTextLayout *laid = m_laidOut.object(key);
            if (!laid) {
                laid = new QTextLayout(o.text, o.font);
                QTextOption to;
                to.setWrapMode(QTextOption::ManualWrap);
                to.setTextDirection(o.direction);
                to.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
                laid->setTextOption(to);
                laid->setCacheEnabled(true);   // its glyphs kept for the drawing, not shaped again
                const auto lay = [laid, &r] {
                    laid->beginLayout();
                    QTextLine line = laid->createLine();
                    line.setLineWidth(r.width());
                    laid->endLayout();
                    return line;
                };
                if (lay().naturalTextWidth() > r.width()) {
                    laid->setText(QFontMetrics(o.font).elidedText(o.text, o.textElideMode, r.width()));
                    lay();
                }
                m_laidOut.insert(key, laid);
            }
            const int height = int(laid->lineAt(0).height());
            int y = r.top();
            if (o.displayAlignment & Qt::AlignBottom)
                y = r.bottom() - height + 1;
            else if (o.displayAlignment & Qt::AlignVCenter)
                y = r.top() + (r.height() - height) / 2;
            laid->draw(p, QPointF(r.left(), y));
        }
        p->restore();
        return true;
    }

    bool editorEvent(QEvent *e, QAbstractItemModel *model, const QStyleOptionViewItem &opt,
                     const QModelIndex &index) override
    {
        const GridColumn &col = m_grid->column(index.column());
        if (e->type() == QEvent::MouseButtonPress && col.hasButton && index.row() == m_grid->view()->currentIndex().row()) {
            auto *me = static_cast<QMouseEvent *>(e);
            if (buttonRect(opt.rect).contains(me->position().toPoint())) {
                m_grid->fireCellButton(index.column());
                return true;
            }
        }
        if (col.style == GridColumn::CheckBox && (index.flags() & Qt::ItemIsUserCheckable)) {
            // the whole cell toggles the box
            if (e->type() == QEvent::MouseButtonRelease && opt.rect.contains(static_cast<QMouseEvent *>(e)->position().toPoint())) {
                // a row that could not become current (the row left refused its write) keeps its box
                if (m_grid->view()->currentIndex().row() != index.row())
                    return true;
                const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            // the press goes on to the view: it makes the row current, writing the row left first
            if (e->type() == QEvent::MouseButtonPress)
                return false;
            if (e->type() == QEvent::MouseButtonDblClick)
                return true;
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
                const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
        }
        return QStyledItemDelegate::editorEvent(e, model, opt, index);
    }

    bool eventFilter(QObject *editor, QEvent *e) override
    {
        // Delete or Backspace on a drop-down that offers the empty entry chooses it
        if (auto *cb = qobject_cast<QComboBox *>(editor); cb && !cb->isEditable() && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && cb->count() > 0 && cb->itemText(0).isEmpty()
                && !cb->itemData(0).isValid()) {
                cb->setCurrentIndex(0);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, e);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const GridColumn &col = m_grid->column(index.column());
        QWidget *ed;
        if (col.style == GridColumn::DropDown) {
            auto *cb = new QComboBox(parent);
            cb->setEditable(col.anyText);
            cb->setInsertPolicy(QComboBox::NoInsert);
            if (col.listRows > 0)
                cb->setMaxVisibleItems(col.listRows);
            if (col.emptyEntry)
                cb->addItem(QString(), QVariant());
            for (const GridValueItem &it : col.valueItems)
                cb->addItem(col.translate ? it.text : it.value.toString(), it.value);
            ed = cb;
        } else {
            // numbers are typed as text too: a spin box could neither be emptied nor keep 4 decimals
            auto *le = new QLineEdit(parent);
            le->setFrame(false);
            if (!col.field.isEmpty() && m_grid->recordset().isOpen())
                limitToColumn(le, m_grid->recordset().baseTable(), col.field);
            ed = le;
        }
        Q_UNUSED(opt);
        if (ed) {
            markGridEditor(ed);
            ed->setAccessibleName(col.caption);
        }
        return ed;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *cb = qobject_cast<QComboBox *>(editor); cb && m_grid->column(index.column()).style == GridColumn::DropDown) {
            const QVariant v = index.data(Qt::EditRole);
            int at = -1;
            for (int i = 0; i < cb->count(); ++i)
                if (!v.isNull() && cb->itemData(i).isValid() && cb->itemData(i).toString() == v.toString())
                    at = i;
            if (at < 0 && (v.isNull() || v.toString().isEmpty()) && m_grid->column(index.column()).emptyEntry)
                at = 0;
            cb->setCurrentIndex(at);
            if (at < 0 && cb->isEditable())
                cb->setEditText(v.toString());
            return;
        }
        if (auto *le = qobject_cast<QLineEdit *>(editor)) {
            // the operator edits the stored value, shown without a display format
            const QVariant v = index.data(Qt::EditRole);
            le->setText(v.typeId() == QMetaType::Double ? GridFormat::apply(v, QString()) : v.toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *cb = qobject_cast<QComboBox *>(editor); cb && m_grid->column(index.column()).style == GridColumn::DropDown) {
            if (cb->isEditable()) {
                // a typed text that is no item's text is stored as it is
                const int at = cb->findText(cb->currentText(), Qt::MatchExactly);
                model->setData(index, at >= 0 ? cb->itemData(at) : QVariant(cb->currentText()), Qt::EditRole);
            } else if (cb->currentIndex() >= 0) {
                model->setData(index, cb->currentData(), Qt::EditRole);
            }
            return;
        }
        if (auto *le = qobject_cast<QLineEdit *>(editor)) {
            const QVariant old = index.data(Qt::EditRole);
            const QString t = le->text();
            if (t == (old.typeId() == QMetaType::Double ? GridFormat::apply(old, QString()) : old.toString()))
                return;   // unchanged: no update events
            // a number column takes a typed number as a number; anything else goes on as text
            QVariant typed = t;
            bool ok = false;
            if (old.typeId() == QMetaType::Double) {
                const double n = t.trimmed().toDouble(&ok);
                if (ok)
                    typed = n;
            } else if (old.typeId() == QMetaType::LongLong || old.typeId() == QMetaType::Int) {
                const qlonglong n = t.trimmed().toLongLong(&ok);
                if (ok)
                    typed = n;
            }
            model->setData(index, typed, Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DataGrid *m_grid;
    struct LaidKey {
        QString text;
        QFont font;
        int width;
        int placing;   // elision, alignment and direction
        bool operator==(const LaidKey &k) const
        {
            return width == k.width && placing == k.placing && text == k.text && font == k.font;
        }
        friend size_t qHash(const LaidKey &k, size_t seed = 0) { return qHashMulti(seed, k.text, k.width, k.placing); }
    };
    mutable QCache<LaidKey, QTextLayout> m_laidOut{1000};   // about a screenful of cells twice
};

// Column footers, drawn under the columns and kept in step with the header.
class GridFooter : public QWidget {
public:
    static constexpr int kPadding = 4;
    // the width a column needs to show its footer whole
    int widthFor(const QString &text) const { return text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 2 * kPadding + 2; }
    GridFooter(DataGrid *grid, QTableView *view) : QWidget(grid), m_grid(grid), m_view(view)
    {
        setFixedHeight(fontMetrics().height() + 8);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { update(); });
        connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { update(); });
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
        setAccessibleValue(this, QString());   // before the name: naming it settles its interface
        setAccessibleName(u"表尾"_s);
    }
    // redraws, and gives screen readers the footers as "caption text" of the shown columns
    void refresh()
    {
        update();
        QStringList parts;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (!m_view->isColumnHidden(c) && !m_grid->column(c).footerText.isEmpty())
                parts << m_grid->column(c).caption + u' ' + m_grid->column(c).footerText;
        setAccessibleValue(this, parts.join(u"，"_s));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        const QHeaderView *h = m_view->horizontalHeader();
        const int x0 = m_view->frameWidth() + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QRect r(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().buttonText().color());
            p.drawText(r.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | m_grid->footerAlignment(c),
                       m_grid->column(c).footerText);
        }
    }

private:
    DataGrid *m_grid;
    QTableView *m_view;
};

// ---------------------------------------------------------------- DataGrid

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->hide();
    m_view = new GridView(this);
    m_model = new RecordsetModel(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setSortingEnabled(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setFixedWidth(22);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c) { noteOwnWidth(c); });
    m_footer = new GridFooter(this, m_view);
    m_footer->hide();
    lay->addWidget(m_caption);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);
    setFocusProxy(m_view);

    m_model->editable = m_allowChange;
    m_model->commitHandler = [this](int r, int c, const QVariant &v) { return commitCell(r, c, v); };
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onCurrentChanged);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    connectViewSignals(m_view);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::positionChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::positionChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::positionChanged);
}

// ---- columns

void DataGrid::applyRequired()
{
    for (const GridColumn &col : m_model->columns())
        if (col.mustHold && !col.field.isEmpty() && recordset().isOpen())
            recordset().setRequired(col.field, col.caption);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyRequired();
    m_fittedWidths.clear();
    m_ownWidths.clear();   // other columns
    fitColumnWidths();
}

void DataGrid::showFooterFigures()
{
    bool changed = false;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        GridColumn &col = m_model->column(c);
        if (col.footerFigure.isEmpty())
            continue;
        const QString format = m_model->formatOf(c);
        QString text =
            GridFormat::apply(col.footerFigure.toDouble(), GridFormat::isNumberFormat(format) ? format : QString());
        if (text != col.footerText) {
            col.footerText = std::move(text);
            changed = true;
        }
    }
    if (changed)
        m_footer->refresh();
}

void DataGrid::applyColumnsToView()
{
    // a footer's number in the form its cells now take (money once the rows tell a column holds it)
    showFooterFigures();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn &col = m_model->column(c);
        m_view->setColumnHidden(c, !col.visible);
        if (m_ownWidths.contains(c))
            continue;
        // a fitted width up to a third of the grid; a shown footer counts as a value
        const int footer = footersVisible() ? m_footer->widthFor(col.footerText) : 0;
        const int fitted = qMin(qMax(m_fittedWidths.value(c), footer), qMax(320, m_view->width() / 3));
        if (const int w = qMax(col.widthPx, fitted); w > 0 && w != m_view->columnWidth(c))
            m_view->setColumnWidth(c, w);
    }
    applyFrozen();
    m_footer->update();
}

// clicks, double-clicks and presses of a part of the grid reach the window's handlers
void DataGrid::connectViewSignals(QTableView *v)
{
    connect(v, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_dblClick)
            m_dblClick();
    });
    connect(v, &QAbstractItemView::clicked, this, [this] {
        if (m_click)
            m_click();
    });
    connect(v, &QAbstractItemView::pressed, this, [this](const QModelIndex &i) {
        if (m_mouseDown)
            m_mouseDown(i.row(), i.column());
    });
}

void DataGrid::setFrozenColumns(int n)
{
    m_frozenCount = qMax(0, n);
    if (m_frozenCount > 0 && !m_frozen) {
        // a second view over the same model and selection, laid over the left of the main view;
        // the main view keeps every column (export and print read it) and scrolls them under it
        auto *v = new GridView(this);
        v->setParent(m_view);
        v->setModel(m_model);
        v->setSelectionModel(m_view->selectionModel());
        v->setItemDelegate(new GridDelegate(this));
        v->setSelectionBehavior(m_view->selectionBehavior());
        v->setSelectionMode(m_view->selectionMode());
        v->setEditTriggers(m_view->editTriggers());
        v->setWordWrap(false);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->verticalHeader()->hide();
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
        v->horizontalHeader()->setHighlightSections(false);
        v->horizontalHeader()->viewport()->installEventFilter(this);
        v->setFrameShape(QFrame::NoFrame);
        v->setAccessibleName(m_view->accessibleName());
        m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // the two parts scroll down by pixels, so that the same value shows the same rows in both: by rows,
        // each aligns its last page on its own, and a row added at the end (a new record's fresh line)
        // moved the left part's rows under a click being handled
        m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view->viewport()->stackUnder(v);
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, v->verticalScrollBar(), &QScrollBar::setValue);
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(), &QScrollBar::setValue);
        connect(v->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
        // widths of the frozen columns follow the operator's resizing in either part
        connect(v->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
            if (c < m_frozenCount && size > 0 && m_view->columnWidth(c) != size) {
                m_view->setColumnWidth(c, size);
                applyFrozen();
            }
        });
        connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
            if (c < m_frozenCount && size > 0)
                applyFrozen();
        });
        connectViewSignals(v);
        m_view->installEventFilter(this);
        // the right part's rows are laid out after the list's own resize: the left part follows them
        m_view->viewport()->installEventFilter(this);
        m_frozen = v;
    }
    if (m_frozen)
        m_frozen->setVisible(m_frozenCount > 0);
    applyColumnsToView();
}

void DataGrid::applyFrozen()
{
    if (!m_frozen || m_frozenCount == 0)
        return;
    int width = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const bool shown = c < m_frozenCount && m_model->column(c).visible;
        m_frozen->setColumnHidden(c, !shown);
        if (shown) {
            m_frozen->setColumnWidth(c, m_view->columnWidth(c));
            width += m_view->columnWidth(c);
        }
    }
    m_frozen->resize(width, m_frozen->height());
    placeFrozen();
}

void DataGrid::placeFrozen()
{
    if (!m_frozen || m_frozenCount == 0)
        return;
    const int f = m_view->frameWidth();
    m_frozen->setGeometry(f + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0), f,
                          m_frozen->width(), m_view->viewport()->height() + m_view->horizontalHeader()->height());
}

bool DataGrid::eventFilter(QObject *o, QEvent *e)
{
    if (qobject_cast<QHeaderView *>(o ? o->parent() : nullptr)) {
        // a width changed while the manager holds the header is his own
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            m_headerPressed = true;
        else if (e->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    }
    if (o == m_view->viewport() && e->type() == QEvent::Resize) {
        if (m_nothing)
            m_nothing->setGeometry(m_view->viewport()->rect());
        placeFrozen();
    }
    if (o == m_view && e->type() == QEvent::Resize)
        applyColumnsToView();   // the widths' limit follows the grid's width
    else if (o == m_view && e->type() == QEvent::LayoutRequest)
        applyFrozen();
    return QWidget::eventFilter(o, e);
}

QModelIndex DataGrid::acrossTheSplit(const QTableView *from, int way) const
{
    if (!m_frozen || m_frozenCount == 0 || !m_frozen->isVisible())
        return {};
    const QModelIndex cur = from->currentIndex();
    if (!cur.isValid())
        return {};
    int lastLeft = -1, firstRight = -1;
    for (int c = 0; c < columnCount(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        if (c < m_frozenCount)
            lastLeft = c;
        else if (firstRight < 0)
            firstRight = c;
    }
    if (lastLeft < 0 || firstRight < 0)
        return {};
    if (from == m_frozen && way > 0 && cur.column() == lastLeft)
        return m_model->index(cur.row(), firstRight);
    if (from == m_view && way < 0 && cur.column() == firstRight)
        return m_model->index(cur.row(), lastLeft);
    return {};
}

QTableView *DataGrid::viewOf(int column) const
{
    return m_frozen && m_frozenCount > 0 && column >= 0 && column < m_frozenCount ? m_frozen : m_view;
}

int DataGrid::columnCount() const { return m_model->columnCount(); }

int DataGrid::columnIndex(const QString &captionOrField) const
{
    const auto &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols.at(c).caption == captionOrField)
            return c;
    for (int c = 0; c < cols.size(); ++c)
        if (!cols.at(c).field.isEmpty() && cols.at(c).field.compare(captionOrField, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataGrid::requireColumn(const QString &captionOrField) const
{
    const int c = columnIndex(captionOrField);
    if (c < 0)
        throw DbError(u"Item cannot be found in the collection: %1"_s.arg(captionOrField));
    return c;
}

GridColumn &DataGrid::column(int index) { return m_model->column(index); }
GridColumn &DataGrid::column(const QString &captionOrField) { return m_model->column(requireColumn(captionOrField)); }

void DataGrid::setValueItems(const QString &captionOrField, const QList<GridValueItem> &items, bool translate)
{
    GridColumn &c = column(captionOrField);
    c.valueItems = items;
    c.translate = translate;
    m_view->viewport()->update();
}

void DataGrid::clearValueItems(const QString &captionOrField)
{
    column(captionOrField).valueItems.clear();
    m_view->viewport()->update();
}

void DataGrid::setColumnVisible(const QString &captionOrField, bool visible)
{
    const int c = requireColumn(captionOrField);
    m_model->column(c).visible = visible;
    m_view->setColumnHidden(c, !visible);
    applyFrozen();
}

void DataGrid::setFooter(const QString &captionOrField, const QString &text)
{
    column(captionOrField).footer(text);
    // a total past what money holds shows that it cannot be shown, and is told with the rows behind it
    const QString &figure = column(captionOrField).footerFigure;
    if ((!figure.isEmpty() && !MoneyRange::fits(figure.toDouble())) || text == MoneyRange::unshown()) {
        const int c = requireColumn(captionOrField);
        MoneyRange::tellUnshownTotal(column(c).caption + u"合计"_s, rowsBehindTotal(c));
    }
    showFooterFigures();
    m_footer->refresh();
    applyColumnsToView();   // the column grows to its footer
}

void DataGrid::setFootersVisible(bool on)
{
    m_footer->setVisible(on);
    applyColumnsToView();
}

Qt::Alignment DataGrid::footerAlignment(int c) const
{
    const GridColumn &col = m_model->columns().at(c);
    if (const Qt::Alignment own = col.alignment & Qt::AlignHorizontal_Mask)
        return own;
    // under numbers, or a number itself: right-aligned as the numbers are
    bool number = false;
    QString t = col.footerText.trimmed();
    t.remove(u',');
    if (t.endsWith(u'%'))
        t.chop(1);
    t.toDouble(&number);
    if (number)
        return Qt::AlignRight;
    for (int r = 0; r < qMin(m_model->rowCount(), 20); ++r) {
        const QVariant a = m_model->index(r, c).data(Qt::TextAlignmentRole);
        if (a.isValid())
            return (Qt::Alignment(a.toInt()) & Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft;
    }
    return Qt::AlignLeft;
}
bool DataGrid::footersVisible() const { return !m_footer->isHidden(); }

void DataGrid::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    m_view->setAccessibleName(caption.isEmpty() ? window()->windowTitle() : caption);
}

void DataGrid::setNothingFoundText(const QString &text)
{
    if (!m_nothing) {
        m_nothing = new QLabel(m_view->viewport());
        m_nothing->setAlignment(Qt::AlignCenter);
        m_nothing->setWordWrap(true);
        m_nothing->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_view->viewport()->installEventFilter(this);
        connect(this, &DataGrid::positionChanged, this, &DataGrid::showNothingFound);
    }
    m_nothing->setText(text);
    m_nothing->setAccessibleName(text);
    showNothingFound();
}

void DataGrid::showNothingFound()
{
    m_nothing->setGeometry(m_view->viewport()->rect());
    m_nothing->setVisible(!m_nothing->text().isEmpty() && m_model->recordset().isOpen() && rowCount() == 0);
}

void DataGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // declared columns are set up as the window loads, before any query gives them rows
    runColumnSetup(false);
    // a grid without a caption of its own is named by its window
    if (m_view->accessibleName().isEmpty())
        m_view->setAccessibleName(window()->windowTitle());
}

QString DataGrid::caption() const { return m_caption->text(); }

// ---- flags

void DataGrid::setAllowAdd(bool on)
{
    m_declaredAdd = on;
    applyAllowFlags();
}

void DataGrid::setAllowChange(bool on)
{
    m_declaredChange = on;
    applyAllowFlags();
}

void DataGrid::setAllowDelete(bool on)
{
    m_declaredDelete = on;
    applyAllowFlags();
}

// what the window allows, as far as the master row allows it: a detail grid takes nothing while
// its master has no written row
void DataGrid::applyAllowFlags()
{
    m_allowAdd = m_declaredAdd && m_masterSaved;
    m_allowChange = m_declaredChange && m_masterSaved;
    m_allowDelete = m_declaredDelete && m_masterSaved;
    m_model->setNewRowLine(m_allowAdd);
    if (std::exchange(m_model->editable, m_allowChange) != m_allowChange && recordset().isOpen()) {
        // an amount finer than a fen shows as stored only where the grid takes edits: the texts changed (footers too)
        fitColumnWidths();
        m_view->viewport()->update();
    }
}

void DataGrid::setReadOnly(bool on)
{
    setAllowAdd(!on);
    setAllowChange(!on);
    setAllowDelete(!on);
}

// ---- value lists from queries

void DataGrid::loadValueLists()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        GridColumn &col = m_model->column(c);
        if (col.valuesSql.isEmpty())
            continue;
        QList<GridValueItem> items;
        try {
            items = GridValues::fromQuery(col.valuesSql, col.valuesParams);
        } catch (const DbError &e) {
            Messages::error(this, u"读取列表出错"_s, e.text());
        }
        col.valueItems = items;
    }
}

void DataGrid::reloadValueLists()
{
    loadValueLists();
    m_view->viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

// ---- master/detail

void DataGrid::rowChange(int previousRow)
{
    if (m_rowChange)
        m_rowChange(previousRow);
    Q_EMIT rowChanged();
}

void DataGrid::setMaster(DataGrid *master, const MasterLink &link)
{
    for (const QString &name : {link.detailTable, link.detailKey, link.detailId,
                                link.order.isEmpty() ? link.detailId : link.order})
        if (!Database::isPlainIdentifier(name))
            throw DbError(u"bad detail link: %1"_s.arg(name));
    m_link = link;
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    if (master) {
        master->m_details.append(this);
        connect(master, &DataGrid::rowChanged, this, &DataGrid::followMaster);
    }
}

void DataGrid::followMaster()
{
    if (!m_master)
        return;
    const int row = m_master->currentRow();
    const QVariant key = row >= 0 ? m_master->value(m_link.masterKey) : QVariant();
    // a typed key of a row not yet written is no master yet
    showDetailsOf(key, m_master->rowSaved(m_link.masterKey) && !m_master->recordset().isRowNew(row));
}

void DataGrid::reloadDetails()
{
    if (m_master)
        followMaster();
    else
        showDetailsOf(m_masterKey, m_masterSaved);
}

bool DataGrid::rowSaved(const QString &keyField) const
{
    if (currentRow() < 0)
        return false;
    const QString key = value(keyField).toString().trimmed();
    return !key.isEmpty() && key != u"0"_s;
}

void DataGrid::showDetailsOf(const QVariant &key, bool saved)
{
    // the rows of the master left are written before the new row line goes; where the manager goes back
    // to a row refused, the master goes back to the row these details are of
    if (recordset().isOpen() && !leaveRows()) {
        if (m_master) {
            const int field = m_master->recordset().fieldIndex(m_link.masterKey);
            for (int r = 0; field >= 0 && r < m_master->rowCount(); ++r)
                if (m_master->recordset().valueAt(r, field) == m_masterKey) {
                    m_master->m_guard = true;
                    m_master->setCurrentRow(r);
                    m_master->m_guard = false;
                    m_master->recordset().setAbsolutePosition(r + 1);
                    Q_EMIT m_master->positionChanged();
                    break;
                }
        }
        return;
    }
    m_masterKey = key;
    m_masterSaved = saved && !key.isNull() && !key.toString().trimmed().isEmpty() && key.toString() != u"0"_s;
    applyAllowFlags();
    QString sql = u"Select * From %1 Where %2=?"_s.arg(m_link.detailTable, m_link.detailKey);
    if (!m_link.condition.isEmpty())
        sql += u" And ("_s + m_link.condition + u')';
    sql += u" Order By "_s + (m_link.order.isEmpty() ? m_link.detailId : m_link.order);
    try {
        setRecordset(DBConn().queryEditable(sql, m_link.detailTable, m_link.detailId,
                                            // no master: a null key, which matches no detail on either database
                                            QVariantList{key.toString().trimmed().isEmpty() ? QVariant() : key} + m_link.conditionParams));
    } catch (const DbError &e) {
        Messages::error(this, u"读取明细出错"_s, e.text());
    }
}

void DataGrid::addDetailGuards(GridDelete &e)
{
    QList<std::function<QString()>> checks;
    for (const QPointer<DataGrid> &d : std::as_const(m_details)) {
        if (!d)
            continue;
        const MasterLink link = d->m_link;
        if (link.hasDetailsMessage.isEmpty())
            continue;
        const QVariant key = value(link.masterKey);
        checks.append([link, key] {
            // looked at with the delete, under the write lock: no detail row can come in between
            QString sql = u"Select %1 From %2 Where %3=?"_s
                              .arg(link.detailId, DBConn().dialect().lockedTable(link.detailTable), link.detailKey);
            if (!link.condition.isEmpty())
                sql += u" And ("_s + link.condition + u')';
            const Recordset rs = DBConn().query(sql, QVariantList{key} + link.conditionParams);
            return rs.isEmpty() ? QString() : link.hasDetailsMessage;
        });
    }
    if (const auto held = keptGuard(e.row, false))
        checks.append(held);
    if (checks.isEmpty())
        return;
    if (e.recheck)
        checks.append(e.recheck);
    e.recheck = [checks] {
        for (const auto &check : checks)
            if (const QString refusal = check(); !refusal.isEmpty())
                return refusal;
        return QString();
    };
}

std::function<QString()> DataGrid::keptGuard(int row, bool update, const QString &field, const QVariant &typed) const
{
    const Recordset &rs = m_model->recordset();
    if (row < 0 || row >= rs.recordCount() || !rs.isEditable() || rs.isRowNew(row))
        return {};
    for (const References::Reference &r : References::kept()) {
        const int f = rs.fieldIndex(r.refColumn);
        if (f < 0 || rs.baseTable().compare(r.refTable, Qt::CaseInsensitive) != 0
            || (!field.isEmpty() && field.compare(r.refColumn, Qt::CaseInsensitive) != 0))
            continue;
        const QVariant stored = rs.keyField().compare(r.refColumn, Qt::CaseInsensitive) == 0 ? rs.storedKeyAt(row)
                                                                                              : rs.valueAt(row, f);
        const QVariant code = typed.isValid() ? typed : rs.valueAt(row, f);
        if (update && Collation::equal(stored.toString().trimmed(), code.toString().trimmed()))
            return {};   // the code stays
        QString caption;
        for (const GridColumn &col : m_model->columns())
            if (col.visible && col.field.compare(r.refColumn, Qt::CaseInsensitive) == 0)
                caption = col.caption;
        return [table = r.refTable, column = r.refColumn, stored, update, caption] {
            const auto refused = References::keptRefusal(DBConn(), table, column, stored, update, caption);
            return refused ? refused->text() : QString();
        };
    }
    return {};
}

// ---- data source

void DataGrid::setRecordset(const Recordset &rs)
{
    // edited rows are written before the grid shows other rows; a row refused goes only as the manager
    // chooses, else the rows shown stay
    const int written = m_written;
    if (recordset().isOpen() && !leaveRows())
        return;
    // the same editable list read anew keeps the manager's record (a recordset the caller placed
    // elsewhere than its first row keeps that); read before the rows just written were, it is read again
    Place p = place();
    const bool same = rs.isEditable() && recordset().isOpen() && recordset().isEditable()
        && recordset().baseTable().compare(rs.baseTable(), Qt::CaseInsensitive) == 0;
    Recordset shown = rs;
    if (same && m_written != written && shown.absolutePosition() <= 1)
        shown.requery();
    m_told = {};
    m_guard = true;
    m_model->setRecordset(shown);
    applyRequired();
    applyColumnsToView();
    loadValueLists();
    runColumnSetup(true);
    fitColumnWidths();
    m_guard = false;
    if (!same || recordset().absolutePosition() > 1 || (!p.newLine && !findPlace(p, false)))
        p.newLine = false;
    showAt(p);
    tellUnshownFigures();
    // the window makes room for the rows and columns now in, once they are laid out
    if (isVisible())
        QMetaObject::invokeMethod(this, [this] { Placement::growForRows(window()); }, Qt::QueuedConnection);
}

void DataGrid::runColumnSetup(bool loading)
{
    if (!m_columnSetup || m_model->columnCount() == 0)
        return;
    if (m_setupEveryLoad ? !loading : m_setupFor == m_model->columnsBuilt())
        return;
    m_setupFor = m_model->columnsBuilt();
    m_columnSetup();
}

namespace {
// the widths of texts in one font, remembered: a list loaded again measures nothing anew
struct TextWidths {
    QFontMetrics metrics;
    QHash<QString, int> *known;
    explicit TextWidths(const QFont &font) : metrics(font)
    {
        static QHash<QString, QHash<QString, int>> byFont;
        known = &byFont[font.key()];
        if (known->size() > 50000)
            known->clear();
    }
    int of(const QString &text)
    {
        if (auto it = known->constFind(text); it != known->constEnd())
            return *it;
        return *known->insert(text, metrics.horizontalAdvance(text));
    }
};
}

void DataGrid::fitColumnWidths()
{
    // every column shows its whole caption and its widest value in the loaded rows (up to a third of the
    // grid); a column the manager resized keeps his width
    TextWidths body(m_view->font());
    TextWidths head(m_view->horizontalHeader()->font());
    m_fittedWidths.clear();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn &col = m_model->column(c);
        if (!col.visible || m_ownWidths.contains(c))
            continue;
        int w = head.of(col.caption) + 20;
        // every row counts; only the texts likely to be the widest are formatted and measured
        for (const QString &t : m_model->widestTexts(c))
            w = qMax(w, body.of(t) + 14);
        if (col.hasButton)
            w += 20;
        m_fittedWidths.insert(c, qMax(40, w));
    }
    applyColumnsToView();
}

void DataGrid::noteOwnWidth(int column)
{
    if (m_headerPressed)
        m_ownWidths.insert(column);
}

Recordset &DataGrid::recordset() { return m_model->recordset(); }

void DataGrid::refresh()
{
    // the recordset's current record, in the column the manager is in
    Place p;
    p.column = currentColumn();
    p.newLine = isOnNewRowLine();
    dropRefusedLine();
    showAt(p);
}

void DataGrid::showAt(const Place &p)
{
    m_guard = true;
    const int pos = recordset().absolutePosition();
    m_model->reload();
    applyColumnsToView();
    const int column = p.column >= 0 && p.column < columnCount() ? p.column : 0;
    QModelIndex at;
    if (p.newLine && m_model->hasNewRowLine())
        at = m_model->index(m_model->rowCount() - 1, column);
    else if (pos > 0)
        at = m_model->index(pos - 1, column);
    if (at.isValid()) {
        m_view->setCurrentIndex(at);
        viewOf(column)->scrollTo(at);
    }
    m_guard = false;
    Q_EMIT positionChanged();
    rowChange(-1);
}

DataGrid::Place DataGrid::place() const
{
    Place p;
    p.column = currentColumn();
    p.newLine = isOnNewRowLine();
    const Recordset &rs = m_model->recordset();
    const int row = currentRow();
    if (row < 0 || row >= rs.recordCount())
        return p;
    p.storageRow = rs.sourceRow(row);
    const QStringList key = rs.keyField().isEmpty() ? rs.fieldNames() : rs.keyField().split(u',');
    for (const QString &name : key) {
        const int f = rs.fieldIndex(name.trimmed());
        const QVariant v = f >= 0 ? rs.valueAt(row, f) : QVariant();
        if (f < 0 || (v.isNull() && !rs.keyField().isEmpty())) {   // a record not written has no key yet
            p.fields.clear();
            p.values.clear();
            break;
        }
        p.fields << name.trimmed();
        p.values << v;
    }
    return p;
}

bool DataGrid::findPlace(const Place &p, bool sameRows)
{
    Recordset &rs = recordset();
    int found = -1;
    if (sameRows && p.storageRow >= 0) {
        for (int r = 0; r < rs.recordCount() && found < 0; ++r)
            if (rs.sourceRow(r) == p.storageRow)
                found = r;
    } else if (!p.fields.isEmpty()) {
        QList<int> fields;
        for (const QString &name : p.fields)
            if (const int f = rs.fieldIndex(name); f >= 0)
                fields << f;
            else
                return false;
        for (int r = 0; r < rs.recordCount() && found < 0; ++r) {
            bool same = true;
            for (qsizetype k = 0; k < fields.size() && same; ++k)
                same = rs.valueAt(r, fields.at(k)) == p.values.at(k);
            if (same)
                found = r;
        }
    }
    if (found < 0)
        return false;
    rs.setAbsolutePosition(found + 1);
    return true;
}

void DataGrid::dropRefusedLine()
{
    if (!m_dropping.isValid())
        return;
    const int line = m_dropping.row();
    m_dropping = QPersistentModelIndex();
    if (line >= 0 && line < rowCount() && recordset().isRowNew(line)) {
        m_guard = true;
        m_model->dropNewRecord(line);
        m_guard = false;
    }
}

void DataGrid::requery(const QString &findCriteria)
{
    if (!leaveRows())
        return;
    Place p = place();
    Recordset &rs = recordset();
    rs.requery();
    bool found = false;
    if (!findCriteria.isEmpty() && !rs.isEmpty()) {
        try {
            found = rs.find(findCriteria);
        } catch (const DbError &) {
            found = false;
        }
    } else {
        found = findPlace(p, false);
    }
    if (!found && !rs.isEmpty())
        rs.moveFirst();
    p.newLine = p.newLine && findCriteria.isEmpty();
    showAt(p);
    tellUnshownFigures();
}

void DataGrid::setCodes(const QHash<QString, QString> &held)
{
    m_codes.clear();
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        m_codes.insert(it.key().toLower(), it.value());
}

QString DataGrid::rowNamed(int row) const
{
    const Recordset &rs = m_model->recordset();
    const QList<GridColumn> &cols = m_model->columns();
    // by its codes where it holds them (each field as the code it holds), else as the list shows it
    QStringList fields = rs.fieldNames();
    for (QString &f : fields)
        f = m_codes.value(f.toLower(), f);
    QString name = MoneyRange::rowName(fields, [&](int i) { return rs.valueAt(row, i); }, rs.baseTable());
    if (name.isEmpty() || name.startsWith(u"序号 "_s)) {
        for (int c = 0; c < cols.size(); ++c) {
            const int f = m_model->fieldOf(c);
            if (cols.at(c).visible && f >= 0 && !cols.at(c).secret && rs.fieldType(f) != u"real"_s && rs.fieldType(f) != u"money"_s
                && rs.fieldType(f) != u"float"_s) {
                if (const QString shown = m_model->shown(row, c).trimmed(); !shown.isEmpty())
                    name = cols.at(c).caption.trimmed() + u' ' + shown;
                break;
            }
        }
    }
    return name.isEmpty() ? u"第 %1 行"_s.arg(row + 1) : name;
}

QStringList DataGrid::rowsBehindTotal(int column) const
{
    const Recordset &rs = m_model->recordset();
    const int f = m_model->fieldOf(column);
    if (!rs.isOpen() || f < 0)
        return {};
    QList<std::pair<double, QString>> figures;
    for (int r = 0; r < rs.recordCount(); ++r)
        if (const double v = rs.valueAt(r, f).toDouble(); MoneyRange::nearRange(v))
            figures.append({v, rowNamed(r)});
    return MoneyRange::rowsBehind(figures, m_model->columns().at(column).caption);
}

void DataGrid::tellUnshownFigures()
{
    const Recordset &rs = m_model->recordset();
    if (!rs.isOpen())
        return;
    const QList<GridColumn> &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        if (!cols.at(c).visible)
            continue;
        QStringList rows;
        for (int row : rs.rowsPastMoneyRange(m_model->fieldOf(c), std::numeric_limits<int>::max()))
            rows << u"%1 的%2"_s.arg(rowNamed(row), cols.at(c).caption);
        for (const QString &row : MoneyRange::someOf(rows, 10, cols.at(c).caption))
            MoneyRange::tellUnshown(row);
    }
}

// ---- current row

int DataGrid::rowCount() const { return m_model->recordset().recordCount(); }

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid() || m_model->isNewRowLine(i.row()))
        return -1;
    return i.row();
}

bool DataGrid::hasCurrentRow() const
{
    const int row = m_pendingRow >= 0 ? m_pendingRow : currentRow();
    return row >= 0 && row < rowCount();
}

int DataGrid::currentColumn() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() : -1;
}

bool DataGrid::isOnNewRowLine() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() && m_model->isNewRowLine(i.row());
}

bool DataGrid::startNewRow()
{
    if (isOnNewRowLine()) {
        const int row = m_view->currentIndex().row();
        m_model->addRecordAt(row);
        recordset().setAbsolutePosition(row + 1);
        Q_EMIT positionChanged();
    }
    return currentRow() >= 0;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex idx = m_model->index(row, qMax(0, currentColumn()));
    m_view->setCurrentIndex(idx);
    m_view->scrollTo(idx);
}

void DataGrid::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_guard)
        return;
    const int prevRow = previous.isValid() ? previous.row() : -1;
    if (current.isValid() && previous.isValid() && current.row() != prevRow && prevRow < rowCount()
        && recordset().isRowDirty(prevRow)) {
        // the row is left: write it; on failure it stays current (a write refused by the edit that
        // ended with this move is not tried again)
        m_leaving = true;
        const bool written = prevRow != m_justRefused && writeRowAt(prevRow);
        m_leaving = false;
        // refused by the edit this move ended, in words already told: told again, as the row is left
        if (prevRow == m_justRefused && m_justRefusedQuiet && m_told.row == prevRow) {
            m_justRefusedQuiet = false;
            Messages::critical(this, m_told.text);
        }
        if (!written) {
            m_guard = true;
            m_view->setCurrentIndex(previous);
            m_guard = false;
            // the click or key that left the row marks its cell after this: the mark goes back to the
            // refused row's cell, where the cursor is
            QMetaObject::invokeMethod(this, [this, at = QPersistentModelIndex(previous)] {
                if (at.isValid() && m_view->currentIndex() == at)
                    m_view->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
            }, Qt::QueuedConnection);
            return;
        }
    }
    if (current.isValid() && !m_model->isNewRowLine(current.row()))
        recordset().setAbsolutePosition(current.row() + 1);
    // the keys go to the part of a split list that shows the current cell
    if (m_frozen && current.isValid() && previous.isValid()) {
        QTableView *shows = viewOf(current.column());
        QTableView *other = shows == m_view ? m_frozen : m_view;
        if (other->hasFocus())
            shows->setFocus();
    }
    if (current.row() != prevRow) {
        m_told = {};
        m_view->viewport()->update();   // cell buttons and the row mark follow the current row
        if (m_frozen)
            m_frozen->viewport()->update();
    }
    Q_EMIT positionChanged();
    rowChange(prevRow);
}

// ---- cells

QVariant DataGrid::valueAt(int row, const QString &captionOrField) const
{
    const int c = requireColumn(captionOrField);
    if (row == m_pendingRow && c == m_pendingCol)
        return m_pendingValue;
    if (row < 0 || row >= rowCount())
        throw NoCurrentRow();
    return m_model->stored(row, c);
}

QString DataGrid::textAt(int row, const QString &captionOrField) const
{
    const int c = requireColumn(captionOrField);
    return m_model->textOf(c, valueAt(row, captionOrField), row);
}

QVariant DataGrid::value(const QString &captionOrField) const
{
    return valueAt(m_pendingRow >= 0 ? m_pendingRow : currentRow(), captionOrField);
}

QVariant DataGrid::currentValue(const QString &captionOrField) const
{
    return m_pendingRow >= 0 || currentRow() >= 0 ? value(captionOrField) : QVariant();
}

QString DataGrid::text(const QString &captionOrField) const
{
    return textAt(m_pendingRow >= 0 ? m_pendingRow : currentRow(), captionOrField);
}

void DataGrid::setValue(const QString &captionOrField, const QVariant &v)
{
    const int c = requireColumn(captionOrField);
    const int row = m_pendingRow >= 0 ? m_pendingRow : currentRow();
    if (row < 0)
        throw NoCurrentRow();
    if (row == m_pendingRow && c == m_pendingCol)
        m_pendingValue = v;
    else
        m_model->setStored(row, c, v);
}

std::optional<QString> DataGrid::numberRefusal(const GridCellUpdate &e) const
{
    const BaseSchema::Column *c = numberColumn(e.column);
    if (!c)
        return std::nullopt;
    const NumberRule::Fit f = NumberRule::typed(c->type, e.newValue, c->domain);
    if (f)
        return std::nullopt;
    return NumberRule::message(e.caption, f);
}

bool DataGrid::refuseCell(int row, int column, bool newLine, const QString &message)
{
    // The box comes first, while the editor and the line are as the manager left them: its event loop
    // runs inside the editor's own key or focus event, so nothing under that event may go before it ends.
    // A new record refused at its first cell is no record: it is not written when the row is left and goes
    // once the edit is over. The cursor then goes back to the refused cell, whatever key or click ended
    // the edit, so that what is typed next lands in the line refused.
    m_refusing = true;
    const QPersistentModelIndex at(m_model->index(row, column));
    if (newLine)
        m_dropping = at;
    else
        m_model->refreshRow(row);
    if (!message.isEmpty())
        Messages::show(this, message, QString(), Messages::Information);
    QMetaObject::invokeMethod(this, [this, at, column, newLine] {
        m_refusing = false;
        int line = at.isValid() ? at.row() : -1;
        if (newLine) {
            m_dropping = QPersistentModelIndex();
            if (line >= 0 && line < rowCount() && recordset().isRowNew(line)) {
                m_guard = true;
                m_model->dropNewRecord(line);
                m_guard = false;
            }
            line = m_model->hasNewRowLine() ? m_model->rowCount() - 1 : -1;
        }
        if (line >= 0 && column < columnCount())
            placeCursor(line, column);
        Q_EMIT positionChanged();
    }, Qt::QueuedConnection);
    return false;
}

void DataGrid::placeCursor(int row, int column)
{
    const QModelIndex idx = m_model->index(row, column);
    QTableView *v = viewOf(column);
    if (!idx.isValid() || v->currentIndex() == idx)
        return;
    if (static_cast<GridView *>(v)->isEditing())
        return;   // the manager is typing somewhere already
    v->setCurrentIndex(idx);
    v->scrollTo(idx);
}

QString DataGrid::zeroWhileRefusal(int row, const QString &caption, const BaseSchema::Column &number, const QVariant &value) const
{
    const auto fieldColumn = [this](const QString &field) {
        const auto &cols = m_model->columns();
        for (int c = 0; c < cols.size(); ++c)
            if (!cols.at(c).field.isEmpty() && cols.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    const auto amountAt = [&](int c) {
        const QVariant v = m_model->stored(row, c);
        return v.isNull() ? 0.0 : v.toDouble();
    };
    const double x = value.isNull() ? 0.0 : value.toDouble();
    // a zero while a column it stands for is above zero
    if (!value.isNull() && x == 0)
        for (const QString &other : number.domain.zeroWhile)
            if (const int c = fieldColumn(other); c >= 0 && amountAt(c) > 0)
                return NumberRule::message(caption, {NumberRule::Problem::NotAboveZero, {}, {}});
    // a column above zero while one that stands for it is zero
    if (x > 0)
        if (const BaseSchema::Table *t = BaseSchema::find(m_model->recordset().baseTable()))
            for (const BaseSchema::Column &c : t->columns) {
                const bool names = std::any_of(c.domain.zeroWhile.begin(), c.domain.zeroWhile.end(), [&](const QString &f) {
                    return f.compare(number.name, Qt::CaseInsensitive) == 0;
                });
                if (const int k = names ? fieldColumn(c.name) : -1; k >= 0 && amountAt(k) == 0)
                    return u"%1为零时%2不能大于零，请先输入%1！"_s.arg(m_model->column(k).caption, caption);
            }
    return QString();
}

const BaseSchema::Column *DataGrid::numberColumn(int column) const
{
    const Recordset &rs = m_model->recordset();
    const QString field = m_model->column(column).field;
    if (field.isEmpty() || !rs.isEditable())
        return nullptr;
    if (const BaseSchema::Table *t = BaseSchema::find(rs.baseTable()))
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return c.type != u"id"_s && NumberRule::applies(c.type) ? &c : nullptr;
    return nullptr;
}

bool DataGrid::isDateTimeColumn(int column) const
{
    const Recordset &rs = m_model->recordset();
    const QString field = m_model->column(column).field;
    if (field.isEmpty() || !rs.isEditable())
        return false;
    if (const BaseSchema::Table *t = BaseSchema::find(rs.baseTable()))
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return SqlGuard::isDateTimeType(c.type);
    return false;
}

QString DataGrid::numberType(int column) const
{
    const BaseSchema::Column *c = numberColumn(column);
    return c ? c->type : QString();
}

bool DataGrid::commitCell(int row, int column, const QVariant &v)
{
    // an editor that loses the focus to a handler's message box commits again: that commit is
    // the same edit, already being decided
    if (m_committing)
        return false;
    struct Committing {
        bool &flag;
        explicit Committing(bool &f) : flag(f) { flag = true; }
        ~Committing() { flag = false; }
    } committing(m_committing);
    const GridColumn &col = m_model->column(column);
    GridCellUpdate e;
    e.column = column;
    e.caption = col.caption;
    e.field = col.field;
    const bool newLine = m_model->isNewRowLine(row);
    e.oldValue = newLine ? QVariant() : m_model->stored(row, column);
    e.newValue = v;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && !e.oldValue.isNull()
        && e.oldValue.typeId() != QMetaType::QString)
        e.newValue = QVariant();   // an emptied number cell holds nothing
    if (newLine) {
        // the record exists from its first edit on
        m_model->setStored(row, column, e.oldValue);
        recordset().setAbsolutePosition(row + 1);
    }
    if (const int f = m_model->fieldOf(column); f >= 0)
        e.newValue = recordset().codeAsTyped(row, f, e.newValue);   // what the handler checks is the code written
    // a number its column cannot hold, or finer than its domain counts, is refused in this cell before the
    // window's handler reads or copies it (the row keeps its other edits); a text that is no number meets
    // the handler's check first
    const BaseSchema::Column *number = numberColumn(column);
    if (number) {
        NumberRule::Domain fine;
        fine.whole = number->domain.whole;
        fine.scale = number->domain.scale;
        const NumberRule::Fit f = NumberRule::typed(number->type, e.newValue, fine);
        if (!f && f.problem != NumberRule::Problem::NotNumber)
            return refuseCell(row, column, newLine, NumberRule::message(col.caption, f));
    }
    // a date-time column takes a date-time: a text that reads as none is refused in this cell too
    if (!number && e.newValue.typeId() == QMetaType::QString && !e.newValue.toString().trimmed().isEmpty()
        && isDateTimeColumn(column) && !TextUtil::parseDateTime(e.newValue.toString().trimmed()))
        return refuseCell(row, column, newLine, u"%1不是有效的日期，请重输！"_s.arg(col.caption));
    // the row as the handler found it: a value the domain refuses (or a held code) after the handler takes
    // back what the handler filled in or stamped too
    Recordset &rs = m_model->recordset();
    QVariantList before;
    if (!newLine)
        for (int f = 0; f < rs.fieldCount(); ++f)
            before << rs.valueAt(row, f);
    const auto refuseAfterHandler = [&](const QString &message) {
        for (int f = 0; f < before.size(); ++f)
            if (rs.valueAt(row, f) != before.at(f))
                rs.setValueAt(row, f, before.at(f));
        return refuseCell(row, column, newLine, message);
    };
    if (m_beforeUpdate) {
        m_pendingRow = row;
        m_pendingCol = column;
        m_pendingValue = e.newValue;
        try {
            m_beforeUpdate(e);
        } catch (...) {
            m_pendingRow = m_pendingCol = -1;
            throw;
        }
        if (!e.cancel)
            e.newValue = m_pendingValue;
        m_pendingRow = m_pendingCol = -1;
        if (e.cancel)
            return refuseCell(row, column, newLine, QString());   // the handler has told its own refusal
    }
    // what the handler let through, as the column keeps it and its domain takes it (after the handler,
    // whose own check of a sign or a zero speaks first)
    if (number) {
        const NumberRule::Fit f = NumberRule::throughDouble(number->type, NumberRule::typed(number->type, e.newValue, number->domain));
        if (!f)
            return refuseAfterHandler(NumberRule::message(col.caption, f));
        e.newValue = f.value;
        if (const QString why = zeroWhileRefusal(row, col.caption, *number, e.newValue); !why.isEmpty())
            return refuseAfterHandler(why);
    }
    // a code that rows of other tables hold (References::kept) stays: refused as it is typed
    if (!newLine && !col.field.isEmpty())
        if (const auto held = keptGuard(row, true, col.field, e.newValue))
            if (const QString refusal = held(); !refusal.isEmpty())
                return refuseAfterHandler(refusal);
    m_model->setStored(row, column, e.newValue);
    if (m_told.row == row && !m_told.field.isEmpty() && m_told.field.compare(col.field, Qt::CaseInsensitive) == 0)
        m_told = {};   // the refused cell typed anew: a refusal of it is news
    if (m_afterUpdate)
        m_afterUpdate(e);
    if (m_autoStamp && row == currentRow())
        operatorStamp(m_stampServerClock);
    Q_EMIT positionChanged();
    return true;
}

void DataGrid::commitEditor()
{
    // closing the persistent editor of the current cell commits it
    for (QTableView *v : {m_view, m_frozen}) {
        if (!v || !static_cast<GridView *>(v)->isEditing())
            continue;
        QWidget *focus = QApplication::focusWidget();
        if (focus && v->viewport()->isAncestorOf(focus) && !(v == m_view && m_frozen && m_frozen->isAncestorOf(focus))) {
            QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, focus));
            QMetaObject::invokeMethod(v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, focus),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
}

// ---- writing

bool DataGrid::reportWriteError(int row, const QString &text, const QString &field, bool missing)
{
    // the key or click that goes on from the row meets this refusal: it is told once
    if (m_justRefused < 0)
        QMetaObject::invokeMethod(this, [this] { m_justRefused = -1; }, Qt::QueuedConnection);
    m_justRefused = row;
    GridDataError e{row, text};
    if (m_dataError)
        m_dataError(e);
    // A row refused in the same words as when it was last told is told again only as the manager tries
    // to leave it: a grid that writes each cell at once refuses it again at every cell typed in it
    const bool again = m_told.row == row && m_told.text == e.text && !m_leaving;
    m_justRefusedQuiet = again;
    // (leaveRows tells it with its question)
    if (!e.text.isEmpty() && !again && !m_settling)   // a handler that told it already empties it
        Messages::critical(this, e.text);
    if (!e.text.isEmpty())
        m_told = {row, e.text, field};
    // a value missing: the cursor goes to its cell in the row, once the key or click that met the
    // refusal is over (unless the manager is typing in the row already)
    if (const int c = missing ? columnIndex(field) : -1; c >= 0 && m_model->column(c).visible)
        QMetaObject::invokeMethod(this, [this, c, at = QPersistentModelIndex(m_model->index(row, 0))] {
            if (at.isValid() && m_view->currentIndex().row() == at.row())
                placeCursor(at.row(), c);
        }, Qt::QueuedConnection);
    return false;
}

bool DataGrid::writeRowAt(int row)
{
    Recordset &rs = recordset();
    if (row < 0 || row >= rs.recordCount() || !rs.isRowDirty(row))
        return true;
    if (m_dropping.isValid() && m_dropping.row() == row)
        return true;   // refused at its first cell: no record
    m_changedMeanwhile = false;
    try {
        const auto held = keptGuard(row, true);
        if (m_withWrite || held) {
            Transaction tx;
            if (held)
                if (const QString refusal = held(); !refusal.isEmpty())
                    throw DbError(refusal);
            if (m_withWrite)
                m_withWrite(row);
            rs.updateAt(row);
            tx.commit();
        } else {
            rs.updateAt(row);
        }
    } catch (const DbConflict &e) {
        // another station changed the row: nothing was written, the row shows what is stored now
        m_changedMeanwhile = true;
        m_model->refreshRow(row);
        return reportWriteError(row, e.text());
    } catch (const TextRefused &e) {
        const int c = columnIndex(e.column());
        return reportWriteError(row, e.message(c >= 0 ? m_model->column(c).caption : QString()), e.column());
    } catch (const CodeTaken &e) {
        return reportWriteError(row, e.message(captionOf(e.column())), e.column());
    } catch (const ValueRequired &e) {
        const QString caption = captionOf(e.column());
        return reportWriteError(row, caption.isEmpty() ? e.text() : e.message(caption), e.column(), true);
    } catch (const NumberRefused &e) {
        const int c = columnIndex(e.column());
        return reportWriteError(row, e.message(c >= 0 ? m_model->column(c).caption : QString()), e.column());
    } catch (MoneyOverflow &e) {
        // a figure past what money holds that the row holds: named by the row and the column's caption
        if (!e.field().isEmpty()) {
            const int c = columnIndex(e.field());
            e.named(rowNamed(row), c >= 0 ? m_model->column(c).caption : QString());
        }
        return reportWriteError(row, e.text());
    } catch (const DbError &e) {
        return reportWriteError(row, e.text());
    }
    ++m_written;
    m_model->refreshRow(row);
    if (m_told.row == row)
        m_told = {};
    if (row == currentRow()) {
        // a master row just written opens its detail grids
        for (const QPointer<DataGrid> &d : std::as_const(m_details))
            if (d && d->m_master == this && !d->m_masterSaved)
                d->followMaster();
    }
    return true;
}

QString DataGrid::captionOf(const QString &field) const
{
    QString caption;
    for (const GridColumn &col : m_model->columns())
        if (col.field.compare(field, Qt::CaseInsensitive) == 0 && (caption.isEmpty() || col.visible)) {
            caption = col.caption;
            if (col.visible)
                break;
        }
    return caption;
}

bool DataGrid::takeBackRow() { return takeBackRowAt(currentRow()); }

bool DataGrid::leaveRows()
{
    if (!recordset().isOpen())
        return true;
    commitEditor();
    dropRefusedLine();
    Recordset &rs = recordset();
    // a row written or dropped is clean: each pass settles one, the current row first
    while (rs.hasDirtyRows()) {
        int row = currentRow();
        for (int r = 0; (row < 0 || !rs.isRowDirty(row)) && r < rs.recordCount(); ++r)
            row = r;
        if (row < 0 || !rs.isRowDirty(row))
            break;
        m_settling = true;
        const bool written = writeRowAt(row);
        m_settling = false;
        if (written) {
            if (rs.isRowDirty(row))
                break;   // a row the grid does not write (a line refused at its first cell, going)
            continue;
        }
        const QString why = m_told.row == row ? m_told.text : QString();
        m_guard = true;
        setCurrentRow(row);
        m_guard = false;
        rs.setAbsolutePosition(row + 1);
        Q_EMIT positionChanged();
        const QString ask = (why.isEmpty() ? QString() : why + u"\n\n"_s)
            + u"这一行的修改还没有保存。选“是”回到这一行修改，选“否”放弃这一行的修改。"_s;
        if (Messages::question(this, ask))
            return false;
        takeBackRowAt(row);
    }
    return true;
}

bool DataGrid::takeBackRowAt(int row)
{
    Recordset &rs = recordset();
    if (row < 0 || !rs.isRowDirty(row))
        return false;
    m_told = {};
    m_guard = true;
    if (rs.isRowNew(row)) {
        m_model->dropNewRecord(row);
    } else {
        rs.setAbsolutePosition(row + 1);
        rs.cancelUpdate();
        m_model->refreshRow(row);
    }
    m_guard = false;
    Q_EMIT positionChanged();
    return true;
}

bool DataGrid::writeRow()
{
    commitEditor();
    if (!writeRowAt(currentRow()))
        return false;
    // rows edited while not current (a check box) are written too: no shown edit is dropped
    Recordset &rs = recordset();
    for (int row = 0; rs.hasDirtyRows() && row < rs.recordCount(); ++row)
        if (!writeRowAt(row))
            return false;
    return true;
}

void DataGrid::operatorStamp(bool serverClock)
{
    if (currentRow() < 0 && m_pendingRow < 0)
        return;
    auto find = [this](std::initializer_list<const char *> names) {
        for (const char *n : names) {
            const int c = columnIndex(QString::fromUtf8(n));
            if (c >= 0 && m_model->fieldOf(c) >= 0)
                return QString::fromUtf8(n);
        }
        return QString();
    };
    const QString user = find({"操作员", "UserCode"});
    const QString time = find({"操作时间", "修改日期", "修改时间", "ModiTime", "ModiDate"});
    Recordset &rs = recordset();
    if (!user.isEmpty())
        setValue(user, loginUser());
    else if (rs.hasField(u"UserCode"_s))
        rs.setValueAt(currentRow(), rs.fieldIndex(u"UserCode"_s), loginUser());
    QString now;
    if (!time.isEmpty() || rs.hasField(u"ModiTime"_s))
        now = ClockText(serverClock);
    if (!time.isEmpty())
        setValue(time, now);
    else if (rs.hasField(u"ModiTime"_s))
        rs.setValueAt(currentRow(), rs.fieldIndex(u"ModiTime"_s), now);
    m_model->refreshRow(currentRow());
}

void DataGrid::setAutoStamp(bool on, bool serverClock)
{
    m_autoStamp = on;
    m_stampServerClock = serverClock;
}

bool DataGrid::deleteCurrentRow()
{
    const int row = currentRow();
    if (row < 0 || !m_allowDelete)
        return false;
    GridDelete e;
    e.row = row;
    if (m_beforeDelete)
        m_beforeDelete(e);
    if (e.cancel)
        return false;
    addDetailGuards(e);
    try {
        if (e.recheck || e.withDelete) {
            QString refusal;
            {
                Transaction tx;
                if (e.recheck)
                    refusal = e.recheck();
                if (refusal.isEmpty()) {
                    if (e.withDelete)
                        e.withDelete();
                    recordset().deleteAt(row);
                    tx.commit();
                }
            }
            if (!refusal.isEmpty()) {
                Messages::info(this, refusal);
                return false;
            }
        } else {
            recordset().deleteAt(row);
        }
    } catch (const DbError &err) {
        return reportWriteError(row, err.text());
    }
    m_guard = true;
    m_model->removeDataRow(row);
    m_guard = false;
    const int n = rowCount();
    if (n > 0)
        setCurrentRow(qMin(row, n - 1));
    Q_EMIT positionChanged();
    rowChange(row);
    return true;
}

// ---- sort

void DataGrid::headerClicked(int column)
{
    if (m_headerClick) {
        m_headerClick(column);
        return;
    }
    toggleSort(column);
}

void DataGrid::toggleSort(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const QString field = m_model->column(column).field;
    const QString order = (field == m_sortField && m_sortOrder == u"Asc"_s) ? u"Desc"_s
                                                                                       : u"Asc"_s;
    sortBy(field, order);
}

void DataGrid::sortBy(const QString &field, const QString &order)
{
    m_sortField = field;
    m_sortOrder = order;
    if (field.isEmpty())
        return;
    if (!leaveRows())
        return;
    // the manager's record stays current, in the manager's column, wherever the sort puts it
    const Place p = place();
    try {
        recordset().setSort(field + u' ' + order);
    } catch (const DbError &) {
        return;
    }
    if (!findPlace(p, true))
        recordset().moveFirst();
    showAt(p);
}

// ---- events

bool DataGrid::beforeEdit(const QModelIndex &index)
{
    if (!m_beforeEdit)
        return true;
    GridCellEdit e;
    e.column = index.column();
    e.caption = m_model->column(index.column()).caption;
    m_beforeEdit(e);
    return !e.cancel;
}

void DataGrid::fireCellButton(int column)
{
    if (m_buttonsNeedSaved && !rowSaved(m_buttonKey))
        return;
    if (column >= 0 && column < columnCount() && m_model->column(column).buttonHandler)
        m_model->column(column).buttonHandler();
    else if (m_cellButton)
        m_cellButton(column);
}

void DataGrid::pressCellButton(int column) { fireCellButton(column); }

void DataGrid::onCellStyle(std::function<void(int, int, GridStyle &)> f)
{
    m_cellStyle = std::move(f);
    updateStyleHook();
}

void DataGrid::onRowStyle(std::function<void(int, GridStyle &)> f)
{
    m_rowStyle = std::move(f);
    updateStyleHook();
}

void DataGrid::updateStyleHook()
{
    if (!m_cellStyle && !m_rowStyle) {
        m_model->styleHandler = nullptr;
        return;
    }
    m_model->styleHandler = [this](int row, int col, GridStyle &s) {
        if (m_rowStyle)
            m_rowStyle(row, s);
        if (m_cellStyle)
            m_cellStyle(row, col, s);
    };
}

QRect DataGrid::cellRect(int row, int column) const
{
    return viewOf(column)->visualRect(m_model->index(row, column));
}

QRect DataGrid::cellButtonRect(int row, int column) const
{
    return GridDelegate::buttonRect(cellRect(row, column));
}
