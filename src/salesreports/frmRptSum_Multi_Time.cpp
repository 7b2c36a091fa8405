#include "frmRptSum_Multi_Time.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/PrivateProfile.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QDateTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString frmRptSum_Multi_Time::IniSection = u"分时段统计营业情况图表--小时时间段设置"_s;

namespace {
// an option frame: its buttons side by side, the first `checked` one selected
QGroupBox *optionFrame(QWidget *parent, const QString &title, const QStringList &captions, QRadioButton **out,
                       int checked)
{
    auto *frame = new QGroupBox(title, parent);
    frame->setAccessibleName(title);
    auto *row = new QHBoxLayout(frame);
    auto *group = new QButtonGroup(frame);
    for (int i = 0; i < captions.size(); ++i) {
        out[i] = new QRadioButton(captions.at(i), frame);
        out[i]->setAccessibleName(captions.at(i));
        group->addButton(out[i]);
        row->addWidget(out[i]);
    }
    out[checked]->setChecked(true);
    return frame;
}
}

frmRptSum_Multi_Time::frmRptSum_Multi_Time(QWidget *parent) : FormWindow(u"分时段统计营业情况图表"_s, parent)
{
    setObjectName(u"frmRptSum_Multi_Time"_s);
    QString dayStart, dayEnd;
    GetWorkDayRange(dayStart, dayEnd);
    const QDateTime start = QDateTime::fromString(dayStart, ServerTime::kFormat);
    const QDateTime end = QDateTime::fromString(dayEnd, ServerTime::kFormat);
    m_start = addField(u"开始时间"_s, new DateTimeBox(start));
    m_end = addField(u"结束时间"_s, new DateTimeBox(end));
    for (QDateTimeEdit *p : {m_start, m_end}) {
        p->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
        p->setCalendarPopup(true);
    }
    m_department = addField(u"项目部门"_s, new ConditionBox(false));

    body()->addWidget(optionFrame(this, u"统计类别"_s, {u"团体与散客"_s, u"散客"_s, u"团体"_s}, m_category, 0));
    QGroupBox *unitFrame = optionFrame(this, u"统计单位"_s, {u"小时"_s, u"日"_s, u"月"_s}, m_unit, 1);
    auto *windowRow = new QHBoxLayout;
    m_window = new QCheckBox(u"只统计该时间段"_s, unitFrame);
    m_window->setAccessibleName(m_window->text());
    windowRow->addWidget(m_window);
    for (int i = 0; i < 2; ++i) {
        m_windowTime[i] = new DateTimeBox((i == 0 ? start : end).time(), unitFrame);
        m_windowTime[i]->setDisplayFormat(u"HH:mm"_s);
        m_windowTime[i]->setAccessibleName(i == 0 ? u"只统计该时间段起"_s : u"只统计该时间段止"_s);
        m_windowTime[i]->setEnabled(false);
        if (i == 1)
            windowRow->addWidget(new QLabel(u"至"_s, unitFrame));
        windowRow->addWidget(m_windowTime[i]);
    }
    static_cast<QHBoxLayout *>(unitFrame->layout())->addLayout(windowRow);
    body()->addWidget(unitFrame);

    auto *pointsLabel = new QLabel(u"小时时间段设置"_s, this);
    m_points = new QListWidget(this);
    m_points->setAccessibleName(pointsLabel->text());
    pointsLabel->setBuddy(m_points);
    m_points->setEnabled(false);
    m_points->setMaximumHeight(160);
    body()->addWidget(pointsLabel);
    body()->addWidget(m_points);

    body()->addWidget(optionFrame(this, u"统计目标"_s, {u"钟数"_s, u"营业额"_s, u"人数"_s}, m_target, 1));
    body()->addWidget(optionFrame(this, u"统计时间点"_s, {u"结帐时间"_s, u"开单时间"_s}, m_time, 0));
    m_progress = Progress::barIn(body(), this);
    addButton(u"开始统计"_s, [this] { runChart(); });
    addButton(u"退 出"_s, [this] { close(); });

    connect(m_window, &QCheckBox::toggled, this, [this](bool on) {
        for (QDateTimeEdit *t : m_windowTime)
            t->setEnabled(on);
    });
    for (QRadioButton *o : m_unit)
        connect(o, &QRadioButton::toggled, this, [this] { unitChanged(); });

    attempt(u"读取项目部门出错"_s, [this] {
        // and the departments the lines of items gone from the catalogue record
        const Dialect &d = DBConn().dialect();
        m_department->fillOffered({u"Prices"_s, u"Depart_Name"_s, {}, d.blank(u"Depart_Name"_s) + u"<>''"_s, {},
                                   {CatalogueCodes::goneItemsRecorded(d)}});
    });
    // the points of the business day with their ticks; restoring them is no change of the operator's
    const PrivateProfile::Snapshot ini;
    if (!ini.error().isEmpty())
        warning(ini.error());
    for (const QString &point : TimeBands::dayPoints(start)) {
        auto *item = new QListWidgetItem(point, m_points);
        const bool on = TextUtil::leadingNumber(ini.getString(IniSection, point, u"0"_s)) == 1;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    connect(m_points, &QListWidget::itemChanged, this, [this] { m_ticksChanged = true; });
}

frmRptSum_Multi_Time::~frmRptSum_Multi_Time() = default;

void frmRptSum_Multi_Time::unitChanged()
{
    const bool hour = m_unit[0]->isChecked();
    m_points->setEnabled(hour);
    m_window->setEnabled(!hour);
}

TimeBandChart::Params frmRptSum_Multi_Time::params() const
{
    TimeBandChart::Params p;
    p.start = m_start->dateTime();
    p.end = m_end->dateTime();
    p.department = m_department->code();
    p.category = m_category[1]->isChecked() ? TimeBandChart::Category::WalkIn
        : m_category[2]->isChecked()        ? TimeBandChart::Category::Group
                                            : TimeBandChart::Category::All;
    p.unit = m_unit[0]->isChecked() ? TimeBands::Unit::Hour
        : m_unit[2]->isChecked()    ? TimeBands::Unit::Month
                                    : TimeBands::Unit::Day;
    p.target = m_target[0]->isChecked() ? TimeBandChart::Target::Clocks
        : m_target[2]->isChecked()      ? TimeBandChart::Target::HeadCount
                                        : TimeBandChart::Target::Turnover;
    p.checkoutTime = !m_time[1]->isChecked();
    p.limitToWindow = m_window->isChecked();
    p.windowFrom = m_windowTime[0]->time();
    p.windowTo = m_windowTime[1]->time();
    for (int i = 0; i < m_points->count(); ++i) {
        p.points << m_points->item(i)->text();
        p.ticked << (m_points->item(i)->checkState() == Qt::Checked);
    }
    return p;
}

void frmRptSum_Multi_Time::runChart()
{
    auto anyOf = [](QRadioButton *const *options, int n) {
        for (int i = 0; i < n; ++i)
            if (options[i]->isChecked())
                return true;
        return false;
    };
    if (!anyOf(m_category, 3)) {
        info(u"请选择统计类别！"_s);
        return;
    }
    if (!anyOf(m_unit, 3)) {
        info(u"请选择统计单位！"_s);
        return;
    }
    if (!anyOf(m_target, 3)) {
        info(u"请选择统计目标！"_s);
        return;
    }
    const TimeBandChart::Params p = params();
    if (const auto refusal = TimeBandChart::check(p)) {
        info(*refusal);
        return;
    }
    qint64 lines = 0;
    if (!attempt(u"统计时出错，原因："_s, [&] { lines = TimeBandChart::countLines(p); }))
        return;
    if (lines == 0) {
        info(u"未找到当前条件的数据！"_s);
        return;
    }
    QString failure;
    m_progress->run([&](ProgressReport &bar) {
        try {
            TimeBandChart::stage(p, &bar);
        } catch (const DbError &e) {
            failure = e.text();
        }
    });
    if (!failure.isNull()) {
        errorBox(u"统计时出错，原因："_s, failure);
        return;
    }
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(u"RptSum_Multi_Time.rpt"_s));
    report.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    auto quoted = [](const QString &t) { return u"'"_s + QString(t).replace(u'\'', u"''"_s) + u"'"_s; };
    try {
        report.setFormula(0, u"StrTerm="_s + quoted(TimeBandChart::termText(p)));
        report.setFormula(1, u"StrItem="_s + quoted(TimeBandChart::itemText(p, TimeBandChart::stagedTotal())));
        report.preview(this);
    } catch (const NothingPrinted &e) {
        info(e.text());
    } catch (const DbError &e) {
        Messages::show(this, ReportText::CannotPrintNow + e.text(), u"提示"_s, Messages::Information);
    } catch (const ReportError &e) {
        Messages::show(this, ReportText::CannotPrintNow + e.text(), u"提示"_s, Messages::Information);
    }
}

void frmRptSum_Multi_Time::closeEvent(QCloseEvent *e)
{
    // every point's tick, written only when the operator changed one; a file that cannot be
    // written is told and keeps the window closable
    if (m_ticksChanged) {
        for (int i = 0; i < m_points->count(); ++i) {
            const QListWidgetItem *item = m_points->item(i);
            QString error;
            if (!PrivateProfile::writeString(IniSection, item->text(), item->checkState() == Qt::Checked ? u"1"_s : u"0"_s,
                                             PrivateProfile::sysIniPath(), &error)) {
                warning(error);
                break;
            }
        }
        m_ticksChanged = false;
    }
    FormWindow::closeEvent(e);
}
