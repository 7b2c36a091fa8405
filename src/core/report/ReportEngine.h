#pragma once
#include "core/report/PrintPages.h"
#include "core/report/ReportFormula.h"
#include "core/report/PrintSubject.h"
#include "core/data/ProgressReport.h"
#include "core/data/Recordset.h"
#include "core/data/Staging.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include "core/data/Literals.h"

class QPainter;
class QPrinter;
class QWidget;

// A print that prints nothing: no rows to print, or the window's run stopped. Told as it stands, as
// information, not as a failure.
class NothingPrinted : public ReportError {
public:
    using ReportError::ReportError;
};

// Prints a report template of the folder "report" over the rows its selection formula picks.
// A window sets what it knows and runs it:
//
//   ReportEngine r;
//   r.setTemplate(ReportEngine::templatePath("BillSumRecv.rpt"));
//   r.setSelectionFormula(Staging(u"BillSumRecv"_s).selectionFormula());
//   r.setFormula(0, "RTitle='" + title + "'");
//   r.setSortField(0, "+{BillSumRecv.RecvSumId}");
//   printReport(this, r);           // checks the file, shows the preview, reports failures
//
// Templates are JSON files (see report/README.md) named as the windows name them; names are
// matched without regard to case.
class ReportEngine {
public:
    // the template folder: setReportFolder, else "report" beside the program
    static void setReportFolder(const QString &dir);
    static QString reportFolder();
    // the folder and a file name, as the windows build the template path
    static QString templatePath(const QString &fileName);
    // the existing file a template path names, its folder and name matched without regard to case
    // and with "\" taken as "/"; empty when there is none
    static QString resolveTemplate(const QString &path);
    static bool templateExists(const QString &path) { return !resolveTemplate(path).isEmpty(); }

    // the control's settings
    void setTemplate(const QString &path) { m_template = path; }
    QString templateFile() const { return m_template; }
    void setSelectionFormula(const QString &f) { m_selection = f; }
    QString selectionFormula() const { return m_selection; }
    void setFormula(int slot, const QString &nameAndValue);      // "RTitle='...'"
    QString formula(int slot) const { return m_formulas.value(slot); }
    void setSortField(int slot, const QString &field);           // "+{Table.Field}" or "-{...}"
    QString sortField(int slot) const { return m_sorts.value(slot); }
    void setGroupCondition(int slot, const QString &condition);  // "Group1;{Table.Field};ANYCHANGE;A"
    void setSectionFormat(int slot, const QString &format);      // "GF1;T;X;X;X;X;X;X"
    QString sectionFormat(int slot) const { return m_sectionFormats.value(slot); }
    // a further condition of the rows beside the selection formula (SQL over the template's tables,
    // values bound), for conditions the formula language cannot say
    void setExtraCondition(const SqlPiece &condition) { m_extra = condition; }
    SqlPiece extraCondition() const { return m_extra; }
    // the named formulas whose columns hold counts (a clock count a window places in a slot): they
    // print as counts, as a column whose heading names a count does
    void setCountFormulas(const QStringList &names) { m_countFormulas = names; }
    void clearSettings();
    // the title of the preview window (the window's own when empty)
    void setWindowTitle(const QString &title) { m_windowTitle = title; }
    // what the print covers (the title of its window, its query's period or conditions); preview()
    // takes its window's where none is set. Each page names the conditions under the template's own
    // header lines unless they name them already; a template without a header line gets the title
    void setSubject(const PrintSubject &subject)
    {
        m_subject = subject;
        m_ownSubject = true;
    }
    PrintSubject subject() const { return m_subject; }
    // a run that has taken over a second reports the rows laid out to it (null: nobody watches)
    void setProgress(ProgressReport *progress) { m_progress = progress; }

    // reads the template, selects the rows and lays out the pages (throws ReportError, DbError)
    void run();
    // the same as far as the first page (what can fail fails here); the source lays out the others
    // as it is asked for them, while the engine and the progress report live
    PageSource &runToFirstPage();
    // the pages laid out
    const QList<PrintPage> &pages() const { return m_pages; }
    const Recordset &rows() const { return m_rows; }
    // a named formula's value as the report shows it (after run: the set value or the template's)
    QString formulaValue(const QString &name) const;
    // every text of every page, one item a line (tests, and a quick look at a report)
    QString text() const;
    const QPageLayout &pageLayout() const { return m_layout; }

    // runs and shows the print preview of the first page, the others laid out as it shows them; the
    // operator prints from it. A print holding no figure prints nothing (NothingPrinted, NothingToPrint):
    // a selection of no rows, unless a line of figures of the template (a register's totals, "figures":
    // true) holds one other than 0, and rows whose every figure is 0 where the template says they hold
    // nothing else ("zeroIsNothing": a summary a run writes whatever it found, over a period without
    // movement); nor does a template of staged rows after the window's run stopped (WindowRun::stoppedText)
    void preview(QWidget *parent);
    // runs and writes a PDF file; false as paintPages answers
    bool printToPdf(const QString &path, QString *error = nullptr);

