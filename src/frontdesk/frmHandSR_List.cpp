/*
 * Lists hand tag records of a period and narrows them by a tree. QueryList() turns the controls
 * into an SQL condition and a matching report formula, reads the grid, then stores both and has
 * buildTree() and showCounts() follow. Choosing a node narrows the rows already read without
 * repeating the list query, while the counts are asked of the database again with the node's
 * condition added to m_where. printList() joins m_formula and m_nodePiece, so these must keep
 * describing what the grid shows. The first query waits until the window is shown or activated.
 */
#include "frontdesk/frmHandSR_List.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/QueryRows.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
// Without an AM/PM mark Qt writes hh as the 24-hour clock, so the texts compare correctly as times
// of day.
const QString TagTime = u"yyyy-MM-dd hh:mm:ss"_s;
const char16_t *const TagTimeCaptions[4] = {u"发放时间", u"回收时间", u"离场时间", u"结帐时间"};
// the time columns, by option; never taken from a text
const char *const TimeColumns[4] = {"SendTime", "BackTime", "LeaveTime", "RecvTime"};
// These three arrays share the index m_groupIndex. The state grouping has an empty field because
// no single column holds it; it is derived from two time columns.
const char16_t *const TagGroupCaptions[3] = {u"登记号", u"手牌", u"状态"};
const char16_t *const RootCaptions[3] = {u"登记号", u"手牌号", u"单状态"};
const char *const TagGroupFields[3] = {"ArriveCode", "HandCode", ""};
// The order carries meaning: 0 and 1 go by BackTime, 2 and 3 by RecvTime, and the odd ones are
// those where the time is set. stateCondition() and nodeChosen() both count on it.
const QStringList States{u"未回收"_s, u"已回收"_s, u"未结帐"_s, u"已结帐"_s};

// a state's condition and report piece
struct StateCondition {
    QString sql, formula;
};
// Gives the same test twice, for the SQL and for the report. The formula piece begins with " And"
// because it is appended to a formula that already holds the period. Callers pass an index found
// in States, so the default branch stands for 3.
StateCondition stateCondition(int state)
{
    switch (state) {
    case 0: return {u"Hand_Send_Recv.BackTime Is Null"_s, u" And isnull({%S_BackTime})"_s};
    case 1: return {u"Hand_Send_Recv.BackTime is not null"_s, u" And not isnull({%S_BackTime})"_s};
    case 2: return {u"Hand_Send_Recv.RecvTime Is Null"_s, u" And isnull({%S_RecvTime})"_s};
    default: return {u"Hand_Send_Recv.RecvTime is not null"_s, u" And not isnull({%S_RecvTime})"_s};
    }
}
}

