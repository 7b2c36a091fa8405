/*
 * Turns a page source, which may still be laying pages out, into a dialog that shows one page and
 * prints them. Page requests go through showPage, which lays out as far as needed, clamps the
 * number and refreshes the controls; painting then reads the current page from the source. Layout
 * started by the timer, by a page request or by the print button passes through layingOut, which
 * shares one busy flag and one stored failure among them. Printing first completes the layout,
 * since the print range needs the final count.
 */
#include "core/report/PagePreview.h"
#include "core/ui/FileBoxes.h"
#include "core/ui/Messages.h"
#include "core/ui/OwnBoxes.h"
#include "core/ui/Progress.h"
#include "core/ui/ShowFileDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
constexpr int PaperGap = 12;   // grey around the paper, pixels
// The factors are kept as item data in the zoom box. The 0 entry means fit to width and comes
// first, so the box's initial choice agrees with m_zoom's initial 0.
const double ZoomSteps[] = {0, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
// the page box's top while the pages are being counted: any page may be asked for
constexpr int Uncounted = 999999;
// a moment of laying out between the operator's events, milliseconds
constexpr int LayOutSlice = 30;
}

// the paper of the current page, drawn when it shows
class PagePreview::PageView : public QWidget {
public:
    explicit PageView(PagePreview *owner) : QWidget(owner), m_owner(owner), m_painter(this)
    {
        setAccessibleName(u"页面"_s);
    }
    // device pixels a point at the preview's zoom
    double scale() const
    {
        const QSizeF paper = m_owner->m_layout.fullRectPoints().size();
        // A point is 1/72 inch: at 96 dots an inch a zoom of 1.5 gives 1.5 * 96 / 72 = 2 pixels a
        // point.
        if (m_owner->m_zoom > 0)
            return m_owner->m_zoom * logicalDpiX() / 72.0;
        // Fitting leaves the gap on both sides: a viewport 900 wide leaves 876, and paper 595
        // points wide gives about 1.47. The floor of 0.1 keeps the scale positive in a very narrow
        // window, and paper without width gets 1.0 instead of a division by zero.
        const int room = m_owner->m_scroll->viewport()->width() - 2 * PaperGap;
        return paper.width() > 0 ? std::max(0.1, room / paper.width()) : 1.0;
    }
    // The scroll area takes its range from this fixed size, so call this after whatever changes
    // the scale. Paper of 595 by 842 points at scale 2 gives a widget of 1214 by 1708 pixels.
    void fit()
    {
        const QSizeF paper = m_owner->m_layout.fullRectPoints().size() * scale();
        setFixedSize(int(paper.width()) + 2 * PaperGap, int(paper.height()) + 2 * PaperGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const double s = scale();
        const QSizeF paper = m_owner->m_layout.fullRectPoints().size() * s;
        p.fillRect(QRectF(PaperGap, PaperGap, paper.width(), paper.height()), Qt::white);
        // the pages still to lay out are laid out while the operator looks at this one
        if (!m_owner->m_source->complete() && !m_owner->m_failure && !m_owner->m_layingOut->isActive())
            m_owner->m_layingOut->start();
        const QList<PrintPage> &pages = m_owner->m_source->pages();
        if (pages.isEmpty())
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Page content starts at the corner of the printable area, not of the paper: a margin of
        // 24 points at scale 2 moves the origin 48 pixels beyond the gap.
        const QPointF origin = m_owner->m_layout.paintRectPoints().topLeft() * s;
        p.translate(PaperGap + origin.x(), PaperGap + origin.y());
        m_painter.paint(p, pages.at(m_owner->m_page), s);
        m_owner->m_drawn.insert(m_owner->m_page + 1);
    }

private:
    PagePreview *m_owner;
    PagePainter m_painter;
};

PagePreview::PagePreview(const QList<PrintPage> &pages, const QPageLayout &layout, QWidget *parent)
    : PagePreview(std::make_unique<LaidOutPages>(pages), nullptr, layout, parent)
{
}

PagePreview::PagePreview(PageSource &source, const QPageLayout &layout, QWidget *parent)
    : PagePreview(nullptr, &source, layout, parent)
{
}

// Both public constructors end here, one passing a source to own, the other a borrowed one. m_own
// is declared before m_source, so it already holds the moved pointer when m_source is set from it.
PagePreview::PagePreview(std::unique_ptr<PageSource> own, PageSource *source, const QPageLayout &layout, QWidget *parent)
    : QDialog(parent), m_own(std::move(own)), m_source(source ? source : m_own.get()), m_layout(layout)
{
    setWindowTitle(u"打印预览"_s);
    setAccessibleName(u"打印预览"_s);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &caption, const QKeySequence &key) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        // Without this, Enter typed in the page box could also press a button of the dialog.
        b->setAutoDefault(false);
        if (!key.isEmpty()) {
            b->setToolTip(caption + u"  "_s + key.toString(QKeySequence::NativeText));
            auto *s = new QShortcut(key, this);
            // The shortcut goes through the button's click, so it does nothing while updatePage
            // has the button disabled.
            connect(s, &QShortcut::activated, b, &QPushButton::click);
        }
        bar->addWidget(b);
        return b;
    };
    m_print = button(u"打印"_s, QKeySequence::Print);
    m_first = button(u"首页"_s, QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_previous = button(u"上一页"_s, QKeySequence(Qt::Key_PageUp));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setAccessibleName(u"页码"_s);
    // The value is reported once typing ends. Otherwise typing 250 would ask for pages 2, 25 and
    // 250 in turn, laying out for each.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_next = button(u"下一页"_s, QKeySequence(Qt::Key_PageDown));
    m_last = button(u"末页"_s, QKeySequence(Qt::CTRL | Qt::Key_End));
    auto *zoomLabel = new QLabel(u"缩放"_s, this);
    bar->addWidget(zoomLabel);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setAccessibleName(u"缩放"_s);
    zoomLabel->setBuddy(m_zoomBox);
    for (double z : ZoomSteps)
        m_zoomBox->addItem(z > 0 ? u"%1%"_s.arg(int(z * 100)) : u"适合宽度"_s, z);
    bar->addWidget(m_zoomBox);
    bar->addStretch();
    auto *close = button(u"关闭"_s, QKeySequence());

    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(u"预览"_s);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(this);
    m_scroll->setWidget(m_view);

    auto *box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addWidget(m_scroll, 1);
    resize(900, 700);

    m_layingOut = new QTimer(this);
    // A zero interval fires whenever the event loop has nothing else waiting, so input is handled
    // between two slices of layout.
    m_layingOut->setInterval(0);
    connect(m_layingOut, &QTimer::timeout, this, &PagePreview::layOutAWhile);

    connect(m_print, &QPushButton::clicked, this, &PagePreview::print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(1); });
    // showPage counts from 1 and m_page from 0: with page 5 showing, m_page is 4, so the previous
    // page is m_page and the next is m_page + 2.
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 2); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(std::numeric_limits<int>::max()); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) { showPage(n); });
    // activated comes from the operator's choice alone, so setZoom can change the current entry
    // without being called again.
    connect(m_zoomBox, &QComboBox::activated, this, &PagePreview::zoomChosen);
    updatePage();
}

