/*
 * Shows the order lines of one group booking, grouped by a column the user picks, with totals and
 * a summary by price group. Choosing a booking or a grouping runs RunBookingQuery(), which loads
 * the grid, then writes the summary line and rebuilds the tree from the grid's rows. Choosing a
 * tree node filters the grid and reads the totals again for that value. m_groupIndex selects the
 * field and caption throughout, and m_bookingNos runs parallel to the rows of the booking box. A
 * booking number handed over in a global narrows the box to that booking and runs the query at
 * once.
 */
#include "frmGroup_QueryPay.h"
#include "core/data/MoneyRange.h"

#include "GroupCheckout.h"

#include "core/data/Collation.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/TreeUtil.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Fields and captions are parallel arrays indexed by m_groupIndex, in the order of the radio
// buttons. The code also tests indexes 4 (items) and 5 (operators) by number, so reordering means
// changing those tests too.
const char *const kPayGroupFields[6] = {"BillCode", "HandCode", "HouseCode", "EmpCode", "PriceId", "RecvUser"};
const char16_t *const kPayGroupCaptions[6] = {u"流水号", u"手牌", u"房间", u"技师", u"服务项目", u"收款人"};
// the booking's order lines whose item is known
// the booking's lines, each with its item where the item is still in the catalogue
const QString kPaySource = u" FROM Orders"_s + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s)
                           + u" WHERE Orders.BookingNo=?"_s;
// a line's item name, or its code where the item is gone
QString itemName()
{
    return CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s);
}
}

frmGroup_QueryPay::frmGroup_QueryPay(QWidget *parent) : FunctionWindow(u"查询团体结帐情况"_s, parent)
{
    setObjectName(u"frmGroup_QueryPay"_s);
    addTool(u"view"_s, u"  刷新  "_s, [this] {
        m_bookings->setFocus();
        RunBookingQuery();
    })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"print"_s, u" 打印 "_s, [this] {
        GridPrintSettings s;
        s.header = m_grid->caption();
        GridPrintPreview(this, m_grid->view(), s);
    })->setToolTip(u"登记当前查询结果列表"_s);
    setQueryTool(u"view"_s);

    m_bookings = addQueryField(u"团体预约记录"_s, new QComboBox);
    m_bookings->setMinimumContentsLength(30);
    // activated is emitted for the user's choice only, so filling the box or setting its index in
    // code runs no query; loadBookings() therefore calls it itself.
    connect(m_bookings, &QComboBox::activated, this, [this] { RunBookingQuery(); });

    auto *options = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        m_option[i] = new QRadioButton(QString::fromUtf16(kPayGroupCaptions[i]), this);
        m_option[i]->setAccessibleName(m_option[i]->text());
        options->addWidget(m_option[i]);
        // clicked is not emitted by setChecked(), so checking the first button below does not
        // start a query while the tree and grid do not exist yet.
        connect(m_option[i], &QRadioButton::clicked, this, [this, i] {
            m_groupIndex = i;
            RunBookingQuery();
        });
    }
    options->addStretch(1);
    m_option[0]->setChecked(true);
    body()->addLayout(options);

    m_tree = new GroupingTree(this);
    m_tree->setAccessibleName(u"分组"_s);
    m_grid = new DataGrid(this);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_grid);
    body()->addWidget(TreeBeside(this, m_tree, right, 180), 1);
    m_detail = new QLineEdit(u"项目分组名细："_s, this);
    m_detail->setReadOnly(true);
    m_detail->setAccessibleName(u"项目分组名细"_s);
    body()->addWidget(m_detail);

    m_grid->setCaption(u"结帐明细查询"_s);
    m_grid->setColumns({
        GridColumn(u"状态"_s, u"BillStatus"_s),
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"房间号"_s, u"HouseCode"_s),
        GridColumn(u"技师号"_s, u"EmpCode"_s),
        GridColumn(u"服务项目"_s, u"PriceName"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"实收金额"_s, u"RecvMoney"_s),
        GridColumn(u"上钟类别"_s, u"WorkSele"_s),
        GridColumn(u"开始时间"_s, u"WorkStartTime"_s).monthDay(),
        GridColumn(u"结束时间"_s, u"WorkEndTime"_s).monthDay(),
        GridColumn(u"收款对象"_s, u"Group_PayMode"_s).values({{1, u"领队"_s}, {2, u"客人"_s}}),
        GridColumn(u"收款人"_s, u"RecvUser"_s),
        GridColumn(u"收款时间"_s, u"RecvTime"_s).monthDay(true),
    });
    m_grid->setReadOnly();
    // the clock kinds, read once: every query sets the grid's rows again
    attempt(QString(), [this] {
        m_grid->setValueItems(u"上钟类别"_s,
                              GridValues::fromQuery(u"select TimeType,TimeName from TimeKind order by TimeType"_s));
    });
    const int status = 0;
    m_grid->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column != status)
            return;
        // The status text is the one built by the CASE in RunBookingQuery(); a change of wording
        // there must be repeated in these prefixes.
        const QString text = m_grid->textAt(row, u"状态"_s);
        if (text.startsWith(u"锁定"_s))
            s.background = QColor(224, 255, 192);
        else if (text.startsWith(u"结帐"_s))
            s.background = QColor(128, 240, 255);
    });
    m_tree->setFilterTarget(m_grid, QString::fromLatin1(kPayGroupFields[0]));
    // No value means the whole booking. Otherwise the field name comes from the fixed array and
    // only the chosen value is bound as a parameter.
    m_tree->onChosen([this](const std::optional<QVariant> &value) {
        if (value)
            ShowTotals(u" and Orders."_s + QString::fromLatin1(kPayGroupFields[m_groupIndex]) + u"=?"_s, {*value});
        else
            ShowTotals();
    });
    setRecordCounter(m_grid, RecordCounter::CurrentPrefix);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"合计"_s);
    statusBar()->addWidget(m_totals, 1);
    setDesignSize(14000, 8400);
    // Has to come last: with a booking handed over it runs the query at once, which uses the tree,
    // grid, detail line and totals label.
    loadBookings();
}

