#include "allwindows/WindowRuns.h"

#include "allwindows/MenuWindows.h"
#include "NeverEnds.h"
#include "DemoData.h"
#include "core/data/Database.h"
#include "core/data/DbInit.h"
#include "core/data/Globals.h"
#include "core/ui/Application.h"
#include "core/ui/DataGrid.h"
#include "core/ui/DateTimeBox.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/Placement.h"
#include "core/ui/UpDownBox.h"
#include "core/ui/Windows.h"
#include "support/GridDriver.h"
#include "support/Keystrokes.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeWidget>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace WindowRuns {

QList<Target> menuTargets()
{
    QList<Target> out;
    for (const MenuWindows::Item &item : MenuWindows::all())
        out.append(Target{item.caption, [item] { return MenuWindows::open(item); }});
    return out;
}

QList<Target> everyWindow()
{
    QList<Target> out = menuTargets();
    QSet<QString> inMenu;
    for (const MenuWindows::Item &item : MenuWindows::all())
        inMenu.insert(item.className.toLower());
    QStringList others = Windows::registered();
    others.sort();
    for (const QString &name : std::as_const(others))
        if (!inMenu.contains(name.toLower()))
            out.append({name, [name] {
                            Database::setGuardReporter([](const QString &, const SourceWhere &) {});
                            QPointer<QWidget> w = Windows::open(name, Windows::NonModal);
                            MenuWindows::settle();   // a window that closes as it opens is gone after it
                            TestDb::installGuardReporter();
                            return w.data();
                        }});
    return out;
}

QWidget *menuWindow(const QString &caption)
{
    for (const MenuWindows::Item &item : MenuWindows::all())
        if (item.caption == caption) {
            QWidget *w = MenuWindows::open(item);
            if (w && QTest::qWaitForWindowExposed(w, NeverEnds::ms()))
                MenuWindows::settleFrame(w);
            return w;
        }
    return nullptr;
}

void masterRowFor(DataGrid *grid)
{
    if (DataGrid *master = grid->master(); master && !grid->masterSaved())
        for (int r = 0; r < master->rowCount() && !grid->masterSaved(); ++r) {
            master->setCurrentRow(r);
            QCoreApplication::processEvents();
        }
}

namespace {
// the press on the window, as reachedThrough names it; false when the window shows no such button
bool pressIn(QWidget *w, const QString &press)
{
    const auto plain = [](QString c) { return c.remove(u' '); };
    if (const qsizetype at = press.indexOf(u'@'); at >= 0) {
        const QString column = press.left(at), text = press.mid(at + 1);
        for (DataGrid *grid : w->findChildren<DataGrid *>()) {
            if (!grid->isVisible() || grid->columnIndex(column) < 0)
                continue;
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (grid->view()->model()->index(r, c).data().toString() == text) {
                        GridDriver::clickCellButton(grid, r, column);
                        return true;
                    }
        }
        return false;
    }
    for (QAbstractButton *b : MenuWindows::buttons(w, true))
        if (plain(MenuWindows::captionOf(b)) == plain(press)) {
            b->click();
            return true;
        }
    return false;
}
}

QWidget *openedBy(QWidget *opener, const std::function<bool()> &press, bool keptByTest)
{
    if (!opener)
        return nullptr;
    QPointer<QWidget> opened;
    bool reopening = false;
    Windows::setInterceptor([&](const QString &className, Windows::Mode mode) {
        if (reopening)
            return false;
        reopening = true;
        opened = Windows::open(className,
                               mode == Windows::Modal         ? Windows::NonModal
                               : mode == Windows::NewInstance ? Windows::NewNonModal
                                                              : mode,
                               opener);
        reopening = false;
        if (opened && keptByTest)
            opened->setProperty(DialogCatcher::KeptByTest, true);
        return true;
    });
    const bool pressed = press();
    Windows::setInterceptor({});
    return pressed ? opened.data() : nullptr;
}

Target reachedThrough(const QString &menuItem, const QStringList &presses)
{
    return Target{(QStringList{menuItem} + presses).join(u" / "_s), [menuItem, presses]() -> QWidget * {
        const QList<MenuWindows::Item> items = MenuWindows::all();
        const auto item = std::find_if(items.begin(), items.end(), [&](const MenuWindows::Item &i) {
            return i.caption == menuItem;
        });
        QPointer<QWidget> w = item == items.end() ? nullptr : MenuWindows::open(*item);
        for (const QString &press : presses) {
            if (!w)
                return nullptr;
            MenuWindows::settle();
            w = openedBy(w, [&] { return pressIn(w, press); }, true);
        }
        return w.data();
    }};
}

namespace {
QWidget *openShown(const Target &t, DialogCatcher &catcher)
{
    catcher.expectSubject();
    QPointer<QWidget> w = t.open();
    MenuWindows::settle();
    if (w && w->isVisible())
        MenuWindows::settleFrame(w);
    return w && w->isVisible() ? w.data() : nullptr;
}

// the offscreen platform's notes on what it cannot do, once per window, say nothing here
QtMessageHandler previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(u"This plugin does not support"_s) && previousHandler)
        previousHandler(type, context, text);
}
struct QuietPlatform {
    QuietPlatform() { previousHandler = qInstallMessageHandler(quietHandler); }
    ~QuietPlatform() { qInstallMessageHandler(previousHandler); }
};

}

void closeAll()
{
    Windows::unloadAll();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QMainWindow"))
            w->close();
    MenuWindows::settle();
}

QString englishSentence(const QString &text)
{
    static const QRegularExpression words(u"(?<![\\w./\\\\-])[A-Za-z]+(?:,? [A-Za-z]+){2,}(?![\\w/\\\\-]|\\.\\w)"_s);
    return words.match(text).captured(0);
}

namespace {
// the messages shown that are in English, "<what>: says in English: <text>"
QStringList englishShown(const QString &what)
{
    QStringList out;
    for (const Messages::Shown &m : Messages::shown())
        if (!englishSentence(m.text).isEmpty())
            out << u"%1: says in English: %2"_s.arg(what, m.text.simplified());
    return out;
}
}