frmHandSR_List::frmHandSR_List(QWidget *parent) : FunctionWindow(u"查询手牌收发明细记录"_s, parent)
{
    setObjectName(u"frmHandSR_List"_s);
    setQueryTool(u"view"_s);
    addTool(u"view"_s, u"查 询"_s, [this] { QueryList(); });
    addTool(u"print"_s, u"打 印"_s, [this] { printList(); });
    addTool(u"ExportFile"_s, u"导出表格"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    const QDateTime now = ServerTime::localNow();
    QueryRows rows(this, 2);
    m_picker[0] = rows.add(0, u"时间"_s, new DateTimeBox(QDateTime(now.date(), QTime(0, 0))));
    m_picker[1] = rows.add(0, u"至"_s, new DateTimeBox(now));
    for (QDateTimeEdit *p : m_picker) {
        p->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
        p->setCalendarPopup(true);
    }
    for (int i = 0; i < 4; ++i)
        m_time[i] = rows.add(0, QString(), new QRadioButton(QString::fromUtf16(TagTimeCaptions[i])));
    m_time[0]->setChecked(true);
    m_state = rows.add(1, u"状态"_s, new ConditionBox);
    // The texts serve as codes too, which lets QueryList() find the state by looking the code up
    // in States.
    m_state->addEntries({{States[0], States[0]}, {States[1], States[1]}, {States[2], States[2]}, {States[3], States[3]}});
    m_typeText = rows.add(1, u"手牌类型"_s, new QLineEdit);
    m_typeText->setReadOnly(true);
    m_typeButton = new QPushButton(u"选择"_s);
    m_typeButton->setAccessibleName(u"选择"_s);
    rows.addWidget(1, m_typeButton);
    connect(m_typeButton, &QPushButton::clicked, this, [this] { openTypeList(); });
    for (int i = 0; i < 3; ++i) {
        m_group[i] = rows.add(1, QString(), new QRadioButton(QString::fromUtf16(TagGroupCaptions[i])));
        // clicked() comes from the user and not from setChecked(), so activated() can check the
        // first option without starting a second query.
        connect(m_group[i], &QRadioButton::clicked, this, [this, i] {
            m_groupIndex = i;
            QueryList();
        });
    }

    auto *row = new QHBoxLayout;
    m_tree = new GroupingTree(this);
    m_tree->setAccessibleName(u"分组"_s);
    m_tree->setFixedWidth(180);
    row->addWidget(m_tree);
    m_grid = new DataGrid(this);
    row->addWidget(m_grid, 1);
    body()->addLayout(row, 1);
    m_grid->setCaption(u"手牌号发放一览表"_s);
    m_grid->view()->setAccessibleName(u"手牌号发放一览表"_s);
    m_grid->setColumns({
        GridColumn(u"登记号"_s, u"ArriveCode"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"顾客名称"_s, u"GuestName"_s),
        GridColumn(u"接待人"_s, u"ReceptionUser"_s),
        GridColumn(u"发放操作员"_s, u"SendUser"_s),
        GridColumn(u"发放时间"_s, u"SendTime"_s).dateTime(),
        GridColumn(u"收款人"_s, u"RecvUser"_s),
        GridColumn(u"收款时间"_s, u"RecvTime"_s).dateTime(),
        GridColumn(u"离场操作员"_s, u"LeaveUser"_s),
        GridColumn(u"离场时间"_s, u"LeaveTime"_s).dateTime(),
        GridColumn(u"回收操作员"_s, u"BackUser"_s),
        GridColumn(u"回收时间"_s, u"BackTime"_s).dateTime(),
    });
    m_grid->setReadOnly();
    m_tree->setFilterTarget(m_grid, QString::fromLatin1(TagGroupFields[0]));
    m_tree->onChosen([this](const std::optional<QVariant> &value) { nodeChosen(value); });
    setRecordCounter(m_grid, RecordCounter::Plain);
    m_counts = new QLabel(this);
    m_counts->setAccessibleName(u"手牌数"_s);
    statusBar()->addWidget(m_counts, 1);

    // the tag types, ticked in a list under "选择"
    m_types = new QListWidget(this);
    m_types->setAccessibleName(u"手牌类型"_s);
    m_types->hide();
    // The list closes when it loses the focus, which eventFilter() watches for.
    m_types->installEventFilter(this);
    // m_typeCodes grows in step with the list, so entry i is the code of item i. Sorting or
    // removing items in one alone would make QueryList() filter by the wrong types.
    attempt(QString(), [this] {
        Recordset rs = DBConn().query(u"Select HandType,TypeName From HandTypes Order by HandType"_s);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            auto *item = new QListWidgetItem(rs.text(u"TypeName"_s), m_types);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            m_typeCodes << rs.text(u"HandType"_s);
        }
    });
    // Connected after the fill, so setting up the items does not run it. The text is rebuilt from
    // all ticks each time and therefore keeps the list's order, not the order of ticking.
    connect(m_types, &QListWidget::itemChanged, this, [this] {
        QStringList names;
        for (int i = 0; i < m_types->count(); ++i)
            if (m_types->item(i)->checkState() == Qt::Checked)
                names << m_types->item(i)->text();
        m_typeText->setText(names.join(u"、"_s));
    });
    setWindowState(Qt::WindowMaximized);
}

