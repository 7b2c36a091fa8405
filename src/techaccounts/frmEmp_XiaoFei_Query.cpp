/*
 * Adds the tools and the two tip prints to the general tips query window. Each print takes the
 * current condition, stages its rows through TipPrints and runs a report over them; an error or an
 * empty result ends it before the report.
 */
#include "techaccounts/frmEmp_XiaoFei_Query.h"

#include "techaccounts/TipPrints.h"

#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"

using namespace Qt::StringLiterals;

namespace {
const QString NothingFound = u"没有找到适合所选条件的数据"_s;
}

frmEmp_XiaoFei_Query::frmEmp_XiaoFei_Query(QWidget *parent)
    : TipsQueryWindow({u"技师小费查询"_s, u"XiaoFei"_s, true, u"XiaoFei.EmpCode,XiaoFei.RecvTime"_s, QString()}, parent)
{
    setObjectName(u"frmEmp_XiaoFei_Query"_s);
    addTool(u"view"_s, u"查询明细"_s, [this] { QueryTips(); });
    setQueryTool(u"view"_s);
    addTool(u"paylist"_s, u"结帐明细"_s, [this] { openCheckout(); });
    addTool(u"sum"_s, u"汇总统计"_s, [this] { PrintTipSummary(); });
    addTool(u"sumprice"_s, u"项目汇总"_s, [this] { PrintTipItems(); });
    addTool(u"print"_s, u"打印列表"_s, [this] { previewGrid(); });
    addTool(u"exit"_s, u"退  出"_s, [this] { close(); });
    m_progress = Progress::barIn(body(), this);
}

void frmEmp_XiaoFei_Query::PrintTipSummary()
{
    const TipCondition c = BuildTipCondition();
    int found = 0;
    if (!attempt(ReportText::PrintError, [&] { found = TipPrints::StageTipSummary(c.where); }))
        return;
    if (found == 0) {
        info(NothingFound);
        return;
    }
    runReport(u"Emp_XiaoFeiSum.rpt"_s, c.title);
}

void frmEmp_XiaoFei_Query::PrintTipItems()
{
    const TipCondition c = BuildTipCondition();
    int found = 0;
    // The result of attempt arises inside the progress callback, so it is carried out through ok;
    // otherwise a failure would look like an empty result.
    bool ok = false;
    m_progress->run([&](ProgressReport &p) {
        ok = attempt(ReportText::PrintError, [&] { found = TipPrints::StageTipItems(c.where, &p); });
    });
    if (!ok)
        return;
    if (found == 0) {
        info(NothingFound);
        return;
    }
    runReport(u"Emp_XiaoFei_Price.rpt"_s, c.title);
}

void frmEmp_XiaoFei_Query::runReport(const QString &file, const QString &title)
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(file));
    r.setFormula(0, TipPrints::sumTxtFormula(title));
    // Staging is built here with the same arguments as in TipPrints, so the report selects the
    // rows just written. A different key there would have to be repeated here.
    r.setSelectionFormula(Staging(u"EmpBillSum"_s).selectionFormula());
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