ButtonRun pressEveryButton(const QList<Target> &targets, const PressHooks &hooks)
{
    ButtonRun run;
    QuietPlatform quiet;
    DialogCatcher catcher;
    QString pressing;
    const bool owned = hooks.ownedByPressed && Keystrokes::onXServer();
    catcher.onCaught([&](QWidget *d) {
        for (const QString &f : screenFaults(d))
            run.screenFaults << pressing + u": "_s + f;
        // owned by the window pressed (where that is still shown), on the X server
        if (QWidget *pressed = catcher.owner(); owned && pressed && pressed->isVisible())
            for (const QString &f : ownershipFaults(d, pressed, false))
                run.screenFaults << pressing + u": "_s + f;
        if (hooks.caught)
            hooks.caught(d, pressing);
    });
    Messages::setScripted(true);
    for (const Target &t : targets) {
        Messages::clear();
        int escaped = Application::escapedCount();
        QPointer<QWidget> w = openShown(t, catcher);
        if (Application::escapedCount() != escaped)
            run.failures << u"%1 (opening): %2"_s.arg(t.name, Application::lastEscaped());
        run.failures << englishShown(t.name + u" (opening)"_s);
        if (!w) {
            const QList<Messages::Shown> said = Messages::shown();
            if (!said.isEmpty() && (said.last().icon == Messages::Information || said.last().icon == Messages::Warning))
                run.refused << u"%1: %2"_s.arg(t.name, said.last().text);
            else
                run.failures << u"%1: does not open"_s.arg(t.name);
            closeAll();
            continue;
        }
        catcher.keep(w);
        catcher.take();
        if (hooks.opened)
            hooks.opened(w);
        // the window, opened again where a press closed it
        auto shown = [&] {
            if (!w) {
                w = openShown(t, catcher);
                if (w) {
                    catcher.keep(w);
                    if (hooks.opened)
                        hooks.opened(w);
                }
            }
            return !w.isNull();
        };
        // presses the button of the caption where the window shows it enabled; false: the window
        // did not open again
        QStringList skipped;   // buttons not shown enabled at their turn
        // the window's buttons (and drop-down entries) by their captions
        auto presses = [&] { return MenuWindows::presses(w, hooks.bodyButtons, hooks.menuEntries); };
        auto press = [&](const QString &caption) {
            if (!shown())
                return false;
            QObject *b = nullptr;
            for (const auto &[c, target] : presses())
                if (c == caption)
                    b = target;
            if (!b) {
                skipped << caption;   // disabled by an earlier press
                return true;
            }
            catcher.setOwner(w);
            // the operator clicks in the window first: it is the active one
            if (QApplication::activeWindow() != w) {
                w->activateWindow();
                (void)QTest::qWaitForWindowActive(w, 500);
            }
            escaped = Application::escapedCount();
            pressing = t.name + u" / "_s + caption;
            Messages::clear();
            if (hooks.before)
                hooks.before(w);
            MenuWindows::pressLater(b);
            MenuWindows::settle();
            ++run.pressed;
            if (hooks.after)
                hooks.after(w, pressing);
            if (Application::escapedCount() != escaped)
                run.failures << u"%1 / %2: %3"_s.arg(t.name, caption, Application::lastEscaped());
            run.failures << englishShown(pressing);
            run.notCentred << DialogCatcher::notCentred(catcher.take());
            return true;
        };
        // the choices not taken as the window opened (this part's)
        QStringList choices;
        if (hooks.choices)
            for (QAbstractButton *c : w->findChildren<QAbstractButton *>())
                if ((qobject_cast<QRadioButton *>(c) || qobject_cast<QCheckBox *>(c)) && c->window() == w && !c->isChecked())
                    choices << c->text();
        if (hooks.choiceParts > 1) {
            QStringList mine;
            for (qsizetype i = hooks.choicePart; i < choices.size(); i += hooks.choiceParts)
                mine << choices.at(i);
            choices = mine;
        }
        QStringList captions;
        if (hooks.choicePart == 0)
            for (const auto &p : presses())
                captions << p.first;
        for (int i = 0; i < captions.size() && i < 200; ++i) {
            if (!press(captions[i]))
                break;
            // the buttons the press enabled (a print after its query, one an edit hid at its turn) next,
            // before one that closes the window
            if (hooks.laterEnabled && w) {
                qsizetype at = i + 1;
                for (const auto &p : presses()) {
                    const QString &caption = p.first;
                    if (!captions.contains(caption) || skipped.removeAll(caption) > 0)
                        captions.insert(at++, caption);
                }
            }
        }
        // the buttons an earlier press hid at their turn (an edit begun), on the window afresh
        if (hooks.laterEnabled && !skipped.isEmpty()) {
            const QStringList hidden = std::exchange(skipped, QStringList());
            closeAll();
            for (const QString &caption : hidden)
                if (!press(caption))
                    break;
        }
        // then each choice in turn (one a choice enables in a later round), and the buttons that print
        // it pressed again, with those they enable
        for (bool took = true; took && !choices.isEmpty();) {
            took = false;
            for (const QString &choice : QStringList(choices)) {
                if (!shown())
                    break;
                auto find = [&] {
                    for (QAbstractButton *x : w->findChildren<QAbstractButton *>())
                        if ((qobject_cast<QRadioButton *>(x) || qobject_cast<QCheckBox *>(x)) && x->window() == w
                            && x->text() == choice)
                            return x;
                    return static_cast<QAbstractButton *>(nullptr);
                };
                QAbstractButton *c = find();
                if (c && !c->isEnabled()) {
                    // locked by what an earlier choice opened (a panel): the window afresh
                    closeAll();
                    if (!shown())
                        break;
                    c = find();
                    if (c && !c->isEnabled())
                        continue;   // enabled by another choice, in a later round
                }
                choices.removeAll(choice);
                if (!c || c->isChecked())
                    continue;
                took = true;
                c->click();
                MenuWindows::settle();
                // its buttons, and its drop-down entries where the run presses them (导出 ▾ 打印表格)
                QStringList again;
                for (const auto &p : presses())
                    if (hooks.choices(p.first))
                        again << p.first;
                for (int i = 0; i < again.size(); ++i) {
                    if (!press(again[i]))
                        break;
                    if (w)
                        for (const auto &p : presses())
                            if (hooks.choices(p.first) && !again.contains(p.first))
                                again << p.first;
                }
            }
        }
        closeAll();
    }
    run.notCentred.removeDuplicates();
    run.screenFaults.removeDuplicates();
    return run;
}

namespace {
bool isInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w);
}

QString nameOf(const QWidget *w)
{
    QString n = w->accessibleName();
    if (n.isEmpty())
        n = w->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(w->metaObject()->className());
    return n;
}

// the part of the widget that shows, in its window's coordinates, as far as its window, its
// parents and the window's content scroll area let it show; scrolls: inside a list or text box
// that scrolls it into view
QRect shownPart(const QWidget *w, bool *scrolls)
{
    QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p) && !qobject_cast<const ContentScroll *>(p))
            *scrolls = true;
        r &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
        if (p->isWindow())
            break;
    }
    return r;
}
}

bool wholeInView(const QWidget *w)
{
    bool scrolls = false;
    return shownPart(w, &scrolls).size() == w->size();
}

