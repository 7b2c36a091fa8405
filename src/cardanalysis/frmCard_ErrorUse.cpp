/*
 * Lets the operator tick and tune the four abnormal use rules, runs them and shows the staged
 * findings in a grid that can be printed. The constructor builds the condition panel and then
 * loads the saved settings into it. runRules() copies the panel into ErrorUseRules::Params, has
 * them checked and run, reads the operator's RptAllSum rows back into the grid, and only then
 * saves the settings and closes the panel. A refusal or a database error on the way leaves the
 * panel open and the saved settings unchanged.
 */
#include "frmCard_ErrorUse.h"

#include "cardanalysis/ErrorUseRules.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/TextUtil.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString ErrorUseCaption = u"贵宾卡异常使用分析表"_s;
const QString ErrorUseTemplate = u"Card_ErrorUse.rpt"_s;
}

frmCard_ErrorUse::frmCard_ErrorUse(QWidget *parent) : CardAnalysisWindow(ErrorUseCaption, parent)
{
    setObjectName(u"frmCard_ErrorUse"_s);
    addTool(u"Query"_s, u"查 询"_s, [this] { m_panel->openPanel(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"CardInfo"_s, u"卡信息"_s, [this] { showCardInfo(); });
    addTool(u"PrintReport"_s, u"打印报表"_s, [this] {
        if (!printAnalysis(ErrorUseTemplate))
            setToolEnabled(u"PrintReport"_s, false);
    })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });
    setToolEnabled(u"CardInfo"_s, false);
    setToolEnabled(u"PrintReport"_s, false);

    DataGrid *g = addResultGrid(RecordCounter::Plain);
    // The field names are general RptAllSum columns; ErrorUseRules::run() fills them with the
    // rule's label, the card number, the card type's name, the holder and the finding, in the
    // order shown here.
    g->setColumns({GridColumn(u"类别"_s, u"Depart_Name"_s), GridColumn(u"卡号"_s, u"PriceID"_s),
                   GridColumn(u"卡类型"_s, u"PriceName"_s), GridColumn(u"持卡人"_s, u"PayMentName"_s),
                   GridColumn(u"异常说明"_s, u"ItemName"_s).width(400)});
    g->onRowChange([this](int) { updateCardButtons({u"CardInfo"_s, u"PrintReport"_s}); });

    m_panel = new OverlayPanel(this);
    auto *lay = new QVBoxLayout(m_panel);
    addPeriod(u"时间"_s, u"至"_s, m_panel);
    // The accessible names are the same texts that ErrorUseRules::check() gives as the refused
    // box, so both must be built from CountRules and HoursBox.
    auto box = [this](const QString &name, const QString &text) {
        auto *b = new QLineEdit(text, m_panel);
        b->setAccessibleName(name);
        b->setMaximumWidth(60);
        selectAllOnFocus(b);
        return b;
    };
    m_hours = box(ErrorUseRules::HoursBox, u"12"_s);
    // m_times[i] belongs to rule i + 1, as the balance rule has no count. The texts set here also
    // serve as defaults in loadSettings().
    for (int i = 0; i < 3; ++i)
        m_times[i] = box(ErrorUseRules::CountRules[i] + u"次数"_s, i == 0 ? u"2"_s : u"3"_s);
    const QString ticks[4] = {u"统计余额与变更记录异常的贵宾卡"_s, ErrorUseRules::CountRules[0], ErrorUseRules::CountRules[1],
                              ErrorUseRules::CountRules[2]};
    for (int i = 0; i < 4; ++i) {
        m_rule[i] = new QCheckBox(ticks[i], m_panel);
        m_rule[i]->setAccessibleName(ticks[i]);
        m_rule[i]->setChecked(true);
        auto *row = new QHBoxLayout;
        row->addWidget(m_rule[i]);
        // Rule 1 shows the hours and m_times[0]; rules 2 and 3 show m_times[1] and m_times[2];
        // rule 0 is a bare tick.
        if (i == 1) {
            row->addWidget(m_hours);
            row->addWidget(new QLabel(u" 小时内使用"_s, m_panel));
            row->addWidget(m_times[0]);
            row->addWidget(new QLabel(u"次以上"_s, m_panel));
        } else if (i > 1) {
            row->addWidget(new QLabel(u"连续使用同一张卡"_s, m_panel));
            row->addWidget(m_times[i - 1]);
            row->addWidget(new QLabel(u"次以上"_s, m_panel));
        }
        row->addStretch();
        lay->addLayout(row);
    }
    // a tick switches its boxes, by the operator or by code
    connect(m_rule[1], &QCheckBox::toggled, this, [this](bool on) {
        m_hours->setEnabled(on);
        m_times[0]->setEnabled(on);
    });
    connect(m_rule[2], &QCheckBox::toggled, m_times[1], &QWidget::setEnabled);
    connect(m_rule[3], &QCheckBox::toggled, m_times[2], &QWidget::setEnabled);
    const OkCancel buttons = addOkCancelRow(m_panel, lay, u"统 计"_s, u"取消"_s);
    m_sum = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_sum, &QPushButton::clicked, this, [this] { runRules(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeConditions(); });
    m_progress = Progress::barIn(lay, m_panel);
    m_bar = m_progress->bar();
    m_panel->hide();

    // Has to follow the connects: the ticks start checked, so a rule saved as off emits toggled()
    // here, and that disables its boxes.
    loadSettings();
    setFitToMainWindow(false, 700, 25);
}

frmCard_ErrorUse::~frmCard_ErrorUse() = default;

