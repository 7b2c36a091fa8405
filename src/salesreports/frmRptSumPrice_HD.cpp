/*
 * Summarises items by room type and item department, narrowed by a row of multiple-choice filters.
 * Each filter has a read-only box and a button; openChoice() loads the one shared pick panel for
 * it, and accepting the panel stores the chosen codes in m_filters and their names in the box.
 * runStatistics() passes those codes to RoomItemSummary, then loads the rows of that run and
 * renews the footers.
 */
#include "frmRptSumPrice_HD.h"
#include "core/data/MoneyRange.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/Progress.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

frmRptSumPrice_HD::frmRptSumPrice_HD(QWidget *parent)
    : ItemSummaryWindow(u"按房间类型及项目部门统计项目明细表"_s, u"开始日期"_s, u"结束日期"_s, parent)
{
    setObjectName(u"frmRptSumPrice_HD"_s);
    m_source[0] = new QRadioButton(u"按结帐时间"_s);
    m_source[1] = new QRadioButton(u"按开单时间"_s);
    for (QRadioButton *o : m_source) {
        o->setAccessibleName(o->text());
        // Adding both buttons to the same panel gives them one parent, which is what makes Qt
        // treat them as mutually exclusive.
        queryPanel()->layout()->addWidget(o);
    }
    m_source[0]->setChecked(true);
    // the filters in a row of their own below the period
    auto *filters = new QWidget(this);
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    // The order must follow RoomItemSummary::Filter, because the same index picks the label, the
    // box, the button, the stored codes and the filter in openChoice().
    const QString labels[] = {u"房间类别"_s, u"项目部门"_s, u"项目类别"_s, u"指定项目"_s, u"手牌类别"_s};
    for (int k = 0; k < RoomItemSummary::FilterCount; ++k) {
        auto *label = new QLabel(labels[k], filters);
        m_filterBox[k] = new QLineEdit(filters);
        m_filterBox[k]->setReadOnly(true);
        m_filterBox[k]->setAccessibleName(labels[k]);
        label->setBuddy(m_filterBox[k]);
        m_filterButton[k] = new QPushButton(u"..."_s, filters);
        m_filterButton[k]->setAccessibleName(labels[k] + u"..."_s);
        m_filterButton[k]->setMaximumWidth(30);
        row->addWidget(label);
        row->addWidget(m_filterBox[k], 1);
        row->addWidget(m_filterButton[k]);
        // k is captured by value, since the loop variable is gone by the time a button is clicked.
        connect(m_filterButton[k], &QPushButton::clicked, this, [this, k] { openChoice(k); });
    }
    body()->addWidget(filters);
    finishLayout({{u"明细报表"_s, u"SumOrder_HousePrice.rpt"_s}, {u"项目汇总表"_s, u"SumOrder_HousePrice_SumPrice.rpt"_s}});
    setPrintsEnabled(false);
    grid()->view()->setAccessibleName(u"项目明细"_s);
    grid()->setColumns({GridColumn(u"房间类型"_s, u"Group_Name"_s), GridColumn(u"项目部门"_s, u"Depart_Name"_s),
                        GridColumn(u"项目类型"_s, u"ItemName"_s), GridColumn(u"项目名称"_s, u"PriceName"_s),
                        GridColumn(u"数量"_s, u"M1"_s), GridColumn(u"应收金额"_s, u"M2"_s), GridColumn(u"实收金额"_s, u"M3"_s)});
    grid()->setFootersVisible(true);
    writeFooters();

    // One panel serves every filter; m_choosing remembers which of them it is open for.
    m_pick = new PickListPanel(this);
    m_pick->addList(QString(), u'/', true);
    // Replaces the filter's earlier choice as a whole. Each name gets a closing slash, so A and B
    // show as "A/B/"; accepting with nothing selected empties both the codes and the box.
    m_pick->onAccept([this] {
        QStringList codes, texts;
        QListWidget *list = m_pick->list(0);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) {
                codes << list->item(i)->data(Qt::UserRole).toString();
                texts << list->item(i)->text() + u'/';
            }
        m_filters[m_choosing] = codes;
        m_filterBox[m_choosing]->setText(texts.join(QString()));
        return true;
    });
}

