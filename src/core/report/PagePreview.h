#pragma once
#include "core/report/PrintPages.h"

#include <QDialog>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>

class QComboBox;
class QPrintDialog;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

// The print preview of laid-out pages, for reports and grids alike: it draws only the page it shows,
// so the first page of a long report is there at once, and prints through the print dialog. Pages
// still to be laid out are laid out while the preview waits for the operator, or when a page after
// them is asked for; the page count shows once it is known.
//
//   PagePreview dlg(pages, layout, parent);
//   dlg.setWindowState(Qt::WindowMaximized);
//   dlg.exec();
class PagePreview : public QDialog {
    Q_OBJECT
public:
    PagePreview(const QList<PrintPage> &pages, const QPageLayout &layout, QWidget *parent = nullptr);
    // the source outlives the preview
    PagePreview(PageSource &source, const QPageLayout &layout, QWidget *parent = nullptr);
    ~PagePreview() override;

    // the page at factor times its printed size; 0 fits the page's width to the window
    void setZoom(double factor);
    double zoom() const { return m_zoom; }
    void showPage(int page);   // from 1; laid out first where it is not yet
    int currentPage() const { return m_page + 1; }
    // the pages laid out so far: every page once pagesCounted()
    int pageCount() const { return int(m_source->pages().size()); }
    bool pagesCounted() const { return m_source->complete(); }
    // the pages drawn so far, from 1
    QSet<int> pagesDrawn() const { return m_drawn; }
    // prints on the printer as set: the pages of its range, or all; false as paintPages answers
    bool printOn(QPrinter *printer, QString *error = nullptr) const;
    // the same as the operator's print goes: the pages written of all shown while they are written
    // (the run may be cancelled), a file written whole or not at all, then the program's words of
    // what was printed where, or why not (the file and the reason it was not written). Answers
    // whether every page was printed
    bool printShowingProgress(QPrinter *printer);
    // what laying out a page failed with, the preview closed by it (null: nothing failed)
    std::exception_ptr failure() const { return m_failure; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    class PageView;
    PagePreview(std::unique_ptr<PageSource> own, PageSource *source, const QPageLayout &layout, QWidget *parent);
    // the controls after the page shown or the pages laid out changed; moved: a page of its own shows
    void updatePage(bool moved = true);
    void zoomChosen(int index);
    void print();
    // lays out pages for a moment while the operator looks at one
    void layOutAWhile();
    // lays out the pages up to `page` (from 1), or all
    void layOutTo(int page);
    // runs a layout of pages once at a time; a failure closes the preview
    void layingOut(const std::function<void()> &layOut);

    std::unique_ptr<PageSource> m_own;
    PageSource *m_source;
    QPageLayout m_layout;
    int m_page = 0;
    double m_zoom = 0;
    QSet<int> m_drawn;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
    QTimer *m_layingOut = nullptr;
    bool m_busy = false;   // laying out
    std::exception_ptr m_failure;
};

// the print dialog as the preview shows it, not yet shown (the file-box census opens each one); its
// Print refuses the database file, or one of its own, as the output file before Qt tests the file
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter *printer, QWidget *owner);
