#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Recordset.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Application.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMultiHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Every window over a month whose newest rows hold figures past what money holds: in every money column
// of every table, the newest row of the month holds 1e16 (past the range) and the two before it 6e14 (each
// inside it, two of them past it); then the newest three 6e14, where only sums pass the range; then the
// newest three 1e8, where only a product of two passes it. Every window opens on the month (a row picked in each of its trees), every
// button is pressed (the buttons a press enables too), a dialog a press opens is answered as an
// operator who goes on, a list window it opens is queried and printed; the census finds no window that does not open, no exception that escaped, no run that failed
// with its staged rows changed, no text in English, and no list cell, total or label that shows such a
// figure as a number. Every refusal about such a figure is read for what it names: a row holding one by
// the word the lists call its code with (卡号 of a card, 单号 of a checkout, 员工 of a staff member, ...),
// the column by its caption (not its field name), the figure in full (not 1e+16); it never asks the
// manager to retype what nobody typed, and each row it lists to be mended is one holding such a figure.
//
// The windows are parted so that ctest runs the parts side by side (CensusParts).
class tst_OverflowCensus : public QObject {
    Q_OBJECT

    QStringList m_faults;
    QStringList m_names;            // what names a poisoned row: its codes and numbers
    QMultiHash<QString, int> m_codes;   // a poisoned row's code -> what it names (Kind)
    int m_refusals = 0;             // refusals about a figure past the range read
    QStringList m_staging;          // the staging tables
    QMap<QString, QString> m_staged;   // the staged rows before a press, per table
    QString m_pressing;

    // What a code names, where it matters for the word before it: a staff member's code (the staff's
    // tables know a person by the code the technicians' do), a technician's, or any other row's
    enum class Kind { Row, Staff, Technician };
    static Kind kindOf(const QString &table, const QString &column)
    {
        if (column.compare(u"EmpCode"_s, Qt::CaseInsensitive) != 0)
            return Kind::Row;
        return table.startsWith(u"S_"_s, Qt::CaseInsensitive) || table.startsWith(u"Person"_s, Qt::CaseInsensitive) ? Kind::Staff
                                                                                                                 : Kind::Technician;
    }

