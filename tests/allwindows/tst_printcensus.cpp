#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/HistoryReadings.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/PrintFinder.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Recordset.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/PrintSubject.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/GridModelInfo.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Windows.h"
#include "revenuereports/frmRptRecvMonth.h"
#include "support/DateCheck.h"
#include "support/PlanCheck.h"
#include "support/PrintCheck.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>
#include <QToolButton>
#include <tuple>

using namespace Qt::StringLiterals;

// Every print the windows make over a demo month, each printed to PDF through the preview: every
// template of the report folder, no value cut, broken over lines, elided or clipped, no text outside
// the page or below its body, no two texts over each other or run together, no column without a
// heading, no page of row labels alone, no grid print without the grid's totals, no header that names
// fewer cashiers than the print shows, no total that adds a foreign currency at face value with other
// money. A print is known by what it does, whatever its caption: the windows' presses are learned over the
// demo month first (PrintFinder, shared with the stopped-run census). The run presses every button of
// every window (a query panel's too) and every entry of its drop-downs, answers the condition and print
// dialogs of a print or query as an operator who goes on (each choice of a print dialog in turn), takes
// each choice of a window in turn (its queries and prints pressed again), visits the list windows a press
// opens (a row picked in their trees) for their prints, and adds the rows a template needs that the demo
// month lacks. Every print its windows' presses reach is laid out with rows, or the run fails naming it
// and what it met (keptUnprinted lists those it does not reach with rows, and why).
//
// The run is parted so that ctest runs its parts side by side: BACKOFFICE_CENSUS_MONTH names the month
// ("small" or "mid"), BACKOFFICE_CENSUS_PART ("k/n") the part of the windows pressed, and each part
// writes the templates it printed into BACKOFFICE_CENSUS_DIR, where everyTemplatePrinted finds them.
// Without a part the run presses every window and checks the templates itself.
//
// Each part also writes what its lists and prints showed of the month's history (HistoryReadings).
// With BACKOFFICE_CENSUS_DELETED set the run goes over the month with the catalogue row each catalogue
// table's history uses most deleted (its prints are checked by the run without), and
// deletedRowsKeepHistory holds its lists, prints and runs to the rows and totals of the run without,
// unless they told the manager which row was gone.
class tst_PrintCensus : public QObject {
    Q_OBJECT

    WindowRuns::Month m_month = WindowRuns::Month::Small;
    int m_part = 0, m_parts = 1;
    bool m_deleted = false;   // the run over the month with its busiest catalogue rows deleted
    QString monthName() const
    {
        return (m_month == WindowRuns::Month::Mid ? u"mid"_s : u"small"_s) + (m_deleted ? u"-deleted"_s : QString());
    }
    QString readingsFile(bool deleted, int part) const
    {
        return QDir(partsDir()).filePath(u"%1%2-%3.readings"_s.arg(m_month == WindowRuns::Month::Mid ? u"mid"_s : u"small"_s,
                                                                     deleted ? u"-deleted"_s : QString()).arg(part));
    }
    HistoryReadings::Book m_book;   // what the lists and prints showed of the history
    QString partsDir() const { return qEnvironmentVariable("BACKOFFICE_CENSUS_DIR"); }

    // the window that writes the pay file (menu item)
    static inline const QString PayOutput = u"输出薪资报表"_s;
    // the lists of a window whose entries choose what it prints (menu item, the list's name)
    static inline const QList<std::pair<QString, QString>> ChoiceLists{{u"技师钟数统计表"_s, u"统计模板"_s}};
    // a window a press opens whose print lies behind another of its buttons: the template list's
    // editor prints the template
    static inline const QHash<QString, QString> VisitPresses{{u"frmEmp_SumZS_Template"_s, u"修改"_s}};
    // the windows whose every choice prints hundreds of pages, each run as this many jobs that share
    // its choices (the others run as one): the order list a job for each of its nine groupings
    static inline const QHash<QString, int> LongWindows{
        {u"综合查询开单情况(原始单)"_s, 9}, {u"结帐单明细表"_s, 3}, {u"技师提成管理"_s, 2}};
    // the windows no menu opens, each printed through its own print path (window, title): the card
    // balance summary (its template is also the card change records' fallback), the technicians'
    // accounts, the technicians' clocks of the service orders as entered
    static inline const QList<std::pair<QString, QString>> OwnPrintPaths{
        {u"frmCard_SumAll"_s, u"汇总统计贵宾卡余额消费记录"_s},
        {u"frmrepEmpZh"_s, u"技师帐户情况表"_s},
        {u"frmRptEmpSum_CenterOrders"_s, u"技师提成情况简明统计表(原始单)"_s}};

    struct Print {
        QString name;   // "<window> / <template or grid print>"
        QList<PrintPage> pages;
        QPageLayout layout;
        bool periodShown = true;   // the window's query has a period (the month), the print names it
        QString part;   // the part of a period the window shows (a sub-table), which the print names
        QList<PrintCheck::ShownColumn> shown;   // the columns its lists show otherwise than they hold them
        QStringList key;   // a grid print's: the headings of the columns that tell its rows apart
    };

