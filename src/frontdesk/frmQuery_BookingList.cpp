/*
 * Shows bookings of one of three kinds, prints that list, and prints a grouped summary from an
 * overlay panel. filter() collects the controls, BookingQuery::build() turns them into SQL,
 * formula, title and template, and Query() keeps that result in m_last once the grid has been
 * filled. printList() works from m_last, not from the controls, so a changed but not yet queried
 * filter does not reach the print's selection. The summary is independent of the list: it has its
 * own period and grouping and goes through the table RptAllSum.
 */
#include "frontdesk/frmQuery_BookingList.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ExportGrid.h"
#include "core/report/ReportEngine.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/Progress.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString BookingTime = u"yyyy-MM-dd hh:mm:ss"_s;
// The position of a caption is cast to BookingQuery::Kind, so the order here must stay that of the
// enum.
const char16_t *const BookingKindCaptions[3] = {u"客户预约明细", u"预约技师明细(已到)", u"预约房间明细(已到)"};
// These positions are cast to BookingQuery::Grouping in the same way, and also pick the caption
// for the summary's title.
const char16_t *const SumGroupCaptions[5] = {u"按接待人分组", u"按预约人分组", u"按操作人分组", u"按技师分组", u"按房间分组"};

QDateTimeEdit *timePicker(const QString &value)
{
    auto *p = new DateTimeBox(QDateTime::fromString(value, ServerTime::kFormat));
    return p;
}
}