QStringList screenFaults(QWidget *window)
{
    QStringList out;
    const QString name = window->windowTitle();
    const QScreen *screen = window->screen();
    if (!screen)
        return {name + u": no screen"_s};
    const QRect avail = screen->availableGeometry();
    const QRect frame = Placement::frameOf(window);
    if (!avail.contains(frame))
        out << u"%1: frame (%2,%3 %4x%5) outside the screen's available area %6x%7"_s.arg(name)
                   .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                   .arg(avail.width()).arg(avail.height());
    auto wholly = [&](QWidget *part, const QString &what) {
        if (!part || !part->isVisibleTo(window))
            return;
        bool scrolls = false;
        const QRect shown = shownPart(part, &scrolls);
        if (shown.size() != part->size() && !scrolls)
            out << u"%1: %2 not wholly in view (%3x%4 of %5x%6 shown)"_s.arg(name, what)
                       .arg(shown.width()).arg(shown.height()).arg(part->width()).arg(part->height());
    };
    if (auto *f = qobject_cast<FunctionWindow *>(window)) {
        wholly(f->statusBar(), u"status bar"_s);
        wholly(f->toolBar(), u"toolbar"_s);
        // as tall as its texts need at its width (a summary that wraps takes more lines)
        const QStatusBar *bar = f->statusBar();
        const int needs = bar->hasHeightForWidth() ? bar->heightForWidth(bar->width()) : bar->sizeHint().height();
        if (bar->isVisibleTo(window) && bar->height() < needs)
            out << u"%1: status bar squeezed to %2 px (needs %3)"_s.arg(name).arg(bar->height()).arg(needs);
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool button = qobject_cast<QAbstractButton *>(w) && !qobject_cast<QToolBar *>(w->parentWidget());
        if ((!isInput(w) && !button) || !w->isVisibleTo(window) || w->window() != window)
            continue;
        if (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        bool inList = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inList = inList || qobject_cast<QAbstractItemView *>(p);
        if (inList)
            continue;   // a cell's editor or a list's own part
        wholly(w, nameOf(w));
        // squeezed below what it needs to show (a box 0 pixels tall, buttons overlapping)
        const QSize least = w->minimumSizeHint();
        if (w->height() < qMin(least.height(), 12) || (button && w->height() < least.height() - 2))
            out << u"%1: %2 squeezed to %3x%4 (needs %5x%6)"_s.arg(name, nameOf(w)).arg(w->width()).arg(w->height())
                       .arg(least.width()).arg(least.height());
    }
    out << gridFaults(window);
    return out;
}

QStringList boxWidthFaults(QWidget *window, int *measured)
{
    QStringList out;
    const QString name = window->windowTitle();
    for (QAbstractSpinBox *box : window->findChildren<QAbstractSpinBox *>()) {
        if (box->window() != window || !box->isVisibleTo(window))
            continue;
        bool inList = false;
        for (QWidget *p = box->parentWidget(); p && p != window; p = p->parentWidget())
            inList = inList || qobject_cast<QAbstractItemView *>(p);
        if (inList)
            continue;   // a cell's editor, as wide as its cell
        QStringList values{box->text()};
        if (auto *d = qobject_cast<QDateTimeEdit *>(box)) {
            values << d->maximumDateTime().toString(d->displayFormat());
        } else if (auto *s = qobject_cast<QSpinBox *>(box)) {
            for (int v : {s->minimum(), s->maximum()})
                values << s->prefix() + QString::number(v) + s->suffix();
        } else if (auto *s = qobject_cast<QDoubleSpinBox *>(box)) {
            for (double v : {s->minimum(), s->maximum()})
                values << s->prefix() + QString::number(v, 'f', s->decimals()) + s->suffix();
        } else if (auto *u = qobject_cast<UpDownBox *>(box)) {
            values << u->longestValue();
        } else {
            out << u"%1: %2 (%3) gives no longest value"_s.arg(name, nameOf(box),
                                                                QString::fromLatin1(box->metaObject()->className()));
        }
        if (measured)
            ++*measured;
        const QLineEdit *line = box->findChild<QLineEdit *>();
        if (!line)
            continue;
        // the line's text area: its width less its margins and the 2 px a line edit keeps each side
        const QMargins cm = line->contentsMargins(), tm = line->textMargins();
        const int room = line->width() - cm.left() - cm.right() - tm.left() - tm.right() - 4;
        for (const QString &v : std::as_const(values)) {
            const int need = line->fontMetrics().horizontalAdvance(v);
            if (!v.isEmpty() && need > room) {
                out << u"%1: %2 shows %3 px of \"%4\" (%5 px)"_s.arg(name, nameOf(box)).arg(room).arg(v).arg(need);
                break;
            }
        }
    }
    return out;
}

QStringList gridFaults(QWidget *window)
{
    QStringList out;
    const QString name = window->windowTitle();
    // the room a window has: a window that fills the main window's client area has no more
    const auto *f = qobject_cast<FunctionWindow *>(window);
    const QRect avail = f && f->fitsMainWindow() ? Placement::frameOf(window) : Placement::clientArea(window);
    for (DataGrid *grid : window->findChildren<DataGrid *>()) {
        QTableView *view = grid->view();
        if (!view->isVisibleTo(window) || grid->window() != window)
            continue;
        const int rows = view->model()->rowCount();
        const int rowHeight = view->verticalHeader()->defaultSectionSize();
        const int shown = view->viewport()->height() / qMax(1, rowHeight);
        // fewer than 15 rows in view though the window could have grown to show them
        if (shown < 15 && Placement::frameOf(window).height() + (15 - shown) * rowHeight <= avail.height())
            out << u"%1: grid %2 shows %3 of %4 rows"_s.arg(name, view->accessibleName()).arg(shown).arg(rows);
        // scrolled sideways though the window could have grown to show every column
        int columns = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            columns += view->isColumnHidden(c) ? 0 : view->columnWidth(c);
        const int wider = columns - view->viewport()->width();
        if (wider > 0 && Placement::frameOf(window).width() + wider <= avail.width())
            out << u"%1: grid %2 scrolls sideways by %3 px"_s.arg(name, view->accessibleName()).arg(wider);
        const QFontMetrics body = view->fontMetrics();
        const QFontMetrics head = view->horizontalHeader()->fontMetrics();
        const int most = qMax(320, view->width() / 3);
        for (int c = 0; c < grid->columnCount(); ++c) {
            const GridColumn &col = grid->column(c);
            if (view->isColumnHidden(c) || col.style == GridColumn::CheckBox)
                continue;
            int need = head.horizontalAdvance(col.caption) + 12;
            QString widest = col.caption;
            for (int r = 0; r < qMin(rows, 3000); ++r) {
                const QString t = view->model()->index(r, c).data().toString();
                if (const int w = body.horizontalAdvance(t) + 8; w > need) {
                    need = w;
                    widest = t;
                }
            }
            if (view->columnWidth(c) < qMin(need, most))
                out << u"%1: column %2 %3 px cuts \"%4\" (%5 px)"_s.arg(name, col.caption).arg(view->columnWidth(c))
                           .arg(widest).arg(need);
        }
    }
    return out;
}

namespace {
// a query panel's row: the item stands on the line of the one before it
bool sameLine(const QRect &a, const QRect &b)
{
    return a.top() < b.bottom() && b.top() < a.bottom();
}

bool isBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w);
}

QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// the query panel a widget stands in (a panel whose items flow), null when none
const QWidget *flowPanelOf(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (dynamic_cast<const FlowLayout *>(p->layout()))
            return p;
    return nullptr;
}

// an item's widgets in their order on screen (a group's, or the item itself)
QList<const QWidget *> partsOf(const QWidget *item)
{
    QList<const QWidget *> out;
    if (const QLayout *row = item && !isBox(item) ? item->layout() : nullptr)
        for (int i = 0; i < row->count(); ++i)
            out << row->itemAt(i)->widget();
    return out.isEmpty() ? QList<const QWidget *>{item} : out;
}

// the item continues a range ("[起]" then "至 [止]"): it leads with the word between the range's
// boxes and follows a box
bool continuesRange(const QWidget *before, const QWidget *item)
{
    const auto *word = qobject_cast<const QLabel *>(partsOf(item).constFirst());
    return word && (word->text() == u"至"_s || word->text() == u"--"_s) && isBox(partsOf(before).constLast());
}

// a check box that names a range before the range's boxes ("[x] 预到时间" then "从 [起] 至 [止]")
bool namesRange(const QWidget *before, const QWidget *item)
{
    const QList<const QWidget *> parts = partsOf(item);
    if (!qobject_cast<const QCheckBox *>(partsOf(before).constLast()) || parts.size() < 2)
        return false;
    const auto *from = qobject_cast<const QLabel *>(parts.constFirst());
    if (from && (from->text() == u"从"_s || from->text() == u"自"_s) && isBox(parts.at(1)))
        return true;
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        if (const auto *word = qobject_cast<const QLabel *>(parts.at(i));
            word && (word->text() == u"至"_s || word->text() == u"--"_s) && isBox(parts.at(i - 1)) && isBox(parts.at(i + 1)))
            return true;
    return false;
}

// an item of a query panel as the operator reads it: a group by its first caption
QString itemName(const QWidget *w)
{
    if (isBox(w) || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w))
        return nameOf(w);
    for (const QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (auto *l = qobject_cast<const QLabel *>(c))
            return l->text();
        else if (c->isVisible())
            return nameOf(c);
    return nameOf(w);
}
}

