/*
 * Lists cards reported lost within a period whose money, gift money and points are all zero, and
 * deletes the ones the operator ticks. The query result is copied into a recordset in memory with
 * an added tick field, so ticking does not touch the Cards table. Each query also builds a
 * selection formula with the same limits for the printed report. Deletion runs in two passes,
 * first rechecking the ticked cards and then removing them one by one, after which the list is
 * read again.
 */
#include "frmCard_DelLost.h"
#include "cards/CardListLook.h"

#include "LostCardDeletion.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
const QString DelLostTitle = u"删除已挂失的贵宾卡资料"_s;
const QString DelLostTimeFormat = u"yyyy-MM-dd HH:mm:ss"_s;

// Makes a quoted literal for the report formula, doubling inner quotes so they do not end it
// early: A'1 becomes 'A''1'.
QString formulaText(const QString &text)
{
    return u"'"_s + QString(text).replace(u'\'', u"''"_s) + u"'"_s;
}
}

frmCard_DelLost::frmCard_DelLost(QWidget *parent) : FunctionWindow(DelLostTitle, parent)
{
    setObjectName(u"frmCard_DelLost"_s);
    addTool(u"Query"_s, u"查 询"_s, [this] {
        m_cardNo->setFocus();
        queryLostCards();
    })->setToolTip(u"录入贵宾详细资料/查阅消费记录"_s);
    addTool(u"Remove"_s, u"删除已选"_s, [this] { removeTicked(); })->setToolTip(u"删除贵宾卡"_s);
    addTool(u"InfoList"_s, u"详细信息"_s, [this] {
        if (m_grid->currentRow() < 0 || m_grid->text(u"Id"_s).isEmpty())
            return;
        g().FormParam = m_grid->text(u"卡号"_s);
        Windows::open(u"frmCard_Info"_s, Windows::Modal, this);
    });
    addTool(u"print"_s, u"打印预览"_s, [this] {
        GridPrintSettings s;
        s.header = windowTitle();
        GridPrintPreview(this, m_grid->view(), s);
    })->setToolTip(u"打印当前贵宾卡资料列表"_s);
    addTool(u"printreport"_s, u"打印报表"_s, [this] {
        ReportEngine report;
        report.setTemplate(ReportEngine::templatePath(u"Cards.rpt"_s));
        // The formula dates from the last query, so the report follows the list as queried and not
        // boxes changed since.
        report.setSelectionFormula(m_formula);
        Progress progress(this);
        report.setProgress(&progress);
        printReport(this, report, ReportText::NotFoundNotPrintable, ReportText::PrintError);
    });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    m_period[0] = addQueryField(u"挂失时间"_s, new DateTimeBox);
    m_period[1] = addQueryField(u"至"_s, new DateTimeBox);
    m_period[0]->setAccessibleName(u"挂失时间起"_s);
    m_period[1]->setAccessibleName(u"挂失时间止"_s);
    for (QDateTimeEdit *p : m_period)
        p->setDisplayFormat(DelLostTimeFormat);
    m_type = addQueryField(u"卡类型"_s, new ConditionBox);
    m_cardNo = addQueryField(u"卡号"_s, new QLineEdit);
    selectAllOnFocus(m_cardNo);
    m_all = new QCheckBox(u"全选"_s, queryPanel());
    m_all->setAccessibleName(u"全选"_s);
    queryPanel()->layout()->addWidget(m_all);
    // Connected to clicked rather than toggled: setChecked() in the code then does not start
    // selectAll() again.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) { selectAll(on); });

    m_grid = addGrid();
    // The tick column is the one visible column left unlocked; the columns added from the table
    // below are locked.
    QList<GridColumn> columns{
        GridColumn(u"Id"_s, u"Id"_s).hidden(),
        GridColumn(u"选择"_s, u"SelCard"_s).checkBox(),
    };
    const std::pair<const char *, const char *> shown[] = {
        {"卡号", "CardNo"}, {"标识码", "IDCardNO"}, {"卡类型", "CardType"}, {"隶属主卡", "BossCardNo"},
        {"客户名称", "ClientName"}, {"有效开始日期", "StartDay"}, {"有效结束日期", "EndDay"}, {"面值", "ValiNum"},
        {"余额", "RemainNum"}, {"赠送金额", "GiftMoney"}, {"积分", "JiFen"}, {"消费次数", "UseTimes"},
        {"已消费金额", "UseMoney"}, {"领卡人", "ReplName"}, {"领卡日期", "ReplDay"}, {"已领月数", "ReplMonth"},
        {"证件号码", "ClientIDNo"}, {"备注", "Explain"}, {"挂失原因", "LostReason"}, {"挂失日期", "LostDate"},
        {"操作员", "UserCode"}, {"修改日期", "ModiDate"},
    };
    for (const auto &c : shown) {
        // Captions hold Chinese text and are decoded as UTF-8, while the field names are plain
        // ASCII.
        GridColumn col = GridColumn(QString::fromUtf8(c.first), QString::fromLatin1(c.second)).locked();
        const QString field = QString::fromLatin1(c.second);
        if (field == u"StartDay"_s || field == u"EndDay"_s || field == u"ReplDay"_s)
            col = col.date();
        if (field == u"CardType"_s)
            col = col.dropDown();
        columns << col;
    }
    m_grid->setColumns(columns);
    // a tick counts at once
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { m_grid->writeRow(); });
    setRecordCounter(m_grid);
    setFitToMainWindow(false, 700, 25);
    setUpColumns();
    QString start, end;
    GetWorkDayRange(start, end);
    // The range arrives as text and is parsed with the display format. A text in another form
    // would give an invalid date and time.
    m_period[0]->setDateTime(QDateTime::fromString(start, DelLostTimeFormat));
    m_period[1]->setDateTime(QDateTime::fromString(end, DelLostTimeFormat));
    queryLostCards();
}

