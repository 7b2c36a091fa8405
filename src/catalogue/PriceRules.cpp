/*
 * Defines the item grid's columns and the rules applied before a cell edit is committed.
 * beforeCellUpdate reads and changes the row through Cells, filling defaults and derived values,
 * and answers with an Outcome. A refusal or a field to be nulled ends the rules early; otherwise
 * the row is stamped with time and operator at the end.
 */
#include "PriceRules.h"

#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace PriceRules {

// beforeCellUpdate compares editedColumn with fixed positions in this list (1 name, 2 sort number,
// 3 type, 5 standard price), so inserting or moving a column means changing those numbers too.
const QList<Column> &columns()
{
    static const QList<Column> cols = {
        {"项目代码", "PriceID"},
        {"项目名称", "PriceName"},
        {"排序号", "SortNO"},
        {"项目类别", "PriceType"},
        {"部门", "Depart_Name"},
        {"标准价", "Price"},
        {"会员价", "CardPrice"},
        {"团体价", "GroupPrice"},
        {"套票价", "FeePrice"},
        {"半个钟价", "HalfItem_Price"},
        {"每钟分钟数", "HourNum"},
        {"默认钟数", "WorkHour"},
        {"优惠价格组", "MTPriceGroup"},
        {"允许分时段优惠价格", "MTPriceEnable"},
        {"允许打折", "BrokeEnable"},
        {"允许修改项目金额", "ChPriceEnable"},
        {"允许提成", "TcEnable"},
        {"小工项目", "XiaoGongBL"},
        {"允许送达", "Deliver_Enabled"},
        {"禁止使用", "Use_Disabled"},
        {"标准价提成", "EmpSumPrice"},
        {"会员价提成", "CardPrice_Emp"},
        {"团体价提成", "GroupPrice_Emp"},
        {"套票价提成", "FeePrice_Emp"},
        {"员工提成", "EmpTempPrice"},
        {"固定小费", "XFMoney"},
        {"小费提成百分比", "XFP"},
        {"服务费百分比", "servicmoney"},
        {"积分", "JiFen"},
        {"适用技师工种", "RA08_FitEmpList"},
        {"优先排钟工种", "First_EmpList"},
        {"最大开单数量", "MaxNum"},
        {"允许操作的权限列表", "RoleList"},
        {"助记码", "HelpTxt"},
        {"操作员", "UserCode"},
        {"修改日期", "ModiTime"},
    };
    return cols;
}

// Answers -1 for a caption that is not in the list.
int columnIndex(const QString &caption)
{
    const auto &cols = columns();
    for (int i = 0; i < cols.size(); ++i)
        if (caption == QString::fromUtf8(cols.at(i).caption))
            return i;
    return -1;
}

Outcome beforeCellUpdate(Cells &row, int editedColumn, const Context &ctx)
{
    auto empty = [&](const char *caption) { return row.text(QString::fromUtf8(caption)).isEmpty(); };
    auto num = [&](const char *caption) { return TextUtil::leadingNumber(row.text(QString::fromUtf8(caption))); };
    auto set = [&](const char *caption, const QString &v) { row.setText(QString::fromUtf8(caption), v); };

    if (row.text(u"项目代码"_s).trimmed().isEmpty())
        return Outcome{Refusal{u"项目代码不能为空！"_s, QString()}, QString()};

    if (empty("默认钟数"))
        set("默认钟数", u"1"_s);

    if (editedColumn == 1) {
        const QString name = row.text(u"项目名称"_s);
        set("助记码", name.isEmpty() ? QString() : ctx.initials(name));
    }
    // Clearing the sort number or the type returns here, before the price defaults and the stamp
    // below.
    if (editedColumn == 2 && empty("排序号"))
        return Outcome{std::nullopt, u"SortNO"_s};
    if (editedColumn == 3 && empty("项目类别"))
        return Outcome{std::nullopt, u"PriceType"_s};

    // Taken before any price is filled, so one non-zero price among the three stops the copying. A
    // standard price of 100 with the others at 0 makes all three 100; with a member price of 80
    // nothing is copied.
    const bool othersZero = num("团体价") == 0 && num("会员价") == 0 && num("套票价") == 0;
    if (editedColumn == 5) {
        if (othersZero) {
            const QString price = row.text(u"标准价"_s);
            set("会员价", price);
            set("套票价", price);
            set("团体价", price);
        }
    } else {
        if (num("标准价") > 0 && othersZero) {
            const QString price = row.text(u"标准价"_s);
            set("会员价", price);
            set("套票价", price);
            set("团体价", price);
        }
        // Runs after the copy, so a blank price gets the standard price where that applies and 0
        // only otherwise.
        for (const char *c : {"标准价", "会员价", "团体价", "套票价"})
            if (empty(c))
                set(c, u"0"_s);
    }

    for (const char *c : {"员工提成", "固定小费", "小费提成百分比", "服务费百分比", "允许打折", "允许提成", "标准价提成",
                          "会员价提成", "团体价提成", "套票价提成", "每钟分钟数", "允许分时段优惠价格"})
        if (empty(c))
            set(c, u"0"_s);

    set("修改日期", ctx.serverTime());
    set("操作员", ctx.operatorCode);
    return Outcome{};
}

}
