#include "frmSet_HouseType_Auto.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/ui/SelectOnFocus.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

const QString frmSet_HouseType_Auto::MainItem = u"分房间类型刷卡自动开单"_s;
const QString frmSet_HouseType_Auto::SubItem = u"刷技师卡与刷客人卡的最大间隔时间"_s;

namespace {
const QString kNo = u"序号"_s;
const QString kAutoRoomType = u"房间类别"_s;
const QString kJob = u"允许技师类别"_s;
const QString kFirst = u"首钟项目"_s;
const QString kAdded = u"加钟项目"_s;
const QString kAutoDelete = u"删除"_s;

}

frmSet_HouseType_Auto::frmSet_HouseType_Auto(QWidget *parent)
    : FunctionWindow(u"定义房间的自动开单项目"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();

    TDBGrid1 = addGrid();
    TDBGrid1->setCaption(windowTitle());
    TDBGrid1->setColumns({
        GridColumn(kNo, u"ID"_s).locked(),
        GridColumn(kAutoRoomType, u"HouseType"_s).values({}).dropDown(),
        GridColumn(kJob, u"JobCode"_s).values({}).dropDown(),
        GridColumn(kFirst, u"PriceId0"_s).values({}).dropDown(),
        GridColumn(kAdded, u"PriceId1"_s).values({}).dropDown(),
        GridColumn(kAutoDelete).locked().button(),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(false);
    // the row number is the identity the database assigns when the row is written
    TDBGrid1->setAutoStamp(true);
    TDBGrid1->onColumnSetup([this] { columnSetup(); });
    TDBGrid1->column(kAutoDelete).onButton([this] { deleteRow(); });

    auto *Frame1 = new QGroupBox(u"允许自动开单时，要求的刷卡间隔条件设定"_s, this);
    auto *frameLay = new QHBoxLayout(Frame1);
    auto *caption = new QLabel(u"刷技师卡与刷客人卡的最大间隔时间："_s, Frame1);
    Text3 = new QLineEdit(u"10"_s, Frame1);
    Text3->setObjectName(u"Text3"_s);
    Text3->setAccessibleName(caption->text());
    caption->setBuddy(Text3);
    selectAllOnFocus(Text3);
    Command1 = new QPushButton(u"保存"_s, Frame1);
    Command1->setObjectName(u"Command1"_s);
    Command1->setAccessibleName(Command1->text());
    frameLay->addWidget(caption);
    frameLay->addWidget(Text3);
    frameLay->addWidget(new QLabel(u"秒"_s, Frame1));
    frameLay->addWidget(new QLabel(u"（请按回车键保存，若小于1秒或大于60秒，则表示取消自动开单功能）"_s, Frame1), 1);
    frameLay->addWidget(Command1);
    body()->addWidget(Frame1);
    auto *Label1 = new QLabel(u"注：在指定的时间内，先刷技师卡，再刷客人卡时，自动加入指定项目一个钟的开单，"
                                             "技师只要按OK键确认即可。"_s,
                              this);
    Label1->setWordWrap(true);
    body()->addWidget(Label1);
    connect(Command1, &QPushButton::clicked, this, &frmSet_HouseType_Auto::saveInterval);
    connect(Text3, &QLineEdit::returnPressed, this, &frmSet_HouseType_Auto::saveInterval);
    resize(820, 480);

    Text3->setText(GetSysSetup(MainItem, SubItem, u"0"_s,
                               u"若小于1秒或大于60秒，则表示取消自动开单功能"_s)
                       .toString());
    TDBGrid1->setRecordset(DBConn().queryEditable(u"Select * From HouseType_Auto order by Id"_s,
                                                  u"HouseType_Auto"_s, u"ID"_s));
}

void frmSet_HouseType_Auto::columnSetup()
{
    const auto items = GridValues::fromQuery(
        u"Select PriceID,PriceName From Prices Where COALESCE(TcEnable,0)<>0 Order By PriceID"_s);
    TDBGrid1->setValueItems(kAutoRoomType, GridValues::fromQuery(u"Select HouseType,TypeName From HouseTypes Order By HouseType"_s));
    TDBGrid1->setValueItems(kJob, GridValues::fromQuery(u"select JobCode, JobName from JobKind"_s));
    TDBGrid1->setValueItems(kFirst, items);
    TDBGrid1->setValueItems(kAdded, items);
}

void frmSet_HouseType_Auto::saveInterval()
{
    const double typed = TextUtil::leadingNumber(Text3->text());
    if (typed < 0)
        Text3->setText(u"0"_s);
    else if (typed > 100)
        Text3->setText(u"100"_s);
    const double seconds = TextUtil::leadingNumber(Text3->text());
    if (!attempt(u"保存出错:"_s, [&] {
        SaveSysSetup(MainItem, SubItem, TextUtil::numberText(seconds));
    }))
        return;
    Messages::info(this, u"保存成功！"_s, u"提示"_s);
}

void frmSet_HouseType_Auto::deleteRow()
{
    if (TDBGrid1->currentRow() < 0)
        return;
    // the row's stored identity, not a proposed number
    const QVariant id = TDBGrid1->value(kNo);
    if (id.isNull() || id.toLongLong() == 0)
        return;
    const QString what = id.toString() + QLatin1Char('-') + TDBGrid1->text(kAutoRoomType) + QLatin1Char('-') + TDBGrid1->text(kJob)
                         + u" 项？"_s;
    if (!ask(u"是否要删除:"_s + what))
        return;
    if (!ask(u"请再次确认，是否要立即删除:"_s + what))
        return;
    if (!attempt(u"删除出错:"_s, [&] {
        DBConn().exec(u"delete from HouseType_Auto where id=?"_s, {id});
    }))
        return;
    TDBGrid1->requery();
}