void frmCard_DelLost::setUpColumns()
{
    CardListLook::loadTypesAndOperators(this, m_grid, m_type);
}

// Builds the SQL condition and the report formula side by side. A limit added to one must be added
// to the other, or the print will show different cards from the list.
void frmCard_DelLost::queryLostCards()
{
    const QString from = m_period[0]->dateTime().toString(DelLostTimeFormat);
    const QString to = m_period[1]->dateTime().toString(DelLostTimeFormat);
    const Dialect &d = DBConn().dialect();
    QueryCondition c;
    // Both sides are compared as text. Year-first, zero-padded values sort in time order, and both
    // ends of the period are included.
    c.add(d.dateTimeText(u"Cards.LostDate"_s) + u">=?"_s, {from});
    c.add(d.dateTimeText(u"Cards.LostDate"_s) + u"<=?"_s, {to});
    // All three must equal zero. A null amount does not pass, because a comparison with null is
    // not true.
    c.add(u"RemainNum=0 And GiftMoney=0 And JiFen=0"_s);
    QString formula = u" {%SQL_LostDate}>="_s + formulaText(from) + u"  And {%SQL_LostDate}<="_s + formulaText(to)
        + u" And {Cards.RemainNum}=0 And {Cards.GiftMoney}=0 And {Cards.JiFen}=0"_s;
    if (const QString type = m_type->code(); !type.isEmpty()) {
        c.add(u"CardType=?"_s, {type});
        formula += u" And {Cards.CardType}="_s + formulaText(type);
    }
    if (!m_cardNo->text().isEmpty()) {
        c.add(u"CardNo=?"_s, {m_cardNo->text()});
        formula += u" And {Cards.CardNo}="_s + formulaText(m_cardNo->text());
    }
    // Condition and parameters are published as a pair, since the text contains only placeholders
    // for the values.
    g().QueryWhere = c.where();
    g().QueryWhereParams = c.params;
    m_formula = formula;
    attempt(u"查询贵宾卡出错"_s, [&] {
        Recordset rows = DBConn().query(u"select *,"_s + d.monthsBetween(u"ReplDay"_s, d.nowDateTime())
                                            + u" AS ReplMonth from Cards"_s + c.where() + u" Order By CardNo"_s,
                                        c.params);
        // The added name comes last, so each row's values must end with the tick value in the same
        // position.
        QStringList names = rows.fieldNames();
        names << u"SelCard"_s;
        Recordset list = Recordset::withFields(names);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            QVariantList values;
            for (int col = 0; col < rows.fieldCount(); ++col)
                values << rows.value(col);
            // Every card starts unticked, so a new query discards earlier ticks.
            values << 0;
            list.appendRow(values);
        }
        if (!list.isEmpty())
            list.moveFirst();
        m_grid->setRecordset(list);
    });
}

