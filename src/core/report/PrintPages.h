#pragma once
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QWidget;
class QPrinter;
class ProgressReport;

// Pages laid out in points from the printable area's top left, drawn on any printer (preview, PDF).
// Reports and the grid's own print preview share them.
struct PrintText {
    QRectF rect;
    QString text;
    QFont font;
    int align = Qt::AlignLeft | Qt::AlignVCenter;
    // what the text is to the table it stands in: a heading, a value of a row-label column (which
    // pages across repeat) or of another column, or anything else (titles, group lines, footers)
    enum Kind : quint8 { Other, Heading, RowLabel, Value };
    Kind kind = Other;
    // a figure of the print: a value or total of a column of figures, a line of figures (a register's
    // totals); a print holds nothing where none is other than 0
    bool figure = false;
};
// moved in memory when a page's list grows, not copied text by text
Q_DECLARE_TYPEINFO(PrintText, Q_RELOCATABLE_TYPE);

// a drawing made for the device it prints on (a report's chart): the painter is in points, the rect
// is the drawing's place on the page
struct PrintPicture {
    QRectF rect;
    std::function<void(QPainter &, const QRectF &)> draw;
};
struct PrintPage {
    QList<PrintText> texts;
    QList<QLineF> lines;
    QList<PrintPicture> pictures;
    // points: where the page's body ends and its footer begins (nothing of the body below it)
    double bodyBottom = 0;
};
Q_DECLARE_TYPEINFO(PrintPage, Q_RELOCATABLE_TYPE);

// Draws pages one at a time on a device, each distinct text shaped once for all of them
class PagePainter {
public:
    explicit PagePainter(QPaintDevice *device);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;
    // the page in points from p's origin, scale device pixels a point
    void paint(QPainter &p, const PrintPage &page, double scale);
    // Tests: when set, each text painted is handed to the hook with the rect (points) its ink spans
    static void setTextHook(std::function<void(const PrintText &, const QRectF &drawn)> hook);

private:
    struct Measures;
    std::unique_ptr<Measures> m;
};

// Pages laid out as they are asked for: a preview shows the first page of a long print while the
// others are still to be laid out. A footer that names the page count is on every page once the
// last page is laid out.
class PageSource {
public:
    virtual ~PageSource() = default;
    // the pages laid out so far; every page once complete
    virtual const QList<PrintPage> &pages() const = 0;
    virtual bool complete() const = 0;
    // lays out a page or more (nothing once complete)
    virtual void layOutMore() = 0;
    // lays out the rest while the caller waits
    virtual void layOutAll()
    {
        while (!complete())
            layOutMore();
    }
};

// pages laid out already
class LaidOutPages : public PageSource {
public:
    explicit LaidOutPages(const QList<PrintPage> &pages) : m_pages(pages) {}
    const QList<PrintPage> &pages() const override { return m_pages; }
    bool complete() const override { return true; }
    void layOutMore() override {}

private:
    QList<PrintPage> m_pages;
};

// every page, or the printer's page range where one is set, each page a step of the progress; a
// file (the printer's output file) is written as SafeFile writes a file: the older one is replaced
// only by a whole new one. Answers whether every page was written: not when the printer failed, the
// progress was stopped or the file could not be written (*error then names the file and why)
bool paintPages(QPrinter *printer, const QList<PrintPage> &pages, ProgressReport *progress = nullptr,
                QString *error = nullptr);
// every text of the pages, one a line, page after page
QString pagesText(const QList<PrintPage> &pages);
// The font of every printed text: one family with Chinese glyphs (fonts-noto-cjk), so that the digits
// and brackets of a line have the size of its Chinese characters
QFont printFont(int pixelSize);
// the width (points) of the text's widest line printed in the font
double textWidth(const QString &text, const QFont &font);
// The text broken into lines no wider than width (points) in the font, lines joined by "\n": at its
// line breaks ("\r\n" or "\n"), then only between words (at blanks) and beside Chinese characters.
// A run of other characters (a number, an amount, a date, a code, a telephone number) is never
// broken: one wider than width keeps a line of its own.
QString wrapText(const QString &text, const QFont &font, double width);
// lines from to before `to` of a text's lines, joined by "\n" (empty past its last line)
QString textLines(const QString &text, int from, int to);
// the width of the widest run wrapText never breaks (a word, a number, a Chinese character)
double unbreakableWidth(const QString &text, const QFont &font);
// a heading over at most two lines, broken as wrapText breaks, where its wider line is narrowest
// (the text itself when it cannot break); width: that wider line's width
QString twoLineHeading(const QString &text, const QFont &font, double *width = nullptr);
// the advances of the printable ASCII characters, the widest of them and the widest Chinese character
// (CJK unified ideographs, all of one advance in the print font) of a font
struct PlainWidths {
    double ascii[95] = {};
    double widest = 0;
    double ideograph = 0;
};
const PlainWidths &plainWidths(const QFont &font);
// the width of a line of printable ASCII and Chinese characters as its characters' advances add up
// (no layout needed), -1 for a line holding any other character; laid out, the line may take up to
// layoutSlack more
double plainWidth(QStringView line, const PlainWidths &widths);
inline constexpr double layoutSlack = 1.0;
// a line of printable ASCII and Chinese characters that plainly fits the width with the widest ASCII
// character to spare (no layout needed)
bool plainlyFits(QStringView line, const PlainWidths &widths, double width);
// the width of one line: added up (with the layout's slack) where it is plain, else laid out
double lineWidth(QStringView line, const QFont &font);
// A4 with the orientation and margins (points) given
QPageLayout printLayout(QPageLayout::Orientation orientation, double marginPoints);

// The one print path: every print asked (a report's preview, a grid's print preview) is told here, for
// the window it prints for, before anything decides whether it prints
void printAsked(const QWidget *printedFor);
// Tests: when set, each print asked is handed to the hook
void setPrintAskedHook(std::function<void(const QWidget *printedFor)> hook);
