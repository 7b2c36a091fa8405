#include "ClockStatsOutput.h"

#include "core/report/ReportEngine.h"

using namespace Qt::StringLiterals;

namespace ClockStatsOutput {

QString formulaText(const QString &text)
{
    return u"'"_s + QString(text).replace(u'\'', u"''"_s) + u"'"_s;
}

int placeColumns(ReportEngine &report, const ClockStatsState &state, const std::function<bool(int n)> &placed,
                 const QString &title)
{
    for (int slot = 0; slot <= 128; ++slot)
        report.setFormula(slot, QString());
    report.setFormula(108, u"SumTitle="_s + formulaText(title));
    report.setFormula(109, u"SumTxt="_s + formulaText(state.summaryText));
    int jj = 0;
    for (int n = 0; n < ClockStatsState::kColumns && jj < kPrintSlots; ++n) {
        if (!placed(n))
            continue;
        const QString number = u"%1"_s.arg(jj, 2, 10, QChar(u'0'));
        report.setFormula(jj, u"T"_s + number + u"="_s + formulaText(state.captions[size_t(n)]));
        report.setFormula(60 + jj, u"F"_s + number + u"={RptAllSum.M%1}"_s.arg(n));
        ++jj;
    }
    for (int k = jj; k < kPrintSlots; ++k)
        report.setFormula(60 + k, u"F%1={RptAllSum.BillID}"_s.arg(k, 2, 10, QChar(u'0')));
    return jj;
}

int placePrintedColumns(ReportEngine &report, const ClockStatsState &state, const QString &title)
{
    return placeColumns(report, state, [&state](int n) {
        return !state.captions[size_t(n)].isEmpty() && state.printed[size_t(n)];
    }, title);
}

QString plainTemplate(int placed)
{
    const QString wide = ReportEngine::templatePath(u"EmpSumZS_25.rpt"_s);
    if (placed > 20 && ReportEngine::templateExists(wide))
        return wide;
    return ReportEngine::templatePath(u"EmpSumZS.rpt"_s);
}

}