QString frmGroup_QueryPay::bookingNo() const
{
    // With nothing selected the index is -1 and value() returns an empty string instead of
    // failing.
    return m_bookingNos.value(m_bookings->currentIndex());
}

void frmGroup_QueryPay::loadBookings()
{
    const QString handed = g().GroupPayBookingNo;
    m_bookings->clear();
    m_bookingNos.clear();
    attempt(u"读取团体预约出错"_s, [&] {
        Database &db = DBConn();
        // Without a booking handed over, the box offers those due within twelve hours before or
        // after now.
        Recordset r = handed.isEmpty()
                          ? db.query(u"Select * From Group_Booking Where BookingDate>="_s + db.dialect().hoursFromNow(-12)
                                     + u" and BookingDate<="_s + db.dialect().hoursFromNow(12)
                                     + u" Order By BookingDate desc"_s)
                          : db.query(u"Select * From Group_Booking Where BookingNo=? Order By BookingDate desc"_s, {handed});
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QString guide = r.text(u"GuideName"_s);
            const QVariant guests = r.value(u"Booking_GuestNum"_s);
            m_bookings->addItem(r.text(u"BookingNo"_s) + u" -> "_s + r.text(u"GroupName"_s)
                                + (guide.isEmpty() ? QString() : u'(' + guide + u')') + u" 人数:"_s
                                + (guests.isNull() ? u"0"_s : guests.toString()));
            m_bookingNos << r.text(u"BookingNo"_s);
        }
    });
    // A combo box selects its first row by itself when rows are added. Clearing that leaves the
    // choice to the user unless a booking was handed over.
    m_bookings->setCurrentIndex(-1);
    if (!handed.isEmpty() && m_bookings->count() > 0) {
        m_bookings->setCurrentIndex(0);
        RunBookingQuery();
    }
}

