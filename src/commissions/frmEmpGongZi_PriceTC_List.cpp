/*
 * Shows one rule, taken from the current row of the open rules window, as a tick list of
 * technicians and a grid of item rates. Both are rows of EmpGongZi_PriceTC with the rule's id in
 * SourceID: a member row carries EmpCode, a rate row carries PriceID. ticked() stores a tick at
 * once; a rate edit passes copyPaiZhong() and is then written with its row. m_loading keeps ticks
 * set by code from being stored as the user's.
 */
#include "frmEmpGongZi_PriceTC_List.h"

#include "Rules.h"
#include "frmEmpGongZi_PriceTC.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "core/ui/Windows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The three leading blanks are what ticked() searches for to get the code back, so a change of
// this text has to keep them.
const QString kGrouped = u"   已分组"_s;

// An empty or unreadable rate counts as 0.
Money rate(const QVariant &v)
{
    return Money::fromText(v.toString().trimmed()).value_or(Money());
}
}

frmEmpGongZi_PriceTC_List::frmEmpGongZi_PriceTC_List(QWidget *parent) : FunctionWindow(QString(), parent)
{
    setObjectName(u"frmEmpGongZi_PriceTC_List"_s);
    toolBar()->hide();
    QString name;
    if (auto *rules = qobject_cast<frmEmpGongZi_PriceTC *>(Windows::instance(u"frmEmpGongZi_PriceTC"_s))) {
        // Without the rules window m_rule stays 0 and the title ends without a name.
        m_rule = rules->grid()->value(u"ID"_s).toInt();
        name = rules->grid()->text(u"规则名称"_s);
    }
    setWindowTitle(u"技师提成规则设置 ---- "_s + name);

    auto *row = new QHBoxLayout;
    auto *group = new QGroupBox(u"技师分组"_s, this);
    auto *groupLayout = new QVBoxLayout(group);
    m_list = new QListWidget(group);
    m_list->setAccessibleName(u"技师分组"_s);
    groupLayout->addWidget(m_list);
    group->setFixedWidth(180);
    row->addWidget(group);
    m_grid = new DataGrid(this);
    row->addWidget(m_grid, 1);
    body()->addLayout(row, 1);
    auto *hint = new QLabel(u"提示：当组名不为空并且与另项目相同时，提成为同组。即：在同一开单序号、手牌号中，同组提成标准以项目代码小的为准"_s, this);
    body()->addWidget(hint);

    QList<GridColumn> cols{
        GridColumn(u"编号"_s, u"ID"_s).locked(),
        GridColumn(u"项目"_s, u"PriceID"_s)
            .valuesFrom(u"select PriceID, PriceName from Prices where PriceID is not null order by PriceID desc"_s)
            .locked(),
        GridColumn(u"组名"_s, u"Price_Group"_s),
    };
    // Caption and field of each rate come from the same entry, so they can't drift apart. Entry 0
    // is the one copyPaiZhong() spreads over the others.
    const Rules::RateKind *kinds = Rules::rateKinds();
    for (int k = 0; k < 8; ++k)
        cols.append(GridColumn(QString::fromUtf8(kinds[k].caption), QString::fromLatin1(kinds[k].rate)));
    cols.append(GridColumn(u"明细定义"_s).locked().onButton([this] {
        if (m_grid->currentRow() >= 0 && !m_grid->value(u"ID"_s).isNull())
            Windows::open(u"frmEmpGongZi_PriceTC_NSet"_s, Windows::Modal, this);
    }));
    m_grid->setColumns(cols);
    m_grid->setCaption(u"项目提成规则"_s);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { copyPaiZhong(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { m_grid->writeRow(); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) { ticked(it); });
    setRecordCounter(m_grid);
    resize(1000, 500);

    // itemChanged is already connected, and the items belong to the list before their flags and
    // ticks are set. Without the flag, filling the list would run an insert or a delete for them.
    m_loading = true;
    try {
        fillMembers();
        m_grid->setRecordset(DBConn().queryEditable(
            u"select * from EmpGongZi_PriceTC where SourceID=? and PriceID is not null order by PriceID"_s,
            u"EmpGongZi_PriceTC"_s, u"ID"_s, {m_rule}));
    } catch (const DbError &e) {
        errorBox(u"读取提成规则出错"_s, e.text());
    }
    m_loading = false;
}

void frmEmpGongZi_PriceTC_List::fillMembers()
{
    auto add = [this](const QString &text, bool on) {
        auto *it = new QListWidgetItem(text, m_list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    // The rule's own technicians come first, ticked and with the mark behind the code.
    for (Recordset r = DBConn().query(u"select EmpCode from EmpGongZi_PriceTC where SourceID=? and EmpCode is not null "
                                      "order by EmpCode"_s,
                                      {m_rule});
         !r.eof(); r.moveNext())
        add(r.text(u"EmpCode"_s) + kGrouped, true);
    // The outer join keeps the technicians without a row in any rule. One who is grouped under
    // another rule is therefore not offered here.
    for (Recordset r = DBConn().query(DBConn().dialect().blanks(u"select Employee.EmpCode from Employee left outer join EmpGongZi_PriceTC on "
                                      "Employee.EmpCode = EmpGongZi_PriceTC.EmpCode where EmpGongZi_PriceTC.ID is null "
                                      "and COALESCE(Employee.EmpCode,'')<>'' order by Employee.EmpCode"_s));
         !r.eof(); r.moveNext())
        add(r.text(u"EmpCode"_s), false);
}

void frmEmpGongZi_PriceTC_List::ticked(QListWidgetItem *item)
{
    if (m_loading)
        return;
    const QString text = item->text();
    // "A01   已分组" is cut at the blanks to "A01"; a code listed without the mark has no cut and is
    // taken whole.
    const qsizetype cut = text.indexOf(u"   "_s);
    const QString code = cut < 0 ? text : text.left(cut);
    const bool on = item->checkState() == Qt::Checked;
    const bool done = attempt(u"保存技师分组出错"_s, [&] {
        if (on)
            DBConn().exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, ?)"_s, {m_rule, code});
        else
            DBConn().exec(u"delete from EmpGongZi_PriceTC where EmpCode=?"_s, {code});
    });
    if (!done) {
        // the tick shows what is stored
        m_loading = true;
        // Putting the tick back raises itemChanged as well; without m_loading it would go to the
        // database as the opposite edit.
        item->setCheckState(on ? Qt::Unchecked : Qt::Checked);
        m_loading = false;
    }
}

// 排钟提成 above 0 on a row whose seven other rates are all 0 or empty gives them the same rate
void frmEmpGongZi_PriceTC_List::copyPaiZhong(GridCellUpdate &e)
{
    const Rules::RateKind *kinds = Rules::rateKinds();
    // Goes on only for an edit of the first rate to an amount above 0; a cleared or unreadable
    // value stops here too.
    if (e.field != QLatin1String(kinds[0].rate) || rate(e.newValue) <= Money())
        return;
    // One rate other than 0 among the seven is enough to leave the row alone, so rates already set
    // are not overwritten.
    for (int k = 1; k < 8; ++k)
        if (!rate(m_grid->value(QString::fromLatin1(kinds[k].rate))).isZero())
            return;
    // Entering 20 on a row of zeros gives 20 in all eight rates. The values are set before the
    // update is finished, and the writeRow() after it stores them together.
    for (int k = 1; k < 8; ++k)
        m_grid->setValue(QString::fromLatin1(kinds[k].rate), e.newValue);
}