    // The poisoned rows: of each table's money columns, the newest three rows of the month (those with
    // the most of their date columns in it), the newest `newest`, the two before it `older`
    void poison(const QString &newest, const QString &older)
    {
        Database &db = DBConn();
        const Database::EmbeddedOnly fixture;   // another program's hand: the rows by their place in the file
        {
            QFile f(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src/core/data/schema/12_staging.tables"_s);
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const BaseSchema::Table &t : BaseSchema::parse(QString::fromUtf8(f.readAll())))
                m_staging << t.name;
        }
        const QDate first = WindowRuns::firstDay(WindowRuns::Month::Small);
        const QVariantList month{first.toString(u"yyyy-MM-dd"_s), first.addMonths(1).toString(u"yyyy-MM-dd"_s)};
        static const QRegularExpression code(u"(code|no|id)$"_s, QRegularExpression::CaseInsensitiveOption);
        // the codes a manager finds a row by (not its number in the table), the names of templates and groups,
        // and the sequence numbers the lists show
        static const QRegularExpression findable(
            u"(code|no|^priceid|^roleid|^cardtype|^handtype|^housetype|^template_?name|^groupname|^tno)$"_s,
            QRegularExpression::CaseInsensitiveOption);
        int poisoned = 0;
        for (const BaseSchema::Table &t : BaseSchema::tables()) {
            if (t.isView() || m_staging.contains(t.name, Qt::CaseInsensitive))
                continue;
            // what names a row: its codes, numbers and names
            QStringList money, codes, dated;
            QVariantList params;
            for (const BaseSchema::Column &c : t.columns) {
                if (c.type == u"money"_s || c.type == u"smallmoney"_s) {
                    money << c.name;
                } else if (c.type == u"datetime"_s || c.type == u"smalldatetime"_s) {
                    dated << u"(case when %1>=? and %1<? then 1 else 0 end)"_s.arg(c.name);
                    params << month;
                } else if (code.match(c.name).hasMatch() || c.type.contains(u"char"_s)) {
                    codes << c.name;
                }
            }
            if (money.isEmpty())
                continue;
            // a checkout's rows are known by the checkout's number
            const bool ofBill = t.name.compare(u"Bills"_s, Qt::CaseInsensitive) != 0
                && std::any_of(t.columns.cbegin(), t.columns.cend(),
                               [](const BaseSchema::Column &c) { return c.name.compare(u"BillID"_s, Qt::CaseInsensitive) == 0; });
            const Recordset latest = db.query(u"select rowid as RowKey%1 from %2 order by %3rowid desc limit 3"_s.arg(
                                                  codes.isEmpty() ? QString() : u","_s + codes.join(u','), t.name,
                                                  dated.isEmpty() ? QString() : dated.join(u'+') + u" desc,"_s),
                                              params);
            int k = 0;
            for (Recordset r = latest; !r.eof(); r.moveNext(), ++k) {
                QStringList set;
                for (const QString &m : money)
                    set << u"%1=%2"_s.arg(m, k == 0 ? newest : older);
                db.exec(u"update %1 set %2 where rowid=?"_s.arg(t.name, set.join(u',')), {r.value(u"RowKey"_s)});
                for (const QString &c : codes) {
                    const QString v = r.text(c).trimmed();
                    if (v.isEmpty() || v.size() > 30)
                        continue;
                    if (!m_names.contains(v))
                        m_names << v;
                    if (const int kind = int(kindOf(t.name, c)); findable.match(c).hasMatch() && !m_codes.contains(v, kind))
                        m_codes.insert(v, kind);
                }
                if (ofBill)
                    for (const QString &bill : TestDb::rows(u"select BillCode from Bills where BillID=(select BillID from %1 where rowid=?)"_s.arg(t.name),
                                                            {r.value(u"RowKey"_s)}))
                        if (!m_codes.contains(bill, int(Kind::Row)))
                            m_codes.insert(bill, int(Kind::Row));
                ++poisoned;
            }
        }
        qInfo("%d rows poisoned, %d names", poisoned, int(m_names.size()));
        QVERIFY(poisoned > 100);
    }

    // a run that failed (a critical message about a figure past the range, not a print's refusal, whose
    // run was whole) left its staged rows as they were before the press; messages from `from` on
    void checkStaged(const QString &pressing, qsizetype from, int clicks)
    {
        // a press that opened a window whose own presses ran meanwhile: those were looked at each
        if (clicks != m_clicks)
            return;
        bool failed = false;
        const QList<Messages::Shown> said = Messages::shown();
        for (qsizetype i = from; i < said.size(); ++i)
            failed = failed || (said.at(i).icon == Messages::Critical && aboutOverflow(said.at(i).text) && !said.at(i).text.contains(u"打印"_s));
        if (!failed)
            return;
        const QMap<QString, QString> now = staged();
        for (auto it = m_staged.cbegin(); it != m_staged.cend(); ++it)
            if (now.value(it.key()) != it.value())
                m_faults << u"%1: the run failed and its staged rows of %2 changed (%3 → %4)"_s.arg(pressing, it.key(), it.value(),
                                                                                                    now.value(it.key()));
    }

    QMap<QString, QString> staged() const
    {
        QMap<QString, QString> out;
        const Database::EmbeddedOnly census;
        for (const QString &t : m_staging)
            out.insert(t, TestDb::rows(u"select count(*), max(rowid), total(rowid) from %1"_s.arg(t)).join(u';'));
        return out;
    }