    // Tests: when set, preview() hands the run report to the hook instead of showing a dialog.
    static void setPreviewHook(std::function<void(const ReportEngine &)> hook);
    // Tests: when set, every value laid out in a column is handed to the hook with the text printed
    // for it and whether its column holds free text
    static void setCellHook(std::function<void(const QString &value, const QString &printed, bool freeText)> hook);

private:
    struct Template;
    struct Layout;
    class LayoutTask;
    class Pages;
    // the run: suspended at each page it finishes
    LayoutTask layOut();
    // the rows of the query joinSql, its lookup joins read apart where they can be
    // (catalogueNames: the SQL of each catalogue name shown by its code where its row is gone -> its column)
    static Recordset lookedUpRows(const Template &tpl, const FormulaCompiler &compiler, const QList<SqlPiece> &pieces,
                                  const QHash<QString, QString> &catalogueNames, const QList<SqlPiece> &ons,
                                  const SqlPiece &where, const QStringList &sqlOrder, const QString &joinSql,
                                  const QVariantList &joinParams);
    QString m_template;
    QString m_selection;
    SqlPiece m_extra;
    QMap<int, QString> m_formulas;
    QMap<int, QString> m_sorts;
    QMap<int, QString> m_groupConditions;
    QMap<int, QString> m_sectionFormats;
    QStringList m_countFormulas;
    QList<PrintPage> m_pages;
    QPageLayout m_layout;
    Recordset m_rows;
    QMap<QString, QString> m_formulaValues;
    ProgressReport *m_progress = nullptr;
    // the figures of the rows laid out: whether rows of zeros hold nothing (the template's
    // zeroIsNothing), whether it has a column of figures, whether a figure (a line of figures too) is
    // other than 0
    struct Figures {
        bool zeroIsNothing = false;
        bool columns = false;
        bool held = false;
    };
    Figures m_figures;
    QString m_windowTitle;
    PrintSubject m_subject;
    bool m_ownSubject = false;   // set, not taken from the window at each preview
    // the layout under way (a copy of the engine takes its settings and pages, not this)
    struct Laying {
        std::unique_ptr<Pages> pages;
        bool waited = false;   // the caller waits for every page: a long layout shows its progress
        Laying();
        Laying(const Laying &);
        Laying &operator=(const Laying &);
        ~Laying();
    };
    Laying m_laying;
};

// The message texts of report printing.
namespace ReportText {
inline const QString PrintError = u"打印报表时出错，原因："_s;
inline const QString PrintErrorColon = u"打印报表时出错，原因:"_s;
inline const QString PrintingError = u"打印时出错，原因："_s;
inline const QString ProcessingError = u"打印处理时出错，原因："_s;
inline const QString NotCompleted = u"未能完成打印，原因: "_s;
inline const QString CannotPrintNow = u"此时不能打印报表！原因："_s;
inline const QString CannotPrintNowError = u"此时不能打印报表！错误原因："_s;
inline const QString PaidButPrintFailed = u"已完成取款操作，但是打印报表时出错！原因："_s;
inline const QString NothingToPrint = u"没有数据可打印"_s;
inline const QString NoDataCannotPrint = u"没有数据，无法打印"_s;
inline const QString TooManyRows = u"记录超过20000条，请选择少些数据再打印"_s;
inline const QString ConfirmPrint = u"是否要打印报表？"_s;
inline const QString RunReplaced = u"统计结果已被其他报表替换，请重新统计！"_s;

// the wordings of a missing template, each around the full path
enum Missing {
    NotFoundNotDone,      // "没有找到报表文件 <path>,操作未完成"
    NotFoundNotPrintable, // "没有找到报表文件 <path> ,不可以打印"
    NotFoundCannotPrint,  // "未找到报表文件：<path>，无法打印！"
    NotFoundCritical,     // "没找到报表文件<path>" (critical icon)
    NotFoundNoPrinting,   // "未找到报表文件 <path>，不能进行打印！"
    NotFoundColon         // "未找到报表文件：<path>" (critical icon)
};
QString missingTemplate(Missing kind, const QString &path);
}

// The usual print of a window: the template is checked first (the missing wording, information icon
// unless the wording is the critical one), then the report runs into the preview; a print of nothing
// says so (information), any failure shows errorText, a line break and the description with the
// critical icon. Titles default to the window's caption. Answers whether the report was shown.
bool printReport(QWidget *window, ReportEngine &report,
                 ReportText::Missing missing = ReportText::NotFoundNotDone,
                 const QString &errorText = ReportText::PrintError, const QString &title = QString());

// Whether the operator's staged rows are still the window's last run: another report window or
// workstation of the same operator may have staged since, and its rows never print under this
// window's title. Otherwise it asks for a new run (RunReplaced), or shows a failed read with
// errorText, and answers false.
bool stagedRunIsCurrent(QWidget *window, const Staging &staging, const Staging::RunMark &mark,
                        const QString &errorText = ReportText::PrintError, const QString &title = QString());
// the same for a run that staged in several places: current only when every one still is
bool stagedRunIsCurrent(QWidget *window, const QList<std::pair<Staging, Staging::RunMark>> &runs,
                        const QString &errorText = ReportText::PrintError, const QString &title = QString());