frmQuery_BookingList::frmQuery_BookingList(QWidget *parent) : FunctionWindow(u"预约记录查询及统计报表"_s, parent)
{
    setObjectName(u"frmQuery_BookingList"_s);
    QString start, end;
    // One range fills the pickers of both the list and the summary panel; from then on the two
    // periods change separately.
    GetWorkDayRange(start, end);

    auto *kinds = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_kind[i] = new QRadioButton(QString::fromUtf16(BookingKindCaptions[i]), this);
        m_kind[i]->setAccessibleName(m_kind[i]->text());
        kinds->addWidget(m_kind[i]);
        connect(m_kind[i], &QRadioButton::clicked, this, [this, i] { chooseKind(i); });
    }
    kinds->addStretch(1);
    // setChecked() sends no clicked(), so chooseKind() does not run here and nothing is queried
    // before the boxes exist.
    m_kind[0]->setChecked(true);
    body()->addLayout(kinds);

    QueryRows rows(this, 2);
    m_picker[0] = rows.add(0, u"预约时间"_s, timePicker(start));
    m_picker[1] = rows.add(0, u"至"_s, timePicker(end));
    m_room = rows.add(0, u"房间"_s, new ConditionBox(true));
    m_tech = rows.add(0, u"技师"_s, new QLineEdit);
    m_status = rows.add(0, u"状态"_s, new ConditionBox);
    m_ops[0] = rows.add(1, u"接待人"_s, new ConditionBox(true));
    m_ops[1] = rows.add(1, u"预约人"_s, new ConditionBox(true));
    m_ops[2] = rows.add(1, u"操作人"_s, new ConditionBox(true));
    selectAllOnFocus(m_tech);
    connect(m_tech, &QLineEdit::returnPressed, this, [this] { Query(); });
    // The lambdas read m_grid and m_panel when a button is clicked, so the buttons can be made
    // before those two are. connect() keeps its own copy of run, which lets this local array end
    // with the constructor.
    const struct {
        const char16_t *caption;
        std::function<void()> run;
    } buttons[5] = {{u"查 询", [this] { Query(); }},
                    {u"打印报表", [this] { printList(); }},
                    {u"汇总报表(已到)", [this] { m_panel->openPanel(); }},
                    {u"导 出", [this] { ExportGrid(this, m_grid->view()); }},
                    {u"退   出", [this] { close(); }}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf16(b.caption));
        button->setAccessibleName(button->text());
        connect(button, &QPushButton::clicked, this, b.run);
        rows.addWidget(1, button);
    }

    m_grid = addGrid();
    m_grid->setReadOnly();
    m_grid->onDataError([](GridDataError &) {});   // the grid's own message stays silent
    setRecordCounter(m_grid, RecordCounter::Prefixed);

    // the summary panel
    m_panel = new OverlayPanel(this);
    m_panel->setAccessibleName(u"汇总报表"_s);
    auto *panelLayout = new QVBoxLayout(m_panel);
    auto *period = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(i == 0 ? u"预约时间"_s : u"至"_s, m_panel);
        m_sumPicker[i] = timePicker(i == 0 ? start : end);
        m_sumPicker[i]->setParent(m_panel);
        m_sumPicker[i]->setAccessibleName(label->text());
        label->setBuddy(m_sumPicker[i]);
        period->addWidget(label);
        period->addWidget(m_sumPicker[i]);
    }
    panelLayout->addLayout(period);
    auto *groups = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        // Radio buttons exclude each other within one parent. With the panel as parent these five
        // stay apart from the three kinds above, so choosing a grouping leaves the kind alone.
        m_group[i] = new QRadioButton(QString::fromUtf16(SumGroupCaptions[i]), m_panel);
        m_group[i]->setAccessibleName(m_group[i]->text());
        groups->addWidget(m_group[i], i / 3, i % 3);
    }
    m_group[0]->setChecked(true);
    panelLayout->addLayout(groups);
    m_progress = Progress::barIn(panelLayout, m_panel);
    auto *panelButtons = new QHBoxLayout;
    auto *sum = new QPushButton(u"汇总打印"_s, m_panel);
    auto *cancel = new QPushButton(u"取 消"_s, m_panel);
    sum->setAccessibleName(sum->text());
    cancel->setAccessibleName(cancel->text());
    connect(sum, &QPushButton::clicked, this, [this] { printSummary(); });
    connect(cancel, &QPushButton::clicked, m_panel, &OverlayPanel::closePanel);
    panelButtons->addStretch(1);
    panelButtons->addWidget(sum);
    panelButtons->addWidget(cancel);
    panelLayout->addLayout(panelButtons);
    m_panel->hide();

    // the load's lists
    attempt(QString(), [this] {
        m_room->addRows(u"Select HouseCode From Houses Where COALESCE(HouseCode,'')<>'' Order By HouseCode"_s);
    });
    m_status->addEntries({{u"未到"_s, u"未到"_s}, {u"已到"_s, u"已到"_s}, {u"取消"_s, u"取消"_s}});
    attempt(QString(), [this] {
        // each with the operators its column of the bookings holds that the catalogue no longer has
        const char16_t *const columns[3] = {u"ReceptionUser", u"BookingUser", u"UserCode"};
        // The columns stand in the order of m_ops: reception, booking, operating user. filter()
        // relies on the same order.
        for (int i = 0; i < 3; ++i)
            m_ops[i]->addOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                       {CatalogueCodes::heldIn(DBConn().dialect(), u"Pkf"_s, QString::fromUtf16(columns[i]))}),
                                 u" "_s);
    });
    // Comes last because filter() reads the boxes filled above.
    Query();
}

frmQuery_BookingList::~frmQuery_BookingList() = default;