    // "三个或更多英文词" in a row: a sentence of the database's or the system's own language
    static bool english(const QString &text)
    {
        static const QRegularExpression words(u"[A-Za-z]{2,}([ ,.:;'-]+[A-Za-z]{2,}){2,}"_s);
        return words.match(text).hasMatch();
    }
    // a poisoned row named by the word its code is known by and the code ("卡号 100001", "员工 S0012"): a
    // staff member's code not as a technician's, nor a technician's as a staff member's
    bool namesARow(QString text) const
    {
        text.remove(u"-922337203685477.5808"_s).remove(u"922337203685477.5807"_s);
        for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it) {
            const QRegularExpression named(u"(\\p{Han}+)[ ：:]*"_s + QRegularExpression::escape(it.key()) + u"(?![0-9A-Za-z.])"_s);
            for (auto m = named.globalMatch(text); m.hasNext();) {
                const QString label = m.next().captured(1);
                if ((it.value() == int(Kind::Staff) && label.contains(u"技师"_s))
                    || (it.value() == int(Kind::Technician) && label.contains(u"员工"_s)))
                    continue;
                return true;
            }
        }
        return false;
    }
    // what a refusal about a figure past the range says wrong
    QStringList misread(const QString &text) const
    {
        QStringList out;
        static const QRegularExpression exponent(u"\\d(\\.\\d+)?[eE][+-]?\\d+"_s);
        static const QRegularExpression field(u"的([A-Za-z_][A-Za-z0-9_]*)(?![A-Za-z0-9_])"_s);
        if (text.contains(u"请重输"_s))
            out << u"asks to retype what nobody typed"_s;
        if (exponent.match(text).hasMatch())
            out << u"the figure not in full"_s;
        if (const auto m = field.match(text); m.hasMatch())
            out << u"a column by its field name (%1)"_s.arg(m.captured(1));
        // the rows listed to be mended: each one holding such a figure
        const qsizetype mend = text.indexOf(u"请修改："_s);
        const QStringList listed = mend < 0 ? QStringList() : text.mid(mend).split(u'\n', Qt::SkipEmptyParts).mid(1);
        if (!namesARow(mend < 0 ? text : text.left(mend)) && listed.isEmpty())
            out << u"names no row holding the figure"_s;
        // and, where it lists only some, how many there are ("……等共 30 行的实收金额")
        static const QRegularExpression counted(u"^……等共 \\d+ 行的\\S+$"_s);
        for (const QString &line : listed)
            if (!namesARow(line) && !counted.match(line).hasMatch())
                out << u"lists a row that is not one holding such a figure (%1)"_s.arg(line);
        return out;
    }
    // a refusal about a figure past the range: the program's, the server's, or a typed box's words for one
    static bool aboutOverflow(const QString &text)
    {
        return text.contains(u"超出金额能存放的范围"_s) || text.contains(u"overflow"_s, Qt::CaseInsensitive)
            || text.contains(u"数值过大"_s);
    }

    // a figure past the range shown as a number
    static bool pastRange(const QString &text)
    {
        static const QRegularExpression number(u"(?<![\\d,.])-?([1-9]\\d{0,2}(,\\d{3})+|\\d+)(\\.\\d+)?(?![\\d,])"_s);
        for (auto it = number.globalMatch(text); it.hasNext();) {
            QString n = it.next().captured();
            n.remove(u',');
            bool ok = false;
            if (const double v = n.toDouble(&ok); ok && std::fabs(v) > 922337203685477.5807)
                return true;
        }
        return false;
    }

    void checkMessages(const QString &where)
    {
        for (const Messages::Shown &m : Messages::shown()) {
            const QString said = m.title + u": "_s + m.text;
            if (english(m.text) || english(m.title))
                m_faults << u"%1: English: %2"_s.arg(where, said);
            if (!aboutOverflow(m.text))
                continue;
            ++m_refusals;
            for (const QString &wrong : misread(m.text))
                m_faults << u"%1: %2: %3"_s.arg(where, wrong, said);
        }
    }

    // the lists, totals and labels of the window show no figure past the range as a number
    void checkShown(QWidget *w, const QString &where)
    {
        for (QTableView *v : w->findChildren<QTableView *>()) {
            if (!v->isVisible() || !v->model())
                continue;
            const QAbstractItemModel *m = v->model();
            const int rows = std::min(m->rowCount(), 3000);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (!v->isColumnHidden(c))
                        if (const QString t = m->index(r, c).data().toString(); pastRange(t)) {
                            m_faults << u"%1: cell %2 of row %3 shows %4"_s.arg(where, m->headerData(c, Qt::Horizontal).toString())
                                            .arg(r).arg(t);
                            r = rows;
                            break;
                        }
        }
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && pastRange(l->text()))
                m_faults << u"%1: shows %2"_s.arg(where, l->text());
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (e->isVisible() && e->isReadOnly() && pastRange(e->text()))
                m_faults << u"%1: shows %2 in %3"_s.arg(where, e->text(), e->accessibleName());
        for (DataGrid *g : w->findChildren<DataGrid *>())
            if (g->isVisible() && g->footersVisible())
                for (int c = 0; c < g->columnCount(); ++c)
                    if (pastRange(g->column(c).footerText))
                        m_faults << u"%1: footer of %2 shows %3"_s.arg(where, g->column(c).caption, g->column(c).footerText);
    }

    // what a press opened: a list window queried on the month and its buttons that show or print
    // pressed, a dialog answered with its first button that goes on
    void answer(QWidget *dialog, const QString &pressing)
    {
        static const QRegularExpression back(u"^(取消|退出|关闭|返回|Cancel)"_s);
        // what a list window a press opened is asked to show: its queries, counts and prints
        static const QRegularExpression reads(u"查询|统计|打印|报表|明细|刷新|计算"_s);
        const QString where = pressing + u" > "_s + dialog->windowTitle();
        // a print's preview and the printer's dialog are left to the catcher: nothing goes to a printer
        if (dialog->inherits("QAbstractPrintDialog") || dialog->inherits("QPrintPreviewDialog") || dialog->inherits("PagePreview")
            || dialog->windowTitle() == u"打印预览"_s)
            return;
        if (++m_depth > 2) {
            --m_depth;
            return;
        }
        QPointer<QWidget> w(dialog);
        if (qEnvironmentVariableIsSet("BACKOFFICE_CENSUS_ONLY"))
            qInfo("answering %s", qPrintable(where));
        WindowRuns::demoPeriod(dialog);
        if (qobject_cast<FunctionWindow *>(dialog)) {
            WindowRuns::pickInTrees(dialog);
            QStringList done;
            for (int n = 0; n < 12 && w && w->isVisible(); ++n) {
                QAbstractButton *next = nullptr;
                for (QAbstractButton *b : MenuWindows::buttons(w, true))
                    if (const QString c = MenuWindows::captionOf(b); !done.contains(c) && reads.match(QString(c).remove(u' ')).hasMatch()) {
                        next = b;
                        break;
                    }
                if (!next)
                    break;
                done << MenuWindows::captionOf(next);
                if (qEnvironmentVariableIsSet("BACKOFFICE_CENSUS_ONLY"))
                    qInfo("  pressing %s", qPrintable(done.last()));
                // queued, as a press is: what escapes it reaches the application
                const int escaped = Application::escapedCount();
                const qsizetype said = Messages::shown().size();
                const QMap<QString, QString> outer = std::exchange(m_staged, staged());
                const int clicks = ++m_clicks;
                QMetaObject::invokeMethod(next, "click", Qt::QueuedConnection);
                MenuWindows::settle();
                checkStaged(where + u" / "_s + done.last(), said, clicks);
                m_staged = outer;
                if (Application::escapedCount() != escaped)
                    m_faults << u"%1 / %2: %3"_s.arg(where, done.last(), Application::lastEscaped());
                if (w)
                    checkShown(w, where + u" / "_s + done.last());
            }
        } else {
            for (QAbstractButton *b : MenuWindows::buttons(dialog))
                if (!back.match(MenuWindows::captionOf(b).remove(u' ')).hasMatch()) {
                    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
                    MenuWindows::settle();
                    break;
                }
        }
        if (w && w->isVisible())
            checkShown(w, where);
        --m_depth;
    }
    int m_depth = 0;
    int m_clicks = 0;        // the presses made in windows a press opened
    int m_pressClicks = 0;   // their count as the window's own press began

    // a print shows no figure past the range as a number
    void checkPrinted(const QList<PrintPage> &pages, const QString &what)
    {
        for (const PrintPage &p : pages)
            for (const PrintText &t : p.texts)
                if (pastRange(t.text)) {
                    m_faults << u"%1: %2 prints %3"_s.arg(m_pressing, what, t.text);
                    return;
                }
    }