// Sets or clears the tick on all rows in the recordset itself and then redraws. With an empty list
// the box is unticked again, as there is nothing to select.
void frmCard_DelLost::selectAll(bool on)
{
    if (m_grid->rowCount() == 0) {
        m_all->setChecked(false);
        return;
    }
    // Stores a pending edit of the current row first, so it cannot later overwrite the value set
    // here.
    m_grid->writeRow();
    Recordset &rs = m_grid->recordset();
    const int col = int(rs.fieldNames().indexOf(u"SelCard"_s));
    for (int r = 0; r < rs.recordCount(); ++r) {
        rs.setValueAt(r, col, on ? 1 : 0);
        rs.updateAt(r);
    }
    m_grid->refresh();
    m_grid->setCurrentRow(0);
}

void frmCard_DelLost::removeTicked()
{
    if (m_grid->rowCount() == 0) {
        info(u"当前没有卡记录"_s);
        m_all->setChecked(false);
        return;
    }
    // A tick still being edited must reach the recordset before the rows are read below.
    m_grid->writeRow();
    QStringList ticked;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->valueAt(r, u"SelCard"_s).toInt() != 0)
            ticked << m_grid->valueAt(r, u"CardNo"_s).toString();
    if (ticked.isEmpty()) {
        info(u"请选择要删除的贵宾卡"_s);
        return;
    }
    if (!ask(u"是否要确定删除已选择 "_s + QString::number(ticked.size())
                 + u" 张的卡资料？\n\n请注意：删除后将不可以再恢复，并且会造成财务帐与贵宾卡帐不相同！"_s,
             true))
        return;
    Progress progress(this);
    // The returns inside the lambda leave just the lambda. This flag tells the code after the run
    // whether both passes reached their end.
    bool done = false;
    progress.run([&](ProgressReport &p) {
        p.begin(int(ticked.size()));
        // Rechecks every ticked card before anything is deleted, as the list may be out of date.
        // If the third of three cards is refused here, all three remain.
        for (const QString &cardNo : ticked) {
            Check refused;
            if (!attempt(u"检查贵宾卡出错"_s, [&] { refused = LostCardDeletion::recheck(cardNo); }))
                return;
            if (refused) {
                refuse(*refused);
                return;
            }
            p.step();
        }
        // Starts the progress count again for the second pass, which has the same number of steps.
        p.begin(int(ticked.size()));
        for (const QString &cardNo : ticked) {
            // a failing card stops the run; the cards before it stay deleted
            Check refused;
            // An error has already been reported by attempt(), so only a refusal needs a message
            // below. If the third of three cards fails here, the first two are gone.
            if (!attempt(u"删除贵宾卡"_s + cardNo + u"时出错"_s, [&] { refused = LostCardDeletion::remove(cardNo); })
                || refused) {
                if (refused)
                    refuse(*refused);
                // Reloads the list at once, because cards deleted earlier in this run would
                // otherwise still be shown.
                queryLostCards();
                return;
            }
            p.step();
        }
        done = true;
    });
    if (!done)
        return;
    info(u"删除成功"_s);
    queryLostCards();
}
