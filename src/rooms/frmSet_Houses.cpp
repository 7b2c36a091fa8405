#include "frmSet_Houses.h"


#include "core/data/Database.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

namespace {
const QString kRoomType = u"房间类型"_s;
const QString kBeds = u"床位数"_s;
const QString kRoomNo = u"房号"_s;
const QString kMnemonic = u"房号助记码"_s;
constexpr int kMnemonicBytes = 20;

QString mnemonicOf(const QString &code) { return CutByteLen(GetPinyinInitials(code), kMnemonicBytes); }
}

frmSet_Houses::frmSet_Houses(QWidget *parent) : FunctionWindow(u"设置房间"_s, parent)
{
    setToolMatch(ByPosition);
    addTool(QString(), u"设置房间类型"_s, [this] { openRoomTypes(); });
    addTool(u"view"_s, u"打印表格"_s, [this] { printPreview(); });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"exit"_s, u"退 出"_s, [this] { close(); });

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kRoomNo, u"HouseCode"_s),
        GridColumn(kRoomType, u"HouseType"_s)
            .valuesFrom(u"Select HouseType, TypeName From HouseTypes"_s)
            .dropDown()
            .required(),
        GridColumn(kBeds, u"BedNum"_s),
        GridColumn(u"房间描述"_s, u"ExPlain"_s),
        GridColumn(u"可并房"_s, u"UnAllowLock"_s).checkBox().align(Qt::AlignCenter),
        GridColumn(u"暂停使用"_s, u"Pause"_s).checkBox().align(Qt::AlignCenter),
        GridColumn(u"区分座位"_s, u"Partition_Seat"_s).checkBox(),
        GridColumn(u"计算机名"_s, u"ComputerName"_s),
        GridColumn(u"控制器号"_s, u"ControlerCode"_s),
        GridColumn(kMnemonic, u"HelpTxt"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"修改日期"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true, false);   // rooms are stamped with the workstation clock
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (m_grid->isOnNewRowLine() || m_grid->recordset().isNewRow()) {
            // the column's default, where a room type holds it: else the room waits for its type
            if (e.caption != kRoomType && m_grid->value(kRoomType).toString().isEmpty() && defaultTypeListed())
                m_grid->setValue(kRoomType, u"1"_s);
        }
        if (m_grid->text(kBeds).isEmpty()) {
            if (e.caption == kBeds)
                e.newValue = 1;
            else
                m_grid->setValue(kBeds, 1);
        }
        if (e.caption == kRoomNo)
            m_grid->setValue(kMnemonic, mnemonicOf(e.newValue.toString()));
    });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该记录?"_s); });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow(true, 700, 0);

    const QString key = DBConn().columnExists(u"Houses"_s, u"ID"_s) ? u"ID"_s
                                                                                              : u"HouseCode"_s;
    fillMissingMnemonics(key);
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From Houses Order By HouseCode"_s,
                                                u"Houses"_s, key));
}

bool frmSet_Houses::defaultTypeListed()
{
    const QList<GridValueItem> &types = m_grid->column(kRoomType).valueItems;
    return std::any_of(types.cbegin(), types.cend(), [](const GridValueItem &t) { return t.value.toString() == u"1"_s; });
}

void frmSet_Houses::fillMissingMnemonics(const QString &key)
{
    // no stamp: only the mnemonic changes
    Recordset rs = DBConn().queryEditable(
        DBConn().dialect().blanks(u"Select * From Houses Where HouseCode<>'' And COALESCE(HelpTxt,'')=''"_s), u"Houses"_s, key);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        rs.setValue(u"HelpTxt"_s, mnemonicOf(rs.text(u"HouseCode"_s)));
        rs.update();
    }
}

void frmSet_Houses::openRoomTypes()
{
    Windows::open(u"frmSet_HouseType"_s, Windows::Modal, this);
    m_grid->reloadValueLists();
}

void frmSet_Houses::printPreview()
{
    GridPrintSettings s;
    s.header = windowTitle();
    s.orientation = QPageLayout::Landscape;
    GridPrintPreview(this, m_grid->view(), s);
}