// Sets m_choosing first, because the accept handler has no other way to know which filter it is
// storing.
void frmRptSumPrice_HD::openChoice(int k)
{
    m_choosing = k;
    const bool filled = attempt(u"加载时出错，原因："_s, [&] {
        const auto filter = RoomItemSummary::Filter(k);
        // Some filters have a ready offer of entries; for the others the panel is filled from a
        // statement, by its Code and Name columns.
        if (const auto offer = RoomItemSummary::choiceOffer(filter))
            m_pick->fill(0, ConditionBox::offeredEntries(*offer, filter == RoomItemSummary::Items ? u" "_s : QString()));
        else
            m_pick->fill(0, RoomItemSummary::choiceSql(filter), u"Code"_s, u"Name"_s);
    });
    // Without a list the panel stays closed, and the filter keeps its earlier choice.
    if (!filled)
        return;
    // The panel may still show the state of another filter, so its select-all mark, label and
    // selection are set anew before it opens.
    m_pick->selectAllBox(0)->setChecked(false);
    m_pick->setListLabel(0, m_filterBox[k]->accessibleName());
    m_pick->select(0, m_filters[k]);
    m_pick->openOver(this, QString());
}

void frmRptSumPrice_HD::runStatistics()
{
    // Moving the focus through both pickers makes Qt settle a date still being typed: if the
    // second picker had the focus the first call takes it away, if the first had it the second
    // call does.
    picker(0)->setFocus();
    picker(1)->setFocus();
    RoomItemSummary::Params p;
    p.start = pickerText(0);
    p.end = pickerText(1);
    p.byOpeningTime = m_source[1]->isChecked();
    for (int k = 0; k < RoomItemSummary::FilterCount; ++k)
        p.filters[k] = m_filters[k];
    const QString title = (p.byOpeningTime ? u"按开单时间："_s : u"按结帐时间："_s) + p.start + u" 至 "_s + p.end;
    RoomItemSummary::Result r;
    bool failed = false;
    WindowRun::Run run(this);
    progress()->run([&](ProgressReport &bar) {
        try {
            r = RoomItemSummary::run(p, &bar);
        } catch (const DbError &e) {
            // The flag carries the failure out of the callback; the return below then skips
            // recording the run and leaves the footers alone.
            failed = true;
            info(e.text());
        }
    });
    if (failed)
        return;
    run.finished();
    setLastRun(r.mark, title);
    if (r.rows == 0)
        info(u"未找到收款时间在"_s + title + u"的数据！"_s);
    else
        info(u"统计完成！"_s);
    // Read even when the run staged no rows: the new stamp then matches none, and the rows of an
    // earlier run leave the grid.
    attempt(QString(), [&] { grid()->setRecordset(DBConn().query(RoomItemSummary::gridSql(), {loginUser(), r.mark.stamp})); });
    // Goes by the rows the grid really holds, not by the count the run reported.
    setPrintsEnabled(grid()->rowCount() > 0);
    writeFooters();
}

// Adds up M1 to M3 over the grid's rows; the captions must keep that order, as index k links a sum
// to its column. An empty grid gives zero sums.
void frmRptSumPrice_HD::writeFooters()
{
    std::optional<Money> sum[3] = {Money(), Money(), Money()};
    for (int row = 0; row < grid()->rowCount(); ++row)
        for (int k = 0; k < 3; ++k)
            sum[k] = MoneyRange::sum(sum[k], MoneyRange::read(grid()->valueAt(row, u"M%1"_s.arg(k + 1))));
    const QString captions[] = {u"数量"_s, u"应收金额"_s, u"实收金额"_s};
    for (int k = 0; k < 3; ++k)
        grid()->setFooter(captions[k], MoneyRange::text(sum[k], captions[k] + u"合计"_s, &Money::plainText));
}