QStringList layoutFaults(QWidget *window)
{
    QStringList out;
    const QString name = window->windowTitle();
    // grid footers
    for (DataGrid *grid : window->findChildren<DataGrid *>()) {
        if (grid->window() != window || !grid->isVisibleTo(window) || !grid->footersVisible())
            continue;
        const QFontMetrics fm(grid->font());
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString text = grid->column(c).footerText;
            if (text.isEmpty() || grid->view()->isColumnHidden(c))
                continue;
            const int need = fm.horizontalAdvance(text) + 6;
            if (grid->view()->columnWidth(c) < need)
                out << u"%1: footer of %2 %3 px cuts \"%4\" (%5 px)"_s.arg(name, grid->column(c).caption)
                           .arg(grid->view()->columnWidth(c)).arg(text).arg(need);
        }
    }
    // status texts
    if (auto *f = qobject_cast<FunctionWindow *>(window)) {
        if (!f->statusBar()->currentMessage().isEmpty())
            out << u"%1: a message over the status line: \"%2\""_s.arg(name, f->statusBar()->currentMessage());
        for (QLabel *l : f->statusBar()->findChildren<QLabel *>()) {
            if (l->text().isEmpty())
                continue;
            if (!l->isVisibleTo(window)) {
                out << u"%1: status text %2 hidden: \"%3\""_s.arg(name, nameOf(l), l->text());
                continue;
            }
            const bool cut = l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                                           : l->width() < l->sizeHint().width();
            if (cut || !wholeInView(l))
                out << u"%1: status text %2 cut (%3x%4): \"%5\""_s.arg(name, nameOf(l)).arg(l->width()).arg(l->height())
                           .arg(l->text());
        }
    }
    // a query panel's label and its box on one line
    for (QLabel *l : window->findChildren<QLabel *>()) {
        QWidget *box = l->buddy();
        if (l->window() != window || !box || !l->isVisibleTo(window) || !box->isVisibleTo(window)
            || !flowPanelOf(l) || flowPanelOf(l) != flowPanelOf(box))
            continue;
        if (!sameLine(inWindow(l), inWindow(box)))
            out << u"%1: label \"%2\" parted from its box"_s.arg(name, l->text());
    }
    for (QWidget *panel : window->findChildren<QWidget *>()) {
        auto *flow = dynamic_cast<FlowLayout *>(panel->layout());
        if (!flow || !panel->isVisibleTo(window))
            continue;
        const QWidget *before = nullptr;
        for (int i = 0; i < flow->count(); ++i) {
            QWidget *w = flow->itemAt(i)->widget();
            if (!w) {
                before = nullptr;   // a line break
                continue;
            }
            if (!w->isVisibleTo(window))
                continue;
            // a box added on its own belongs to what stands before it, a label to what follows it,
            // a range's "至 [止]" to the box before it, and a range to the check box that names it
            if (before && (isBox(w) || qobject_cast<const QLabel *>(before) || continuesRange(before, w)
                           || namesRange(before, w))
                && !sameLine(inWindow(before), inWindow(w)))
                out << u"%1: query row wraps between %2 and %3"_s.arg(name, itemName(before), itemName(w));
            before = w;
        }
    }
    // the main window's menu bar stays in view
    auto *main = qobject_cast<QMainWindow *>(g().MainForm.data());
    if (main && main != window && main->isVisible() && main->menuBar()->isVisible()) {
        const QRect menu(main->menuBar()->mapToGlobal(QPoint(0, 0)), main->menuBar()->size());
        if (Placement::frameOf(window).intersects(menu))
            out << u"%1: over the main window's menu bar (%2,%3 %4x%5)"_s.arg(name).arg(Placement::frameOf(window).x())
                       .arg(Placement::frameOf(window).y()).arg(Placement::frameOf(window).width())
                       .arg(Placement::frameOf(window).height());
    }
    // a form scrolls only where the screen has no room beside it
    for (ContentScroll *scroll : window->findChildren<ContentScroll *>()) {
        if (scroll->window() != window || !scroll->verticalScrollBar()->isVisible())
            continue;
        const int free = Placement::clientArea(window).width() - Placement::frameOf(window).width();
        if (free >= Placement::frameOf(window).width() / 2)
            out << u"%1: scrolls by %2 px with %3 px free beside it"_s.arg(name)
                       .arg(scroll->verticalScrollBar()->maximum()).arg(free);
    }
    return out;
}

void queryDemoMonth(QWidget *window)
{
    demoPeriod(window);
    auto *f = qobject_cast<FunctionWindow *>(window);
    QAction *query = f ? f->queryTool() : nullptr;
    // a report's query is its count
    for (QAction *a : f && !query ? f->toolBar()->actions() : QList<QAction *>())
        if (const QString t = a->text().remove(u' '); !query && (t == u"统计"_s || t == u"汇总统计"_s))
            query = a;
    if (!query || !query->isEnabled() || !query->isVisible())
        return;
    if (QWidget *b = f->toolBar()->widgetForAction(query); b && b->isVisible())
        QTest::mouseClick(b, Qt::LeftButton);
    else
        query->trigger();
    MenuWindows::settle();
}

namespace {
// a button's caption without its blanks and accelerator
QString plainCaption(QString c)
{
    c.remove(u' ');
    c.remove(u"(&"_s);
    c.remove(u'&');
    return c;
}

// the rows the window's lists show: a grid's records (not its new-row line), a tree's or list's rows
int shownRows(QWidget *w)
{
    int rows = 0;
    for (DataGrid *g : w->findChildren<DataGrid *>())
        if (g->isVisible())
            rows = qMax(rows, g->rowCount());
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        bool inGrid = false;
        for (QWidget *p = v->parentWidget(); p && !inGrid; p = p->parentWidget())
            inGrid = qobject_cast<DataGrid *>(p) || qobject_cast<QComboBox *>(p);
        if (!inGrid && v->isVisible() && v->model() && v->window() == w)
            rows = qMax(rows, v->model()->rowCount());
    }
    return rows;
}
}

int showMonthRows(QWidget *window)
{
    // what an operator presses to see a window's rows
    static const QStringList queries{u"查询"_s,     u"统计"_s,     u"重新统计"_s, u"开始统计"_s,
                                     u"开始查询"_s, u"查询明细"_s, u"刷新"_s,     u"查找"_s};
    QPointer<QWidget> w = window;
    demoPeriod(w);
    QSet<QAbstractButton *> pressed;
    for (bool more = true; more && w;) {
        more = false;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || !b->isEnabled() || b->window() != w || pressed.contains(b)
                || !queries.contains(plainCaption(MenuWindows::captionOf(b))))
                continue;
            pressed.insert(b);
            more = true;
            Messages::clear();
            b->click();
            MenuWindows::settle();
            break;   // the press may have shown or hidden buttons
        }
    }
    return w ? shownRows(w) : 0;
}

bool holdsNoList(const QString &menuItem)
{
    static const QSet<QString> none{u"合约单位消费统计表"_s, u"合约单位销售人业绩统计表"_s, u"点钟操作分析表"_s,
                                    u"工作站对帐单统计表"_s, u"人事日报..."_s, u"人事月报..."_s, u"贵宾卡初始化"_s,
                                    u"设置房间计时规则"_s, u"设置系统参数"_s, u"关于本系统(&A) "_s};
    return none.contains(menuItem);
}

namespace {
// how the caret is put before the value is typed: a click just inside a section's first character
// (NoSection: none), keys by xdotool's names ("ctrl+a", "Home", "End", "Right"), or Shift+Tab
// from the box after it
struct Lead {
    QDateTimeEdit::Section click = QDateTimeEdit::NoSection;
    QStringList keys;
    bool fromNext = false;
    bool clickNumber = false;   // a click into the middle of a number box
    bool calendar = false;      // typed while the box's calendar is open (its ▼ clicked)
};

struct Way {
    QString how;
    Lead lead;
    QString keys;
    QDateTime expect;
    bool refused = false;   // refused in words naming the box, which keeps what it held
};

// the box's format written with the given parts ("2025-02-30 08:30:00" of "yyyy-MM-dd HH:mm:ss")
QString spelled(QString format, const QString &year, const QString &month, const QString &day, const QString &hour)
{
    return format.replace(u"yyyy"_s, year).replace(u"MM"_s, month).replace(u"dd"_s, day).replace(u"HH"_s, hour)
        .replace(u"H"_s, hour).replace(u"mm"_s, u"30"_s).replace(u"ss"_s, u"00"_s);
}

// the control Tab goes to from the box (skipping the box's own parts)
QWidget *nextInTabs(QWidget *box)
{
    for (QWidget *n = box->nextInFocusChain(); n && n != box; n = n->nextInFocusChain())
        if (!box->isAncestorOf(n) && n->window() == box->window() && n->isVisible() && n->isEnabled()
            && (n->focusPolicy() & Qt::TabFocus) && !n->focusProxy())
            return n;
    return nullptr;
}

void pressKey(QWidget *w, const QString &name)
{
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
        {u"ctrl+a"_s, {Qt::Key_A, Qt::ControlModifier}}, {u"shift+Tab"_s, {Qt::Key_Tab, Qt::ShiftModifier}},
        {u"Home"_s, {Qt::Key_Home, Qt::NoModifier}},     {u"End"_s, {Qt::Key_End, Qt::NoModifier}},
        {u"Right"_s, {Qt::Key_Right, Qt::NoModifier}},   {u"Left"_s, {Qt::Key_Left, Qt::NoModifier}}};
    const auto key = keys.value(name);
    QTest::keyClick(w, key.first, key.second);
}