    // the columns of the lists that show something other than what they hold: ticks, and codes shown
    // by their names (every name of a column's value list, and what its rows show)
    static QList<PrintCheck::ShownColumn> shownColumns(const QList<const QTableView *> &views)
    {
        QList<PrintCheck::ShownColumn> out;
        for (const QTableView *v : views) {
            const QAbstractItemModel *m = v->model();
            const auto *info = m ? dynamic_cast<const GridModelInfo *>(m) : nullptr;
            const auto *grid = qobject_cast<const DataGrid *>(v->parentWidget());
            const int rows = m ? std::min(gridDataRows(v), 2000) : 0;
            for (int c : m ? gridVisibleColumns(v) : QList<int>()) {
                PrintCheck::ShownColumn col;
                col.caption = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                col.tick = rows > 0 && m->index(0, c).data(Qt::CheckStateRole).isValid();
                if (!col.tick && info && info->columnTranslates(c)) {
                    if (grid && grid->view() == v)
                        for (const GridValueItem &item : grid->model()->columns().value(c).valueItems)
                            col.names.insert(item.value.toString(), item.text);
                    for (int r = 0; r < rows; ++r)
                        col.names.insert(m->index(r, c).data(Qt::EditRole).toString(), m->index(r, c).data().toString());
                }
                if (col.tick || !col.names.isEmpty())
                    out << col;
            }
        }
        return out;
    }
    static QList<const QTableView *> shownLists(const QWidget *w)
    {
        QList<const QTableView *> out;
        for (const QTableView *v : w ? w->findChildren<QTableView *>() : QList<QTableView *>())
            if (v->isVisible())
                out << v;
        return out;
    }
    // a grid print's key: the headings of its leading columns, as many as tell its rows apart (at most
    // three; else those that tell the most apart)
    static QStringList rowKey(const QTableView *v, const QString &numberFormat)
    {
        const QList<int> cols = gridVisibleColumns(v);
        const int rows = gridDataRows(v);
        int best = 1;
        qsizetype told = -1;
        for (int k = 1; k <= std::min(3, int(cols.size())); ++k) {
            QSet<QString> seen;
            for (int r = 0; r < rows; ++r) {
                QStringList key;
                for (int i = 0; i < k; ++i)
                    key << gridPrintText(v->model(), r, cols.at(i), numberFormat);
                seen.insert(key.join(u'\x1f'));
            }
            if (seen.size() > told) {
                best = k;
                told = seen.size();
            }
            if (seen.size() == rows)
                break;
        }
        QStringList out;
        for (int i = 0; i < best && i < cols.size(); ++i)
            out << v->model()->headerData(cols.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }

    // the window printed for: the grid's, or the shown window of the caption pressed
    QWidget *printedFor(const QTableView *v = nullptr) const
    {
        if (v)
            return v->window();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == m_window)
                return w;
        return nullptr;
    }
    // the text of the window's first period box (a date box shown, not in a list or an edit panel) as
    // a print names it: a box without its year (a month sheet's start) by its day and time alone; empty
    // where it has none
    static QString periodBox(const QWidget *w)
    {
        for (const QDateTimeEdit *b : w ? w->findChildren<QDateTimeEdit *>() : QList<QDateTimeEdit *>()) {
            bool inList = false;
            for (const QWidget *p = b->parentWidget(); p && p != w && !inList; p = p->parentWidget())
                inList = qobject_cast<const DataGrid *>(p) || p->inherits("OverlayPanel");
            if (!inList && b->window() == w && b->isVisibleTo(w) && b->isEnabled() && !b->isReadOnly())
                return b->displayedSections() & QDateTimeEdit::YearSection
                    ? b->text().trimmed()
                    : u"%1日 %2"_s.arg(b->date().day()).arg(b->time().toString(u"hh:mm"_s));
        }
        return QString();
    }
    // the print of a window with a period names it on its first page: what its first period box shows,
    // or a day or the month of the demo month (the census set every period box to it)
    static bool periodShown(const QWidget *w, const QList<PrintPage> &pages)
    {
        const QString box = periodBox(w);
        if (box.isEmpty())
            return true;
        for (const PrintText &t : pages.isEmpty() ? QList<PrintText>() : pages.first().texts)
            if (t.text.contains(box))
                return true;
        return namesTheMonth(pages);
    }
    static bool namesTheMonth(const QList<PrintPage> &pages)
    {
        static const QRegularExpression month(u"(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月|(\\d{4})-(\\d{1,2})(?!\\d)"_s);
        const QDate last = s_first.addMonths(1).addDays(-1);
        for (const PrintText &t : pages.isEmpty() ? QList<PrintText>() : pages.first().texts) {
            for (const QString &d : namedDates(t.text))
                if (const QDate day = QDate::fromString(d, u"yyyy-MM-dd"_s); day >= s_first && day <= last)
                    return true;
            for (auto it = month.globalMatch(t.text); it.hasNext();) {
                const auto m = it.next();
                const int y = (m.captured(1).isEmpty() ? m.captured(3) : m.captured(1)).toInt();
                const int mo = (m.captured(2).isEmpty() ? m.captured(4) : m.captured(2)).toInt();
                if (y == s_first.year() && mo == s_first.month())
                    return true;
            }
        }
        return false;
    }
    // the part of a period a window shows: the current node of a tree of its that names a period (a
    // sub-table "上半月 11-01 08:00至11-16 07:59"), as a print names it
    static QString partShown(const QWidget *w)
    {
        static const QRegularExpression period(u"\\d{1,2}[-/]\\d{1,2}|\\d{1,2}:\\d{2}"_s);
        for (const QTreeWidget *tree : w ? w->findChildren<QTreeWidget *>() : QList<QTreeWidget *>())
            if (const QTreeWidgetItem *node = tree->currentItem(); node && tree->isVisibleTo(w) && period.match(node->text(0)).hasMatch()) {
                const QString named = node->data(0, PrintSubject::PartRole).toString();
                return (named.isEmpty() ? node->text(0) : named).simplified();
            }
        return QString();
    }
    // what a print's figures say wrongly: money in two forms, a totals line holding what is no figure
    // or label, a total that adds rows of two kinds or converts foreign money unsaid, a part of the
    // period the window shows that the print does not name
    QStringList figureFaults(const Print &p) const
    {
        QStringList out = PrintCheck::moneyForms(p.pages) + PrintCheck::totalsLineFaults(p.pages)
            + PrintCheck::mixedKindTotals(p.pages, m_apart) + PrintCheck::unnamedConversions(p.pages, m_foreign);
        if (!p.part.isEmpty()) {
            QString first;
            for (const PrintText &t : p.pages.isEmpty() ? QList<PrintText>() : p.pages.first().texts)
                first += t.text.simplified() + u'\n';
            if (!first.contains(p.part))
                out << u"the print does not name the part of the period it prints, \"%1\""_s.arg(p.part);
        }
        return out;
    }
    QList<Print> m_prints;
    QStringList m_faults;
    QStringList m_apart;   // the receipts' types: rows of another kind than sales
    QStringList m_foreign;   // the payment names in a foreign currency
    QString m_window;          // the window pressed
    QStringList m_broken;      // values the report being laid out printed broken
    QStringList m_refusals;    // what the presses of prints and queries were told
    QHash<QString, int> m_rounds;   // the choices a print dialog has taken, per press
    bool m_again = false;      // a print dialog has choices left: its press again
    QStringList m_inner;       // the presses on windows a press opened, innermost last
    QSet<QByteArray> m_seen;
    QString m_claims;   // where the parts of one run claim what each looks at

    // whether this is the first look at what the key names: in this part, and when the run is parted,
    // in the run (the parts run side by side, each claims what it looks at and leaves the rest)
    bool firstLook(const QByteArray &key)
    {
        if (m_seen.contains(key))
            return false;
        m_seen.insert(key);
        if (m_claims.isEmpty())
            return true;
        QFile claim(QDir(m_claims).filePath(QString::fromLatin1(key.toHex())));
        return claim.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }

    // a press that runs a window's query or asks for its conditions (a print is known by what it does)
    static bool querying(const QString &caption)
    {
        static const QRegularExpression words(u"查询|查找|统计|条件|汇总|输出"_s);
        return words.match(QString(caption).remove(u' ')).hasMatch();
    }

    // ---- the prints reached: each press under way, and whether a print was laid out meanwhile
    PrintFinder m_finder;   // what the presses of each window do over the demo month
    struct Under {
        QString key;       // the window pressed (PrintFinder::keyOf)
        QString caption;   // the press; a window's own press gets it once it has ended
        bool laidOut = false, withRows = false;
    };
    QList<Under> m_under;   // innermost last
    struct Reached {
        bool laidOut = false, withRows = false;
        QStringList told;   // what its presses were told
    };
    QHash<QString, Reached> m_reached;   // by window and press, "<key>\x1f<caption>"
    QSet<QString> m_pressedIn;           // the windows pressed on
    // the prints of the window the run presses and its presses that open windows of prints: each choice
    // presses them again
    QStringList m_choicePrints;
    QSet<QString> m_openedFirst;   // the windows whose presses that open windows of prints the job pressed first