void frmCard_ErrorUse::loadSettings()
{
    const PrivateProfile::Snapshot ini;
    // A read error is shown, but loading goes on.
    if (!ini.error().isEmpty())
        Messages::warning(this, ini.error());
    // Values are cut to 29 characters before they are used.
    auto read = [&](const QString &key, const QString &def) {
        return TrimNullStr(ini.getString(IniSection, key, def).left(29));
    };
    // Only a value of 1 ticks the rule; a missing key counts as 1, so rules are on until saved
    // otherwise.
    auto tick = [&](int rule, const QString &key) { m_rule[rule]->setChecked(TextUtil::leadingNumber(read(key, u"1"_s)) == 1); };
    // The box's present text is the default, so a missing key keeps 12 hours and the counts 2, 3
    // and 3.
    auto number = [&](QLineEdit *box, const QString &key) {
        box->setText(TextUtil::numberText(TextUtil::leadingNumber(read(key, box->text()))));
    };
    tick(0, u"ChangeListError_Checked"_s);
    tick(1, u"SameCard_Checked"_s);
    number(m_hours, u"SameCard_Hour"_s);
    number(m_times[0], u"SameCard_Times"_s);
    tick(2, u"SamePayer_Checked"_s);
    number(m_times[1], u"SamePayer_Times"_s);
    tick(3, u"SameEmp_Checked"_s);
    number(m_times[2], u"SameEmp_Times"_s);
}

void frmCard_ErrorUse::saveSettings()
{
    // The keys must stay the same as in loadSettings(). Numbers go through the same conversion
    // there, so a saved value reads back as the same text. The period is not saved.
    const QList<QPair<QString, QString>> values{
        {u"ChangeListError_Checked"_s, m_rule[0]->isChecked() ? u"1"_s : u"0"_s},
        {u"SameCard_Checked"_s, m_rule[1]->isChecked() ? u"1"_s : u"0"_s},
        {u"SameCard_Hour"_s, TextUtil::numberText(TextUtil::leadingNumber(m_hours->text()))},
        {u"SameCard_Times"_s, TextUtil::numberText(TextUtil::leadingNumber(m_times[0]->text()))},
        {u"SamePayer_Checked"_s, m_rule[2]->isChecked() ? u"1"_s : u"0"_s},
        {u"SamePayer_Times"_s, TextUtil::numberText(TextUtil::leadingNumber(m_times[1]->text()))},
        {u"SameEmp_Checked"_s, m_rule[3]->isChecked() ? u"1"_s : u"0"_s},
        {u"SameEmp_Times"_s, TextUtil::numberText(TextUtil::leadingNumber(m_times[2]->text()))},
    };
    // Keys are written one at a time: when one fails, those before it stay written and the rest
    // are skipped.
    for (const auto &v : values) {
        QString error;
        if (!PrivateProfile::writeString(IniSection, v.first, v.second, PrivateProfile::sysIniPath(), &error)) {
            errorBox(u"保存设置到 sys.ini 时出错，原因："_s, error);
            return;   // reported once; the result stays shown
        }
    }
}

void frmCard_ErrorUse::runRules()
{
    ErrorUseRules::Params p;
    for (int i = 0; i < 4; ++i)
        p.rule[i] = m_rule[i]->isChecked();
    p.hours = m_hours->text();
    p.sameCardTimes = m_times[0]->text();
    p.samePayerTimes = m_times[1]->text();
    p.sameEmpTimes = m_times[2]->text();
    // Checked before anything changes, so a refused input leaves the buttons, the grid and the
    // staged rows alone.
    if (const Check refusal = ErrorUseRules::check(p)) {
        refuse(*refusal);
        return;
    }
    picker(0)->setFocus();
    picker(1)->setFocus();
    p.start = periodStart();
    p.end = periodEnd();
    // no second run starts while this one lets pending events through
    m_sum->setEnabled(false);
    m_cancel->setEnabled(false);
    ErrorUseRules::Outcome outcome;
    // Stays false after a refusal as well as after a DbError, so that neither is treated as a
    // finished run.
    bool done = false;
    WindowRun::Run run(this);
    m_progress->run([&](ProgressReport &report) {
        try {
            // The callback handles pending events before each ticked rule 2 to 4, which is why
            // both buttons are disabled around the run.
            outcome = ErrorUseRules::run(p, &report, [] { QApplication::processEvents(); });
            done = !outcome.refusal;
        } catch (const DbError &e) {
            errorBox(u"统计时出错，原因："_s, e.text());
        }
    });
    m_bar->hide();
    if (done)
        run.finished();
    // Reached after an error too, because the DbError is caught inside the callback; otherwise the
    // panel's buttons would stay disabled.
    m_sum->setEnabled(true);
    m_cancel->setEnabled(true);
    // The same inputs have already passed check(), so the refusal that can still come here is
    // NoCards.
    if (outcome.refusal)
        info(*outcome.refusal);
    if (!done)
        return;
    // Kept from the period that was run, not read from the pickers again at printing.
    m_title = p.start + u" 至 "_s + p.end;
    try {
        // UserCode limits the grid to this operator's rows; sorting by PMode first keeps the
        // findings of one rule together.
        grid()->setRecordset(DBConn().query(u"Select PriceID,PriceName,PayMentName,ItemName,PMode,Depart_Name From RptAllSum"
                                            " Where UserCode=? Order By PMode,PriceID"_s,
                                            {loginUser()}));
    } catch (const DbError &e) {
        errorBox(u"统计时出错，原因："_s, e.text());
        return;
    }
    updateCardButtons({u"CardInfo"_s, u"PrintReport"_s});
    // Saved only once the result is shown; a failure to save is reported there, and the panel
    // still closes.
    saveSettings();
    closeConditions();
}

void frmCard_ErrorUse::closeConditions()
{
    m_panel->closePanel();
}