// the keys typed into the box as an operator types them, through the X server where the run has
// one, after the caret is put as the way leads; answers why it could not type
QString typeInto(QAbstractSpinBox *box, const Lead &lead, const QString &keys)
{
    const bool x = Keystrokes::onXServer();
    if (x)
        if (const QString fault = Keystrokes::activate(box); !fault.isEmpty())
            return fault;
    QPointer<QAbstractSpinBox> guard(box);
    if (lead.calendar) {
        if (const QString fault = openCalendar(qobject_cast<QDateTimeEdit *>(box)); !fault.isEmpty())
            return fault;
        if (x)
            return Keystrokes::typeOnX(box, {}, 0, keys);
        // each key to what has the focus: the calendar, then what it hands the keys to in the box's window
        for (QChar c : keys) {
            if (!guard)
                return u"the window closed"_s;
            QWidget *popup = QApplication::activePopupWidget();
            QWidget *focus = popup ? popup->focusWidget() : box->window()->focusWidget();
            Keystrokes::type(focus ? focus : box, QString(c));
        }
        return {};
    }
    if (lead.fromNext) {
        QWidget *next = nextInTabs(box);
        if (!next)
            return u"Tab leads nowhere from it"_s;
        if (!x && QApplication::activeWindow() != box->window()) {
            box->window()->activateWindow();   // for the focus events of the move
            if (!QTest::qWaitForWindowActive(box->window(), NeverEnds::ms()))
                return u"its window does not become active"_s;
        }
        next->setFocus(Qt::OtherFocusReason);
        if (x) {
            if (const QString fault = Keystrokes::xdotool(box, {u"key"_s, u"shift+Tab"_s}, 1); !fault.isEmpty())
                return fault;
        } else {
            pressKey(next, u"shift+Tab"_s);
        }
        if (!guard)
            return u"the window closed"_s;
        if (QWidget *focus = box->window()->focusWidget(); focus != box)
            return u"Shift+Tab from %1 goes to %2"_s.arg(nameOf(next), focus ? nameOf(focus) : u"nothing"_s);
        if (x)
            return Keystrokes::typeOnX(box, {}, 0, keys);
        Keystrokes::type(box, keys);
        return {};
    }
    box->setFocus();
    QLineEdit *line = box->findChild<QLineEdit *>();
    QStringList first;   // the click through the X server
    auto *dates = qobject_cast<QDateTimeEdit *>(box);
    if ((dates && lead.click != QDateTimeEdit::NoSection) || lead.clickNumber) {
        if (dates)
            dates->setCurrentSection(lead.click);
        const QPoint click = dates ? QPoint(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() + 3,
                                            line->height() / 2)
                                   : line->rect().center();
        if (x)
            first = Keystrokes::clickAt(line->mapToGlobal(click));
        else
            QTest::mouseClick(line, Qt::LeftButton, {}, click);
    }
    if (x) {
        if (!first.isEmpty()) {
            // the keys once the click has reached the box (its section selected), as a hand moves
            // from the mouse to the keys
            if (const QString fault = Keystrokes::xdotool(box, first, 0); !fault.isEmpty())
                return fault;
            if (!QTest::qWaitFor([&] { return !guard || (box->hasFocus() && (!dates || line->hasSelectedText())); }, NeverEnds::ms()))
                return u"the click did not reach it"_s;
            if (!guard)
                return u"the window closed"_s;
        }
        return Keystrokes::typeOnX(box, lead.keys.isEmpty() ? QStringList() : QStringList(u"key"_s) + lead.keys,
                                   int(lead.keys.size()), keys);
    }
    for (const QString &k : lead.keys)
        if (guard)
            pressKey(box, k);
    if (guard)
        Keystrokes::type(box, keys);
    return {};
}
}

QStringList typingFaults(QWidget *window, int *typedInto)
{
    QStringList out;
    const QString name = window->windowTitle();
    QPointer<QWidget> guard(window);
    const QDateTime over(QDate(2024, 5, 6), QTime(12, 34, 56));
    const QDateTime typed(QDate(2025, 11, 1), QTime(8, 30, 0));
    for (QPointer<QDateTimeEdit> box : window->findChildren<QDateTimeEdit *>()) {
        if (!guard)
            break;
        if (box->window() != window || !box->isVisible() || !box->isEnabled() || box->isReadOnly())
            continue;
        const QString format = box->displayFormat();
        const QString boxName = nameOf(box);
        if (!qobject_cast<DateTimeBox *>(box.data()))
            out << u"%1: %2 is not the program's date-time box"_s.arg(name, boxName);
        if (format.contains(u'y') && box->minimumDate() < DateTimeBox::earliestDay())
            out << u"%1: %2 takes days before %3"_s.arg(name, boxName, DateTimeBox::earliestDay().toString(Qt::ISODate));
        if (box->minimumDateTime() > typed || box->maximumDateTime() < over)
            continue;   // a box for other days
        const QDateTime held = box->dateTime();
        if (typedInto)
            ++*typedInto;
        const QString whole = typed.toString(format);
        const QDateTimeEdit::Section first = box->sectionAt(0);
        const QDateTimeEdit::Section last = box->sectionAt(box->sectionCount() - 1);
        QList<Way> ways{{u"over the selected text"_s, {QDateTimeEdit::NoSection, {u"ctrl+a"_s}}, whole, typed},
                        {u"after a click"_s, {first, {}}, whole, typed},
                        {u"after Home"_s, {last, {u"Home"_s}}, whole, typed},
                        {u"after End then Home"_s, {first, {u"End"_s, u"Home"_s}}, whole, typed}};
        // back from the control after it, unless that is a note box, which keeps Tab as text
        const QWidget *next = nextInTabs(box);
        const auto *note = qobject_cast<const QPlainTextEdit *>(next);
        const auto *richNote = qobject_cast<const QTextEdit *>(next);
        if (!(note && !note->tabChangesFocus()) && !(richNote && !richNote->tabChangesFocus()))
            ways.append({u"after Shift+Tab from the next box"_s, {QDateTimeEdit::NoSection, {}, true}, whole, typed});
        if (const qsizetype hour = format.indexOf(u'H'); hour >= 0 && hour < format.size()) {
            // the time typed into the hours: the date stays
            const QString tail = format.mid(hour);
            ways.append({u"into the hours"_s, {QDateTimeEdit::HourSection, {}}, QTime(23, 59, 59).toString(tail),
                         QDateTime::fromString(over.toString(format.left(hour)) + QTime(23, 59, 59).toString(tail), format)});
        }
        // the month (or a time's minutes) reached from the first section by the arrow keys
        const bool month = format.contains(u"MM"_s);
        if (const qsizetype at = format.indexOf(month ? u"MM"_s : u"mm"_s); at > 0) {
            const int rights = int(over.toString(format.left(at)).size());
            QDateTime expect = over;
            if (month)
                expect.setDate(QDate(over.date().year(), 11, over.date().day()));
            else
                expect.setTime(QTime(over.time().hour(), 30, over.time().second()));
            ways.append({month ? u"into the month by the arrow keys"_s : u"into the minutes by the arrow keys"_s,
                         {first, QStringList(u"Home"_s) + QStringList(rights, u"Right"_s)}, month ? u"11"_s : u"30"_s,
                         expect});
        }
        // the whole value typed while its calendar is open, as onto a paper form
        if (box->calendarPopup() && (box->displayedSections() & QDateTimeEdit::DateSections_Mask))
            ways.append({u"over its open calendar"_s, {QDateTimeEdit::NoSection, {}, false, false, true}, whole, typed});
        // the whole value typed after a click into each of the other sections
        for (int i = 1; i < box->sectionCount(); ++i)
            ways.append({u"after a click into its part %1"_s.arg(i + 1), {box->sectionAt(i), {}}, whole, typed});
        // what makes no date, typed after a click into its second part; a day before 1753 over its text
        const bool date = format.contains(u'y') && format.contains(u'M') && format.contains(u'd');
        if (box->sectionCount() > 1)
            ways.append({u"after a click into its part 2"_s, {box->sectionAt(1), {}},
                         date                        ? spelled(format, u"2025"_s, u"02"_s, u"30"_s, u"08"_s)
                         : format.contains(u'H')     ? spelled(format, u"2025"_s, u"11"_s, u"01"_s, u"25"_s)
                                                     : spelled(format, u"2025"_s, u"13"_s, u"01"_s, u"08"_s),
                         over, true});
        if (date)
            ways.append({u"over the selected text"_s, {QDateTimeEdit::NoSection, {u"ctrl+a"_s}},
                         spelled(format, u"1752"_s, u"12"_s, u"31"_s, u"08"_s), over, true});
        for (const Way &way : std::as_const(ways)) {
            if (!box)
                break;
            box->setDateTime(over);
            const qsizetype said = Messages::shown().size();
            const QString fault = typeInto(box.data(), way.lead, way.keys);
            if (box && box->calendarPopup() && box->calendarWidget() && box->calendarWidget()->isVisible()) {
                box->calendarWidget()->window()->hide();
                if (fault.isEmpty())
                    out << u"%1: %2 typed \"%3\" %4 keeps its calendar open"_s.arg(name, boxName, way.keys, way.how);
            }
            if (!fault.isEmpty()) {
                out << u"%1: %2 could not be typed into %3: %4"_s.arg(name, boxName, way.how, fault);
                continue;
            }
            if (!box)
                break;
            // the typing ended as a toolbar button ends it
            if (auto *own = qobject_cast<DateTimeBox *>(box.data()))
                own->finishTyping();
            box->interpretText();
            const QString shown = box->dateTime().toString(format);
            if (shown != way.expect.toString(format))
                out << u"%1: %2 typed \"%3\" %4 shows \"%5\""_s.arg(name, boxName, way.keys, way.how, shown);
            const QStringList words = [&] {
                QStringList w;
                for (const Messages::Shown &m : Messages::shown().mid(said))
                    w << m.text;
                return w;
            }();
            if (way.refused && (words.size() != 1 || !words.first().startsWith(boxName)))
                out << u"%1: %2 typed \"%3\" %4 is not refused in its words (%5)"_s.arg(
                    name, boxName, way.keys, way.how, words.isEmpty() ? u"nothing said"_s : words.join(u" / "_s));
            else if (!way.refused && !words.isEmpty())
                out << u"%1: %2 typed \"%3\" %4 is refused: %5"_s.arg(name, boxName, way.keys, way.how, words.join(u" / "_s));
        }
        if (box)
            box->setDateTime(held);
    }
    // the number boxes: a number of its own typed over what it holds after a click, Home and End
    for (QPointer<QAbstractSpinBox> box : window->findChildren<QAbstractSpinBox *>()) {
        if (!guard)
            break;
        if (qobject_cast<QDateTimeEdit *>(box.data()) || box->window() != window || !box->isVisible()
            || !box->isEnabled() || box->isReadOnly())
            continue;
        const QString boxName = nameOf(box);
        auto shown = [&] {
            const auto *spin = qobject_cast<QSpinBox *>(box.data());
            return spin ? spin->cleanText() : box->text();
        };
        const QString held = shown();
        // another number the box holds: a step from what it holds, and the step back
        if (const auto *spin = qobject_cast<QSpinBox *>(box.data()); spin && spin->minimum() == spin->maximum())
            continue;   // one number only (a preview of one page)
        int step = 1;
        box->stepBy(step);
        if (shown() == held)
            box->stepBy(step = -1);
        const QString other = shown();
        box->stepBy(-step);
        if (other == held || shown() != held || other.isEmpty()) {
            out << u"%1: %2 holds no other number to type (%3)"_s.arg(name, boxName, held);
            continue;
        }
        if (typedInto)
            ++*typedInto;
        const QList<Way> ways{{u"after a click"_s, {QDateTimeEdit::NoSection, {}, false, true}, other, {}},
                              {u"after Home"_s, {QDateTimeEdit::NoSection, {u"Home"_s}}, other, {}},
                              {u"after End"_s, {QDateTimeEdit::NoSection, {u"End"_s}}, other, {}}};
        for (const Way &way : ways) {
            if (!box)
                break;
            if (shown() != held)
                box->stepBy(-step);
            if (const QString fault = typeInto(box.data(), way.lead, way.keys); !fault.isEmpty()) {
                out << u"%1: %2 could not be typed into %3: %4"_s.arg(name, boxName, way.how, fault);
                continue;
            }
            if (!box)
                break;
            box->interpretText();
            if (shown() != other)
                out << u"%1: %2 typed \"%3\" %4 shows \"%5\""_s.arg(name, boxName, way.keys, way.how, shown());
        }
        if (box && shown() != held)
            box->stepBy(-step);
    }
    return out;
}