PagePreview::~PagePreview() = default;

void PagePreview::setZoom(double factor)
{
    // A negative factor becomes 0, fit to width. A factor not in the box gets an entry of its own
    // below, which a later call with the same factor finds again.
    m_zoom = std::max(0.0, factor);
    const int at = m_zoomBox->findData(m_zoom);
    if (at >= 0) {
        m_zoomBox->setCurrentIndex(at);
    } else {
        m_zoomBox->addItem(u"%1%"_s.arg(qRound(m_zoom * 100)), m_zoom);
        m_zoomBox->setCurrentIndex(m_zoomBox->count() - 1);
    }
    m_view->fit();
}

void PagePreview::zoomChosen(int index)
{
    setZoom(m_zoomBox->itemData(index).toDouble());
}

void PagePreview::showPage(int page)
{
    // Layout comes before the clamp, which needs the pages it adds. Asking for page 40 of 12 lays
    // out all 12 and shows the last; with no pages at all the index stays 0.
    layOutTo(page);
    const int at = std::clamp(page, 1, std::max(1, pageCount())) - 1;
    if (at == m_page) {
        updatePage(false);   // the box may have held a page past the last
        return;
    }
    m_page = at;
    updatePage();
}

void PagePreview::updatePage(bool moved)
{
    const bool counted = pagesCounted();
    // Until the count is known there may be a further page, so moving on stays possible even from
    // the last page laid out.
    const bool more = m_page + 1 < pageCount() || !counted;
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(more);
    m_last->setEnabled(more);
    m_print->setEnabled(pageCount() > 0 || !counted);
    // Changing the range or value would otherwise emit valueChanged and lead back into showPage.
    const QSignalBlocker quiet(m_pageBox);
    m_pageBox->setRange(1, counted ? std::max(1, pageCount()) : Uncounted);
    m_pageBox->setSuffix(counted ? u" / %1"_s.arg(pageCount()) : u" / …"_s);
    m_pageBox->setValue(m_page + 1);
    if (!moved)
        return;
    m_scroll->verticalScrollBar()->setValue(0);
    m_view->fit();
}

