#include "frmEmpGongZi_TCEdit.h"

#include "frmEmpGongZi_List.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "core/data/PrivateProfile.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
const QString kList = u"提成项目列表"_s;
}

frmEmpGongZi_TCEdit::frmEmpGongZi_TCEdit(QWidget *parent) : FormWindow(u"更改提成记录"_s, parent)
{
    setObjectName(u"frmEmpGongZi_TCEdit"_s);
    m_item = addField(u"项目"_s, new QComboBox);
    m_item->setEditable(true);
    m_qty = addField(u"数量"_s, new QLineEdit);
    m_rate = addField(u"提成单价"_s, new QLineEdit);
    addButton(u"确 认"_s, [this] { confirm(); });
    addButton(u"退 出"_s, [this] { close(); });

    const QString value = TrimNullStr(CutByteLen(PrivateProfile::getString(kList, kList, QString()), 299));
    // the key stands in the file for the operator to fill; an unwritable file only leaves the list empty
    if (value.isEmpty())
        PrivateProfile::writeString(kList, kList, QString());
    for (const QString &piece : value.split(u','))
        if (!piece.isEmpty())
            m_item->addItem(piece);
    if (auto *sheet = qobject_cast<frmEmpGongZi_List *>(Windows::instance(u"frmEmpGongZi_List"_s))) {
        DataGrid *grid = sheet->grid();
        m_item->setEditText(grid->text(u"项目"_s));
        m_qty->setText(grid->text(u"改后数量"_s));
        m_rate->setText(grid->text(u"提成单价"_s));
        m_row = grid->value(u"ID"_s).toInt();
        m_subTable = sheet->selectedSubTable();
    }
}

void frmEmpGongZi_TCEdit::confirm()
{
    const QString item = m_item->currentText();
    const auto qty = Money::fromText(m_qty->text().trimmed());
    const auto rate = Money::fromText(m_rate->text().trimmed());
    QString refusal;
    if (item.isEmpty())
        refusal = u"项目不能为空"_s;
    else if (!qty)
        refusal = u"数量应为数字"_s;
    else if (!rate)
        refusal = u"提成单价应为数字"_s;
    else if (!(*qty > Money()))
        refusal = u"数量应大于零！"_s;
    else if (!(*rate > Money()))
        refusal = u"提成单价应大于零！"_s;
    else if (item.contains(u'\''))
        refusal = u"技师号或项目名不能包括  ' 号"_s;
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    // a sub-table locked since the box was ticked keeps its rows
    try {
        const QVariant holder = DBConn().scalar(u"select LockUserCode from EmpGongZi_Bills where ID=?"_s, {m_subTable});
        if (!holder.isNull()) {
            info(u"该子表已被加锁，不允许修改。"_s);
            return;
        }
    } catch (const DbError &e) {
        errorBox(u"保存提成记录出错"_s, e.text());
        return;
    }
    if (!ask(u"是否确认当前的保存？"_s))
        return;
    if (!attempt(u"保存提成记录出错"_s, [&] {
            DBConn().exec(u"update EmpGongZi_OrderList set PriceName=?, ChangeItemNum=?, EmpSumPrice=?, EmpSumMoney=? "
                          "where ID=?"_s,
                          {item, qty->toVariant(), rate->toVariant(), rate->times(*qty).toVariant(), m_row});
        }))
        return;
    close();
}