void frmGroup_QueryPay::RunBookingQuery()
{
    if (m_bookings->currentIndex() < 0)
        return;
    const QString no = bookingNo();
    const QString field = QString::fromLatin1(kPayGroupFields[m_groupIndex]);
    Recordset rs;
    if (!attempt(u"查询团体结帐明细出错"_s, [&] {
            rs = DBConn().query(u"SELECT Orders.*,"_s + itemName()
                                    + u" AS PriceName,CASE WHEN Orders.RecvTime Is Not Null "
                                      "THEN '结帐' ELSE '锁定' END as BillStatus"_s + kPaySource,
                                {no});
        }))
        return;
    // Lines are ordered by the grouping field and then by order time; grouping by RecvUser leaves
    // them in the order the query returned.
    if (m_groupIndex != 5)
        rs.setSort(field + u" Asc,OrderTime Asc"_s);
    m_tree->setFilterField(field);
    m_grid->setRecordset(rs);
    m_grid->setCaption(no + u"团体结帐明细查询("_s + QString::fromUtf16(kPayGroupCaptions[m_groupIndex]) + u')');
    ShowPriceGroupDetail();
    // Needs the new rows in the grid, because the tree takes its values from the grid's recordset
    // and not from a query.
    BuildGroupingTree();
}

void frmGroup_QueryPay::BuildGroupingTree()
{
    const QString caption = QString::fromUtf16(kPayGroupCaptions[m_groupIndex]);
    const QString field = QString::fromLatin1(kPayGroupFields[m_groupIndex]);
    QList<QVariant> values;
    QHash<QString, QString> names;
    if (!attempt(u"读取分组出错"_s, [&] {
            Database &db = DBConn();
            // the grid holds exactly the booking's lines: their distinct values, as the database compares them
            const Recordset all = m_grid->recordset().clone();
            // A field that is not in the recordset gives a negative index; the loop then collects
            // nothing and the tree has only its root.
            const int col = all.fieldIndex(field);
            for (int v = 0, n = all.recordCount(); v < n && col >= 0; ++v)
                values << all.valueAt(v, col);
            // the names of the items and operators, read once
            if (m_groupIndex == 4 || m_groupIndex == 5) {
                Recordset n = m_groupIndex == 4
                                  ? db.query(u"select PriceID,PriceName from Prices"_s)
                                  : db.query(u"Select UserCode,ChineseName From Users Where COALESCE(ChineseName,'')<>''"_s);
                // Keys are upper-cased here and at each lookup, so a line with code a01 finds the
                // catalogue entry A01.
                for (n.moveFirst(); !n.eof(); n.moveNext())
                    names.insert(n.value(0).toString().toUpper(), n.value(1).toString());
            }
        }))
        return;
    // Equal values must end up side by side for std::unique below. NULL and an empty string
    // compare equal as text, so NULL is put first: NULL, '', NULL becomes NULL, NULL, ''.
    std::sort(values.begin(), values.end(), [](const QVariant &a, const QVariant &b) {
        const int c = Collation::compare(a.toString(), b.toString());
        return c < 0 || (c == 0 && a.isNull() && !b.isNull());
    });
    // Keeps one value of each run that the collation treats as equal, while NULL and an empty
    // string stay apart; the example above leaves NULL and ''.
    values.erase(std::unique(values.begin(), values.end(),
                             [](const QVariant &a, const QVariant &b) {
                                 return a.isNull() == b.isNull() && Collation::equal(a.toString(), b.toString());
                             }),
                 values.end());
    QTreeWidgetItem *root = m_tree->restart(caption);
    root->setIcon(0, GroupingTree::picture(u"View"_s));
    QTreeWidgetItem *last = root;
    for (const QVariant &v : values) {
        const QString value = v.toString();
        if (value.isEmpty())
            continue;
        QString text = value;
        if (m_groupIndex == 4) {
            // an item no longer in the catalogue is named by its code
            text = names.value(value.toUpper(), value);
            // The fallback to the code applies only to items missing from the catalogue. One that
            // is there with an empty name gets no node.
            if (text.isEmpty())
                continue;
        } else if (m_groupIndex == 5) {
            // An operator without a ChineseName falls back to the code, so 07 is shown as "07 07".
            text = value + u' ' + names.value(value.toUpper(), value);
        }
        // The node carries the original value and not the display text, since the choice handler
        // binds it in the totals query.
        last = m_tree->addNode(v, text, root, u"undo"_s);
    }
    m_tree->scrollToItem(last);
    root->setExpanded(true);
    m_tree->setRootText(u"共有"_s + caption + u':' + QString::number(values.size()));
    // A rebuilt tree has no chosen value, so the totals go back to the whole booking.
    ShowTotals();
}