QPoint calendarButton(const QDateTimeEdit *box)
{
    // the box draws its ▼ as an editable drop-down's
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = true;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
    return box->mapToGlobal(arrow.isValid() ? arrow.center() : QPoint(box->width() - 6, box->height() / 2));
}

QString openCalendar(QDateTimeEdit *box)
{
    QPointer<QDateTimeEdit> guard(box);
    const QPoint at = calendarButton(box);
    if (Keystrokes::onXServer()) {
        if (const QString fault = Keystrokes::activate(box); !fault.isEmpty())
            return fault;
        if (const QString fault = Keystrokes::xdotool(box, Keystrokes::clickAt(at), 0); !fault.isEmpty())
            return fault;
    } else {
        QTest::mouseClick(box, Qt::LeftButton, {}, box->mapFromGlobal(at));
    }
    const bool open = QTest::qWaitFor([&] {
        return !guard || (guard->calendarWidget() && guard->calendarWidget()->isVisible());
    }, NeverEnds::ms());
    if (!guard)
        return u"the window closed"_s;
    return open ? QString() : u"its calendar did not open"_s;
}

namespace {
// an X property of a window as xprop reads it: the window ids it lists ("window id # 0x1a00007, ...")
QList<WId> xWindows(const QStringList &args, QString *fault)
{
    QProcess p;
    p.start(u"xprop"_s, args);
    if (!p.waitForFinished(NeverEnds::ms()) || p.exitCode() != 0) {
        *fault = u"xprop %1: %2"_s.arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return {};
    }
    QList<WId> out;
    static const QRegularExpression id(u"0x[0-9a-fA-F]+"_s);
    const QString said = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (auto it = id.globalMatch(said.mid(said.indexOf(u'#') + 1)); it.hasNext();)
        out << WId(it.next().captured(0).toULongLong(nullptr, 16));
    return out;
}

QString titleOf(const QWidget *w)
{
    return w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle();
}
}

QString useMenuBar(const QString &caption)
{
    auto *main = qobject_cast<QMainWindow *>(g().MainForm.data());
    if (!main || !main->isVisible())
        return u"no main window shown"_s;
    QAction *title = nullptr;
    for (QAction *a : main->menuBar()->actions())
        if (a->menu() && a->isVisible() && (caption.isEmpty() ? !title : a->text() == caption))
            title = a;
    if (!title)
        return u"the menu bar shows no menu %1"_s.arg(caption);
    QMenu *menu = title->menu();
    const QPoint at = main->menuBar()->mapToGlobal(main->menuBar()->actionGeometry(title).center());
    if (const QString fault = Keystrokes::xdotool(main, Keystrokes::clickAt(at), 0); !fault.isEmpty())
        return fault;
    if (!QApplication::activeModalWidget()) {   // (the menu stays shut under a modal window)
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, NeverEnds::ms()))
            return u"the menu %1 did not show"_s.arg(title->text());
        if (const QString fault = Keystrokes::xdotool(main, {u"key"_s, u"Escape"_s}, 1); !fault.isEmpty())
            return fault;
        if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }, NeverEnds::ms()))
            return u"the menu %1 stayed after Escape"_s.arg(title->text());
    }
    // the window manager done with the click: it has made active the window the program has active
    // (it raises a window before it makes it active)
    QString fault;
    (void)QTest::qWaitFor([&] {
        MenuWindows::settle();
        const QWidget *active = QApplication::activeWindow();
        return !fault.isEmpty()
               || (active && xWindows({u"-root"_s, u"_NET_ACTIVE_WINDOW"_s}, &fault).value(0) == active->winId());
    }, 1500);
    return fault;
}

QStringList ownershipFaults(QWidget *window, QWidget *owner, bool stacking)
{
    QStringList out;
    if (!window || !owner)
        return out;
    const QString name = titleOf(window);
    QString fault;
    const QList<WId> transientFor = xWindows({u"-id"_s, QString::number(window->winId()), u"WM_TRANSIENT_FOR"_s}, &fault);
    if (!fault.isEmpty())
        return {name + u": "_s + fault};
    if (transientFor.value(0) != owner->winId())
        out << u"%1: owned by %2 on the X server, not by %3"_s.arg(name,
                                                                   transientFor.isEmpty() ? u"nothing"_s
                                                                                          : u"0x"_s + QString::number(transientFor.value(0), 16),
                                                                   titleOf(owner));
    if (!stacking)
        return out;
    // bottom to top, as the window manager stacks them
    const QList<WId> stacked = xWindows({u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s}, &fault);
    if (!fault.isEmpty())
        return out << name + u": "_s + fault;
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    QList<QWidget *> unders{owner};
    if (main != owner)
        unders << main;
    for (QWidget *under : std::as_const(unders)) {
        if (!under || under == window || !under->isVisible())
            continue;
        const qsizetype below = stacked.indexOf(under->winId()), above = stacked.indexOf(window->winId());
        if (above < 0 || below < 0 || above < below)
            out << u"%1: stacked under %2"_s.arg(name, titleOf(under));
    }
    return out;
}

