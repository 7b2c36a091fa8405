/*
 * Sets up a contract report window by handing its base class a title and three captioned reports:
 * summary, payment methods and bills.
 */
#include "frmRptSumContract_Order.h"

using namespace Qt::StringLiterals;

frmRptSumContract_Order::frmRptSumContract_Order(QWidget *parent)
    : ContractReportWindow(u"合约单位消费统计表"_s,
                           {
                            {u"汇总报表"_s, ContractReports::Summary},
                            {u"付款方式汇总"_s, ContractReports::Payments},
                            {u"帐单汇总表"_s, ContractReports::Bills}},
                           parent)
{
    setObjectName(u"frmRptSumContract_Order"_s);
}
