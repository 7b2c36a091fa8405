/*
 * Shows the stored commission rows of one booking, as detail or as summary, and counts them anew
 * on request. loadView() sets columns, footers and rows for the chosen option; it runs at the
 * start, on a click on either option and after a recount. recount() first asks mayRecount(), then
 * runs the calculation under the progress bar and shows the outcome by reading Group_TCList again.
 */
#include "frmGroup_TCSum.h"
#include "core/data/MoneyRange.h"

#include "GroupCommission.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Progress.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString sumText(const QVariant &v)
{
    return MoneyRange::shown(v, u"提成合计"_s, &Money::plainText);
}

// Takes a time that arrives either as a QDateTime or as text. Text is cut to 19 characters, the
// length of yyyy-MM-dd hh:mm:ss, so a fraction of a second behind it does not reach the parser.
QDateTime timeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString().left(19), ServerTime::kFormat);
}

}

frmGroup_TCSum::frmGroup_TCSum(QWidget *parent) : FormWindow(u"团体领队提成统计"_s, parent)
{
    setObjectName(u"frmGroup_TCSum"_s);
    m_no = g().FormParam.toString();
    setWindowTitle(u"团体领队提成统计  ------   团体预约号："_s + m_no);

    auto *band = new QFrame(this);
    band->setFrameShape(QFrame::StyledPanel);
    auto *bandLayout = new QVBoxLayout(band);
    m_progress = Progress::barIn(bandLayout, band);
    auto *row = new QHBoxLayout;
    bandLayout->addLayout(row);
    m_count = new QPushButton(u"重新统计"_s, band);
    m_print = new QPushButton(u"打印报表"_s, band);
    m_detail = new QRadioButton(u"明细记录"_s, band);
    m_summary = new QRadioButton(u"汇总记录"_s, band);
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(m_count), static_cast<QAbstractButton *>(m_print),
                               static_cast<QAbstractButton *>(m_detail), static_cast<QAbstractButton *>(m_summary)}) {
        b->setAccessibleName(b->text());
        row->addWidget(b);
    }
    row->addStretch();
    auto *options = new QButtonGroup(this);
    options->addButton(m_detail);
    options->addButton(m_summary);
    m_detail->setChecked(true);
    body()->addWidget(band);

    m_grid = new DataGrid(this);
    m_grid->setAccessibleName(u"提成记录"_s);
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    body()->addWidget(m_grid, 1);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_counter = new QLabel(this);
    m_counter->setAccessibleName(u"记录"_s);
    status->addWidget(m_counter);
    body()->addWidget(status);
    connect(m_grid, &DataGrid::positionChanged, this, [this] { updateCounter(); });

    connect(m_count, &QPushButton::clicked, this, [this] { recount(); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        GridPrintSettings s;
        s.header = windowTitle();
        GridPrintPreview(this, m_grid->view(), s);
    });
    // buttonClicked follows clicks, not setChecked(), so checking the detail option above loads
    // nothing and the constructor calls loadView() itself.
    connect(options, &QButtonGroup::buttonClicked, this, [this] { loadView(); });
    resize(760, 520);
    loadView();
}

// Defined here because the header only forward-declares Progress, and the unique_ptr needs the
// complete type to delete it.
frmGroup_TCSum::~frmGroup_TCSum() = default;

