/*
 * Sets up a contract report window by handing its base class a title and four captioned reports of
 * the Saler kind, the last one by item.
 */
#include "frmRptSumContract_SaleUser.h"

using namespace Qt::StringLiterals;

frmRptSumContract_SaleUser::frmRptSumContract_SaleUser(QWidget *parent)
    : ContractReportWindow(u"合约单位销售人业绩统计表"_s,
                           {
                            {u"汇总报表"_s, ContractReports::SalerSummary},
                            {u"付款方式汇总"_s, ContractReports::SalerPayments},
                            {u"帐单汇总表"_s, ContractReports::SalerBills},
                            {u"项目汇总表"_s, ContractReports::SalerItems}},
                           parent)
{
    setObjectName(u"frmRptSumContract_SaleUser"_s);
}
