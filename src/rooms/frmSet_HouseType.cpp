#include "frmSet_HouseType.h"

#include "core/data/Database.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

#include <QStatusBar>
#include <QToolBar>

namespace {
const QString kCode = QStringLiteral("房间类型代码");
const QString kName = QStringLiteral("房间类型名称");
const QString kColor = QStringLiteral("位置描述或颜色");
const QString kFees = QStringLiteral("房费定义");
const QString kBedFee = QStringLiteral("床位费定义");
}

frmSet_HouseType::frmSet_HouseType(QWidget *parent) : FunctionWindow(QStringLiteral("设置房间类型"), parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kCode, QStringLiteral("HouseType")),
        GridColumn(kName, QStringLiteral("TypeName")),
        GridColumn(kColor, QStringLiteral("Addr")).button(),
        GridColumn(kFees).locked().button(),
        GridColumn(kBedFee).locked().button(),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("修改日期"), QStringLiteral("ModiTime")).format(QStringLiteral("yy-MM-dd hh:mm")).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true, false);
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该记录?")); });
    m_grid->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column != m_grid->columnIndex(kColor))
            return;
        if (const auto c = ColorChoice::colorOfText(m_grid->textAt(row, kColor)))
            s.background = *c;
    });
    m_grid->column(kColor).onButton([this] { chooseColor(); });
    m_grid->column(kFees).onButton([this] { showFees(QStringLiteral("frmHouseType_Price")); });
    m_grid->column(kBedFee).onButton([this] { showFees(QStringLiteral("frmHouseType_Bed_Price")); });
    resize(720, 420);

    const QString key = DBConn().columnExists(QStringLiteral("HouseTypes"), QStringLiteral("ID"))
                            ? QStringLiteral("ID")
                            : QStringLiteral("HouseType");
    m_grid->setRecordset(DBConn().queryEditable(QStringLiteral("Select * From HouseTypes Order By HouseType"),
                                                QStringLiteral("HouseTypes"), key));
}

void frmSet_HouseType::chooseColor()
{
    if (m_grid->currentRow() < 0 && !m_grid->isOnNewRowLine())
        return;
    const QString text = m_grid->isOnNewRowLine() ? QString() : m_grid->text(kColor);
    if (!text.isEmpty())
        m_color.setColor(int(TextUtil::leadingNumber(text)));
    // a cancelled dialog leaves the cell as it was
    const auto chosen = m_color.choose(this);
    if (!chosen)
        return;
    if (m_grid->currentRow() >= 0) {
        m_grid->setValue(kColor, QString::number(*chosen));   // no stamp; written when the row is left
    } else {
        // on the new-row line the colour starts a new row
        const QModelIndex at = m_grid->view()->currentIndex();
        m_grid->model()->setData(m_grid->model()->index(at.row(), m_grid->columnIndex(kColor)), QString::number(*chosen),
                                 Qt::EditRole);
    }
}

void frmSet_HouseType::showFees(const QString &window)
{
    if (m_grid->currentRow() < 0 || m_grid->text(kCode).isEmpty())
        return;
    Windows::showWith(window, m_grid->value(kCode).toString(), m_grid->value(kName).toString(), Windows::NoReply,
                      Windows::Modal);
}
