#pragma once
#include "core/report/PrintPages.h"

#include <QDialog>
#include <QSet>
#include <memory>

class QComboBox;
class QPrintDialog;
class QPushButton;
class QScrollArea;
class QSpinBox;

// The print preview of laid-out pages, for reports and grids alike: it draws only the page it shows,
// so the first page of a long report is there at once, and prints through the print dialog.
//
//   PagePreview dlg(pages, layout, parent);
//   dlg.setWindowState(Qt::WindowMaximized);
//   dlg.exec();
class PagePreview : public QDialog {
    Q_OBJECT
public:
    PagePreview(const QList<PrintPage> &pages, const QPageLayout &layout, QWidget *parent = nullptr);
    ~PagePreview() override;

    // the page at factor times its printed size; 0 fits the page's width to the window
    void setZoom(double factor);
    double zoom() const { return m_zoom; }
    void showPage(int page);   // from 1
    int currentPage() const { return m_page + 1; }
    int pageCount() const { return int(m_pages.size()); }
    // the pages drawn so far, from 1
    QSet<int> pagesDrawn() const { return m_drawn; }
    // prints on the printer as set: the pages of its range, or all
    void printOn(QPrinter *printer) const { paintPages(printer, m_pages); }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    class PageView;
    void updatePage();
    void zoomChosen(int index);
    void print();

    QList<PrintPage> m_pages;
    QPageLayout m_layout;
    int m_page = 0;
    double m_zoom = 0;
    QSet<int> m_drawn;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
};

// the print dialog as the preview shows it, not yet shown (the file-box census opens each one); its
// Print refuses the database file, or one of its own, as the output file before Qt tests the file
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter *printer, QWidget *owner);