    void beginPress(const QWidget *w, const QString &caption)
    {
        m_under.append({PrintFinder::keyOf(w), caption});
        m_pressedIn.insert(m_under.last().key);
    }
    void endPress(const QString &caption = QString())
    {
        const Under u = m_under.takeLast();
        Reached &r = m_reached[u.key + u'\x1f' + (caption.isEmpty() ? u.caption : caption)];
        r.laidOut = r.laidOut || u.laidOut;
        r.withRows = r.withRows || u.withRows;
        for (const Messages::Shown &m : Messages::shown())
            if (!r.told.contains(m.text))
                r.told << m.text;
    }
    // a print laid out: of every press under way
    void printLaidOut(bool rows)
    {
        for (Under &u : m_under) {
            u.laidOut = true;
            u.withRows = u.withRows || rows;
        }
    }
    // the prints the census does not lay out with rows over the demo month (window by its class, print),
    // and what it meets
    static QString keptUnprinted(const QString &window, const QString &print)
    {
        static const QList<std::tuple<QString, QString, QString>> kept{
            {u"frmEmp_SZS_List"_s, u"打印报表"_s, u"over the commission sheet the census opens it says 没有数据可打印"_s},
            {u"frmGroup_QueryPay"_s, u"打印"_s,
             u"it prints the checkouts of the current group booking, the one the census adds (a group whose commission is "
             "counted and not paid), which has none"_s},
            {u"frmGroup_TCSum"_s, u"打印报表"_s,
             u"it counts the commission of the current group booking, the one the census adds, which has no checkout"_s}};
        for (const auto &[w, p, why] : kept)
            if (window == w && print == p)
                return why;
        return QString();
    }
    // every print the window's presses reach laid out with rows by this run, or why not
    QStringList unprinted(const QString &target) const
    {
        QStringList out;
        const QHash<QString, PrintFinder::Window> reached = m_finder.reachedFrom(target);
        for (auto it = reached.cbegin(); it != reached.cend(); ++it)
            for (const QString &caption : it->prints) {
                const QString key = it.key() + u'\x1f' + caption;
                const Reached r = m_reached.value(key);
                if (r.withRows)
                    continue;
                if (const QString why = keptUnprinted(it.key(), caption); !why.isEmpty()) {
                    qInfo("kept: %s / %s: %s", qPrintable(it->title), qPrintable(caption), qPrintable(why));
                    continue;
                }
                const QString reason = !m_pressedIn.contains(it.key()) ? u"the census pressed nothing on its window"_s
                    : !m_reached.contains(key)                          ? u"the census did not press it"_s
                    : r.laidOut                                         ? u"laid out without rows"_s
                    : r.told.isEmpty()                                  ? u"pressed, nothing laid out and nothing said"_s
                                        : u"pressed, told: "_s + QString(r.told.first()).replace(u'\n', u' ').left(100);
                out << u"%1 (%2) / %3: not laid out with rows over the month: %4"_s.arg(it->title, target, caption, reason);
            }
        return out;
    }

    // the grid printed is one of a window shown: each of its cells printed as the print shows it,
    // its footer's totals at the end
    void gridPrinted(const QTableView *v, const GridPrint &print)
    {
        const QString name = m_window + u" / 表格打印"_s;
        const QList<PrintPage> &pages = print.pages;
        // a print whose window says what it covers (a list its period does not select) names that
        m_prints.append({name, pages, print.layout(), !print.settings.subject.isEmpty() || periodShown(printedFor(v), pages),
                         partShown(printedFor(v)),
                         shownColumns({v}), rowKey(v, print.settings.numberFormat)});
        // a grid printed again the same (a choice it does not depend on) is looked at once
        if (!firstLook(QCryptographicHash::hash((u"grid"_s + name + pagesText(pages)).toUtf8(), QCryptographicHash::Sha1)))
            return;
        if (!v->window()->isVisible())
            m_faults << name + u": the grid printed is not among the windows shown"_s;
        QSet<QString> texts, totals;   // totals: the bold values of the footer's line
        for (const PrintPage &p : pages)
            for (const PrintText &t : p.texts) {
                texts.insert(t.text);
                if (t.font.bold() && (t.kind == PrintText::Value || t.kind == PrintText::RowLabel))
                    totals.insert(t.text);
            }
        // each figure of the footer (a labelled one too), alone or after the line's lead
        static const QRegularExpression figure(u"^(\\D*[^\\d\\s:：][:：]?\\s*)?-?[\\d,]*\\d(\\.\\d+)?(%|[^\\d\\s,.:：/]{1,2})?$"_s);
        if (const auto *grid = qobject_cast<const DataGrid *>(v->parentWidget()); grid && grid->footersVisible())
            for (int c : gridVisibleColumns(v))
                if (const QString f = grid->model()->columns().value(c).footerText.trimmed();
                    figure.match(f).hasMatch() && !totals.contains(f)
                    && std::none_of(totals.begin(), totals.end(), [&](const QString &t) { return t.endsWith(u' ' + f); }))
                    m_faults << name + u": the grid's total \"%1\" of %2 not printed"_s.arg(f, grid->model()->columns().value(c).caption);
        for (int c : gridVisibleColumns(v))
            for (int r = 0; r < gridDataRows(v); ++r) {
                const QString value = gridPrintText(v->model(), r, c, print.settings.numberFormat);
                // whole, or a note broken between its words
                if (!value.isEmpty() && !texts.contains(value)
                    && std::none_of(texts.begin(), texts.end(), [&](const QString &t) { return PrintCheck::printedWhole(value, t, true); }))
                    m_faults << name + u": \"%1\" not printed whole"_s.arg(value);
            }
    }

    // a header that names the cashiers names every cashier whose settlement the print shows
    void cashiersNamed(const QString &name, const ReportEngine &r)
    {
        if (r.pages().isEmpty())
            return;
        QString header;
        for (const PrintText &t : r.pages().first().texts)
            if (t.text.startsWith(u"收银员"_s))
                header = t.text;
        if (header.isEmpty())
            return;
        QSet<QString> printed;
        for (const PrintPage &p : r.pages())
            for (const PrintText &t : p.texts)
                printed.insert(t.text);
        const Recordset cashiers = DBConn().query(u"select distinct Remark from LoginUserRecv where UserCode=?"_s,
                                                  {g().LoginUserCode});
        for (int i = 0; i < cashiers.recordCount(); ++i)
            if (const QString c = cashiers.valueAt(i, 0).toString(); printed.contains(c) && !header.contains(c))
                m_faults << name + u": the header \"%1\" does not name the cashier %2 it prints"_s.arg(header, c);
    }

    void watchPrints(bool on)
    {
        if (!on) {
            setGridPrintHook({});
            ReportEngine::setPreviewHook({});
            ReportEngine::setCellHook({});
            return;
        }
        setGridPrintHook([this](const QTableView *v, const GridPrint &p) {
            printLaidOut(gridDataRows(v) > 0);
            gridPrinted(v, p);
        });
        ReportEngine::setCellHook([this](const QString &value, const QString &printed, bool freeText) {
            if (!PrintCheck::printedWhole(value, printed, freeText))
                m_broken << u"\"%1\" printed \"%2\""_s.arg(value, QString(printed).replace(u'\n', u"⏎"_s));
        });
        ReportEngine::setPreviewHook([this](const ReportEngine &r) {
            printLaidOut(r.rows().recordCount() > 0);
            const QString name = m_window + u" / "_s + QFileInfo(r.templateFile()).fileName();
            m_book.readPrint(m_window, QFileInfo(r.templateFile()).fileName(), r.rows());
            m_prints.append({name, r.pages(), r.pageLayout(), periodShown(printedFor(), r.pages()), partShown(printedFor()),
                             shownColumns(shownLists(printedFor())), {}});
            cashiersNamed(name, r);
            m_broken.removeDuplicates();
            for (int i = 0; i < m_broken.size() && i < 5; ++i)
                m_faults << name + u": a value broken over lines: "_s + m_broken.at(i);
            m_broken.clear();
        });
    }

