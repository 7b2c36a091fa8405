/*
 * Sets up the shared tips window for XiaoFei_Company, without the technician and remark fields and
 * sorted by receipt time, and ties the inherited actions to its tools.
 */
#include "checkoutreports/frmCompany_XiaoFei_Query.h"

using namespace Qt::StringLiterals;

frmCompany_XiaoFei_Query::frmCompany_XiaoFei_Query(QWidget *parent)
    : TipsQueryWindow({u"查询公司小费"_s, u"XiaoFei_Company"_s, false, u"XiaoFei_Company.RecvTime"_s, u"公司小费一览表"_s}, parent)
{
    setObjectName(u"frmCompany_XiaoFei_Query"_s);
    addTool(u"view"_s, u"查  询"_s, [this] { QueryTips(); });
    addTool(u"print"_s, u"   打  印   "_s, [this] { previewGrid(); });
    addTool(u"paylist"_s, u"结帐明细"_s, [this] { openCheckout(); });
    addTool(u"exit"_s, u"退  出"_s, [this] { close(); });
}