// Compares the whole text, inner blanks included: "查 询" is found, "查询" is not. The search also
// covers the buttons of the summary panel, and the answer is null when no text matches.
QPushButton *frmQuery_BookingList::button(const QString &caption) const
{
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

BookingQuery::Filter frmQuery_BookingList::filter() const
{
    BookingQuery::Filter f;
    f.kind = BookingQuery::Kind(m_kindIndex);
    f.start = m_picker[0]->dateTime().toString(BookingTime);
    f.end = m_picker[1]->dateTime().toString(BookingTime);
    f.status = m_status->code();
    // The pointers let one loop fill three separate fields; their order has to match that of
    // m_ops.
    BookingQuery::Operator *ops[3] = {&f.reception, &f.booking, &f.user};
    for (int i = 0; i < 3; ++i) {
        ops[i]->code = m_ops[i]->code();
        ops[i]->text = m_ops[i]->chosenText();
    }
    // A disabled box counts as empty, so the kind that switches it off cannot be narrowed by it.
    f.tech = m_tech->isEnabled() ? m_tech->text() : QString();
    f.room = m_room->isEnabled() ? m_room->code() : QString();
    return f;
}

// The technician kind switches the room box off and the room kind the technician box; the first
// kind leaves both on. The box being switched off is also reset, so no old choice reappears when
// it is enabled again.
void frmQuery_BookingList::chooseKind(int kind)
{
    m_kindIndex = kind;
    const bool techs = kind == BookingQuery::Technicians, rooms = kind == BookingQuery::Rooms;
    if (techs)
        m_room->setCurrentIndex(0);
    if (rooms)
        m_tech->clear();
    m_room->setEnabled(!techs);
    m_tech->setEnabled(!rooms);
    // The captions are separate labels tied to their boxes as buddies, so they are looked up that
    // way and greyed along with them.
    for (QWidget *box : {static_cast<QWidget *>(m_room), static_cast<QWidget *>(m_tech)})
        for (QLabel *label : findChildren<QLabel *>())
            if (label->buddy() == box)
                label->setEnabled(box->isEnabled());
    Query();
}

void frmQuery_BookingList::Query()
{
    const BookingQuery::List l = BookingQuery::build(filter());
    // a refused statement leaves the list, its texts and its print as they were
    const bool ok = attempt(u"查询时出现错误，原因："_s, [&] { m_grid->setRecordset(DBConn().query(l.sql, l.params)); });
    if (!ok)
        return;
    // Kept only after the grid took the new rows, so that formula, title and template belong to
    // the list on screen.
    m_last = l;
    m_grid->setCaption(m_picker[0]->dateTime().toString(ServerTime::kFormat) + u" 至 "_s
                       + m_picker[1]->dateTime().toString(ServerTime::kFormat) + l.captionTail);
}

void frmQuery_BookingList::printList()
{
    // The test is on the rows in the grid, so an empty list gives a message instead of a blank
    // report.
    if (m_grid->rowCount() == 0) {
        info(ReportText::NoDataCannotPrint);
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(m_last.templateFile));
    r.setFormula(0, u"SumTitle="_s + formulaQuoted(m_last.title));
    r.setSelectionFormula(m_last.formula);
    ::printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintingError);
}

void frmQuery_BookingList::printSummary()
{
    int group = 0;
    for (int i = 0; i < 5; ++i)
        if (m_group[i]->isChecked())
            group = i;
    const QString start = m_sumPicker[0]->dateTime().toString(BookingTime);
    const QString end = m_sumPicker[1]->dateTime().toString(BookingTime);
    int staged = 0;
    // Starts as false so that only a finished attempt lets the print go on. Both variables are set
    // inside the run and read after it.
    bool ok = false;
    m_progress->run([&](ProgressReport &p) {
        ok = attempt(ReportText::PrintingError, [&] {
            staged = BookingQuery::BuildBookingSummary(BookingQuery::Grouping(group), start, end, &p);
        });
    });
    if (!ok)
        return;
    // Finding nothing is not an error, so it gets a message of its own; a failed staging has
    // already left above.
    if (staged == 0) {
        info(u"未找到数据"_s);
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(BookingQuery::summaryTemplate(BookingQuery::Grouping(group))));
    // The title names the panel's period and grouping: the fourth button gives group 3, thus
    // "按技师分组", and the template is chosen by the same number.
    r.setFormula(0, u"SumTitle="_s + formulaQuoted(start + u" 至 "_s + end + u"  "_s + QString::fromUtf16(SumGroupCaptions[group])));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    ::printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintingError);
}