    // each print to PDF through the preview, its faults listed; answers the pages printed
    int checkPrints()
    {
        QTemporaryDir dir;
        int pages = 0;
        // a print made again the same (a choice it does not depend on) is checked once
        for (const Print &p : std::as_const(m_prints)) {
            pages += int(p.pages.size());
            QCryptographicHash same(QCryptographicHash::Sha1);
            same.addData(p.name.toUtf8());
            same.addData(QByteArray::number(int(p.layout.orientation())));
            for (const PrintPage &page : p.pages) {
                for (const PrintText &t : page.texts) {
                    same.addData(t.text.toUtf8());
                    for (double d : {t.rect.x(), t.rect.y(), t.rect.width(), t.rect.height(), page.bodyBottom})
                        same.addData(QByteArray::number(d, 'f', 2));
                    same.addData(QByteArray::number(int(t.kind) * 1000 + t.font.pixelSize() * 10 + t.font.bold()));
                }
                same.addData("\f");
            }
            if (!firstLook(same.result()))
                continue;
            if (!p.periodShown)
                m_faults << p.name + u": the print does not name its window's period"_s;
            QStringList faults = PrintCheck::faults(PrintCheck::print(p.pages, p.layout, dir.filePath(u"p.pdf"_s)), p.layout)
                + PrintCheck::formFaults(p.pages) + PrintCheck::mixedCurrencyTotals(p.pages, m_foreign) + figureFaults(p)
                + PrintCheck::codesForNames(p.pages, p.shown);
            if (!p.key.isEmpty())   // a grid print: every page holds the row's key
                faults << PrintCheck::keylessPages(p.pages, p.key);
            for (int i = 0; i < faults.size() && i < 5; ++i)
                m_faults << p.name + u": "_s + faults.at(i);
            if (faults.size() > 5)
                m_faults << p.name + u": and %1 more"_s.arg(faults.size() - 5);
            // every date in the program's one form, every period to the second
            const QStringList dates = DateCheck::printFaults(p.pages);
            for (int i = 0; i < dates.size() && i < 3; ++i)
                m_faults << p.name + u": "_s + dates.at(i);
        }
        m_faults.removeDuplicates();
        for (const QString &f : std::as_const(m_faults))
            qWarning("%s", qPrintable(f));
        return pages;
    }

    // the period pickers on the demo month, in pairs from its first day to its last (a window's
    // query and its summary panel each have theirs), and the choices its query needs
    static inline QDate s_first{2025, 3, 1};
    static void demoPeriod(QWidget *w) { WindowRuns::demoPeriod(w, s_first); }

    // a dialog a print or query opens: its period on the demo month, one combination of its choices a
    // press, and its first button that goes on; a list window a press opens is visited for its prints
    void answer(QWidget *dialog, const QString &pressing)
    {
        if (qobject_cast<FunctionWindow *>(dialog)) {
            visit(dialog);
            return;
        }
        // a dialog that prints what it writes: a group commission paid, its receipt printed
        if (dialog->objectName() == u"frmGroup_TCPay"_s) {
            const QString outer = std::exchange(m_window, dialog->windowTitle());
            for (QLineEdit *box : dialog->findChildren<QLineEdit *>())
                if (box->accessibleName() == u"取款人"_s || box->accessibleName() == u"支付金额"_s) {
                    box->clear();
                    // typed through the input method, as Chinese is typed
                    QInputMethodEvent typed;
                    typed.setCommitString(box->accessibleName() == u"取款人"_s ? u"王导"_s : u"10"_s);
                    QApplication::sendEvent(box, &typed);
                }
            for (QAbstractButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == u"支付确认"_s && b->isEnabled())
                    b->click();
            MenuWindows::settle();
            m_window = outer;
            return;
        }
        // the press that opened it: a print (by what it does over the month) or a query
        const QString caption = !m_under.isEmpty() && !m_under.last().caption.isEmpty() ? m_under.last().caption
                                                                                          : pressing.section(u" / "_s, -1);
        const PrintFinder::Window pressed = m_under.isEmpty() ? PrintFinder::Window() : m_finder.windows().value(m_under.last().key);
        const PrintFinder::Window own = m_finder.window(dialog);
        // a print's dialog: opened by a print, or a dialog of choices that prints opened by a press that opens it
        const bool print = pressed.prints.contains(caption) || (pressed.opens.contains(caption) && !own.prints.isEmpty());
        // a dialog with prints of its own (an editor's 打印): visited as a list window is
        if (!print && (!own.prints.isEmpty() || !own.opens.isEmpty())) {
            visit(dialog);
            return;
        }
        if (!print && !querying(caption))
            return;
        demoPeriod(dialog);
        // the option groups by their buttons' captions: the same order each time the dialog is made
        QMap<QWidget *, QList<QRadioButton *>> byParent;
        for (QRadioButton *r : dialog->findChildren<QRadioButton *>())
            if (r->isEnabled())
                byParent[r->parentWidget()] << r;
        QMap<QString, QList<QRadioButton *>> groups;
        for (const QList<QRadioButton *> &g : std::as_const(byParent)) {
            QStringList captions;
            for (const QRadioButton *r : g)
                captions << r->text();
            groups.insert(captions.join(u'|'), g);
        }
        const QString key = pressing + u" | "_s + m_inner.join(u" | "_s) + u" | "_s + dialog->objectName();
        int round = m_rounds[key]++;
        int combinations = 1;
        // the choices of a print dialog (a condition dialog keeps its own)
        if (print)
            for (const QList<QRadioButton *> &g : std::as_const(groups)) {
                g.at(round % g.size())->setChecked(true);
                round /= int(g.size());
                combinations *= int(g.size());
            }
        m_again = m_rounds.value(key) < std::min(combinations, 8);
        // its first print where it has one of its own (in its body too), else its first button that goes on
        for (const auto &[c, target] : MenuWindows::presses(dialog, true, true))
            if (own.prints.contains(c)) {
                beginPress(dialog, c);
                if (auto *b = qobject_cast<QAbstractButton *>(target))
                    b->click();
                else if (auto *a = qobject_cast<QAction *>(target))
                    a->trigger();
                endPress();
                return;
            }
        static const QRegularExpression back(u"^(取消|退出|关闭|返回|Cancel)$"_s);
        for (QAbstractButton *b : MenuWindows::buttons(dialog))
            if (!back.match(MenuWindows::captionOf(b).remove(u' ')).hasMatch()) {
                beginPress(dialog, MenuWindows::captionOf(b));
                b->click();
                endPress();
                return;
            }
    }

    // a list window a press opened (a sheet from its list, a month report, a statistics window): its
    // period on the demo month and each of its prints pressed (those it learned: a press that prints,
    // one that opens a window of prints), with its queries before them and those they enable
    void visit(QWidget *window)
    {
        if (m_inner.size() >= 3)
            return;
        QPointer<QWidget> w(window);
        demoPeriod(window);
        WindowRuns::pickInTrees(window);   // a sub-table, a technician
        const QString outer = m_window;
        m_window = window->windowTitle();
        QStringList done;
        // the press of the caption where the window shows it enabled
        const auto pressOf = [&](const QString &caption) {
            for (const auto &[c, target] : w ? MenuWindows::presses(w, true, true) : QList<std::pair<QString, QObject *>>())
                if (c == caption)
                    return target;
            return static_cast<QObject *>(nullptr);
        };
        // its prints as it opened, then its queries and the presses that open windows of prints, then its
        // prints again (those a query fills)
        QStringList again;
        for (int n = 0; n < 24 && w && w->isVisible(); ++n) {
            const PrintFinder::Window learned = m_finder.window(w);
            const QString also = VisitPresses.value(w->objectName());
            QString caption;
            for (int round = 0; round < 3 && caption.isEmpty(); ++round)
                for (const auto &p : MenuWindows::presses(w, true, true)) {
                    const bool print = learned.prints.contains(p.first);
                    const bool take = round == 0 ? print && !done.contains(p.first)
                        : round == 1 ? !print && (learned.opens.contains(p.first) || querying(p.first) || QString(p.first).remove(u' ') == also)
                                           && !done.contains(p.first)
                                     : print && done.contains(p.first) && !again.contains(p.first);
                    if (take && !PrintFinder::isBack(p.first)) {
                        caption = p.first;
                        break;
                    }
                }
            if (!caption.isEmpty() && done.contains(caption))
                again << caption;
            if (caption.isEmpty())
                break;
            if (!done.contains(caption))
                done << caption;
            m_inner << caption;
            for (int again = 0; again < 8; ++again) {
                QObject *next = pressOf(caption);
                if (!next)
                    break;
                m_again = false;
                Messages::clear();
                beginPress(w, caption);
                if (auto *b = qobject_cast<QAbstractButton *>(next))
                    b->click();
                else if (auto *a = qobject_cast<QAction *>(next))
                    a->trigger();
                MenuWindows::settle();
                endPress();
                for (const Messages::Shown &m : Messages::shown()) {
                    m_refusals << m_window + u" / "_s + caption + u": "_s + m.text.left(60);
                    m_book.heard(m.text);
                }
                m_book.readLists(m_window + u" / "_s + caption);
                if (!m_again || !w)
                    break;
            }
            m_inner.removeLast();
            m_window = w ? w->windowTitle() : outer;
        }
        m_window = outer;
    }