private slots:
    void initTestCase()
    {
        registerAllWindows();
        TestDb::useSourceReports();
    }

    void everyWindowPastTheRange_data()
    {
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QString>("older");
        QTest::addColumn<int>("refusals");   // the refusals the census reads at least, over all its parts
        QTest::newRow("a figure past the range") << u"1e16"_s << u"6e14"_s << 50;
        QTest::newRow("figures whose sum is past it") << u"6e14"_s << u"6e14"_s << 30;
        QTest::newRow("figures whose product is past it") << u"1e8"_s << u"1e8"_s << 1;
    }

    void everyWindowPastTheRange()
    {
        QFETCH(QString, newest);
        QFETCH(QString, older);
        QFETCH(int, refusals);
        m_faults.clear();
        m_names.clear();
        m_codes.clear();
        m_refusals = 0;
        m_staging.clear();
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        poison(newest, older);
        if (QTest::currentTestFailed())
            return;
        CensusParts::Part part;   // run in parts side by side
        QList<WindowRuns::Target> targets;
        // BACKOFFICE_CENSUS_ONLY: the menu items of that name alone (looking at one window)
        const QString only = qEnvironmentVariable("BACKOFFICE_CENSUS_ONLY");
        for (const WindowRuns::Target &t : only.isEmpty() ? part.of(WindowRuns::menuTargets()) : WindowRuns::menuTargets()) {
            // opened as the menu opens it: what escapes the opening is the window not opening
            if (!only.isEmpty() && t.name != only)
                continue;
            targets << WindowRuns::Target{t.name, [this, t]() -> QWidget * {
                try {
                    return t.open();
                } catch (const std::exception &e) {
                    m_faults << u"%1: does not open: %2"_s.arg(t.name, QString::fromUtf8(e.what()));
                    return nullptr;
                }
            }};
        }
        WindowRuns::PressHooks hooks;
        hooks.opened = [this](QWidget *w) {
            const QString where = w->windowTitle() + u" (opening)"_s;
            checkMessages(where);
            checkShown(w, where);
            Messages::clear();
            WindowRuns::demoPeriod(w);
            WindowRuns::pickInTrees(w);
        };
        hooks.before = [this](QWidget *w) {
            m_pressClicks = m_clicks;
            m_pressing = w->windowTitle();
            m_staged = staged();
        };
        hooks.after = [this](QWidget *w, const QString &pressing) {
            if (qEnvironmentVariableIsSet("BACKOFFICE_CENSUS_ONLY"))
                for (const Messages::Shown &m : Messages::shown())
                    qInfo("%s: %s", qPrintable(pressing), qPrintable(m.text));
            checkMessages(pressing);
            if (w)
                checkShown(w, pressing);
            checkStaged(pressing, 0, m_pressClicks);
        };
        hooks.caught = [this](QWidget *d, const QString &pressing) { answer(d, pressing); };
        // every print laid out and looked at, none shown
        ReportEngine::setPreviewHook([this](const ReportEngine &r) { checkPrinted(r.pages(), r.templateFile().section(u'/', -1)); });
        setGridPrintHook([this](const QTableView *, const GridPrint &p) { checkPrinted(p.pages, u"the grid print"_s); });
        hooks.laterEnabled = true;
        QElapsedTimer took;
        took.start();
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets, hooks);
        ReportEngine::setPreviewHook({});
        setGridPrintHook({});
        qInfo("%d windows, %d presses, %.1f s", int(targets.size()), run.pressed, took.elapsed() / 1000.0);
        for (const QString &r : run.refused)
            if (aboutOverflow(r))
                m_faults << u"does not open: "_s + r;
            else
                qInfo("refused to open: %s", qPrintable(r));
        m_faults << run.failures;
        if (only.isEmpty()) {
            part.reached(u"presses"_s, run.pressed);
            part.needs(u"refusals of a figure past the range read"_s, m_refusals, refusals);
            m_faults << part.done();
        }
        m_faults.removeDuplicates();
        for (const QString &f : std::as_const(m_faults))
            qInfo("fault: %s", qPrintable(QString(f).replace(u'\n', u" | "_s)));
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }
};

QB_TEST_MAIN(tst_OverflowCensus)
#include "tst_overflowcensus.moc"