// m_shown lets only the first showing start the query; showing the window again after hiding it
// does not pass here a second time.
void frmHandSR_List::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        activated();
    }
}

void frmHandSR_List::changeEvent(QEvent *e)
{
    FunctionWindow::changeEvent(e);
    // Qt sends ActivationChange on losing the activation as well as on gaining it, hence the test
    // of isActiveWindow().
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        activated();
}

void frmHandSR_List::activated()
{
    // The first grouping being checked means there is nothing to do, so the show event and the
    // activation that follows it lead to one query, not two. If another grouping is checked, the
    // window goes back to the first one and reads again.
    if (m_group[0]->isChecked())
        return;
    m_group[0]->setChecked(true);
    m_groupIndex = 0;
    QueryList();
}

bool frmHandSR_List::eventFilter(QObject *o, QEvent *e)
{
    // The event is only observed: it still goes on to the base class, so the list handles its own
    // loss of focus as usual.
    if (o == m_types && e->type() == QEvent::FocusOut)
        m_types->hide();
    return FunctionWindow::eventFilter(o, e);
}

void frmHandSR_List::openTypeList()
{
    m_types->resize(m_typeButton->width() * 3, 150);
    // The list's right edge is lined up with the button's. With a button 80 wide ending at x=300
    // the list is 240 wide and starts at 60; ending at x=200 it would start at -40 and is held at
    // 0.
    const QPoint under = m_typeButton->mapTo(this, QPoint(m_typeButton->width(), m_typeButton->height()));
    m_types->move(qMax(0, under.x() - m_types->width()), under.y() + twipsToPixels(20));
    m_types->show();
    // The list is a child of the window and overlaps its siblings, so it has to be raised. Without
    // the focus set next it would never get the FocusOut that hides it.
    m_types->raise();
    m_types->setFocus();
}

void frmHandSR_List::QueryList()
{
    // Going through both pickers takes the focus away from whichever was being edited, before
    // their values are read. One call would not do, as it changes nothing when that picker already
    // has the focus.
    m_picker[0]->setFocus();
    m_picker[1]->setFocus();
    int t = 0;
    for (int i = 0; i < 4; ++i)
        if (m_time[i]->isChecked())
            t = i;
    // A column name cannot be bound as a parameter, so it is joined into the text from the fixed
    // table; the two times are bound.
    const QString column = QString::fromLatin1(TimeColumns[t]);
    m_start = m_picker[0]->dateTime().toString(TagTime);
    m_end = m_picker[1]->dateTime().toString(TagTime);
    QueryCondition where(u"Hand_Send_Recv."_s + column + u">=? And Hand_Send_Recv."_s + column + u"<=?"_s,
                         {m_start, m_end});
    QString formula = u"{%S_"_s + column + u"}>="_s + formulaQuoted(m_start) + u" And {%S_"_s + column + u"}<="_s
                      + formulaQuoted(m_end);
    // An empty box gives -1 and adds no state condition.
    const int state = States.indexOf(m_state->code());
    if (state >= 0) {
        const StateCondition s = stateCondition(state);
        where.add(s.sql);
        formula += s.formula;
    }
    // The ticked types are alternatives. Two ticks give "HandType=? or HandType=?" with two bound
    // codes, and the same pair in the formula, bracketed there because And binds tighter than or.
    // No tick means no type condition, which also keeps tags that HandKeys does not know; any tick
    // drops those.
    QStringList sqlTypes, formulaTypes;
    QVariantList typeCodes;
    for (int i = 0; i < m_types->count(); ++i) {
        if (m_types->item(i)->checkState() != Qt::Checked)
            continue;
        sqlTypes << u"HandType=?"_s;
        typeCodes << m_typeCodes.value(i);
        formulaTypes << u"{HandKeys.HandType}="_s + formulaQuoted(m_typeCodes.value(i));
    }
    if (!sqlTypes.isEmpty()) {
        where.add(u"Hand_Send_Recv.HandCode in (Select HandCode From HandKeys Where "_s + sqlTypes.join(u" or "_s)
                      + u')',
                  typeCodes);
        formula += u" And ("_s + formulaTypes.join(u" or "_s) + u')';
    }
    // a failing read keeps the previous list, tree and counts
    const bool ok = attempt(u"查询时出现错误，原因："_s, [&] {
        // BackStatus and RecvStatus give each row a 0 or 1 for its two times; nodeChosen() filters
        // on them when grouping by state.
        Recordset rs = DBConn().query(
            u"Select *,Case When BackTime Is Null Then 0 Else 1 End As BackStatus,"
            "Case When RecvTime Is Null Then 0 Else 1 End As RecvStatus From Hand_Send_Recv"_s
                + where.where() + u" Order By ArriveCode,HandCode"_s,
            where.params);
        m_grid->setRecordset(rs);
    });
    if (!ok)
        return;
    // Later node choices and the counts build on this stored condition. The node piece is emptied
    // because the new tree starts with no node chosen.
    m_where = where;
    m_formula = formula;
    m_nodePiece.clear();
    buildTree();
    showCounts(QueryCondition());
}