// The condition is appended to a WHERE clause that already exists, so it must begin with " and ".
// The booking number fills the first placeholder, and params must follow the order of the
// placeholders in the condition.
void frmGroup_QueryPay::ShowTotals(const QString &condition, const QVariantList &params)
{
    Recordset sums;
    if (!attempt(u"读取合计出错"_s, [&] {
            sums = DBConn().query(u"Select Sum(Orders.ItemNum),Sum(Orders.RecvMoney)"_s + kPaySource + condition,
                                  QVariantList{bookingNo()} + params);
        }))
        return;
    // Both totals start at zero and stay there when the sum is NULL, as it is for a booking
    // without lines.
    std::optional<Money> count = Money(), amount = Money();
    if (!sums.value(0).isNull()) {
        count = MoneyRange::read(sums.value(0));
        amount = MoneyRange::read(sums.value(1));
    }
    m_totals->setText(u"合计数量： "_s + MoneyRange::text(count, u"合计数量"_s, &Money::plainText) + u"； 收款金额合计："_s
                      + MoneyRange::text(amount, u"收款金额合计"_s));
}

// Combines two reads: the items that the booking assigns to a price group, and the quantity of
// each item on each hand tag. GroupCheckout turns them into the text of the detail line. If a read
// fails, the line keeps its previous text.
void frmGroup_QueryPay::ShowPriceGroupDetail()
{
    const QString no = bookingNo();
    QList<GroupCheckout::TagItem> rows;
    QList<GroupCheckout::GroupedItem> groups;
    QHash<QString, QString> names;
    if (!attempt(u"读取项目分组出错"_s, [&] {
            Database &db = DBConn();
            // This local recordset hides the global accessor g() for the rest of the lambda.
            Recordset g = db.query(db.dialect().blanks(u"SELECT PriceID,PriceGroup FROM Group_Booking_Price "
                                                       "WHERE COALESCE(PriceGroup,'') <> '' And BookingNo=? "
                                                       "Order By PriceGroup,PriceID"_s),
                                   {no});
            for (g.moveFirst(); !g.eof(); g.moveNext())
                groups.append({g.value(0).toString(), g.value(1).toString()});
            // The name expression is repeated in GROUP BY because it is selected beside a sum. The
            // loop reads by position: 0 quantity, 1 hand tag, 2 item code, 3 name.
            Recordset r = db.query(u"Select Sum(Orders.ItemNum) As Wnum,HandCode,Orders.PriceID,"_s + itemName() + kPaySource
                                       + u" Group By Orders.HandCode,Orders.PriceID,"_s + itemName()
                                       + u" Order By Orders.HandCode,Orders.PriceID"_s,
                                   {no});
            for (r.moveFirst(); !r.eof(); r.moveNext()) {
                rows.append({r.value(1).toString(), r.value(2).toString(), r.value(0).toDouble()});
                names.insert(r.value(2).toString().toUpper(), r.value(3).toString());
            }
        }))
        return;
    m_detail->setText(GroupCheckout::detailText(GroupCheckout::priceGroupDetail(rows, groups), names));
}