void PagePreview::layOutTo(int page)
{
    // The largest int stands for every page and is handed over as one request. Other numbers
    // proceed step by step and stop early when the source runs out of pages.
    layingOut([&] {
        if (page == std::numeric_limits<int>::max()) {
            m_source->layOutAll();
            return;
        }
        while (!m_source->complete() && pageCount() < page)
            m_source->layOutMore();
    });
}

void PagePreview::layOutAWhile()
{
    QElapsedTimer slice;
    slice.start();
    layingOut([&] {
        // The time is checked between steps, so one long step may exceed the slice. What remains
        // waits for the timer's next turn.
        while (!m_source->complete() && slice.elapsed() < LayOutSlice)
            m_source->layOutMore();
    });
    if (!m_source->complete())
        return;
    // counted: the page count shows, and the footers that name it
    updatePage(false);
    m_view->update();
}

void PagePreview::layingOut(const std::function<void()> &layOut)
{
    // a layout that shows its progress lets events through: a page asked for meanwhile waits for it
    if (m_busy || m_failure)
        return;
    {
        // The flag is released at the end of this block, on failure too, and so before reject()
        // runs below.
        const QScopedValueRollback busy(m_busy, true);
        try {
            layOut();
        } catch (...) {
            // An exception must not travel through Qt's event loop. It is kept for failure() to
            // hand out, and once set it turns away every later layout.
            m_failure = std::current_exception();
        }
    }
    if (m_source->complete() || m_failure)
        m_layingOut->stop();
    if (m_failure)
        reject();
}

bool PagePreview::printOn(QPrinter *printer, QString *error) const
{
    // This calls the source directly, not through layingOut, so an exception from the layout
    // reaches the caller and the preview stays open.
    m_source->layOutAll();
    return paintPages(printer, m_source->pages(), nullptr, error);
}

void PagePreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // A fixed zoom does not depend on the window's width; only the fitted page has to be scaled
    // anew.
    if (m_zoom <= 0)
        m_view->fit();
}

void PagePreview::print()
{
    layOutTo(std::numeric_limits<int>::max());
    // Still incomplete means the layout failed or another one is running, so there is no final
    // count to offer in the dialog.
    if (!m_source->complete())
        return;
    updatePage(false);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_layout);
    printer.setFromTo(1, pageCount());
    const auto dlg = makePrintDialog(&printer, this);
    dlg->setMinMax(1, pageCount());
    dlg->setOption(QAbstractPrintDialog::PrintPageRange);
    // the dialog refused the database file already; this guards the write itself
    if (OwnBoxes::exec(*dlg) == QDialog::Accepted && !refusedAsDatabaseFile(this, printer.outputFileName()))
        printShowingProgress(&printer);
}

