#include "frmSet_Houses.h"


#include "core/data/Database.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

namespace {
const QString kHouseType = QStringLiteral("房间类型");
const QString kBeds = QStringLiteral("床位数");
const QString kCode = QStringLiteral("房号");
const QString kMnemonic = QStringLiteral("房号助记码");
constexpr int kMnemonicBytes = 20;

QString mnemonicOf(const QString &code) { return CutByteLen(GetPinyinInitials(code), kMnemonicBytes); }
}

frmSet_Houses::frmSet_Houses(QWidget *parent) : FunctionWindow(QStringLiteral("设置房间"), parent)
{
    setToolMatch(ByPosition);
    addTool(QString(), QStringLiteral("设置房间类型"), [this] { openRoomTypes(); });
    addTool(QStringLiteral("view"), QStringLiteral("打印表格"), [this] { printPreview(); });
    addTool(QStringLiteral("ExportFile"), QStringLiteral("导 出"), [this] { ExportGrid(this, m_grid->view()); });
    addTool(QStringLiteral("exit"), QStringLiteral("退 出"), [this] { close(); });

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kCode, QStringLiteral("HouseCode")),
        GridColumn(kHouseType, QStringLiteral("HouseType"))
            .valuesFrom(QStringLiteral("Select HouseType, TypeName From HouseTypes"))
            .dropDown(),
        GridColumn(kBeds, QStringLiteral("BedNum")),
        GridColumn(QStringLiteral("房间描述"), QStringLiteral("ExPlain")),
        GridColumn(QStringLiteral("可并房"), QStringLiteral("UnAllowLock")).checkBox().align(Qt::AlignCenter),
        GridColumn(QStringLiteral("暂停使用"), QStringLiteral("Pause")).checkBox().align(Qt::AlignCenter),
        GridColumn(QStringLiteral("区分座位"), QStringLiteral("Partition_Seat")).checkBox(),
        GridColumn(QStringLiteral("计算机名"), QStringLiteral("ComputerName")),
        GridColumn(QStringLiteral("控制器号"), QStringLiteral("ControlerCode")),
        GridColumn(kMnemonic, QStringLiteral("HelpTxt")),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("修改日期"), QStringLiteral("ModiTime")).format(QStringLiteral("yy-MM-dd hh:mm")).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true, false);   // rooms are stamped with the workstation clock
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (m_grid->isOnNewRowLine() || m_grid->recordset().isNewRow()) {
            if (e.caption != kHouseType && m_grid->value(kHouseType).toString().isEmpty())
                m_grid->setValue(kHouseType, QStringLiteral("1"));   // the column's default
        }
        if (m_grid->text(kBeds).isEmpty()) {
            if (e.caption == kBeds)
                e.newValue = 1;
            else
                m_grid->setValue(kBeds, 1);
        }
        if (e.caption == kCode)
            m_grid->setValue(kMnemonic, mnemonicOf(e.newValue.toString()));
    });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该记录?")); });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow(true, 700, 0);

    const QString key = DBConn().columnExists(QStringLiteral("Houses"), QStringLiteral("ID")) ? QStringLiteral("ID")
                                                                                              : QStringLiteral("HouseCode");
    fillMissingMnemonics(key);
    m_grid->setRecordset(DBConn().queryEditable(QStringLiteral("Select * From Houses Order By HouseCode"),
                                                QStringLiteral("Houses"), key));
}

void frmSet_Houses::fillMissingMnemonics(const QString &key)
{
    // no stamp: only the mnemonic changes
    Recordset rs = DBConn().queryEditable(
        DBConn().dialect().blanks(QStringLiteral("Select * From Houses Where HouseCode<>'' And COALESCE(HelpTxt,'')=''")), QStringLiteral("Houses"), key);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        rs.setValue(QStringLiteral("HelpTxt"), mnemonicOf(rs.text(QStringLiteral("HouseCode"))));
        rs.update();
    }
}

void frmSet_Houses::openRoomTypes()
{
    Windows::open(QStringLiteral("frmSet_HouseType"), Windows::Modal, this);
    m_grid->reloadValueLists();
}

void frmSet_Houses::printPreview()
{
    GridPrintSettings s;
    s.header = windowTitle();
    s.orientation = QPageLayout::Landscape;
    GridPrintPreview(this, m_grid->view(), s);
}
