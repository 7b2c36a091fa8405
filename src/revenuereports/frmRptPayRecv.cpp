/*
 * Collects a period and a choice of cashiers, stages their settlement in LoginUserRecv and
 * previews it through one of two report templates. The constructor fills the cashier list and
 * restores one option from the ini file, and closeEvent() writes that option back. start()
 * validates, then clears and refills the staging in a single transaction, once for the cashiers
 * together or once per cashier. With the cross-tab box ticked, printCrossTab() stages the figures
 * anew with a column per cashier before printing.
 */
#include "frmRptPayRecv.h"

#include "CashierSettlement.h"

#include "RevenueText.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/PrivateProfile.h"
#include "core/data/ServerTime.h"
#include "core/data/Settings.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kIniSection = u"收银结算报表"_s;
const QString kIniKey = u"按贵宾卡类别分组统计发行/充值"_s;

}

frmRptPayRecv::frmRptPayRecv(QWidget *parent) : FormWindow(u"收银结算报表统计"_s, parent)
{
    setObjectName(u"frmRptPayRecv"_s);
    // The default period is worked out from the server's time, not from this computer's clock.
    const auto [from, to] = CashierSettlement::defaultPeriod(QDateTime::fromString(GetServerTime(), ServerTime::kFormat));
    m_start = addField(u"开始时间:"_s, new DateTimeBox(from));
    m_end = addField(u"结束时间:"_s, new DateTimeBox(to));
    for (QDateTimeEdit *p : {m_start, m_end}) {
        p->setDisplayFormat(RevenueText::TimeFormat);
        p->setCalendarPopup(true);
    }
    m_list = addFieldBelow(new QLabel(u"收银选择"_s, this), new QListWidget, u"收银选择"_s);
    m_all = new QCheckBox(u"全部收银"_s, this);
    m_sum = new QRadioButton(u"所选收银员合计"_s, this);
    m_detail = new QRadioButton(u"所选收银员明细"_s, this);
    m_crossTab = new QCheckBox(u"按收银员横向统计报表"_s, this);
    m_byCardType = new QCheckBox(u"按贵宾卡类别分组统计发行/充值"_s, this);
    m_sum->setChecked(true);
    auto *options = new QHBoxLayout;
    options->addWidget(m_sum);
    options->addWidget(m_detail);
    body()->addWidget(m_all);
    body()->addLayout(options);
    body()->addWidget(m_crossTab);
    body()->addWidget(m_byCardType);
    // The static_cast holds only because the five listed widgets are check boxes and radio
    // buttons, which derive from QAbstractButton; a widget of another kind must not be added to
    // this list.
    for (QWidget *box : std::initializer_list<QWidget *>{m_all, m_sum, m_detail, m_crossTab, m_byCardType})
        box->setAccessibleName(static_cast<QAbstractButton *>(box)->text());
    m_progress = Progress::barIn(body(), this);
    m_startButton = addButton(u"开始统计"_s, [this] { start(); }, u"Command1"_s);
    addButton(u"退 出"_s, [this] { close(); }, u"Command2"_s);
    // Both options and the box for all cashiers decide together whether the list can be used, so
    // each of them leads to enableList().
    connect(m_all, &QCheckBox::clicked, this, [this] { allClicked(); });
    connect(m_sum, &QRadioButton::clicked, this, [this] { enableList(); });
    connect(m_detail, &QRadioButton::clicked, this, [this] { enableList(); });

    loadCashiers();
    bool ok = false;
    QString why;
    // The setting is read as a number: "1" and "1.0" both tick the box, while "0", an empty value
    // or text that is no number leave it clear.
    const double v = TrimNullStr(PrivateProfile::getString(kIniSection, kIniKey, u"0"_s, PrivateProfile::sysIniPath(), &why))
                         .trimmed()
                         .toDouble(&ok);
    if (!why.isEmpty())
        warning(why);
    m_byCardType->setChecked(ok && v == 1);
    Database &db = DBConn();
    // The two nullable columns are asked for whenever the window opens, ahead of any run that
    // could be started from it.
    db.execEach(db.dialect().addColumns(u"LoginUserRecv"_s, {u"MainItemType varchar(50) NULL"_s}));
    db.execEach(db.dialect().addColumns(u"PayMents"_s, {u"PayMentType smallint NULL"_s}));
    resize(420, 560);
}

frmRptPayRecv::~frmRptPayRecv() = default;

void frmRptPayRecv::loadCashiers()
{
    attempt(u"读取收银员时出错，原因："_s, [this] {
        // Offers only users with a code who are available and whose role has ShouYin set; a NULL
        // in either flag counts as 0 and leaves the user out.
        Recordset r = DBConn().query(DBConn().dialect().blanks(
            u"SELECT Users.UserCode, Users.ChineseName FROM Users INNER JOIN Roles ON Users.RoleID = Roles.RoleId"
            " Where COALESCE(Users.UserCode,'')<>'' And (COALESCE(Roles.ShouYin, 0) <> 0)"
            " And (COALESCE(Users.Availability, 0) <> 0) Order By Users.UserCode"_s));
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            // Code and list item are appended together, so row i of the list belongs to
            // m_codes[i]. start() relies on this, and the list must not be sorted or filtered on
            // its own.
            m_codes << r.value(0).toString();
            auto *it = new QListWidgetItem(r.value(0).toString() + u"  "_s + r.value(1).toString(), m_list);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
    });
}

