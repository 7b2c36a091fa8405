#include "frmSet_HouseType.h"

#include "core/data/Database.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
const QString kHouseTypeCode = u"房间类型代码"_s;
const QString kName = u"房间类型名称"_s;
const QString kPlaceOrColor = u"位置描述或颜色"_s;
const QString kFees = u"房费定义"_s;
const QString kBedFee = u"床位费定义"_s;
}

frmSet_HouseType::frmSet_HouseType(QWidget *parent) : FunctionWindow(u"设置房间类型"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kHouseTypeCode, u"HouseType"_s),
        GridColumn(kName, u"TypeName"_s),
        GridColumn(kPlaceOrColor, u"Addr"_s).button(),
        GridColumn(kFees).locked().button(),
        GridColumn(kBedFee).locked().button(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"修改日期"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true, false);
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该记录?"_s); });
    m_grid->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column != m_grid->columnIndex(kPlaceOrColor))
            return;
        if (const auto c = ColorChoice::colorOfText(m_grid->textAt(row, kPlaceOrColor)))
            s.background = *c;
    });
    m_grid->column(kPlaceOrColor).onButton([this] { chooseColor(); });
    m_grid->column(kFees).onButton([this] { showFees(u"frmHouseType_Price"_s); });
    m_grid->column(kBedFee).onButton([this] { showFees(u"frmHouseType_Bed_Price"_s); });
    resize(720, 420);

    const QString key = DBConn().columnExists(u"HouseTypes"_s, u"ID"_s)
                            ? u"ID"_s
                            : u"HouseType"_s;
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From HouseTypes Order By HouseType"_s,
                                                u"HouseTypes"_s, key));
}

void frmSet_HouseType::chooseColor()
{
    if (m_grid->currentRow() < 0 && !m_grid->isOnNewRowLine())
        return;
    const QString text = m_grid->isOnNewRowLine() ? QString() : m_grid->text(kPlaceOrColor);
    if (!text.isEmpty())
        m_color.setColor(int(TextUtil::leadingNumber(text)));
    // a cancelled dialog leaves the cell as it was
    const auto chosen = m_color.choose(this);
    if (!chosen)
        return;
    if (m_grid->currentRow() >= 0) {
        m_grid->setValue(kPlaceOrColor, QString::number(*chosen));   // no stamp; written when the row is left
    } else {
        // on the new-row line the colour starts a new row
        const QModelIndex at = m_grid->view()->currentIndex();
        m_grid->model()->setData(m_grid->model()->index(at.row(), m_grid->columnIndex(kPlaceOrColor)), QString::number(*chosen),
                                 Qt::EditRole);
    }
}

void frmSet_HouseType::showFees(const QString &window)
{
    if (m_grid->currentRow() < 0 || m_grid->text(kHouseTypeCode).isEmpty())
        return;
    Windows::showWith(window, m_grid->value(kHouseTypeCode).toString(), m_grid->value(kName).toString(), Windows::NoReply,
                      Windows::Modal);
}
