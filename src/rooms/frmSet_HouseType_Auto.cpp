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

const QString frmSet_HouseType_Auto::MainItem = QStringLiteral("分房间类型刷卡自动开单");
const QString frmSet_HouseType_Auto::SubItem = QStringLiteral("刷技师卡与刷客人卡的最大间隔时间");

namespace {
const QString kNo = QStringLiteral("序号");
const QString kType = QStringLiteral("房间类别");
const QString kJob = QStringLiteral("允许技师类别");
const QString kFirst = QStringLiteral("首钟项目");
const QString kAdded = QStringLiteral("加钟项目");
const QString kDelete = QStringLiteral("删除");

}

frmSet_HouseType_Auto::frmSet_HouseType_Auto(QWidget *parent)
    : FunctionWindow(QStringLiteral("定义房间的自动开单项目"), parent)
{
    toolBar()->hide();
    statusBar()->hide();

    TDBGrid1 = addGrid();
    TDBGrid1->setCaption(windowTitle());
    TDBGrid1->setColumns({
        GridColumn(kNo, QStringLiteral("ID")).locked(),
        GridColumn(kType, QStringLiteral("HouseType")).values({}).dropDown(),
        GridColumn(kJob, QStringLiteral("JobCode")).values({}).dropDown(),
        GridColumn(kFirst, QStringLiteral("PriceId0")).values({}).dropDown(),
        GridColumn(kAdded, QStringLiteral("PriceId1")).values({}).dropDown(),
        GridColumn(kDelete).locked().button(),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("操作时间"), QStringLiteral("ModiTime")).format(QStringLiteral("yy-MM-dd hh:mm:ss")).locked(),
    });
    TDBGrid1->setAllowAdd(true);
    TDBGrid1->setAllowDelete(false);
    // the row number is the identity the database assigns when the row is written
    TDBGrid1->setAutoStamp(true);
    TDBGrid1->onColumnSetup([this] { columnSetup(); });
    TDBGrid1->column(kDelete).onButton([this] { deleteRow(); });

    auto *Frame1 = new QGroupBox(QStringLiteral("允许自动开单时，要求的刷卡间隔条件设定"), this);
    auto *frameLay = new QHBoxLayout(Frame1);
    auto *caption = new QLabel(QStringLiteral("刷技师卡与刷客人卡的最大间隔时间："), Frame1);
    Text3 = new QLineEdit(QStringLiteral("10"), Frame1);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setAccessibleName(caption->text());
    caption->setBuddy(Text3);
    selectAllOnFocus(Text3);
    Command1 = new QPushButton(QStringLiteral("保存"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(Command1->text());
    frameLay->addWidget(caption);
    frameLay->addWidget(Text3);
    frameLay->addWidget(new QLabel(QStringLiteral("秒"), Frame1));
    frameLay->addWidget(new QLabel(QStringLiteral("（请按回车键保存，若小于1秒或大于60秒，则表示取消自动开单功能）"), Frame1), 1);
    frameLay->addWidget(Command1);
    body()->addWidget(Frame1);
    auto *Label1 = new QLabel(QStringLiteral("注：在指定的时间内，先刷技师卡，再刷客人卡时，自动加入指定项目一个钟的开单，"
                                             "技师只要按OK键确认即可。"),
                              this);
    Label1->setWordWrap(true);
    body()->addWidget(Label1);
    connect(Command1, &QPushButton::clicked, this, &frmSet_HouseType_Auto::saveInterval);
    connect(Text3, &QLineEdit::returnPressed, this, &frmSet_HouseType_Auto::saveInterval);
    resize(820, 480);

    Text3->setText(GetSysSetup(MainItem, SubItem, QStringLiteral("0"),
                               QStringLiteral("若小于1秒或大于60秒，则表示取消自动开单功能"))
                       .toString());
    TDBGrid1->setRecordset(DBConn().queryEditable(QStringLiteral("Select * From HouseType_Auto order by Id"),
                                                  QStringLiteral("HouseType_Auto"), QStringLiteral("ID")));
}

void frmSet_HouseType_Auto::columnSetup()
{
    const auto items = GridValues::fromQuery(
        QStringLiteral("Select PriceID,PriceName From Prices Where COALESCE(TcEnable,0)<>0 Order By PriceID"));
    TDBGrid1->setValueItems(kType, GridValues::fromQuery(QStringLiteral("Select HouseType,TypeName From HouseTypes Order By HouseType")));
    TDBGrid1->setValueItems(kJob, GridValues::fromQuery(QStringLiteral("select JobCode, JobName from JobKind")));
    TDBGrid1->setValueItems(kFirst, items);
    TDBGrid1->setValueItems(kAdded, items);
}

void frmSet_HouseType_Auto::saveInterval()
{
    const double typed = TextUtil::leadingNumber(Text3->text());
    if (typed < 0)
        Text3->setText(QStringLiteral("0"));
    else if (typed > 100)
        Text3->setText(QStringLiteral("100"));
    const double seconds = TextUtil::leadingNumber(Text3->text());
    if (!attempt(QStringLiteral("保存出错:"), [&] {
        SaveSysSetup(MainItem, SubItem, TextUtil::numberText(seconds));
    }))
        return;
    Messages::info(this, QStringLiteral("保存成功！"), QStringLiteral("提示"));
}

void frmSet_HouseType_Auto::deleteRow()
{
    if (TDBGrid1->currentRow() < 0)
        return;
    // the row's stored identity, not a proposed number
    const QVariant id = TDBGrid1->value(kNo);
    if (id.isNull() || id.toLongLong() == 0)
        return;
    const QString what = id.toString() + QLatin1Char('-') + TDBGrid1->text(kType) + QLatin1Char('-') + TDBGrid1->text(kJob)
                         + QStringLiteral(" 项？");
    if (!ask(QStringLiteral("是否要删除:") + what))
        return;
    if (!ask(QStringLiteral("请再次确认，是否要立即删除:") + what))
        return;
    if (!attempt(QStringLiteral("删除出错:"), [&] {
        DBConn().exec(QStringLiteral("delete from HouseType_Auto where id=?"), {id});
    }))
        return;
    TDBGrid1->requery();
}
