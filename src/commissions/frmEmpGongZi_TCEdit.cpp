/*
 * Edits one existing commission row picked in the frmEmpGongZi_List window. The constructor fills
 * the item list from the system ini file, then remembers the row's ID, its sub-table and the grid,
 * and showRow() copies the row into the boxes. confirm() validates, checks the sub-table's lock,
 * asks, and writes through the grid's own recordset, or straight to the table by ID when the grid
 * is gone. The dialog closes only after a successful save.
 */
#include "frmEmpGongZi_TCEdit.h"

#include "frmEmpGongZi_List.h"

#include "commissions/SubTables.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "core/data/NumberRule.h"
#include "core/data/PrivateProfile.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
// One text serves as both section and key name in the ini file.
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

    QString why;
    // The stored list is cut to 299 bytes before it is split, so names beyond that length do not
    // reach the box.
    const QString value = TrimNullStr(CutByteLen(PrivateProfile::getString(kList, kList, QString(), PrivateProfile::sysIniPath(), &why), 299));
    // the key stands in the file for the operator to fill; a file that gives no settings or cannot be
    // written is told (once) and leaves the list empty
    QString error;
    if (!why.isEmpty())
        warning(why);
    else if (value.isEmpty() && !PrivateProfile::writeString(kList, kList, QString(), PrivateProfile::sysIniPath(), &error))
        warning(error);
    // Empty pieces are dropped: "A,,B" offers A and B.
    for (const QString &piece : value.split(u','))
        if (!piece.isEmpty())
            m_item->addItem(piece);
    m_record = std::make_unique<RecordSave>(this);
    if (auto *sheet = qobject_cast<frmEmpGongZi_List *>(Windows::instance(u"frmEmpGongZi_List"_s))) {
        m_sheet = sheet->grid();
        // The ID and sub-table are taken once, at opening, so a later move of the grid's current
        // row does not change which record is edited.
        m_row = m_sheet->value(u"ID"_s).toInt();
        m_subTable = sheet->selectedSubTable();
        showRow();
    }
}

void frmEmpGongZi_TCEdit::showRow()
{
    if (!m_sheet)
        return;
    // The row is found by ID and not by position, since a refresh may have moved it. It is made
    // current because the text() calls below read the current row.
    for (int r = 0; r < m_sheet->rowCount(); ++r)
        if (m_sheet->valueAt(r, u"ID"_s).toInt() == m_row) {
            m_sheet->setCurrentRow(r);
            break;
        }
    m_item->setEditText(m_sheet->text(u"项目"_s));
    m_qty->setText(m_sheet->text(u"改后数量"_s));
    m_rate->setText(m_sheet->text(u"提成单价"_s));
    m_record->shown();
}

void frmEmpGongZi_TCEdit::confirm()
{
    const QString item = m_item->currentText();
    // The whole trimmed text must be a number here. Both results are optionals, and the chain
    // below tests them before it dereferences them.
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
    else if (!Money::fromNumber(qty->toDouble() * rate->toDouble()))
        refusal = NumberRule::message(u"金额"_s, {NumberRule::Problem::TooLarge, {}, {}});   // before the question
    else if (item.contains(u'\''))
        refusal = u"技师号或项目名不能包括  ' 号"_s;
    else
        refusal = SubTables::manualRowRefusal(u"数量"_s, m_qty->text(), u"提成单价"_s, m_rate->text());
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    // a sub-table locked since the box was ticked keeps its rows
    try {
        // A null LockUserCode means unlocked. The check runs on the database at each confirmation,
        // and a failed read stops the save as a lock would.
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
            // m_sheet is a QPointer, so it turns null when the grid is destroyed while this dialog
            // is open.
            if (!m_sheet) {
                DBConn().exec(u"update EmpGongZi_OrderList set PriceName=?, ChangeItemNum=?, EmpSumPrice=?, EmpSumMoney=? "
                              "where ID=?"_s,
                              {item, qty->toVariant(), rate->toVariant(), rate->times(*qty).toVariant(), m_row});
                return;
            }
            // through the sheet's row as read: only what changed, and only while it holds what was read
            Recordset &rs = m_sheet->recordset();
            // Puts the recordset on the edited row before anything is set; a row no longer found
            // there is reported as a conflict instead of changing another one.
            if (!rs.find(u"ID=%1"_s.arg(m_row)))
                throw DbConflict(Recordset::conflictText());
            m_record->write(
                rs,
                [&] {
                    // the amount is worked out from the quantity and the rate as read
                    rs.checkRead(u"ChangeItemNum"_s);
                    // Without these two checks, changing the quantity from 2 to 3 at rate 10 would
                    // store the amount 30 beside a rate that someone else had meanwhile set to 12.
                    rs.checkRead(u"EmpSumPrice"_s);
                    rs.setValue(u"PriceName"_s, item);
                    rs.setValue(u"ChangeItemNum"_s, qty->toVariant());
                    rs.setValue(u"EmpSumPrice"_s, rate->toVariant());
                    rs.setValue(u"EmpSumMoney"_s, rate->times(*qty).toVariant());
                    rs.update();
                },
                [this] {
                    // Reloads the grid and fills the boxes again from the row as it now stands, so
                    // a further confirmation starts from fresh values.
                    m_sheet->refresh();
                    showRow();
                });
        }))
        return;
    close();
}