namespace {
// the program's windows that show, minimised or not (no popups)
QList<QWidget *> shownWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            out << w;
    return out;
}
}

QString minimise(QWidget *window)
{
    const QString name = titleOf(window);
    QPointer<QWidget> guard(window);
    if (const QString fault = Keystrokes::xdotool(window, {u"windowminimize"_s, QString::number(window->winId())}, 0);
        !fault.isEmpty())
        return fault;
    if (!QTest::qWaitFor([&] { return !guard || guard->isMinimized(); }, NeverEnds::ms()))
        return u"%1 was not minimised"_s.arg(name);
    // the window manager done taking it (and what it takes along) off the screen: an operator's next
    // click comes after that (openbox shows it shrinking meanwhile)
    const auto shrinking = [] {
        QStringList out;
        for (const QWidget *w : shownWindows())
            if (w->isMinimized() && w->windowHandle() && w->windowHandle()->isExposed())
                out << titleOf(w);
        return out;
    };
    if (!QTest::qWaitFor([&] { return shrinking().isEmpty(); }, NeverEnds::ms()))
        return u"still on the screen once minimised: %1"_s.arg(shrinking().join(u", "_s));
    MenuWindows::settle();
    return guard ? QString() : u"%1 closed as it was minimised"_s.arg(name);
}

QString restore(bool altTab)
{
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    if (!main || !main->isVisible())
        return u"no main window shown"_s;
    const QStringList args = altTab ? QStringList{u"key"_s, u"alt+Tab"_s}
                                    : QStringList{u"windowactivate"_s, QString::number(main->winId())};
    if (const QString fault = Keystrokes::xdotool(main, args, 0); !fault.isEmpty())
        return fault;
    const auto minimised = [] {
        QStringList out;
        for (const QWidget *w : shownWindows())
            if (w->isMinimized())
                out << titleOf(w);
        return out;
    };
    if (!QTest::qWaitFor([&] { return minimised().isEmpty(); }, NeverEnds::ms()))
        return u"minimised once the program was brought back: %1"_s.arg(minimised().join(u", "_s));
    for (QWidget *w : shownWindows())
        MenuWindows::settleFrame(w);
    return {};
}

QString closeByWindowManager(QWidget *window)
{
    const QString name = titleOf(window);
    QPointer<QWidget> guard(window);
    if (const QString fault = Keystrokes::activate(window); !fault.isEmpty())
        return fault;
    if (const QString fault = Keystrokes::xdotool(window, {u"key"_s, u"alt+F4"_s}, 0); !fault.isEmpty())
        return fault;
    const auto gone = [&] { return !guard || !guard->isVisible(); };
    if (!QTest::qWaitFor(gone, 5000)) {
        // a busy desktop may give the key to the window that had the focus a moment before: the window
        // is given the focus by the window manager again and the key pressed once more; a window that
        // will not close stays after both
        if (const QString fault = Keystrokes::activate(window, true); !fault.isEmpty() && !gone())
            return fault;
        if (!gone()) {
            if (const QString fault = Keystrokes::xdotool(guard, {u"key"_s, u"alt+F4"_s}, 0); !fault.isEmpty())
                return fault;
        }
        if (!QTest::qWaitFor(gone, NeverEnds::ms()))
            return u"%1 stayed after Alt+F4"_s.arg(name);
    }
    MenuWindows::settle();
    return {};
}

void Steps::add(std::function<bool()> step)
{
    m_state->steps << std::move(step);
}

void Steps::finally(std::function<void()> then)
{
    m_state->then = std::move(then);
}

void Steps::State::end()
{
    if (std::exchange(done, true))
        return;
    if (then)
        then();
}

void Steps::next(const std::shared_ptr<State> &s)
{
    QTimer::singleShot(0, qApp, [s] {
        if (s->done)
            return;
        if (s->at >= s->steps.size() || !s->steps.at(s->at++)())
            s->end();
        else
            next(s);
    });
}

void Steps::start()
{
    next(m_state);
}

bool Steps::wait(int ms)
{
    const std::shared_ptr<State> s = m_state;
    const bool ended = QTest::qWaitFor([s] { return s->done; }, ms);
    s->end();
    return ended;
}

namespace {
// an own window of a kind the program opens: a list window or a dialog run modally, or a window shown beside
struct OwnWindow {
    QString className;
    Windows::Mode mode;
    QString kind;
};

// One order over the window and an own window opened from it (windowManagerFaults), step by step
QStringList inOrder(QWidget *window, const OwnWindow &own, bool windowFirst)
{
    QStringList out;
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    QPointer<QWidget> w(window), opened;
    const QString name = titleOf(window);
    QString ownName;
    const bool modal = own.mode != Windows::NewNonModal;
    Steps steps;
    // a step's fault ends the order
    const auto step = [&](const std::function<QString()> &act) {
        steps.add([&, act] {
            const QString fault = act();
            if (!fault.isEmpty())
                out << fault;
            return fault.isEmpty() && opened;
        });
    };
    // the own window back over the window it was opened from (the main window's once that is gone)
    const auto back = [&](const QString &after) {
        steps.add([&, after] {
            if (!opened)
                out << u"%1 closed %2"_s.arg(ownName, after);
            else
                for (const QString &f : ownershipFaults(opened, w ? w.data() : main))
                    out << f + u" "_s + after;
            return opened && out.isEmpty();
        });
    };
    steps.add([&] {
        if (modal && QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, NeverEnds::ms()))
            opened = QApplication::activeModalWidget();
        if (!opened || !QTest::qWaitForWindowExposed(opened, NeverEnds::ms())) {
            out << u"it did not show"_s;
            return false;
        }
        ownName = titleOf(opened);
        MenuWindows::settleFrame(opened);
        return true;
    });
    if (!windowFirst) {
        step([&] { return minimise(w); });
        step([&] { return restore(); });
        back(u"once %1 was minimised and the program brought back"_s.arg(name));
        step([&] { return minimise(opened); });
        step([&] { return restore(); });
        back(u"once it was minimised and the program brought back"_s);
        step([&] { return closeByWindowManager(opened); });
        steps.add([&] {
            if (!w || !w->isVisible() || w->isMinimized())
                out << u"%1 did not stay once %2 was closed"_s.arg(name, ownName);
            return true;
        });
    } else {
        step([&] { return minimise(opened); });
        step([&] { return restore(); });
        back(u"once it was minimised and the program brought back"_s);
        // the window closed under it: through the window manager where nothing blocks it; a modal run
        // blocks it, and it closes as its exit (or a screen reader's press) asks, once the own window is closed
        step([&] {
            if (!modal)
                return closeByWindowManager(w);
            w->close();
            MenuWindows::settle();
            return w && w->isVisible() ? QString() : u"%1 closed under %2"_s.arg(name, ownName);
        });
        step([&] { return minimise(opened); });
        step([&] { return restore(); });
        back(u"once %1 was closed, and it was minimised and the program brought back"_s.arg(name));
        step([&] { return closeByWindowManager(opened); });
        steps.add([&] {
            if (modal && !QTest::qWaitFor([&] { return !w || !w->isVisible(); }, NeverEnds::ms()))
                out << u"%1 did not close once %2 was closed"_s.arg(name, ownName);
            return true;
        });
    }
    steps.finally([&] {
        if (opened)
            opened->close();
    });
    const QVariantMap kept{{QString::fromLatin1(DialogCatcher::KeptByTest), true}};
    steps.start();
    if (modal)
        Windows::openWith(own.className, own.mode, kept, w);   // returns as its run ends
    else
        opened = Windows::openWith(own.className, own.mode, kept, w);
    if (!steps.wait(NeverEnds::ms()))
        out << u"the steps did not end"_s;
    MenuWindows::settle();
    if (!main || !main->isVisible() || main->isMinimized())
        out << u"the main window did not stay"_s;
    return out;
}
}