    // after a press: a print dialog with choices left is opened again; what a print was told is kept
    void after(QWidget *window, const QString &pressing)
    {
        const QString caption = pressing.section(u" / "_s, -1);
        for (const Messages::Shown &m : Messages::shown()) {
            if (m_finder.isPrint(window, caption) || querying(caption))
                m_refusals << pressing + u": "_s + m.text.left(60);
            m_book.heard(m.text);
        }
        m_book.readLists(pressing);
        for (int i = 0; i < 8 && m_again && window; ++i) {
            m_again = false;
            for (const auto &[c, target] : MenuWindows::presses(window, true, true))
                if (c == caption) {
                    beginPress(window, caption);
                    MenuWindows::pressLater(target);
                    MenuWindows::settle();
                    endPress();
                    break;
                }
        }
        m_again = false;
    }

    // The rows a template needs that the demo month lacks, as the stations and the windows would have
    // written them; each only where the month lacks it (again after a window's press deleted it)
    static inline QStringList s_templateItems;   // the items with a clock count, as the month began
    static void addLackingRows()
    {
        Database &db = DBConn();
        auto lacks = [&](const QString &sql) { return db.query(sql).isEmpty(); };
        const QString day = s_first.addDays(14).toString(u"yyyy-MM-dd"_s) + u" 14:30:00"_s;
        // two staff fields offered as cross items (人事日报, 人事月报)
        if (lacks(u"select ID from Z_disp where [table]='S_Employee' and [check]<>0"_s))
            db.exec(u"update Z_disp set [check]=1 where [table]='S_Employee' and Field in ('SEX','Education')"_s);
        // a clock-statistics template of more than 20 printed columns (the wide print), of the items the
        // month began with (the same columns whatever is deleted before it is made)
        if (lacks(u"select ID from System_Setup where Main_Item='技师钟数统计模板' and Sub_Item='项目钟数'"_s)) {
            const QStringList &items = s_templateItems;
            for (int n = 0; n < 22 && !items.isEmpty(); ++n)
                db.exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) values ('技师钟数统计模板','项目钟数',?,?)"_s,
                        {n < 10 ? u"0%1"_s.arg(n) : QString::number(n), u"A/%1钟/Y/,%2,/Null/Null/0/0"_s.arg(n + 1).arg(items.at(n % items.size()))});
        }
        // a login of each operator on the month's day (用户表维护's login history), a cooking method (定义菜式做法) and
        // a staff member's leave (员工考勤管理's summary): the demo month holds none
        if (lacks(u"select ID from Logs"_s))
            db.exec(u"insert into Logs (LoginTime,UserCode,Operate,AppVersion,CmptName) select ?,UserCode,'登录','1.0','前台1' from Users"_s,
                    {day});
        if (lacks(u"select ID from Prices_MethodType"_s))
            db.exec(u"insert into Prices_MethodType (TypeCode,TypeName,UserCode,ModiTime) values ('01','烹调方法','007',?)"_s, {day});
        if (lacks(u"select ID from Prices_Method"_s))
            db.exec(u"insert into Prices_Method (TypeCode,MethodName,HelpTxt,UserCode,ModiTime) select TypeCode,'清蒸',Null,'007',? "
                    "from Prices_MethodType"_s,
                    {day});
        if (lacks(u"select id from S_Emp_Holiday"_s))
            db.exec(u"insert into S_Emp_Holiday (EmpCode,EmpName,StartTime,EndTime,Holiday_Days,KindType,Status,UserCode,ModiTime) "
                    "select Code,Name,?,?,1,'事假',0,'007',? from S_Employee where Code=(select min(Code) from S_Employee)"_s,
                    {day, s_first.addDays(15).toString(u"yyyy-MM-dd"_s) + u" 14:30:00"_s, day});
        // a group of the month whose commission is counted and not yet paid, first in the list
        // (查询团体消费情况及提成操作: its payment prints a receipt)
        if (lacks(u"select ID from Group_Booking where BookingNo='900001'"_s))
            db.exec(u"insert into Group_Booking (BookingNo,GroupName,UserCode,ModiTime,Guide_Name,Guide_Tele,BookTime,PersonNum,"
                    "BookingDate,Booking_GuestNum,GuideNum,GuideName,TelNo) values ('900001','春季旅行团','001',?,'王导',"
                    "'13800000000',?,12,?,12,1,'王导','13800000000')"_s, {day, day, day});
        if (lacks(u"select ID from Group_TC where BookingNo='900001'"_s))
            db.exec(u"insert into Group_TC (BookingNo,ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money,UserCode,ModiTime)"
                    " values ('900001',120,120,0,0,0,'001',?)"_s, {day});
        if (lacks(u"select ID from Group_TCList where BookingNo='900001'"_s))
            db.exec(u"insert into Group_TCList (BookingNo,GroupName,BillCode,HandCode,PriceID,PriceName,ItemNum,Pay_Money,TC_Money,"
                    "UserCode,ModiTime,PMode) values ('900001','春季旅行团','B900001','H01','001','足疗',2,396,120,'001',?,1)"_s, {day});
    }

    static QStringList unprintedTemplates(const QSet<QString> &printed)
    {
        QStringList out;
        for (const QString &f : QDir(ReportEngine::reportFolder()).entryList({u"*.rpt"_s}))
            if (!printed.contains(f.toLower()))
                out << f;
        return out;
    }

