#include "ClockStatsOutput.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QProgressBar>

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
    QStringList counts;   // the slots of clock counts: printed as counts, the amounts in two decimals
    for (int n = 0; n < ClockStatsState::kColumns && jj < kPrintSlots; ++n) {
        if (!placed(n))
            continue;
        const QString number = u"%1"_s.arg(jj, 2, 10, QChar(u'0'));
        report.setFormula(jj, u"T"_s + number + u"="_s + formulaText(state.captions[size_t(n)]));
        report.setFormula(60 + jj, u"F"_s + number + u"={RptAllSum.M%1}"_s.arg(n));
        if (state.counts[size_t(n)])
            counts << u"F"_s + number;
        ++jj;
    }
    report.setCountFormulas(counts);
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

void headDays(ReportEngine &report)
{
    report.setGroupCondition(0, u"Group1;{RptAllSum.BillDate};ANYCHANGE;A"_s);
}

QStringList FoldEntries(const QStringList &entries)
{
    QStringList pieces{QString()};
    for (const QString &e : entries) {
        if (ByteLen(pieces.last() + e) > 249)
            pieces << QString();
        if (!pieces.last().isEmpty())
            pieces.last() += u',';
        pieces.last() += e;
    }
    return pieces;
}

QStringList RowEntries(const ClockStatsState &state, const std::function<double(int n)> &value)
{
    QStringList out;
    for (int n = 0; n < ClockStatsState::kColumns; ++n) {
        const size_t i = size_t(n);
        if (state.captions[i].isEmpty() || !state.printed[i] || state.isFormula[i])
            continue;
        const double v = value(n);
        // a clock count as held, an amount in two decimals, as the columns of the other prints show them
        if (v > 0)
            out << state.captions[i] + u"("_s + (state.counts[i] ? TextUtil::numberText(v) : QString::number(v, 'f', 2)) + u")"_s;
    }
    return out;
}

namespace {
QString ownerIs(const QStringList &keys)
{
    QStringList parts;
    for (const QString &k : keys)
        parts << u"{RptAllSum.UserCode}="_s + formulaText(k);
    return parts.join(u" or "_s);
}

}

void FoldMergedRows(const ClockStatsState &state, QProgressBar *bar)
{
    Database &db = DBConn();
    const QString op = loginUser();
    QStringList ms;
    for (int n = 0; n < ClockStatsState::kColumns; ++n)
        ms << u"M%1"_s.arg(n);
    Transaction tx;
    db.exec(u"Delete From RptAllSum Where UserCode=? or UserCode=?"_s, {op + u"HB"_s, u"Day"_s + op + u"HB"_s});
    Recordset rows = db.query(u"Select ID,UserCode,PriceID,PriceName,BillDate,ModiTime,%1 From RptAllSum"
                              " Where UserCode=? or UserCode=? Order By ID"_s.arg(ms.join(u',')),
                              {op, u"Day"_s + op});
    if (rows.isEmpty()) {
        tx.commit();
        return;
    }
    if (bar) {
        bar->setMaximum(std::max(rows.recordCount(), 1));
        bar->setValue(0);
        bar->show();
    }
    PreparedStatement update(db, u"Update RptAllSum Set ItemName=? Where ID=?"_s);
    PreparedStatement insert(db, u"Insert Into RptAllSum (UserCode,PriceID,PriceName,BillDate,ModiTime,ItemName)"
                                 " Values (?,?,?,?,?,?)"_s);
    const int first = rows.fieldIndex(u"M0"_s);
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QStringList pieces = FoldEntries(RowEntries(state, [&](int n) { return rows.value(first + n).toDouble(); }));
        update.run({pieces.first(), rows.value(u"ID"_s)});
        for (int i = 1; i < pieces.size(); ++i)
            insert.run({rows.text(u"UserCode"_s) + u"HB"_s, rows.value(u"PriceID"_s), rows.value(u"PriceName"_s),
                        rows.value(u"BillDate"_s), rows.value(u"ModiTime"_s), pieces.at(i)});
        if (bar)
            bar->setValue(bar->value() + 1);
    }
    tx.commit();
}

void PrintMergedStatistics(QWidget *window, const ClockStatsState &state, QProgressBar *bar, const QString &caption)
{
    const QString op = loginUser();
    const auto failed = [&](const QString &text) {
        if (bar)
            bar->hide();
        Messages::error(window, ReportText::PrintError, text, caption);
    };
    try {
        if (DBConn().query(u"Select ID From RptAllSum Where UserCode=? or UserCode=?"_s, {op, u"Day"_s + op}).isEmpty())
            return;
        FoldMergedRows(state, bar);
        ReportEngine report;
        placeColumns(report, state, [&state](int n) {
            return !state.captions[size_t(n)].isEmpty() && state.printed[size_t(n)] && state.isFormula[size_t(n)];
        }, state.title);
        report.setTemplate(ReportEngine::templatePath(u"EmpSumZS_HB.rpt"_s));
        if (!ReportEngine::templateExists(report.templateFile())) {
            failed(ReportText::missingTemplate(ReportText::NotFoundCannotPrint, report.templateFile()));
            return;
        }
        report.setSelectionFormula(ownerIs({op, u"Day"_s + op, op + u"HB"_s, u"Day"_s + op + u"HB"_s}));
        // the day rows repeat the period's rows day by day: the totals add the period's rows only
        report.setFormula(kTotalOwnerSlot, u"TotalOwner="_s + formulaText(op));
        report.preview(window);
        if (state.dayMode && Messages::question(window, u"是否还要打印日明细表？"_s, caption)) {
            report.setFormula(108, u"SumTitle="_s + formulaText(state.title + u" (日明细表)"_s));
            report.setSelectionFormula(ownerIs({u"Day"_s + op, u"Day"_s + op + u"HB"_s}));
            report.setFormula(kTotalOwnerSlot, u"TotalOwner="_s + formulaText(u"Day"_s + op));
            headDays(report);
            report.preview(window);
        }
    } catch (const DbError &e) {
        failed(e.text());
        return;
    } catch (const NothingPrinted &e) {
        if (bar)
            bar->hide();
        Messages::info(window, e.text(), caption);
        return;
    } catch (const ReportError &e) {
        failed(e.text());
        return;
    }
    if (bar)
        bar->hide();
}

}
