// Times the front-desk queries over the busy demo month, each beside the best single query of the
// same rows or sums.
#include "BenchData.h"
#include "BenchResult.h"
#include "frontdesk/FrontDeskWindows.h"
#include "frontdesk/frmSumRequest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QPushButton>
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

const QDateTime MonthStart(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime MonthEnd(QDate(2025, 4, 1), QTime(7, 59, 59));
const QVariantList Period{MonthStart.toString(u"yyyy-MM-dd hh:mm:ss"_s), MonthEnd.toString(u"yyyy-MM-dd hh:mm:ss"_s)};

void requests()
{
    auto *w = new frmSumRequest;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    w->picker(0)->setDateTime(MonthStart);
    w->picker(1)->setDateTime(MonthEnd);
    const double listed = bestOf3([w] {
        w->ShowRequestDetail();
        QApplication::processEvents();
    });
    const double bare = bestOf3([] {
        DBConn().query(u"Select * From Request_Service where Request_ModiTime>=? and Request_ModiTime<=? "
                       "Order By ID Desc"_s,
                       Period);
    });
    std::printf("request list: %d rows, window %.1f ms, bare select %.1f ms\n", w->detailGrid()->rowCount(),
                listed * 1000, bare * 1000);
    benchResult("frontdesk_request_list", listed, bare > 0 ? listed / bare : 0.0, 3.0);

    const double summed = bestOf3([w] {
        w->BuildRequestSummary();
        QApplication::processEvents();
    });
    const double sums = bestOf3([] {
        DBConn().query(u"Select Request_UserCode,PriceId,sum(ItemNum),sum(ItemMoney) From Request_Service "
                       "where COALESCE(PriceId,'')<>'' and Request_ModiTime>=? and Request_ModiTime<=? "
                       "Group by Request_UserCode,PriceId Order By Request_UserCode,PriceId"_s,
                       Period);
    });
    std::printf("request summary: %d rows, window %.1f ms, bare sums %.1f ms\n", w->summaryGrid()->rowCount(),
                summed * 1000, sums * 1000);
    benchResult("frontdesk_request_summary", summed, sums > 0 ? summed / sums : 0.0, 3.0);
    delete w;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerFrontDeskWindows();
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    requests();
    return 0;
}