private slots:
    void init()
    {
        m_prints.clear();
        m_faults.clear();
        m_broken.clear();
        m_refusals.clear();
        m_rounds.clear();
        m_seen.clear();
        m_book = {};
        m_under.clear();
        m_reached.clear();
        m_pressedIn.clear();
    }

    void initTestCase()
    {
        registerAllWindows();
        TestDb::useSourceReports();
        if (qEnvironmentVariable("BACKOFFICE_CENSUS_MONTH") == u"mid"_s)
            m_month = WindowRuns::Month::Mid;
        m_deleted = qEnvironmentVariableIntValue("BACKOFFICE_CENSUS_DELETED") > 0;
        s_first = WindowRuns::firstDay(m_month);
        const QStringList part = qEnvironmentVariable("BACKOFFICE_CENSUS_PART").split(u'/');
        if (part.size() == 2 && part.at(1).toInt() > 0) {
            m_parts = part.at(1).toInt();
            m_part = std::clamp(part.at(0).toInt(), 0, m_parts - 1);
        }
    }

    void everyPrintOfTheMonth()
    {
        // the list of what this part printed is written when it has looked at every window of its own
        const QString printedList = QDir(partsDir()).filePath(u"%1-%2.txt"_s.arg(monthName()).arg(m_part));
        if (!partsDir().isEmpty())
            QFile::remove(printedList);
        // the hooks of the jobs, set once the month is open
        WindowRuns::PressHooks hooks;
        std::function<void(const WindowRuns::Target &, WindowRuns::ButtonRun &)> chooseDepartments;
        // and the windows no menu opens, through their own prints
        QList<WindowRuns::Target> targets = WindowRuns::menuTargets();
        for (const auto &own : OwnPrintPaths)
            targets.append({own.second, [cls = own.first] { return Windows::open(cls, Windows::NonModal); }});
        // the jobs of the run: each window pressed, then a window's print choices of a list, each
        // further entry the window pressed again; this part's jobs are every n-th
        struct Job {
            QString name;
            QString window;
            std::function<WindowRuns::ButtonRun()> run;
        };
        QList<Job> jobs;
        for (const WindowRuns::Target &t : std::as_const(targets)) {
            const int slices = LongWindows.value(t.name, 1);
            for (int k = 0; k < slices; ++k)
                jobs.append({slices > 1 ? u"%1 (%2/%3)"_s.arg(t.name).arg(k + 1).arg(slices) : t.name, t.name,
                             [&hooks, &chooseDepartments, t, k, slices] {
                                 WindowRuns::PressHooks part = hooks;
                                 part.choicePart = k;
                                 part.choiceParts = slices;
                                 WindowRuns::ButtonRun done = WindowRuns::pressEveryButton({t}, part);
                                 if (k == 0)
                                     chooseDepartments(t, done);
                                 return done;
                             }});
        }
        for (const auto &[window, box] : ChoiceLists)
            for (const WindowRuns::Target &t : std::as_const(targets))
                for (int entry = 1; t.name == window && entry < 8; ++entry)
                    jobs.append({u"%1 (%2 %3)"_s.arg(window, box).arg(entry), window, [&hooks, t, box = box, entry] {
                        WindowRuns::PressHooks choose = hooks;
                        choose.choices = {};
                        bool chosen = false;
                        choose.opened = [&](QWidget *w) {
                            demoPeriod(w);
                            for (QComboBox *c : w->findChildren<QComboBox *>())
                                if (c->accessibleName() == box && entry < c->count()) {
                                    c->setCurrentIndex(entry);
                                    chosen = true;
                                }
                        };
                        // a list without the entry: the window only opened and closed
                        if (QPointer<QWidget> w = t.open()) {
                            choose.opened(w);
                            w->close();
                            WindowRuns::closeAll();
                        }
                        return chosen ? WindowRuns::pressEveryButton({t}, choose) : WindowRuns::ButtonRun();
                    }});
        CensusParts::Part part;
        const QList<Job> mine = part.share(jobs);
        // what the presses of this part's windows do, learned over the demo month: the prints among them
        QList<WindowRuns::Target> learned;
        for (const Job &job : mine)
            for (const WindowRuns::Target &t : std::as_const(targets))
                if (t.name == job.window && std::none_of(learned.begin(), learned.end(), [&](const auto &l) { return l.name == t.name; }))
                    learned << t;
        const QStringList unreached = m_finder.learn(learned);
        QVERIFY2(unreached.isEmpty(), qPrintable(u"\n"_s + unreached.join(u'\n')));
        auto db = WindowRuns::demoMonth(m_month);
        QVERIFY2(db, "the demo month could not be made");
        // the files the windows write into the working folder (the pay file) land in one of the part's own
        QTemporaryDir folder;
        const QString wasCurrent = QDir::currentPath();
        QVERIFY(folder.isValid() && QDir::setCurrent(folder.path()));
        const auto backHome = qScopeGuard([&] { QDir::setCurrent(wasCurrent); });
        std::unique_ptr<HistoryReadings::MidRunDeletion> midRun;
        s_templateItems = TestDb::rows(u"select PriceID from Prices where TCEnable<>0 order by PriceID"_s);
        // the departments the run deletes (chosen in the department lists in both runs)
        const QString wholeDepartment = HistoryReadings::departmentDeletedWhole(DBConn());
        const QString department = HistoryReadings::departmentDeleted(DBConn());
        QVERIFY(!wholeDepartment.isEmpty() && !department.isEmpty());
        std::unique_ptr<HistoryReadings::ListCheck> lists;
        if (m_deleted) {
            const QStringList deleted = HistoryReadings::deleteBusiestRows(DBConn(), loginUser());
            qInfo("deleted: %s", qPrintable(deleted.join(u", "_s)));
            m_book.noted[u"deleted"_s] = deleted;
            // and another station deletes the next busiest item while a job's run reads
            midRun = std::make_unique<HistoryReadings::MidRunDeletion>(DBConn());
            QVERIFY2(!midRun->code().isEmpty(), "no item left to delete while a run reads");
            // a row of every catalogue table the history names
            for (int k = 0; k <= CatalogueCodes::JobKind; ++k) {
                const QString word = CatalogueCodes::table(CatalogueCodes::Kind(k)).word + u' ';
                QVERIFY2(std::any_of(deleted.begin(), deleted.end(), [&](const QString &d) { return d.startsWith(word); }),
                         qPrintable(u"no row of %1deleted: the month uses none"_s.arg(word)));
            }
            QVERIFY(TestDb::rows(u"select PriceID from Prices where Depart_Name=?"_s, {wholeDepartment}).isEmpty());
            // what the history holds, read before the windows' statements are watched
            lists = std::make_unique<HistoryReadings::ListCheck>(DBConn());
            // what the windows send once codes are gone keeps the busy tables' indexes too
            Database::setStatementLog(true);
        } else {
            lists = std::make_unique<HistoryReadings::ListCheck>(DBConn());
        }
        m_foreign = TestDb::rows(u"select PayMentName from PayMents where ExchangeRate<>1"_s);
        QVERIFY2(!m_foreign.isEmpty(), "the month holds no payment in a foreign currency");
        m_apart = TestDb::rows(u"select distinct RecvType from Other_RecvList"_s);
        // the claims of this run: the month made for it names them (an earlier run's are thrown away)
        if (!partsDir().isEmpty()) {
            const QString stamp = u"%1-claims-%2"_s.arg(monthName()).arg(
                QFileInfo(WindowRuns::demoMonthFile(m_month)).lastModified().toMSecsSinceEpoch());
            QDir parts(partsDir());
            for (const QString &old : parts.entryList({monthName() + u"-claims-*"_s}, QDir::Dirs))
                if (old != stamp)
                    QDir(parts.filePath(old)).removeRecursively();
            parts.mkpath(stamp);
            m_claims = parts.filePath(stamp);
        }
        addLackingRows();
        watchPrints(true);
        hooks.opened = [this](QWidget *w) {
            for (const Messages::Shown &m : Messages::shown())
                m_book.heard(m.text);
            addLackingRows();   // again where an earlier window's press deleted them
            demoPeriod(w);
            m_choicePrints = m_finder.window(w).prints + m_finder.window(w).opens;
            // its presses that open windows of prints first, once a job, before any other press changes what it
            // shows (a staff list's 打印报表 asks a current staff member, whom its find may leave it without)
            if (!m_openedFirst.contains(PrintFinder::keyOf(w))) {
                m_openedFirst.insert(PrintFinder::keyOf(w));
                const QPointer<QWidget> shown(w);
                for (const QString &caption : m_finder.window(w).opens)
                    for (int round = 0; round < 8 && shown; ++round) {   // each choice of the print's dialog
                        QObject *target = nullptr;
                        for (const auto &p : MenuWindows::presses(w, true, true))
                            if (p.first == caption)
                                target = p.second;
                        if (!target)
                            break;
                        m_again = false;
                        Messages::clear();
                        beginPress(w, caption);
                        MenuWindows::pressLater(target);
                        MenuWindows::settle();
                        endPress();
                        if (!m_again)
                            break;
                    }
                m_again = false;
            }
            for (QComboBox *c : w->findChildren<QComboBox *>())   // a print choice's first entry
                for (const auto &choice : ChoiceLists)
                    if (c->accessibleName() == choice.second && c->currentIndex() < 0 && c->count() > 0)
                        c->setCurrentIndex(0);
        };
        hooks.before = [this](QWidget *w) {
            addLackingRows();   // again where the press before deleted them
            m_window = w->windowTitle();
            beginPress(w, QString());
        };
        // every condition list of the windows pressed and of those the presses open
        hooks.after = [this, &lists](QWidget *w, const QString &pressing) {
            endPress(pressing.section(u" / "_s, -1));
            lists->check(w);
            after(w, pressing);
        };
        hooks.caught = [this, &lists](QWidget *d, const QString &pressing) {
            const QPointer<QWidget> opened(d);
            lists->check(d);
            answer(d, pressing);
            lists->check(opened);   // a list window's lists as its visit left them (a sub-table read)
        };
        hooks.laterEnabled = true;
        hooks.bodyButtons = true;
        hooks.menuEntries = true;   // a print a toolbar's drop-down offers (导出 ▾ 打印表格)
        // after each choice its queries and its prints again
        hooks.choices = [this](const QString &caption) { return querying(caption) || m_choicePrints.contains(caption); };
        // each department list of a window with the department the run deletes chosen (where the
        // window's history holds it) and the window's query pressed (after the window's presses): the
        // rows and totals of the run without the deletion
        chooseDepartments = [this, wholeDepartment, department, &lists](const WindowRuns::Target &t,
                                                                         WindowRuns::ButtonRun &done) {
            for (const HistoryReadings::ConditionList &l : HistoryReadings::conditionLists()) {
                if (l.choose == HistoryReadings::ConditionList::None || l.menu != t.name)
                    continue;
                if (l.choose == HistoryReadings::ConditionList::Panel) {
                    // the choice list its button opens over the window, looked at and cancelled
                    QPointer<QWidget> w = t.open();
                    QAbstractButton *button = nullptr;
                    for (QAbstractButton *b : w ? w->findChildren<QAbstractButton *>() : QList<QAbstractButton *>())
                        if (b->accessibleName() == l.list + u"..."_s)
                            button = b;
                    if (button) {
                        button->click();
                        MenuWindows::settle();
                        lists->check(w);
                        for (PickListPanel *p : w->findChildren<PickListPanel *>())
                            if (p->isVisible())
                                p->cancel();
                    } else {
                        done.failures << u"%1: no button %2..."_s.arg(t.name, l.list);
                    }
                    if (w)
                        w->close();
                    WindowRuns::closeAll();
                    continue;
                }
                const QString value = l.choose == HistoryReadings::ConditionList::ItemDepartment ? wholeDepartment : department;
                if (!lists->holds(l.window + u" / "_s + l.list, value)) {
                    m_book.noted[u"departments no history holds"_s] << t.name + u" / "_s + l.list;
                    continue;
                }
                QPointer<QWidget> w = t.open();
                if (!w) {
                    done.failures << t.name + u": did not open"_s;
                    continue;
                }
                demoPeriod(w);
                ConditionBox *box = nullptr;
                for (ConditionBox *b : w->findChildren<ConditionBox *>())
                    if (b->accessibleName() == l.list)
                        box = b;
                if (const int at = box ? box->findText(value) : -1; at > 0) {
                    box->setCurrentIndex(at);
                    WindowRuns::showMonthRows(w);
                    m_book.readLists(l.list + u' ' + value);
                } else {
                    m_book.noted[u"condition list faults"_s] << u"%1 / %2: does not offer %3"_s.arg(t.name, l.list, value);
                }
                if (w)
                    w->close();
                WindowRuns::closeAll();
            }
        };
        Messages::setScripted(true);
        WindowRuns::ButtonRun run;
        QList<std::pair<qint64, QString>> times;
        for (const Job &job : std::as_const(mine)) {
            part.wentOver(job.window);
            m_openedFirst.clear();
            QElapsedTimer took;
            took.start();
            m_book.beginJob(job.name);
            // the salary sheets hold rows without a staff code while their pay file is written
            const bool payOutput = job.window == PayOutput;
            const qint64 planted = payOutput ? HistoryReadings::plantStafflessSalaries(DBConn()) : 0;
            if (midRun)
                midRun->beginJob();
            const WindowRuns::ButtonRun done = job.run();
            if (midRun)
                if (const QString what = midRun->endJob(); !what.isEmpty())
                    m_book.noted[what] << job.name;
            if (payOutput) {
                HistoryReadings::removePlanted(DBConn(), planted);
                const HistoryReadings::PayFiles pay = HistoryReadings::payFilesWritten(QDir::currentPath());
                for (const QString &f : pay.files)
                    m_book.noted[u"pay files"_s] << job.name + u": "_s + f;
                m_book.noted[u"pay lines without a staff code"_s] << pay.stafflessLines;
            }
            times.append({took.elapsed(), job.name});
            run.failures << done.failures;
            run.refused << done.refused;
            run.pressed += done.pressed;
        }
        std::sort(times.begin(), times.end(), std::greater<>());
        QStringList slowest;
        for (qsizetype i = 0; i < times.size() && i < 8; ++i)
            slowest << u"%1 %2 s"_s.arg(times.at(i).second).arg(times.at(i).first / 1000.0, 0, 'f', 1);
        qInfo("part %d of %d, %d jobs; the slowest: %s", m_part, m_parts, int(times.size()), qPrintable(slowest.join(u", "_s)));
        watchPrints(false);
        QVERIFY2(run.failures.isEmpty(), qPrintable(u"\n"_s + run.failures.join(u'\n')));
        for (const QString &r : run.refused)
            qInfo("refused to open: %s", qPrintable(r));
        qInfo("%d presses", run.pressed);
        part.reached(u"presses"_s, run.pressed);
        const QStringList parted = part.done();
        QVERIFY2(parted.isEmpty(), qPrintable(parted.join(u'\n')));

        m_book.noted[u"condition lists reached"_s] = lists->reached();
        m_book.noted[u"condition list faults"_s] << lists->faults();
        if (!partsDir().isEmpty())
            QVERIFY(m_book.save(readingsFile(m_deleted, m_part)));
        if (m_deleted) {   // its prints are checked by the run without the deletion
            // the statements that read a catalogue beside the history
            PlanCheck::Statements sent;
            for (const auto &statement : Database::loggedStatements())
                if (HistoryReadings::readsCatalogue(statement.first))
                    sent << statement;
            Database::setStatementLog(false);
            const QStringList scans = PlanCheck::fullScans(DBConn(), sent);
            qInfo("plan check: %d distinct statements", int(sent.size()));
            QVERIFY2(scans.isEmpty(), qPrintable(u"\n"_s + scans.join(u'\n')));
            return;
        }
        // every print of this part's windows laid out with rows (by the job that presses their buttons)
        for (const Job &job : mine)
            if (job.name == job.window || job.name.startsWith(job.window + u" (1/"_s))
                m_faults << unprinted(job.window);
        QElapsedTimer checking;
        checking.start();
        const int pages = checkPrints();
        qInfo("the prints checked in %.1f s", checking.elapsed() / 1000.0);
        QSet<QString> templates;
        QStringList names;
        for (const Print &p : std::as_const(m_prints)) {
            templates << p.name.section(u" / "_s, -1).toLower();
            names << u"%1 (%2)"_s.arg(p.name).arg(p.pages.size());
        }
        names.removeDuplicates();
        qInfo("%d prints, %d pages: %s", int(m_prints.size()), pages, qPrintable(names.join(u"; "_s)));
        QStringList own;
        for (const Print &p : std::as_const(m_prints))
            for (const auto &[cls, caption] : OwnPrintPaths)
                if (p.name.startsWith(caption + u" / "_s))
                    own << p.name.section(u" / "_s, -1) + u" ("_s + cls + u')';
        own.removeDuplicates();
        qInfo("printed through the own print path of a window no menu opens: %s", qPrintable(own.join(u", "_s)));
        m_refusals.removeDuplicates();
        if (partsDir().isEmpty()) {
            const QStringList unprinted = unprintedTemplates(templates);
            if (!unprinted.isEmpty())
                qWarning("templates no press printed: %s\nwhat the prints and queries were told:\n%s",
                         qPrintable(unprinted.join(u", "_s)), qPrintable(m_refusals.join(u'\n')));
            QVERIFY2(unprinted.isEmpty(), qPrintable(u"%1 templates no press printed, listed above"_s.arg(unprinted.size())));
        } else {
            QFile list(printedList);
            QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
            list.write(QStringList(templates.begin(), templates.end()).join(u'\n').toUtf8());
            QFile told(printedList + u".told"_s);
            if (told.open(QIODevice::WriteOnly | QIODevice::Truncate))
                told.write(m_refusals.join(u'\n').toUtf8());
        }
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }

    // every template of the report folder printed by one part of the run or another
    void everyTemplatePrinted()
    {
        QVERIFY2(!partsDir().isEmpty(), "no folder of the parts' lists");
        QSet<QString> templates;
        QStringList told;
        for (int k = 0; k < m_parts; ++k) {
            QFile list(QDir(partsDir()).filePath(u"%1-%2.txt"_s.arg(monthName()).arg(k)));
            QVERIFY2(list.open(QIODevice::ReadOnly), qPrintable(u"part %1 of %2 left no list"_s.arg(k).arg(m_parts)));
            for (const QString &t : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts))
                templates << t;
            QFile t(list.fileName() + u".told"_s);
            if (t.open(QIODevice::ReadOnly))
                told << QString::fromUtf8(t.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        const QStringList unprinted = unprintedTemplates(templates);
        if (!unprinted.isEmpty())
            qWarning("templates no press printed: %s\nwhat the prints and queries were told:\n%s",
                     qPrintable(unprinted.join(u", "_s)), qPrintable(told.join(u'\n')));
        QVERIFY2(unprinted.isEmpty(), qPrintable(u"%1 templates no press printed, listed above"_s.arg(unprinted.size())));
    }

    // every list, print and run of the month shows the history with the busiest catalogue rows deleted
    // as without: the same rows and totals, or it told the manager which row was gone
    void deletedRowsKeepHistory()
    {
        QVERIFY2(!partsDir().isEmpty(), "no folder of the parts' readings");
        HistoryReadings::Book before, after;
        for (int k = 0; k < m_parts; ++k)
            for (const bool deleted : {false, true}) {
                const auto book = HistoryReadings::Book::load(readingsFile(deleted, k));
                QVERIFY2(book, qPrintable(u"part %1 of %2 %3 left no readings"_s.arg(k).arg(m_parts)
                                              .arg(deleted ? u"with the rows deleted"_s : u"of the month"_s)));
                (deleted ? after : before).add(*book);
            }
        qInfo("%d readings of the month's history, %d with the rows deleted", int(before.readings.size()),
              int(after.readings.size()));
        QVERIFY2(before.readings.size() > 500, "the run read little of the month's history");
        QStringList deleted = after.noted.value(u"deleted"_s);   // each part's the same
        deleted.removeDuplicates();
        qInfo("deleted: %s", qPrintable(deleted.join(u", "_s)));
        // another station's deletion while a job's run reads: the job's readings held to the same
        const QStringList midRun = after.noted.value(u"deleted mid-run"_s), locked = after.noted.value(u"kept from a mid-run deletion"_s);
        qInfo("an item deleted by another station while %d jobs' runs read (%d more held it off with their lock): %s",
              int(midRun.size()), int(locked.size()), qPrintable(midRun.join(u", "_s)));
        QVERIFY2(midRun.size() >= 20, "few runs read while another station deleted a row");
        for (const QString &kept : after.noted.keys())
            QVERIFY2(!kept.startsWith(u"deleted mid-run, not put back"_s), qPrintable(kept + u' ' + after.noted.value(kept).join(u", "_s)));
        QStringList differ = HistoryReadings::differences(before, after);
        // every condition list of the table reached, each offering what its history holds
        QStringList unheld = before.noted.value(u"departments no history holds"_s);
        unheld.removeDuplicates();
        qInfo("department lists whose history holds no line of the department deleted: %s", qPrintable(unheld.join(u", "_s)));
        for (const HistoryReadings::Book *b : {&before, &after}) {
            const QStringList reached = b->noted.value(u"condition lists reached"_s);
            for (const HistoryReadings::ConditionList &l : HistoryReadings::conditionLists())
                if (const QString key = l.window + u" / "_s + l.list; !reached.contains(key))
                    differ << key + u": not reached by the run (its window was not opened, or has no list of that name)"_s;
            QStringList faults = b->noted.value(u"condition list faults"_s);
            faults.removeDuplicates();
            differ << faults;
        }
        differ.removeDuplicates();
        // the names and the windows' own labels of the rows whose catalogue row is gone
        differ << HistoryReadings::labelsAndNames(before, after, deleted);
        // a pay file written, none of its lines without a staff code
        for (const HistoryReadings::Book *b : {&before, &after}) {
            const QStringList files = b->noted.value(u"pay files"_s), staffless = b->noted.value(u"pay lines without a staff code"_s);
            qInfo("pay files written %s: %s", b == &before ? "before the deletion" : "after it", qPrintable(files.join(u", "_s)));
            QVERIFY2(!files.isEmpty(), "no pay file written: the salary sheets' rows without a staff code were not reached");
            differ << staffless;
        }
        for (const QString &d : differ)
            qWarning("%s", qPrintable(d));
        QVERIFY2(differ.isEmpty(), qPrintable(u"%1 readings differ with the rows deleted, listed above"_s.arg(differ.size())));
    }

    // the month's business report over its 31 days: a column a day, printed across pages
    void monthReportOfTheMonth()
    {
        auto db = WindowRuns::demoMonth(m_month);
        QVERIFY2(db, "the demo month could not be made");
        auto *w = new frmRptRecvMonth;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->picker(0)->setDate(s_first);
        w->picker(1)->setDate(s_first.addMonths(1).addDays(-1));
        m_window = w->windowTitle();
        watchPrints(true);
        QTest::mouseClick(w->toolButton(u"Sum"_s), Qt::LeftButton);
        QTest::mouseClick(w->toolButton(u"Print"_s), Qt::LeftButton);
        watchPrints(false);
        w->close();
        QCOMPARE(m_prints.size(), 1);
        QVERIFY(m_prints.first().pages.size() > 1);
        checkPrints();
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }
};

QB_TEST_MAIN(tst_PrintCensus)
#include "tst_printcensus.moc"