bool PagePreview::printShowingProgress(QPrinter *printer)
{
    layOutTo(std::numeric_limits<int>::max());
    if (!m_source->complete())
        return false;
    const int all = pageCount();
    // The range is worked out here for the closing message. Pages 3 to 20 of 12 become 3 to 12,
    // reported as 10; a range starting past the end gives 0 instead of a negative number.
    int first = 1, last = all;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage();
        last = std::min(all, printer->toPage() > 0 ? printer->toPage() : all);
    }
    const QString file = printer->outputFileName();
    Progress progress(this, Progress::ModalWithCancel, file.isEmpty() ? u"正在打印报表"_s : u"正在打印到文件 "_s + file);
    progress.setStepsText(u"已打印 %1 页，共 %2 页"_s);
    bool done = false;
    QString error;
    progress.run([&](ProgressReport &report) { done = paintPages(printer, m_source->pages(), &report, &error); });
    const int printed = std::max(0, last - first + 1);
    // Success is tested before the stop request, so a cancel that arrives too late to stop the run
    // still reports the pages as printed.
    if (done)
        Messages::info(this, file.isEmpty() ? u"报表已送往打印机“%1”，共 %2 页。"_s.arg(printer->printerName()).arg(printed)
                                            : u"报表已打印到文件 %1，共 %2 页。"_s.arg(file).arg(printed), windowTitle());
    else if (progress.stopRequested())
        Messages::info(this, u"打印已取消，没有留下未打印完的文件。"_s, windowTitle());
    else if (file.isEmpty())
        Messages::warning(this, u"未能完成打印，请检查打印机“%1”。"_s.arg(printer->printerName()), windowTitle());
    else
        Messages::warning(this, error.isEmpty() ? u"未能写入文件 %1。"_s.arg(file) : error, windowTitle());
    return done;
}

namespace {
// the output file the print dialog's line names, as Qt opens it (from the working folder) and as it
// prints to it (from the home folder); refused with a message when either is the database's
bool refusedOutputFile(QPrintDialog *dlg)
{
    // The box is looked up by the object name Qt's own dialog gives it. When it is missing,
    // disabled or empty, there is no typed file name to check.
    const auto *line = dlg->findChild<QLineEdit *>(u"filename"_s);
    if (!line || !line->isEnabled() || line->text().isEmpty())
        return false;
    const QString typed = line->text();
    if (refusedAsDatabaseFile(dlg, typed))
        return true;
    // A relative name such as out.pdf can mean two files, so it is checked a second time under the
    // home folder. An absolute path names the same file either way.
    return QDir::isRelativePath(typed) && refusedAsDatabaseFile(dlg, QDir::home().filePath(typed));
}
}

std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter *printer, QWidget *owner)
{
    auto dlg = std::make_unique<QPrintDialog>(printer, owner);
    FileBoxes::guard(dlg.get());   // its output file box completes from a folder model
    // Print makes Qt open the output file to test it, before the dialog accepts: closing that descriptor
    // would drop SQLite's locks on the database file. The name is checked first.
    QPrintDialog *d = dlg.get();
    auto *buttons = d->findChild<QDialogButtonBox *>();
    // The private slot can be reached only by name. disconnect answers true only if that
    // connection existed, so the replacement is made just where it takes over Qt's own handler. A
    // refused name leaves the dialog open for another one.
    if (buttons && QObject::disconnect(buttons, SIGNAL(accepted()), d, SLOT(_q_checkFields())))
        QObject::connect(buttons, &QDialogButtonBox::accepted, d, [d] {
            if (!refusedOutputFile(d))
                QMetaObject::invokeMethod(d, "_q_checkFields");
        });
    return dlg;
}