// Starts the tree again for the current grouping and forgets the chosen node's text, which makes
// the print header say "全部". Grouping by state always offers the four states, even those without a
// row; the other groupings offer the values found in the rows.
void frmHandSR_List::buildTree()
{
    m_nodeText.clear();
    m_tree->setUpdatesEnabled(false);
    QTreeWidgetItem *root = m_tree->restart(QString::fromUtf16(RootCaptions[m_groupIndex]));
    m_tree->setFilterField(QString::fromLatin1(TagGroupFields[m_groupIndex]));
    if (m_groupIndex == 2) {
        for (const QString &s : States)
            m_tree->addNode(s, s);
    } else {
        // the values of the rows just read, not read again
        m_tree->addValuesOf(m_grid->recordset(), QString::fromLatin1(TagGroupFields[m_groupIndex]));
    }
    if (root->childCount() > 0)
        m_tree->scrollToItem(root->child(0));
    m_tree->setUpdatesEnabled(true);
}

// Adds the node's condition to that of the last query; an empty one counts the whole list. The
// label is cleared first, so it stays blank if the read fails or finds nothing.
void frmHandSR_List::showCounts(const QueryCondition &extra)
{
    m_counts->clear();
    attempt(u"查询时出现错误，原因："_s, [&] {
        QueryCondition c = m_where;
        c.add(extra);
        // every tag and those not taken back, per type, in one pass over the rows
        Recordset rs = DBConn().query(
            u"SELECT COUNT(*) AS HandCount,"
            " SUM(CASE WHEN Hand_Send_Recv.BackTime Is Null THEN 1 ELSE 0 END) AS OutCount, HandKeys.HandType"
            " FROM Hand_Send_Recv LEFT OUTER JOIN HandKeys ON Hand_Send_Recv.HandCode = HandKeys.HandCode"_s
                + c.where() + u" GROUP BY HandKeys.HandType Order By HandKeys.HandType"_s,
            c.params);
        // This leaves only the lambda, with the label already cleared.
        if (rs.isEmpty())
            return;
        QHash<QString, QString> names;
        Recordset types = DBConn().query(u"Select HandType,TypeName From HandTypes"_s);
        for (types.moveFirst(); !types.eof(); types.moveNext())
            names.insert(types.text(u"HandType"_s), types.text(u"TypeName"_s));
        QStringList all, out;
        qint64 allTotal = 0, outTotal = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QVariant type = rs.value(u"HandType"_s);
            // The outer join keeps tags without a row in HandKeys, whose type is then null. They
            // are counted under "无类别", as are types that HandTypes does not name.
            const QString name = !type.isNull() && names.contains(type.toString()) ? names.value(type.toString())
                                                                                   : u"无类别"_s;
            const qint64 n = rs.value(u"HandCount"_s).toLongLong(), o = rs.value(u"OutCount"_s).toLongLong();
            all << name + u':' + QString::number(n);
            allTotal += n;
            if (o > 0) {
                out << name + u':' + QString::number(o);
                outTotal += o;
            }
        }
        // For type A with 5 tags, 2 of them out, and type B with 3 tags, none out, the label reads
        // "总数:8  其中 A:5  B:3   未回收总数:2  其中 A:2". A type with nothing out is absent from the second
        // part, and without any tag out that part is empty.
        const auto line = [](const QString &lead, qint64 total, const QStringList &parts) {
            return parts.isEmpty() ? QString() : lead + QString::number(total) + u"  其中 "_s + parts.join(u"  "_s);
        };
        m_counts->setText(line(u"总数:"_s, allTotal, all) + u"   "_s + line(u"未回收总数:"_s, outTotal, out));
    });
}