void frmRptPayRecv::allClicked()
{
    // Works both ways: clearing the box unticks all the cashiers, including those ticked by hand
    // before.
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(m_all->isChecked() ? Qt::Checked : Qt::Unchecked);
    enableList();
}

// The list is locked only when all cashiers are summed into one settlement; with the detail option
// it stays open even while the box for all is ticked.
void frmRptPayRecv::enableList() { m_list->setEnabled(!(m_all->isChecked() && m_sum->isChecked())); }

void frmRptPayRecv::start()
{
    m_start->setFocus();
    m_end->setFocus();
    // Equal times are refused as well, since the period would have no length.
    if (m_end->dateTime() <= m_start->dateTime()) {
        info(u"开始时间不能大于或等于结束时间！"_s);
        return;
    }
    CashierSettlement::Input in;
    in.start = m_start->dateTime().toString(RevenueText::TimeFormat);
    in.end = m_end->dateTime().toString(RevenueText::TimeFormat);
    bool any = false;
    for (int i = 0; i < m_list->count(); ++i) {
        const bool ticked = m_list->item(i)->checkState() == Qt::Checked;
        // Cashiers without a tick are passed too, each with its flag, so the settlement gets the
        // full list and sees who was chosen.
        in.cashiers << CashierSettlement::Cashier{m_codes.value(i), ticked};
        any = any || ticked;
    }
    if (!any) {
        info(u"请选择收银！"_s);
        return;
    }
    in.allCashiers = m_all->isChecked();
    in.crossTab = m_crossTab->isChecked();
    in.byCardType = m_byCardType->isChecked();
    bool found = false;
    const bool done = attempt(u"统计收银结算时出错，原因："_s, [&] {
        // the setting is read (and so made) here; the window makes no other use of it
        GetSysSetup(u"收银"_s, u"允许收银打印所设置小时内的结算报表"_s, u"48"_s, QString());
        m_statisticsTime = GetServerTime();
        m_progress->run([&](ProgressReport &p) {
            // The clearing and the rows of all the passes are committed together, after the last
            // cashier. A run that finds nothing also reaches the commit, so what clear() removed
            // stays removed.
            Transaction tx;
            Staging(u"LoginUserRecv"_s).clear();
            if (m_sum->isChecked()) {
                // An empty code asks for one settlement over the chosen cashiers; the other branch
                // passes a single code each time.
                found = CalcCashierSettlement(in, QString(), &p);
            } else {
                for (const QString &code : CashierSettlement::cashiersOf(in))
                    found = CalcCashierSettlement(in, code, &p) || found;
            }
            tx.commit();
        });
    });
    if (!done)
        return;
    if (!found) {
        info(u"没有找到符合条件的数据！"_s);
        return;
    }
    m_report.clearSettings();
    if (m_crossTab->isChecked()) {
        printCrossTab();
        return;
    }
    m_report.setTemplate(ReportEngine::templatePath(u"PayeeSumRecv.rpt"_s));
    // LoginUserRecv is narrowed to the rows of the logged-in operator, whose code goes into the
    // formula as a quoted text.
    m_report.setSelectionFormula(u"{LoginUserRecv.Usercode}="_s + RevenueText::quoted(g().LoginUserCode.toString()));
    m_report.setWindowTitle(u"收银结算报表"_s);
    printReport(this, m_report);
}

void frmRptPayRecv::printCrossTab()
{
    QStringList labels;
    try {
        // The time kept by start() is passed on, so the cross-tab bears the moment of the run it
        // was made from.
        labels = CashierSettlement::stageCrossTab(m_statisticsTime);
    } catch (const DbError &e) {
        errorBox(ReportText::PrintError, e.text());
        return;
    }
    if (labels.isEmpty())
        return;
    // Each label takes two formula slots, T for the heading and F for the money column, and the
    // period takes the next free one. With two cashiers T1 and F1 go to slots 1 and 2, T2 and F2
    // to 3 and 4, and TimeZQ to 5.
    int slot = 1;
    for (qsizetype j = 1; j <= labels.size(); ++j) {
        m_report.setFormula(slot++, u"T%1="_s.arg(j) + RevenueText::quoted(labels.at(j - 1)));
        m_report.setFormula(slot++, u"F%1={RptAllSum.M%1}"_s.arg(j));
    }
    m_report.setFormula(slot, u"TimeZQ="_s + RevenueText::quoted(m_start->dateTime().toString(RevenueText::TimeFormat) + u" 至 "_s
                                                     + m_end->dateTime().toString(RevenueText::TimeFormat)));
    m_report.setTemplate(ReportEngine::templatePath(u"PayeeSumRecv_ItemGroup.rpt"_s));
    m_report.setSelectionFormula(u"{RptAllSum.Usercode}="_s + RevenueText::quoted(g().LoginUserCode.toString()));
    m_report.setWindowTitle(u"收银结算报表"_s);
    printReport(this, m_report);
}

// Saves the box as "1" or "0" under the key the constructor reads, whether or not a settlement was
// run.
void frmRptPayRecv::closeEvent(QCloseEvent *e)
{
    QString error;
    if (!PrivateProfile::writeString(kIniSection, kIniKey, m_byCardType->isChecked() ? u"1"_s : u"0"_s,
                                     PrivateProfile::sysIniPath(), &error))
        warning(error);   // told; the window still closes
    FormWindow::closeEvent(e);
}
