#include "techattendance/frmRealWork.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString kPickerFormat = u"MM-dd HH:mm"_s;
const QString kNotFound = u"当前数据列表中没有员工:"_s;
constexpr int kRowHeightPx = 540 / 15;
constexpr int kDateWidthPx = 1500 / 15;
constexpr int kDayWidthPx = 600 / 15;

// "MM-dd HH:mm" as day of month and time; the default when the text is none
std::pair<int, QTime> startValue(const QString &text, const QString &fallback)
{
    // read in a leap year so that 02-29 stays a day
    const QDateTime v = QDateTime::fromString(u"2024-"_s + text.trimmed(), u"yyyy-MM-dd HH:mm"_s);
    if (!v.isValid())
        return startValue(fallback, fallback);
    return {v.date().day(), v.time()};
}

QString s_iniFile;
}

void frmRealWork::setIniFile(const QString &path)
{
    s_iniFile = path;
}

QString frmRealWork::iniFile()
{
    return s_iniFile.isEmpty() ? PrivateProfile::sysIniPath() : s_iniFile;
}

const frmRealWork::Book &frmRealWork::technicianBook()
{
    static const Book book{u"frmRealWork"_s, &MonthGrid::technicianSource(), true, true, u"罚款起始日"_s, u"区分生日休假"_s,
                           u"技师"_s, QString(), u"SELECT EmpName FROM Employee WHERE EmpCode=?"_s};
    return book;
}

frmRealWork::frmRealWork(const Book &book, QWidget *parent)
    : FunctionWindow(book.who + u"考勤及罚款月汇总报表"_s, parent), m_book(book)
{
    setObjectName(book.className);
    setAttribute(Qt::WA_DeleteOnClose);
    addTool(u"New"_s, u"  统计  "_s, [this] { build(); });
    addTool(u"Print"_s, u" 打印  "_s, [this] { print(); });
    if (book.findTool)
        addTool(u"Find"_s, u" 查找 "_s);
    addTool(u"close"_s, u"退出"_s, [this] { close(); });

    m_code = new QLineEdit;
    addQueryField(u"工号:"_s, m_code);
    m_month = new QComboBox;
    m_month->setEditable(true);
    addQueryField(u"月度:"_s, m_month);
    m_start = new DateTimeBox;
    m_start->setDisplayFormat(kPickerFormat);
    addQueryField(u"起始日:"_s, m_start);
    QWidget *panel = queryPanel();
    m_birthdays = new QCheckBox(u"区分生日休假"_s, panel);
    m_birthdays->setAccessibleName(m_birthdays->text());
    m_inService = new QCheckBox(u"不统计已离职的技师"_s, panel);
    m_inService->setAccessibleName(m_inService->text());
    panel->layout()->addWidget(m_birthdays);
    panel->layout()->addWidget(m_inService);

    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(u"进度"_s);
    m_progress->hide();
    body()->addWidget(m_progress);
    m_grid = addGrid();
    m_grid->setReadOnly();
    QList<GridColumn> cols{GridColumn(u"ID"_s, u"ID"_s).hidden(),
                           GridColumn(u"开始日期"_s, u"StartDay"_s).width(kDateWidthPx).date(),
                           GridColumn(u"结束日期"_s, u"EndDay"_s).width(kDateWidthPx).date(),
                           GridColumn(u"员工姓名"_s, u"EmpName"_s),
                           GridColumn(u"部门名称"_s, u"Depart_Name"_s),
                           GridColumn(u"UserCode"_s, u"UserCode"_s).hidden()};
    for (int d = 1; d <= 31; ++d) {
        const QString name = u"D%1"_s.arg(d, 2, 10, QLatin1Char('0'));
        cols << GridColumn(u"%1日"_s.arg(d), name).width(kDayWidthPx).tip();
    }
    cols << GridColumn(u"累计"_s, u"累计"_s);
    m_grid->setColumns(cols);
    // a day cell's reason and amount wrap inside a row of three lines; the whole text is its tooltip
    m_grid->view()->verticalHeader()->setDefaultSectionSize(qMax(kRowHeightPx, 3 * fontMetrics().lineSpacing() + 6));
    m_grid->view()->setWordWrap(true);
    m_grid->view()->setTextElideMode(Qt::ElideNone);
    setOwnerSize();
    setRefusalFocus(u"cboMonth"_s, m_month);

    // loading
    m_penaltyKind = g().PenaltyMode == 1 ? 1 : 0;
    const QDate today = ServerTime::localNow().date();
    m_month->addItem(u"(全部)"_s);
    for (int k = 0; k < 6; ++k)
        m_month->addItem(today.addMonths(-k).toString(u"yyyy年MM月"_s));
    QString why;   // told once, as the window opens
    m_birthdays->setChecked(PrivateProfile::getString(kSection, book.birthdayKey, u"0"_s, iniFile(), &why).toInt() != 0);
    if (!why.isEmpty())
        Messages::warning(this, why);
    m_monthDate = today;
    m_month->setCurrentIndex(0);
    m_month->setEditText(today.toString(u"yyyy年MM月"_s));

    connect(m_month, &QComboBox::activated, this, [this] { monthChosen(); });
    m_month->installEventFilter(this);
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_settingStart)
            m_startChanged = true;
    });
    m_start->installEventFilter(this);
    m_code->installEventFilter(this);
    connect(m_code, &QLineEdit::returnPressed, this, [this] { find(); });
    connect(m_birthdays, &QCheckBox::clicked, this, [this](bool on) {
        QString error;
        if (!PrivateProfile::writeString(kSection, m_book.birthdayKey, on ? u"1"_s : u"0"_s, iniFile(), &error))
            Messages::warning(this, error);
    });
    m_grid->onHeaderClick([this](int column) { m_grid->toggleSort(column); });

    const bool penalty = !book.leaveMode || g().FormParam.toString() == u"Penalty"_s;
    switchMode(penalty ? MonthGrid::Penalty : MonthGrid::Leave);
    if (penalty)
        setWindowTitle(book.who + (m_penaltyKind == 1 ? u"奖励月汇总报表"_s : u"罚款月汇总报表"_s));
    else
        setWindowTitle(book.who + u"考勤月汇总报表"_s);
    // the staff's grid keeps the box (stored only); the technicians' shows it on the leave grid
    m_birthdays->setVisible(!penalty || !book.leaveMode);
    m_inService->setVisible(!penalty);
    m_code->clear();
}

