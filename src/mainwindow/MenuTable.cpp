#include "MenuTable.h"

#include "core/data/Globals.h"

using namespace Qt::StringLiterals;

namespace MenuTable {
namespace {
Entry top(const char *control, const QString &caption, bool shown, bool governed)
{
    Entry e;
    e.kind = Kind::Top;
    e.control = control;
    e.caption = caption;
    e.shownAtStart = shown;
    e.governed = governed;
    return e;
}
Entry item(const char *control, const QString &caption, const char *opens, Open how,
           Arg arg = Arg::None, const QString &value = QString())
{
    Entry e;
    e.kind = Kind::Item;
    e.control = control;
    e.caption = caption;
    e.opens = opens;
    e.how = how;
    e.arg = arg;
    e.argValue = value;
    return e;
}
Entry sep(const char *control)
{
    Entry e;
    e.kind = Kind::Separator;
    e.control = control;
    e.caption = u"-"_s;
    return e;
}
Entry command(const char *control, const QString &caption)
{
    Entry e;
    e.kind = Kind::Command;
    e.control = control;
    e.caption = caption;
    return e;
}

std::vector<Entry> build()
{
    return {
    top("mnustastic", u"查询统计"_s, true, true),
    item("rptCenter_Order", u"综合查询开单情况(原始单)"_s, "frmQuery_Center_Orders", Open::NonModal),
    item("rptCancel_Center_Orders", u"减钟明细查询"_s, "frmQuery_Cancel_CO", Open::NonModal),
    sep("mnuQuery_Line1"),
    item("rptOrder", u"结帐单明细表"_s, "frmRptOrder", Open::NonModal),
    item("rptBill", u"结帐情况明细表"_s, "frmRptBill", Open::NonModal),
    sep("mnuQuery_Line2"),
    item("rptBill_Cancel", u"查询结帐撤消单据"_s, "frmRptBill_Cancel", Open::NonModal),
    sep("mnuQuery_Line3"),
    item("RptSold", u"结帐情况分项目统计表"_s, "frmRptSold", Open::NonModal, Arg::ReportKind, u"RepSold"_s),
    item("rptMonth", u"营业情况简明统计表"_s, "frmRptEmpSum", Open::NonModal),
    item("rptRecvMonth", u"营业情况月报表"_s, "frmRptRecvMonth", Open::Modal),
    item("rptSum_Multi_Time", u"分时段统计营业情况图表"_s, "frmRptSum_Multi_Time", Open::NonModal),
    sep("mnuQuery_Line4"),
    item("rptSumPrice_HD", u"按房间类别及项目部门统计"_s, "frmRptSumPrice_HD", Open::NonModal),
    item("rptSumPrice_AcDepart", u"项目明细统计表(入帐部门)"_s, "frmRptSumPrice_AcDepart", Open::NonModal),
    item("rptSumPrice_Group", u"项目明细统计表(团体)"_s, "frmRptSumPrice_Group", Open::NonModal),
    item("rptSumRequest", u"请求服务项目统计表"_s, "frmSumRequest", Open::NonModal),
    sep("mnuQuery_Line5"),
    item("mnuSumPayRecv", u"收银结算报表"_s, "frmRptPayRecv", Open::NonModal),
    sep("mnuQuery_Line6"),
    item("rptSumContract_ARList", u"合约单位挂帐明细表"_s, "frmRptSumContract_ARList", Open::NonModal),
    item("rptSumContract_Order", u"合约单位消费统计表"_s, "frmRptSumContract_Order", Open::NonModal),
    item("rptSumContract_SaleUser", u"合约单位销售人业绩统计表"_s, "frmRptSumContract_SaleUser", Open::NonModal),
    sep("mnuQuery_Line7"),
    item("mnuCompany_XiaoFei_Query", u"查询公司小费"_s, "frmCompany_XiaoFei_Query", Open::NonModal),
    sep("mnuQuery_Line8"),
    item("mnuQuery_HandSR_List", u"查询手牌收发明细"_s, "frmHandSR_List", Open::NonModal),
    sep("mnuQuery_Line9"),
    item("mnuQuery_BookingList", u"查询预约明细及汇总报表"_s, "frmQuery_BookingList", Open::NonModal),
    item("mnuQuery_LockOptLog", u"查询点排操作日志"_s, "frmQuery_LockOptLog", Open::NonModal),
    item("RptDianZhong_Analyse", u"点钟操作分析表"_s, "frmRptDianZhong_Analyse", Open::NonModal),
    sep("mnuQuery_Line10"),
    item("mnuQuery_EvaluateList", u"查询客户评价记录表"_s, "frmQuery_EvaluateList", Open::NonModal),
    sep("mnuQuery_Line11"),
    item("mnuQuery_Other_Orders", u"查询其它子系统结帐提交记录"_s, "frmQuery_OtherOrders", Open::NonModal),
    top("mnuEmployees", u"技师管理"_s, true, true),
    item("mnuEmp", u"登记技师基本信息"_s, "frmEmploy", Open::NonModal),
    item("mnuQEMp_OutJob", u"查询技师离职变动情况"_s, "frmEmpLoy_OutJob_List", Open::NonModal),
    sep("mnu2"),
    item("MnuLev", u"技师考勤管理"_s, "frmHoliday", Open::NonModal),
    item("mnuEmpQuery", u"查询技师请假借领物品等情况"_s, "frmQHoliday", Open::NonModal),
    sep("mnu2Line2"),
    item("mnuEmp_Penalty", u"技师罚款登记"_s, "frmEMP_Penalty", Open::NonModal, Arg::PenaltyMode, u"0"_s),
    item("mnuEmp_Reward", u"技师奖励登记"_s, "frmEMP_Penalty", Open::SecondInstance, Arg::PenaltyMode, u"1"_s),
    sep("mnu2Line3"),
    item("mnuEmp_SumZS", u"技师钟数统计表"_s, "frmEmp_SumZS", Open::NonModal),
    item("mnuEmp_Query_XiaoFei", u"技师小费查询"_s, "frmEmp_XiaoFei_Query", Open::NonModal),
    item("mnuEmpGongZi", u"技师提成管理"_s, "frmEmpGongZi", Open::NonModal),
    top("mnuEmployee", u"员工管理"_s, true, true),
    item("mnuECode", u"设置信息代码"_s, "A_Code", Open::NonModal),
    sep("mnuELine1"),
    item("mnuEAdd_Edit", u"员工入职及变更登记"_s, "A_Employee", Open::NonModal, Arg::FormParam, u"Edit"_s),
    item("mnuEQuery", u"查询及统计各部门在职人员"_s, "A_Employee", Open::NonModal, Arg::FormParam, u"View"_s),
    sep("mnuELine2"),
    item("mnuEOutJob", u"员工离职登记"_s, "A_Employee", Open::NonModal, Arg::FormParam, u"Remove"_s),
    item("mnuEQuery_OutJob", u"查询及删除已离职人员"_s, "A_Employee", Open::NonModal, Arg::FormParam, u"RemoveView"_s),
    sep("mnuELine12"),
    item("mnuSEmp_Penalty", u"员工罚款登记"_s, "frmSEmp_Penalty", Open::NonModal, Arg::PenaltyMode, u"0"_s),
    item("mnuSEmp_Reward", u"员工奖励登记"_s, "frmSEmp_Penalty", Open::SecondInstance, Arg::PenaltyMode, u"1"_s),
    sep("mnuELine3"),
    item("mnuSEmp_Holiday", u"员工考勤登记"_s, "frm_SEmp_Holiday", Open::NonModal),
    sep("mnuELine4"),
    item("mnuEDay_Report", u"人事日报..."_s, "RepEmpday", Open::NonModal),
    item("mnuEMonth_Report", u"人事月报..."_s, "RepEmp", Open::NonModal),
    top("mnuCheckTitle", u"员工考勤及统计"_s, false, false),
    item("mnuCheck1", u"考勤规则"_s, nullptr, Open::None),
    item("mnuCheck2", u"设置班别"_s, nullptr, Open::None),
    item("mnuCheck3", u"设置轮班规律"_s, nullptr, Open::None),
    sep("mnuCheckLine1"),
    item("mnuCheck4", u"排班处理"_s, nullptr, Open::None),
    sep("mnuCheckLine2"),
    item("mnuCheck5", u"设置公众假期..."_s, nullptr, Open::None),
    item("mnuCheck6", u"设置特许考勤..."_s, nullptr, Open::None),
    sep("mnuCheckLine3"),
    item("mnuCheck7", u"设置个人出差休假请假"_s, nullptr, Open::None),
    item("mnuCheck8", u"设置员工加班"_s, nullptr, Open::None),
    sep("mnuCheckLine4"),
    item("mnuCheck9", u"设置员工调班"_s, nullptr, Open::None),
    item("mnuCheck10", u"设置特定班别的上下班时间"_s, nullptr, Open::None),
    sep("mnuCheckLine5"),
    item("mnuCheck11", u"按日考勤统计及汇总"_s, nullptr, Open::None),
    item("mnuCheck12", u"按月考勤统计"_s, nullptr, Open::None),
    sep("mnuCheckLine6"),
    item("mnuCheck13", u"打印原始签到记录"_s, nullptr, Open::None),
    top("mnuECom", u"员工薪资管理"_s, true, true),
    item("mnuECom_Item", u"设定薪资项目"_s, "B_S_Item", Open::NonModal),
    sep("mnuEComLine1"),
    item("mnuECom_Mark", u"生成员工薪资表"_s, "B_Procedure", Open::NonModal),
    sep("mnuEComLine2"),
    item("mnuECom_OutItem", u"设置输出薪资表项目"_s, "report_item", Open::NonModal, Arg::SalaryPresetsCleared),
    item("mnuECom_OutReport", u"输出薪资报表"_s, "B_S_Out", Open::NonModal),
    top("mnuGroups", u"团体管理"_s, true, true),
    item("mnuGroup_Guest", u"登记团体资料"_s, "frmGroup_Guest", Open::NonModal),
    item("mnuGroup_PriceTemplate", u"设置团体消费价格模板"_s, "frmGroup_PriceTemplate", Open::NonModal),
    sep("mnuGroup_Line1"),
    item("mnuGroup_Booking", u"团体预约登记"_s, "frmGroup_Booking", Open::NonModal),
    sep("mnuGroup_Line2"),
    item("mnuGroup_Query", u"查询团体消费情况及提成操作"_s, "frmGroup_Query", Open::NonModal),
    item("mnuGroup_Query_TCPay", u"查询团体提成支付明细"_s, "frmGroup_TCPay_List", Open::NonModal),
    top("mnuCards", u"贵宾卡管理"_s, true, true),
    item("mnuCardType", u"贵宾卡类型设置"_s, "frmCard_Type", Open::Modal),
    sep("mnuCardsLine1"),
    item("mnuCard", u"登记发行贵宾卡"_s, "frmCard", Open::ClosedFirst, Arg::FormParam, u"Edit"_s),
    item("mnuCardChange", u"更改贵宾卡金额及项目"_s, "frmCard_ChangeMoney", Open::NonModal),
    item("mnuCardDelLost", u"删除已挂失的贵宾卡资料"_s, "frmCard_DelLost", Open::NonModal),
    sep("mnuCardsLine2"),
    item("mnuCard_AC_Template", u"定义贵宾卡充值模板"_s, "frmCard_AC_Template", Open::Modal),
    item("mnuCard_JFExchange_Template", u"定义贵宾卡积分兑换模板"_s, "frmCard_JFExchange_Template", Open::Modal),
    sep("mnuCardsLine3"),
    item("mnuCardQuery", u"查询贵宾卡基本信息"_s, "frmCard", Open::ClosedFirst, Arg::FormParam, u"Query"_s),
    sep("mnuCardsLine4"),
    item("munCard_Clear", u"贵宾卡初始化"_s, "frmCard_Clear", Open::Modal),
    sep("mnuCardsLine5"),
    item("mnuCard_AcList", u"查询贵宾卡发行/充值"_s, "frmCard_ACList", Open::NonModal),
    item("mnuCardQuery_QianKuan", u"查询贵宾卡欠款记录"_s, "frmCard_QueryQianKuan", Open::NonModal),
    item("mnuCardQuery_UseList", u"查询贵宾卡变更记录"_s, "frmCardHis", Open::NonModal),
    item("mnuCard_ItemUseList", u"查询贵宾卡项目使用情况"_s, "frmCard_Item_UseList", Open::NonModal),
    item("mnuCardQuery_JFExchange", u"查询贵宾卡积分兑换记录"_s, "frmCard_JFExchange_QueryList", Open::NonModal),
    sep("mnuCardsLine6"),
    item("mnuCard_SumUseTimes", u"贵宾卡近期使用情况分析表"_s, "frmCard_SumUseTimes", Open::NonModal),
    item("mnuCard_ErrorUse", u"贵宾卡异常使用分析表"_s, "frmCard_ErrorUse", Open::NonModal),
    item("mnuCard_SumSEBalance", u"贵宾卡余额变更分析表(期初/期末)"_s, "frmCard_SumSEBalance", Open::NonModal),
    item("mnuCard_SumAll", u"汇总统计贵宾卡余额消费记录"_s, "frmCard_CheckSum", Open::NonModal),
    sep("mnuCardsLine7"),
    item("mnuCard_Affirm", u"贵宾卡读卡确认"_s, "frmPayRead_Card", Open::Modal),
    top("mnuRC", u"贵宾卡共享"_s, true, true),
    item("mnuRC_LocalCardType", u"本地贵宾卡共享权限"_s, "frmRC_LocalCardType", Open::Modal),
    item("mnuRC_RemoteCardType", u"远程贵宾卡类型"_s, "frmRC_RemoteCardType", Open::Modal),
    sep("mnuRC_Line1"),
    item("mnuRC_QueryLocalOptList", u"查询本地操作记录"_s, "frmRC_LocalOptList", Open::NonModal),
    item("mnuRC_QueryRemoteOptList", u"查询远程操作记录"_s, "frmRC_RemoteOptList", Open::NonModal),
    sep("mnuRC_Line2"),
    item("mnuRC_WKSum", u"工作站对帐单统计表"_s, "frmRC_WKSum", Open::NonModal),
    top("mnuCoupon", u"优惠券管理"_s, false, true),
    item("mnuCoupon_Type", u"优惠券类型设置"_s, "frmCoupon_Type", Open::Modal),
    sep("mnuCoupon_Line1"),
    item("mnuCoupon_Manage", u"登记发行优惠券"_s, "frmCoupon", Open::NonModal),
    sep("mnuCoupon_Line3"),
    item("mnuCoupon_SellTemplate", u"定义优惠券出售模板"_s, "frmCoupon_SellTemplate", Open::Modal),
    top("mnuitemset", u"价目及基础参数设置"_s, true, true),
    item("mnuSetPrice", u"设置消费项目"_s, "frmSet_Price", Open::NonModal),
    item("mnuSet_PriceTicket", u"设置门票项目"_s, "frmSet_PriceTicket", Open::NonModal),
    item("mnuSet_PricePack", u"设置套餐项目"_s, "frmSet_PricePack", Open::NonModal),
    item("mnuSet_FreePricePack", u"设置减免项目套餐"_s, "frmSet_PriceFreePack", Open::NonModal),
    item("mnuSet_PriceLeast", u"设置最低消费"_s, "frmSet_PriceLeast", Open::NonModal),
    item("mnuSet_PriceService", u"设置服务费及其它附加费用"_s, "frmSet_PriceService", Open::NonModal),
    item("mnuSet_PriceStay_OverTime", u"设置逗留或离开超时的附加费用"_s, "frmSet_PriceStay_OverTime", Open::NonModal),
    item("mnuSet_PriceXiuXiFei", u"设置休息费"_s, "frmSet_PriceXiuXiFei", Open::NonModal),
    item("mnuMTPrice", u"分时段优惠价目设置"_s, "frmMulti_Time", Open::NonModal),
    sep("mnuitemset_Line1"),
    item("mnuSet_Payment", u"设置付款方式"_s, "frmSet_Payment", Open::NonModal),
    sep("mnuitemset_Line2"),
    item("mnuSet_Houses", u"设置房间"_s, "frmSet_Houses", Open::NonModal),
    item("mnuSet_HouseOtherStatus", u"设置房间其它状态"_s, "frmSet_HouseOtherStatus", Open::NonModal),
    item("mnuSet_HouseType_Pack", u"设置房间的套餐项目"_s, "frmSet_HouseType_Pack", Open::NonModal),
    item("mnuSet_HouseType_LeastMoney", u"设置房间的最低消费"_s, "frmSet_HouseType_LeastMoney", Open::NonModal),
    item("mnuSet_HouseTypeTime", u"设置房间计时项目"_s, "frmSet_HouseType_Time", Open::NonModal),
    item("mnuSet_HTimeSet", u"设置房间计时规则"_s, "frmSet_HTSet", Open::NonModal),
    item("mnuSet_HouseAuto", u"设置房间刷卡自动开单项目"_s, "frmSet_HouseType_Auto", Open::NonModal),
    sep("mnuitemset_Line3"),
    item("mnuSet_HandKeys", u"设置手牌"_s, "frmSet_HandKeys", Open::NonModal),
    sep("mnuitemset_Line4"),
    item("mnuSet_EmpJobKind", u"设置技师工种"_s, "frmSet_EmpJobKind", Open::NonModal),
    item("mnuSet_EmpWorkSele", u"设置技师上钟类别"_s, "frmSet_WorkSele", Open::NonModal),
    sep("mnuitemset_Line5"),
    item("mnuSet_Contract", u"合约单位"_s, "frmSet_Contract", Open::NonModal),
    sep("mnuitemset_Line6"),
    item("mnuSet_Place", u"设置其它地点信息"_s, "frmSet_Place", Open::NonModal),
    sep("mnuitemset_Line7"),
    item("mnuDepart_Edit", u"设置部门"_s, "A_Department", Open::NonModal),
    item("mnusys", u"设置系统参数"_s, "Sys_Setup", Open::NonModal),
    top("mnuOperator", u"操作员管理"_s, true, true),
    item("mnuUser", u"操作员表维护"_s, "frmUsers", Open::Modal),
    sep("mnu61"),
    item("mnuRight", u"权限表维护"_s, "frmRoles", Open::NonModal),
    item("mnuBgManager", u"后台管理员权限设置"_s, "frmBgManagerRolse", Open::NonModal),
    sep("mnu62"),
    item("mnuLog", u"用户登录信息"_s, "frmUserLog", Open::NonModal),
    top("mnuHelps", u"帮助"_s, false, false),
    item("mnuHelpsAbout", u"关于本系统(&A) "_s, "frmAbout", Open::NonModal),
    command("mnuExit", u"退出(&X)"_s),
    };
}
}

const std::vector<Entry> &entries()
{
    static const std::vector<Entry> all = build();
    return all;
}

QStringList governedTopMenus()
{
    // the order in which the rights settle them
    return {u"查询统计"_s, u"技师管理"_s, u"员工管理"_s, u"员工薪资管理"_s, u"团体管理"_s,
            u"贵宾卡管理"_s, CardShareMenu, u"价目及基础参数设置"_s, CouponMenu, OperatorMenu};
}

QStringList itemCaptions(const QString &topCaption)
{
    QStringList out;
    bool inside = false;
    for (const Entry &e : entries()) {
        if (e.kind == Kind::Top || e.kind == Kind::Command)
            inside = e.kind == Kind::Top && e.caption == topCaption;
        else if (inside && e.kind == Kind::Item)
            out << e.caption;
    }
    return out;
}

const Entry *find(const QString &caption)
{
    for (const Entry &e : entries())
        if (e.kind != Kind::Separator && e.caption == caption)
            return &e;
    return nullptr;
}

void applyArgument(const Entry &e)
{
    switch (e.arg) {
    case Arg::None: break;
    case Arg::FormParam: g().FormParam = e.argValue; break;
    case Arg::PenaltyMode: g().PenaltyMode = e.argValue.toShort(); break;
    case Arg::ReportKind: g().ReportKind = e.argValue; break;
    case Arg::SalaryPresetsCleared:
        g().SalaryHandoffText.clear();
        g().PrintSelection.clear();
        break;
    }
}

}
