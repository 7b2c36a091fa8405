#include "frmSet_Payment.h"

#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"

#include <QLabel>
#include <QMetaObject>
#include <QToolBar>

namespace {
const QString kCode = QStringLiteral("代码");
const QString kKind = QStringLiteral("类别");
const QString kRate = QStringLiteral("兑换率");
const QString kRoles = QStringLiteral("允许结帐的权限列表");
}

frmSet_Payment::frmSet_Payment(QWidget *parent) : FunctionWindow(QStringLiteral("设置付款方式"), parent)
{
    toolBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kCode, QStringLiteral("PayMentCode")),
        GridColumn(QStringLiteral("名称"), QStringLiteral("PayMentName")),
        GridColumn(kKind, QStringLiteral("PayMentType"))
            .values({{0, QStringLiteral("收入项")}, {1, QStringLiteral("抵扣项")}})
            .dropDown()
            .allowEmpty(),
        GridColumn(kRate, QStringLiteral("ExchangeRate")),
        GridColumn(QStringLiteral("禁止收银选择"), QStringLiteral("Use_Disabled")).checkBox(),
        GridColumn(kRoles, QStringLiteral("RoleList")).values({}).locked().button(),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("操作时间"), QStringLiteral("ModiTime")).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->onColumnSetup([this] { fillRoleListNames(); });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &) { writeAtOnce(); });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该记录?")); });
    m_grid->column(kRoles).onButton([this] { openRolePicker(); });
    setRecordCounter(m_grid);

    m_roles = new PickListPanel(this);
    m_roles->addList(kRoles, u',', true);
    m_roles->setStampOnConfirm(false);
    m_roles->onConfirmed([this] { fillRoleListNames(); });
    resize(760, 420);

    Recordset rs = DBConn().queryEditable(QStringLiteral("Select * From PayMents Order By PayMentCode"),
                                          QStringLiteral("PayMents"), QStringLiteral("PayMentCode"));
    if (rs.isEmpty()) {
        DBConn().exec(QStringLiteral("Insert Into PayMents(PayMentCode,PayMentName) values ('A','现金')"));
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
    Recordset roles = DBConn().query(QStringLiteral("Select RoleId,RoleName From Roles"));
    for (roles.moveFirst(); !roles.eof(); roles.moveNext())
        names.insert(roles.value(QStringLiteral("RoleId")).toLongLong(), roles.text(QStringLiteral("RoleName")));
    QList<GridValueItem> items;
    Recordset copy = rows.clone();
    for (copy.moveFirst(); !copy.eof(); copy.moveNext()) {
        const QString list = copy.text(QStringLiteral("RoleList"));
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
        // an emptied kind is Null at once, stamped, and the grid's own edit is dropped
        Recordset &rs = m_grid->recordset();
        rs.setValue(QStringLiteral("PayMentType"), QVariant());
        rs.setValue(QStringLiteral("UserCode"), g().LoginUserCode);
        rs.setValue(QStringLiteral("ModiTime"), GetServerTime());
        try {
            rs.update();
        } catch (const DbError &err) {
            Messages::critical(this, err.text(), windowTitle());
            QMetaObject::invokeMethod(this, [this] { m_grid->requery(); }, Qt::QueuedConnection);
        }
        e.cancel = true;
        return;
    }
    const bool noRate = e.caption == kRate ? e.newValue.toString().isEmpty() : m_grid->text(kRate).isEmpty();
    if (noRate)
        m_grid->setValue(kRate, 1);
    m_grid->operatorStamp();
}

void frmSet_Payment::writeAtOnce()
{
    // a refused write is reported; the row then shows what is stored
    if (!m_grid->writeRowAt(m_grid->currentRow())) {
        const int row = m_grid->currentRow();
        QMetaObject::invokeMethod(this, [this, row] {
            m_grid->recordset().discardChanges();   // reported once; not written again on the requery
            m_grid->requery();
            if (row >= 0 && row < m_grid->rowCount())
                m_grid->setCurrentRow(row);
        }, Qt::QueuedConnection);
    }
}

void frmSet_Payment::openRolePicker()
{
    if (m_grid->currentRow() < 0 || m_grid->text(kCode).isEmpty())
        return;
    m_roles->fill(0, GridValues::codedFromQuery(QStringLiteral("Select RoleId,RoleName From Roles Order By RoleId"),
                                                QStringLiteral("  ")));
    m_roles->setListLabel(0, kRoles);
    m_roles->open(m_grid, kRoles, PickListPanel::Centred);
}