QString frmRealWork::startKey() const
{
    return m_mode == MonthGrid::Leave ? u"考勤起始日"_s : m_book.penaltyStartKey;
}

const MonthGrid::Source &frmRealWork::source() const
{
    return m_book.source ? *m_book.source : MonthGrid::technicianSource();
}

void frmRealWork::switchMode(MonthGrid::Mode mode)
{
    m_mode = mode;
    const QString kind =
        mode == MonthGrid::Leave ? u"考勤记录 "_s : m_book.recordPrefix + (m_penaltyKind == 1 ? u"奖励记录 "_s : u"罚款记录 "_s);
    const bool all = m_month->currentText() == u"(全部)"_s;
    setWindowTitle(kind + (all ? QString() : m_monthDate.toString(u"yyyy年MM月"_s)) + u" 按月汇总表"_s);
    const QString fallback = mode == MonthGrid::Leave ? u"01-02 09:00"_s : u"01-01 00:00"_s;
    const auto [day, time] = startValue(PrivateProfile::getString(kSection, startKey(), fallback, iniFile()), fallback);
    m_storedDay = day;
    m_storedTime = time;
    // the stored day and time in the current month; a day the month lacks shows as its last day
    const QDate today = ServerTime::localNow().date();
    m_settingStart = true;
    m_start->setDateTime(QDateTime(QDate(today.year(), today.month(), std::min(day, today.daysInMonth())), time));
    m_settingStart = false;
    openRows();
    m_startChanged = false;
}

void frmRealWork::openRows()
{
    const MonthGrid::State s = state();
    try {
        Staging staging(u"C_Mon_Report"_s, {{u"Depart_Name"_s, source().department},
                                            {u"UserCode"_s, loginUser() + MonthGrid::ownerSuffix(s)}});
        m_grid->setRecordset(staging.rows(u"EmpName"_s));
    } catch (const DbError &e) {
        // the grid shows what it could; the next build or print reports a lasting failure
        statusBar()->showMessage(e.text());
    }
}

void frmRealWork::monthChosen()
{
    const QString t = m_month->currentText();
    const QDate d = QDate::fromString(t.mid(0, 4) + u'-' + t.mid(5, 2) + u"-01"_s, u"yyyy-MM-dd"_s);
    if (d.isValid())
        m_monthDate = d;
    switchMode(m_mode);
}