void frmGroup_TCSum::loadView()
{
    // PMode=0 rows hold a finished commission in TC_Money, while PMode=1 rows hold a unit price to
    // be multiplied by ItemNum. With 3 units at 20 the summary row shows 60, and the total adds up
    // such products, not the unit prices.
    const bool detail = m_detail->isChecked();
    // The field names are the aliases given in the queries below, and the footers use them as keys
    // too, so alias, column and footer have to change together.
    if (detail)
        m_grid->setColumns({GridColumn(u"结帐流水号"_s, u"结帐流水号"_s), GridColumn(u"手牌号"_s, u"手牌号"_s), GridColumn(u"项目名称"_s, u"项目名称"_s),
                            GridColumn(u"数量"_s, u"数量"_s), GridColumn(u"收款金额"_s, u"收款金额"_s), GridColumn(u"提成金额"_s, u"提成金额"_s)});
    else
        m_grid->setColumns({GridColumn(u"项目名称"_s, u"项目名称"_s), GridColumn(u"数量"_s, u"数量"_s), GridColumn(u"提成单价"_s, u"提成单价"_s),
                            GridColumn(u"提成金额"_s, u"提成金额"_s)});
    const QStringList sums = detail ? QStringList{u"数量"_s, u"收款金额"_s, u"提成金额"_s}
                                    : QStringList{u"数量"_s, u"提成金额"_s};
    m_grid->setFooter(u"项目名称"_s, u"合计："_s);
    // Totals start at 0 and are replaced only when the sum query returns a value, since SQL gives
    // NULL for a sum over no rows.
    for (const QString &c : sums)
        m_grid->setFooter(c, u"0"_s);
    Recordset rows;
    const bool read = attempt(u"读取提成记录出错"_s, [&] {
        Database &db = DBConn();
        if (detail) {
            rows = db.query(u"Select BillCode as 结帐流水号,HandCode as 手牌号,PriceName as 项目名称,ItemNum as 数量,"
                            "Pay_Money as 收款金额,TC_Money as 提成金额 From Group_TCList Where BookingNo=? and PMode=0 "
                            "Order By HandCode,PriceName"_s,
                            {m_no});
            Recordset t = db.query(u"Select Sum(ItemNum) as N,sum(Pay_Money) as P,Sum(TC_Money) as T From Group_TCList "
                                   "Where BookingNo=? and PMode=0"_s,
                                   {m_no});
            if (!t.value(u"N"_s).isNull()) {
                m_grid->setFooter(u"数量"_s, sumText(t.value(u"N"_s)));
                m_grid->setFooter(u"收款金额"_s, sumText(t.value(u"P"_s)));
                m_grid->setFooter(u"提成金额"_s, sumText(t.value(u"T"_s)));
            }
        } else {
            rows = db.query(u"Select PriceName as 项目名称,ItemNum as 数量,TC_Money as 提成单价, ItemNum*TC_Money As 提成金额 "
                            "From Group_TCList Where BookingNo=? and PMode=1 Order By HandCode,PriceName"_s,
                            {m_no});
            Recordset t = db.query(u"Select Sum(ItemNum) as N,Sum(TC_Money*ItemNum) as T From Group_TCList "
                                   "Where BookingNo=? and PMode=1"_s,
                                   {m_no});
            if (!t.value(u"N"_s).isNull()) {
                m_grid->setFooter(u"数量"_s, sumText(t.value(u"N"_s)));
                m_grid->setFooter(u"提成金额"_s, sumText(t.value(u"T"_s)));
            }
        }
    });
    // After a failed read the grid is emptied, so rows of the other view do not stay under the new
    // columns.
    m_grid->setRecordset(read ? rows : Recordset());
    updateCounter();
}

// a stored count is replaced only after the operator's yes, and not long after the group came
bool frmGroup_TCSum::mayRecount()
{
    // An empty grid skips both the question and the age check.
    if (m_grid->rowCount() == 0)
        return true;
    if (!ask(u"该团体已统计出提成，重新统计后之前的统计结果将不可以恢复。是否继续？"_s))
        return false;
    Recordset booking;
    if (!attempt(u"读取团体预约出错"_s,
                 [&] { booking = DBConn().query(u"Select * From Group_Booking Where BookingNo=?"_s, {m_no}); }))
        return false;
    if (booking.isEmpty()) {
        info(u"未找到该团体的预约记录，不可以统计！"_s);
        return false;
    }
    // Measured by the server's clock, not the station's. At 10:00 on the 3rd the limit is 10:00 on
    // the 1st: an arrival at 09:59 that day is refused, one at exactly 10:00 still passes.
    const QDateTime limit = QDateTime::fromString(GetServerTime(), ServerTime::kFormat).addSecs(-48 * 3600);
    const QDateTime arrival = timeOf(booking.value(u"BookingDate"_s));
    if (arrival.isValid() && arrival < limit) {
        info(u"该团体已到达了48个小时以上并且已有提成记录，不可以再重新统计！"_s);
        return false;
    }
    return true;
}

// A count that comes to zero still answers OK and reloads the view. Only a refusal by
// mayRecount(), an error or a run that returned false ends without either.
void frmGroup_TCSum::recount()
{
    // The running test comes first, so a second click during a count does not even raise the
    // question.
    if (m_progress->isRunning() || !mayRecount())
        return;
    double total = 0;
    bool counted = false;
    const bool ok = attempt(u"统计提成出错"_s, [&] {
        counted = m_progress->run([&](ProgressReport &p) {
            total = GroupCommission::CalcGroupTC(m_no, QString(), true, &p);
        });
    });
    if (!ok || !counted)
        return;
    if (Money::fromDouble(total).isZero())
        Messages::info(this, u"没有发现该团体可提成的结帐记录！"_s, u"提成统计"_s);
    replyFormParam(u"OK"_s);
    loadView();
}

void frmGroup_TCSum::updateCounter()
{
    // currentRow() counts from 0, so the first of 5 rows is passed on as 1 and 5; an empty grid
    // gives 0 and 0.
    const int n = m_grid->rowCount();
    m_counter->setText(RecordCounter::text(n ? m_grid->currentRow() + 1 : 0, n));
}
