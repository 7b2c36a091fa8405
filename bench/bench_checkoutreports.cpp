// Times the checkout reports over the busy demo month: the ticked payment panel stepped through
// checkout rows, beside the bare section reads of the same checkouts.
#include "BenchData.h"
#include "BenchResult.h"
#include "checkoutreports/CheckoutPaymentPanel.h"
#include "checkoutreports/CheckoutReportWindows.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// the best of three runs, in seconds
double bestOf3(const std::function<void()> &f)
{
    double b = 1e9;
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        t.start();
        f();
        b = std::min(b, double(t.nsecsElapsed()) / 1e9);
    }
    return b;
}

void paymentPanel()
{
    constexpr int Steps = 1000;
    auto *w = new FunctionWindow(u"结帐情况"_s);
    DataGrid *grid = w->addGrid();
    grid->setColumns({GridColumn(u"BillID"_s, u"BillID"_s)});
    grid->setReadOnly();
    // checkouts spread over the month, the card and tip ones among them
    grid->setRecordset(DBConn().query(u"select BillID from Bills where BillID % 50 = 0 order by BillID"_s));
    auto *panel = new CheckoutPaymentPanel(w, true);
    grid->onRowChange([grid, panel](int) { panel->FillPaymentPanel(grid->value(u"BillID"_s).toLongLong()); });
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    panel->checkBox()->setChecked(true);
    const int n = std::min(Steps, grid->rowCount());
    std::vector<qint64> ids;
    for (int r = 0; r < n; ++r)
        ids.push_back(grid->valueAt(r, u"BillID"_s).toLongLong());
    const double stepped = bestOf3([grid, n] {
        for (int r = 0; r < n; ++r)
            grid->setCurrentRow(r);
    });
    static const char *sections[] = {
        "Select RecvUser,RecvTime,ContractID From Bills Where BillID=?",
        "Select * From Bills_Currency Where BillID=? Order By PaymentCode",
        "Select * From XiaoFei where BillId=? order by EmpCode,PaymentCode",
        "Select * From XiaoFei_Company where BillId=? Order By PaymentCode",
        "Select * From Card_UseList Where BillID=? Order By CardNo",
        "Select * From Card_Item_UseList Where BillID=? Order By CardNo,PriceType,PriceID",
        "Select * From Hand_Deposit_RecvList where BillId=? Order By HandCode,PaymentCode",
    };
    const double bare = bestOf3([&ids] {
        for (qint64 id : ids)
            for (const char *sql : sections)
                DBConn().query(QString::fromLatin1(sql), {id});
    });
    const double mean = stepped / n, bareMean = bare / n;
    std::printf("payment panel: %d checkouts, %.2f ms a rebuild, bare section reads %.2f ms\n", n, mean * 1000,
                bareMean * 1000);
    benchResult("checkoutreports_payment_panel", mean, bareMean > 0 ? mean / bareMean : 0.0, 3.0);
    delete w;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCheckoutReportsWindows();
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    paymentPanel();
    return 0;
}