MonthGrid::State frmRealWork::state() const
{
    MonthGrid::State s;
    s.mode = m_mode;
    s.monthText = m_month->currentText();
    s.picker = m_start->dateTime();
    // the stored day when the picker shows it clamped
    const QDate shown = s.picker.date();
    if (!m_startChanged && m_storedDay > shown.day() && shown.day() == shown.daysInMonth())
        s.picker = QDateTime(QDate(2024, 1, m_storedDay), s.picker.time());
    s.markBirthdays = m_birthdays->isChecked();
    s.inServiceOnly = m_inService->isChecked();
    s.penaltyKind = m_penaltyKind;
    s.today = ServerTime::localNow().date();
    s.source = &source();
    return s;
}

void frmRealWork::build()
{
    MonthGrid::State s = state();
    const QString caption = windowTitle();
    Progress progress(m_progress);
    WindowRun::Run run(this);
    try {
        const Check refused = MonthGrid::BuildMonthGrid(s, &progress, [this, &caption](const QString &text) {
            setWindowTitle(text.isEmpty() ? caption : text);
        });
        if (refused) {
            m_month->setEditText(s.monthText);
            refuse(*refused, Messages::Information, u"提示"_s);
            return;
        }
        run.finished();
    } catch (const DbError &e) {
        m_progress->hide();
        Messages::warning(this, e.text(), u"提示"_s);
    }
    m_progress->hide();
    openRows();
}

void frmRealWork::find()
{
    const QString code = m_code->text();
    if (code.isEmpty())
        return;
    QString name;
    try {
        Recordset found = DBConn().query(m_book.findName, {code});
        if (found.isEmpty())
            return;
        found.moveFirst();
        name = found.value(0).toString();
    } catch (const DbError &e) {
        // the find passes over a failed read, as it does over an unknown code
        statusBar()->showMessage(e.text());
        return;
    }
    const QString wanted = MonthGrid::empName(code, name);
    const int previous = m_grid->currentRow();
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->valueAt(r, u"EmpName"_s).toString() == wanted) {
            m_grid->setCurrentRow(r);
            return;
        }
    Messages::info(this, kNotFound + code + u"！"_s, u"查找"_s);
    if (previous >= 0)
        m_grid->setCurrentRow(previous);
    m_grid->view()->setFocus();
}

void frmRealWork::print()
{
    const MonthGrid::State s = state();
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"c_diag.rpt"_s));
    r.setSelectionFormula(u"{C_Mon_Report.Depart_Name}='"_s + source().department + u"' and  {C_Mon_Report.UserCode}='"_s + loginUser()
                          + MonthGrid::ownerSuffix(s) + u"'"_s);
    r.setFormula(0, u"ycczym='"_s + loginUser() + u"'"_s);
    r.setFormula(1, u"MakeTitle='"_s + windowTitle() + u"'"_s);
    // the month printed; of the start picker only its day and time count (its month is no month of the sheet)
    r.setSubject({windowTitle(), u"月度："_s + s.monthText + u"  起始日：每月%1日 %2"_s.arg(m_start->date().day())
                                                                 .arg(m_start->time().toString(u"hh:mm"_s))});
    try {
        r.preview(this);
    } catch (const NothingPrinted &e) {
        Messages::info(this, e.text());
    } catch (const std::exception &e) {
        Messages::warning(this, ReportText::CannotPrintNowError + QString::fromUtf8(e.what()), u"提示"_s);
    }
}

void frmRealWork::writeStart()
{
    if (!m_startChanged)
        return;
    // a file that cannot be written is told; the start stays as chosen for this window
    QString error;
    if (!PrivateProfile::writeString(kSection, startKey(), m_start->dateTime().toString(kPickerFormat), iniFile(), &error))
        Messages::warning(this, error);
    m_startChanged = false;
    m_storedDay = m_start->date().day();
    m_storedTime = m_start->time();
}

bool frmRealWork::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == m_start)
            writeStart();
        else if (o == m_month)
            monthChosen();
    } else if (e->type() == QEvent::FocusIn && o == m_code) {
        m_code->clear();
    }
    return FunctionWindow::eventFilter(o, e);
}

void frmRealWork::closeEvent(QCloseEvent *e)
{
    writeStart();
    FunctionWindow::closeEvent(e);
}