QStringList windowManagerFaults(QWidget *window, const std::function<QWidget *()> &reopen)
{
    const OwnWindow owns[] = {{u"frmEmp_SumZS_Template"_s, Windows::NewInstance, u"a list window run modally"_s},
                              {u"frmAbout"_s, Windows::NewInstance, u"a dialog run modally"_s},
                              {u"frmAbout"_s, Windows::NewNonModal, u"a window beside it"_s}};
    QStringList out;
    QPointer<QWidget> w(window);
    for (const OwnWindow &own : owns)
        for (const bool windowFirst : {false, true}) {
            if (!w) {
                w = reopen();
                MenuWindows::settleFrame(w);
            }
            if (!w || !w->isVisible())
                return out << u"it does not open again"_s;
            for (const QString &f : inOrder(w, own, windowFirst))
                out << u"%1 (%2), %3: %4"_s.arg(own.kind, own.className,
                                                 windowFirst ? u"the window closed first"_s : u"the own window closed first"_s, f);
        }
    return out;
}

void visitWindows(const QList<Target> &targets, const std::function<void(const Target &, QWidget *)> &visit)
{
    QuietPlatform quiet;
    DialogCatcher catcher;
    Messages::setScripted(true);
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    for (const Target &t : targets) {
        if (main)
            main->activateWindow();
        QPointer<QWidget> w = openShown(t, catcher);
        visit(t, w);
        closeAll();
    }
}

namespace {
// On a desktop: a second window opened from the window (made active, as a press of one of its buttons
// opens one), then the menu bar used; each window stays owned by and stacked over the window it was
// opened from
QStringList ownedOnDesktop(QWidget *w, QWidget *main)
{
    QStringList out;
    QPointer<QWidget> guard(w);
    if (const QString fault = Keystrokes::activate(w); !fault.isEmpty())
        return {fault};
    QPointer<QWidget> second = Windows::openWith(u"frmAbout"_s, Windows::NewNonModal,
                                                 {{QString::fromLatin1(DialogCatcher::KeptByTest), true}});
    if (!second || !QTest::qWaitForWindowExposed(second, NeverEnds::ms()))
        return {u"a second window opened from it does not show"_s};
    MenuWindows::settleFrame(second);
    if (const QString fault = useMenuBar(); !fault.isEmpty())
        out << u"the menu bar: "_s + fault;
    else if (!guard || !second)
        out << u"closed as the menu bar was used"_s;
    else
        out << ownershipFaults(w, main) << ownershipFaults(second, w);
    if (second)
        second->close();
    MenuWindows::settle();
    return out;
}
}

QStringList screenRun(const QList<Target> &targets, int *boxes)
{
    QStringList out;
    auto *main = qobject_cast<QWidget *>(g().MainForm.data());
    visitWindows(targets, [&](const Target &t, QWidget *w) {
        if (!w) {
            out << t.name + u": does not open"_s;
            return;
        }
        QPointer<QWidget> guard(w);
        // what a window shows once the window manager has answered it: what looks wrong while it is
        // still placing the window (a busy machine answers late) is looked at again after a moment
        auto settled = [&](const QStringList &faults, const std::function<QStringList()> &again) {
            if (faults.isEmpty() || QGuiApplication::platformName() == u"offscreen"_s)
                return faults;
            QTest::qWait(500);
            MenuWindows::settleFrame(guard);
            return guard ? again() : faults;
        };
        const auto shown = [&](int *counted) {
            QStringList faults;
            for (const QString &f : screenFaults(w) + boxWidthFaults(w, counted))
                faults << t.name + u" ("_s + f + u')';
            return faults;
        };
        out << settled(shown(boxes), [&] { return shown(nullptr); });
        if (!guard)
            return;
        queryDemoMonth(w);
        if (!guard)
            return;
        MenuWindows::settleFrame(w);   // grown for the rows the query loaded
        if (!guard)
            return;
        const auto queried = [&] {
            QStringList faults;
            for (const QString &f : layoutFaults(w) + screenFaults(w) + boxWidthFaults(w))
                faults << t.name + u" (after its query: "_s + f + u')';
            if (main) {
                DialogCatcher::Seen s;
                s.name = t.name;
                s.frame = Placement::frameOf(w);
                s.ownerFrame = Placement::frameOf(main);
                s.available = Placement::windowArea(w);
                const auto *f = qobject_cast<FunctionWindow *>(w);
                s.dialog = !f || !f->fitsMainWindow();
                faults << DialogCatcher::notCentred({s});
                if (Keystrokes::onXServer())
                    for (const QString &fault : ownedOnDesktop(w, main))
                        faults << t.name + u" (on the desktop: "_s + fault + u')';
            }
            return faults;
        };
        out << settled(queried(), queried);
    });
    return out;
}

std::unique_ptr<TestDb> emptyDatabase()
{
    auto db = std::make_unique<TestDb>();
    g().LoginUserCode = u"007"_s;
    return db;
}

QDate firstDay(Month month)
{
    return month == Month::Mid ? QDate(2025, 11, 1) : QDate(2025, 3, 1);
}

QString demoMonthFile(Month month)
{
    const bool mid = month == Month::Mid;
    const QString env = qEnvironmentVariable(mid ? "BACKOFFICE_DEMO_MID_DB" : "BACKOFFICE_DEMO_DB");
    return env.isEmpty() ? QDir::temp().filePath(mid ? u"backoffice-demo-mid.db"_s : u"backoffice-demo-small.db"_s) : env;
}

bool makeDemoMonth(const QString &path, Month month)
{
    QLockFile lock(path + u".lock"_s);
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return false;
    const QString part = path + u".part"_s;
    QFile::remove(part);
    DbInit::create(part);
    DemoData::Options o;
    o.size = month == Month::Mid ? DemoData::Size::Mid : DemoData::Size::Small;
    o.seed = month == Month::Mid ? 3 : 1;
    o.month = firstDay(month);
    DemoData::generate(DBConn(), o);
    Database::instance().close();
    QFile::remove(path);
    return QFile::rename(part, path);
}

namespace {
QDate s_openedMonth(2025, 3, 1);   // the first day of the month demoMonth() opened last
}

void demoPeriod(QWidget *window, QDate first)
{
    if (!first.isValid())
        first = s_openedMonth;
    const QList<QDateTimeEdit *> pickers = window->findChildren<QDateTimeEdit *>();
    for (int i = 0; i < pickers.size(); ++i)
        pickers.at(i)->setDateTime(i % 2 == 0 ? QDateTime(first, QTime(0, 0))
                                              : QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59)));
    // a month box (its entries months, "2025年03月", a month typed into it): the month, chosen
    static const QRegularExpression monthEntry(u"^\\d{4}年\\d{2}月$"_s);
    for (QComboBox *c : window->findChildren<QComboBox *>())
        if (c->isEditable() && c->count() > 1 && monthEntry.match(c->itemText(c->count() - 1)).hasMatch()) {
            c->setEditText(first.toString(u"yyyy年MM月"_s));
            emit c->activated(c->currentIndex());
        }
    demoChoices(window);
}

void pickInTrees(QWidget *window)
{
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
        QTreeWidgetItem *item = tree->topLevelItemCount() ? tree->topLevelItem(tree->topLevelItemCount() - 1) : nullptr;
        while (item && item->childCount()) {
            item->setExpanded(true);
            item = item->child(0);
        }
        if (!item || !tree->isVisible())
            continue;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        MenuWindows::settle();
    }
}

void demoChoices(QWidget *window)
{
    if (window->objectName() != u"frmEmp_SumZS"_s)
        return;
    for (QComboBox *c : window->findChildren<QComboBox *>())
        if (c->accessibleName() == u"时间类别"_s)
            c->setCurrentIndex(c->findText(u"按结帐时间统计"_s));
}

std::unique_ptr<TestDb> demoMonth(Month month)
{
    const QString made = demoMonthFile(month);
    if (!QFileInfo::exists(made) && !makeDemoMonth(made, month))
        return nullptr;
    auto db = std::make_unique<TestDb>(false);
    const QString copy = QDir(db->dir()).filePath(u"demo.db"_s);
    if (!QFile::copy(made, copy))
        return nullptr;
    Database::instance().openSqlite(copy);
    g().reset();
    g().LoginUserCode = u"007"_s;
    s_openedMonth = firstDay(month);
    return db;
}

}