void frmHandSR_List::nodeChosen(const std::optional<QVariant> &value)
{
    Recordset &rs = m_grid->recordset();
    // No value means the root was chosen: filter and node piece are dropped and the counts cover
    // the whole query again.
    if (!value) {
        m_nodeText = m_tree->root()->text(0);
        rs.setFilter(QString());
        m_grid->refresh();
        m_nodePiece.clear();
        showCounts(QueryCondition());
        updateRecordCounter();
        return;
    }
    const QString text = value->toString();
    m_nodeText = text;
    QueryCondition extra;
    if (m_groupIndex == 2) {
        const int state = States.indexOf(text);
        // State 1 looks at BackStatus for a 1, state 2 at RecvStatus for a 0.
        const bool recv = state >= 2, set = state % 2 == 1;
        const Recordset all = rs.clone();
        const int col = all.fieldIndex(recv ? u"RecvStatus"_s : u"BackStatus"_s);
        // The matching rows are gathered by source row number in a shared set, because the filter
        // function keeps using it after this method has returned. If the status column is missing
        // the set stays empty and no row passes.
        auto rows = std::make_shared<QSet<int>>();
        for (int v = 0, n = all.recordCount(); v < n && col >= 0; ++v)
            if ((all.valueAt(v, col).toInt() == 1) == set)
                rows->insert(all.sourceRow(v));
        rs.setFilterFn([rows](int r) { return rows->contains(r); });
        m_grid->refresh();
        const StateCondition s = stateCondition(state);
        m_nodePiece = s.formula;
        extra.add(s.sql);
    } else {
        // No row filter is set in this branch: the tree was given the grid and the field through
        // setFilterTarget() and setFilterField(). Only the report piece and the condition for the
        // counts are made here.
        const QString field = QString::fromLatin1(TagGroupFields[m_groupIndex]);
        m_nodePiece = u" And {Hand_Send_Recv."_s + field + u"}="_s + formulaQuoted(text);
        extra.add(u"Hand_Send_Recv."_s + field + u"=?"_s, {text});
    }
    showCounts(extra);
    updateRecordCounter();
}

void frmHandSR_List::printList()
{
    const QString path = ReportEngine::templatePath(u"HandSR_List.rpt"_s);
    // With the template present the report is printed from the stored formula plus the node's
    // piece, and the method ends there whatever the outcome. The grid preview below is the way out
    // when there is no template, and its header has to state period, grouping and node in words.
    if (ReportEngine::templateExists(path)) {
        ReportEngine r;
        r.setTemplate(path);
        r.setSelectionFormula(m_formula + m_nodePiece);
        ::printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintingError);
        return;
    }
    int t = 0;
    for (int i = 0; i < 4; ++i)
        if (m_time[i]->isChecked())
            t = i;
    attempt(ReportText::PrintingError, [&] {
        GridPrintSettings s;
        s.header = QString::fromUtf16(TagTimeCaptions[t]) + u"："_s + m_start + u" 至 "_s + m_end + u"  "_s
                   + QString::fromUtf16(TagGroupCaptions[m_groupIndex]) + u"："_s
                   + (m_nodeText.isEmpty() ? u"全部"_s : m_nodeText) + u"  打印时间："_s + GetServerTime();
        GridPrintPreview(this, m_grid->view(), s);
    });
}
