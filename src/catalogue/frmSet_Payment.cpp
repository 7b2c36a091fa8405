#include "frmSet_Payment.h"

#include "core/data/TextUtil.h"

#include <QLabel>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kPaymentCode = u"代码"_s;
const QString kKind = u"类别"_s;
const QString kRate = u"兑换率"_s;
const QString kRoles = u"允许结帐的权限列表"_s;
}

frmSet_Payment::frmSet_Payment(QWidget *parent) : FunctionWindow(u"设置付款方式"_s, parent)
{
    toolBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kPaymentCode, u"PayMentCode"_s),
        GridColumn(u"名称"_s, u"PayMentName"_s),
        GridColumn(kKind, u"PayMentType"_s)
            .values({{0, u"收入项"_s}, {1, u"抵扣项"_s}})
            .dropDown()
            .allowEmpty(),
        GridColumn(kRate, u"ExchangeRate"_s),
        GridColumn(u"禁止收银选择"_s, u"Use_Disabled"_s).checkBox(),
        GridColumn(kRoles, u"RoleList"_s).values({}).locked().button(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->onColumnSetup([this] { fillRoleListNames(); }, DataGrid::SetupRuns::EveryLoad);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { writeAtOnce(); });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该记录?"_s); });
    m_grid->column(kRoles).onButton([this] { openRolePicker(); });
    setRecordCounter(m_grid);

    m_roles = new PickListPanel(this);
    m_roles->addList(kRoles, u',', true);
    m_roles->setStampOnConfirm(false);
    m_roles->onConfirmed([this] { fillRoleListNames(); });
    resize(760, 420);

    Recordset rs = DBConn().queryEditable(u"Select * From PayMents Order By PayMentCode"_s,
                                          u"PayMents"_s, u"PayMentCode"_s);
    if (rs.isEmpty()) {
        DBConn().exec(u"Insert Into PayMents(PayMentCode,PayMentName) values ('A','现金')"_s);
        rs.requery();
    }
    m_grid->setRecordset(rs);
}

void frmSet_Payment::fillRoleListNames()
{
    m_grid->clearValueItems(kRoles);
    const Recordset &rows = m_grid->recordset();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    QHash<qint64, QString> names;
    Recordset roles = DBConn().query(u"Select RoleId,RoleName From Roles"_s);
    for (roles.moveFirst(); !roles.eof(); roles.moveNext())
        names.insert(roles.value(u"RoleId"_s).toLongLong(), roles.text(u"RoleName"_s));
    QList<GridValueItem> items;
    Recordset copy = rows.clone();
    for (copy.moveFirst(); !copy.eof(); copy.moveNext()) {
        const QString list = copy.text(u"RoleList"_s);
        if (list.isEmpty())
            continue;
        QStringList shown;
        for (const QString &piece : list.split(u',', Qt::SkipEmptyParts)) {
            const auto it = names.constFind(qint64(TextUtil::leadingNumber(piece)));
            if (it != names.constEnd())
                shown << *it;
        }
        items.append({list, shown.join(u'/')});
    }
    m_grid->setValueItems(kRoles, items);
}

void frmSet_Payment::beforeCellUpdate(GridCellUpdate &e)
{
    if (e.caption == kKind && e.newValue.toString().isEmpty()) {
        // an emptied kind is Null, stamped, and written at once (after the edit) like any other change
        e.newValue = QVariant();
        m_grid->operatorStamp();
        return;
    }
    const bool noRate = e.caption == kRate ? e.newValue.toString().isEmpty() : m_grid->text(kRate).isEmpty();
    if (noRate)
        m_grid->setValue(kRate, 1);
    m_grid->operatorStamp();
}

void frmSet_Payment::writeAtOnce()
{
    // a refused write is reported by the grid; the row stays pending, to be corrected or taken back
    m_grid->writeRowAt(m_grid->currentRow());
}

void frmSet_Payment::openRolePicker()
{
    if (m_grid->currentRow() < 0 || m_grid->text(kPaymentCode).isEmpty())
        return;
    m_roles->fill(0, GridValues::codedFromQuery(u"Select RoleId,RoleName From Roles Order By RoleId"_s,
                                                u"  "_s));
    m_roles->setListLabel(0, kRoles);
    m_roles->open(m_grid, kRoles, PickListPanel::Centred);
}
