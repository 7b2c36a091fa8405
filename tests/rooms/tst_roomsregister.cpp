#include "main/TestMain.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "rooms/RoomsWindows.h"
#include "rooms/frmSet_HouseType.h"
#include "rooms/frmSet_Houses.h"
#include "support/TestDb.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

using namespace GridDriver;
using namespace Qt::StringLiterals;

// The room register and the room-type window through their widgets.
class TstRoomsRegister : public QObject, public WindowTest<frmSet_Houses> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void loadFillsMissingMnemonics();
    void editingFillsBedsMnemonicAndStamp();
    void listedDefaultTypeAndNoRoomWithoutItsNumber();
    void typeListShowsNamesAndBareCodes();
    void roomTypeWindowRebuildsTypeList();
    void deleteAsks();
    void toolbarByPosition();
    void colourButton();
    void feeButtonsHandTheType();

private:
    QStringList opened;
    std::function<void(const QString &)> onModal;
    frmSet_Houses *openRegister() { return open<frmSet_Houses>(u"frmSet_Houses"_s, Windows::NonModal); }
};

void TstRoomsRegister::initTestCase()
{
    registerRoomsWindows();
}

void TstRoomsRegister::init()
{
    WindowTest::init(u"op1"_s);
    intercept([this](const QString &name, Windows::Mode mode) {
        opened << name;
        if (mode != Windows::Modal && mode != Windows::NewInstance)
            return false;
        if (onModal)
            onModal(name);
        return true;
    });
    opened.clear();
    onModal = nullptr;
    auto &c = DBConn();
    c.exec("insert into HouseTypes (HouseType, TypeName) values ('01','豪华房'),('02','普通房')");
    c.exec("insert into Houses (HouseCode, HouseType, BedNum, HelpTxt, Depart_Name) values "
           "('A01','01',2,'A01','桑拿部'),('贵宾1','02',null,null,null),('','01',1,null,null),('B1','09',1,'B1',null)");
}

void TstRoomsRegister::cleanup()
{
    WindowTest::cleanup();
}

void TstRoomsRegister::loadFillsMissingMnemonics()
{
    auto *w = openRegister();
    QVERIFY(w);
    QCOMPARE(DBConn().scalar("select HelpTxt from Houses where HouseCode='贵宾1'").toString(), QString("GB1"));
    // an empty code is left alone; no stamp is applied
    QVERIFY(DBConn().scalar("select HelpTxt from Houses where HouseCode=''").isNull());
    QVERIFY(DBConn().scalar("select UserCode from Houses where HouseCode='贵宾1'").isNull());
    QCOMPARE(w->grid()->rowCount(), 4);
    QCOMPARE(w->grid()->textAt(0, "房号"), QString(""));   // ordered by room code
    QCOMPARE(w->counterLabel()->text(), QString("记录: 1/4"));
}

void TstRoomsRegister::editingFillsBedsMnemonicAndStamp()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    // 贵宾1 (beds empty): any edit gives 1 bed; a room code edit refreshes the mnemonic
    QVERIFY(typeInto(grid, 3, "房间描述", "靠窗"));
    QCOMPARE(grid->text("床位数"), QString("1"));
    QCOMPARE(grid->text("房号助记码"), QString("GB1"));
    QCOMPARE(grid->value("操作员").toString(), QString("op1"));
    QVERIFY(!grid->value("修改日期").toString().isEmpty());
    QVERIFY(typeInto(grid, 3, "房号", "桑拿8号"));
    QCOMPARE(grid->text("房号助记码"), QString("SN8H"));
    clickCell(grid, 1, "房号");
    QCOMPARE(DBConn().scalar("select HelpTxt from Houses where HouseCode='桑拿8号'").toString(), QString("SN8H"));
    QCOMPARE(DBConn().scalar("select BedNum from Houses where HouseCode='桑拿8号'").toInt(), 1);
    QCOMPARE(DBConn().scalar("select ExPlain from Houses where HouseCode='桑拿8号'").toString(), QString("靠窗"));
    // a filled bed count stays; the department the grid does not show stays
    QVERIFY(typeInto(grid, 1, "房间描述", "x"));
    QCOMPARE(grid->text("床位数"), QString("2"));
    QCOMPARE(grid->text("房号助记码"), QString("A01"));
    // a bed count below zero is refused in the column's name and never stored
    Messages::clear();
    typeInto(grid, 1, "床位数", "-50");
    QCOMPARE(Messages::lastText(), QString("床位数不能为负数，请重输！"));
    QCOMPARE(grid->text("床位数"), QString("2"));
    clickCell(grid, 0, "房号");
    QCOMPARE(DBConn().scalar("select BedNum from Houses where HouseCode='A01'").toInt(), 2);
    QCOMPARE(DBConn().scalar("select Depart_Name from Houses where HouseCode='A01'").toString(), QString("桑拿部"));
    // a new room: no type "1" is listed, so it waits for its type; one bed
    const int newLine = grid->rowCount();
    QVERIFY(typeInto(grid, newLine, "房号", "C3"));
    Messages::clear();
    clickCell(grid, 0, "房号");
    QCOMPARE(Messages::lastText(), QString("房间类型不能为空，请输入房间类型！"));
    QCOMPARE(grid->currentRow(), newLine);
    QCOMPARE(DBConn().scalar("select count(*) from Houses where HouseCode='C3'").toInt(), 0);
    QVERIFY(chooseIn(grid, newLine, "房间类型", "普通房"));
    clickCell(grid, 0, "房号");
    Recordset r = DBConn().query("select * from Houses where HouseCode='C3'");
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.text("HouseType"), QString("02"));
    QCOMPARE(r.value("BedNum").toInt(), 1);
    QCOMPARE(r.text("HelpTxt"), QString("C3"));
    QVERIFY(r.isNull("Depart_Name"));
}

// where a type "1" is listed a new room takes it; a line given a value and no room number is never stored
void TstRoomsRegister::listedDefaultTypeAndNoRoomWithoutItsNumber()
{
    DBConn().exec("insert into HouseTypes (HouseType, TypeName) values ('1','标准间')");
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    const int newLine = grid->rowCount();
    QVERIFY(typeInto(grid, newLine, "房号", "C5"));
    clickCell(grid, 0, "房号");
    QCOMPARE(DBConn().scalar("select HouseType from Houses where HouseCode='C5'").toString(), QString("1"));
    const int rooms = DBConn().scalar("select count(*) from Houses").toInt();
    QVERIFY(typeInto(grid, newLine + 1, "床位数", "2"));
    Messages::clear();
    clickCell(grid, 0, "房号");
    QCOMPARE(Messages::lastText(), QString("房号不能为空，请输入房号！"));
    QCOMPARE(grid->currentRow(), newLine + 1);
    QTRY_COMPARE(grid->currentColumn(), grid->columnIndex("房号"));   // the cursor in the code cell
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCOMPARE(grid->rowCount(), newLine + 1);
    QCOMPARE(DBConn().scalar("select count(*) from Houses").toInt(), rooms);
    // a room number typed in full width is the number another room holds: refused naming it
    QVERIFY(typeInto(grid, newLine + 1, "房号", "Ｃ５"));
    Messages::clear();
    clickCell(grid, 0, "房号");
    QVERIFY2(Messages::lastText().startsWith("已有房号为 C5 的房间"), qPrintable(Messages::lastText()));
    QCOMPARE(grid->currentRow(), newLine + 1);
    QCOMPARE(grid->text("房号"), QString("Ｃ５"));
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCOMPARE(DBConn().scalar("select count(*) from Houses").toInt(), rooms);
}

void TstRoomsRegister::typeListShowsNamesAndBareCodes()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    QCOMPARE(grid->textAt(1, "房间类型"), QString("豪华房"));
    QCOMPARE(grid->textAt(2, "房间类型"), QString("09"));   // B1: no such type
    QVERIFY(chooseIn(grid, 1, "房间类型", "普通房"));
    clickCell(grid, 0, "房号");
    QCOMPARE(DBConn().scalar("select HouseType from Houses where HouseCode='A01'").toString(), QString("02"));
}

void TstRoomsRegister::roomTypeWindowRebuildsTypeList()
{
    auto *w = openRegister();
    onModal = [](const QString &name) {
        QCOMPARE(name, QString("frmSet_HouseType"));
        auto *t = qobject_cast<frmSet_HouseType *>(Windows::load(name));
        QVERIFY(t);
        t->show();
        QVERIFY(t->toolBar()->isHidden());
        QVERIFY(t->statusBar()->isHidden());
        const int newLine = t->grid()->rowCount();
        QVERIFY(typeInto(t->grid(), newLine, "房间类型代码", "09"));
        QVERIFY(typeInto(t->grid(), newLine, "房间类型名称", "新房型"));
        t->close();
    };
    w->toolBar()->actions().at(0)->trigger();
    QCOMPARE(opened.last(), QString("frmSet_HouseType"));
    QCOMPARE(DBConn().scalar("select TypeName from HouseTypes where HouseType='09'").toString(), QString("新房型"));
    QCOMPARE(w->grid()->textAt(2, "房间类型"), QString("新房型"));
    QCOMPARE(w->grid()->rowCount(), 4);   // rows are not re-read
}

void TstRoomsRegister::deleteAsks()
{
    auto *w = openRegister();
    DataGrid *grid = w->grid();
    clickCell(grid, 1, "房号");
    Messages::script({Messages::AnsNo});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(DBConn().scalar("select count(*) from Houses").toInt(), 4);
    QCOMPARE(Messages::shown().last().text, QString("是否要删除该记录?"));
    QCOMPARE(Messages::shown().last().title, QString("设置房间"));
    QCOMPARE(Messages::shown().last().icon, Messages::Question);
    Messages::script({Messages::AnsYes});
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(DBConn().scalar("select count(*) from Houses where HouseCode='A01'").toInt(), 0);

    // deleting a room type leaves its rooms
    auto *t = qobject_cast<frmSet_HouseType *>(Windows::load("frmSet_HouseType"));
    t->show();
    clickCell(t->grid(), 0, "房间类型代码");
    Messages::script({Messages::AnsYes});
    QTest::keyClick(t->grid()->view(), Qt::Key_Delete);
    QCOMPARE(DBConn().scalar("select count(*) from HouseTypes where HouseType='01'").toInt(), 0);
    QCOMPARE(DBConn().scalar("select count(*) from Houses where HouseType='01'").toInt(), 1);
}

void TstRoomsRegister::toolbarByPosition()
{
    auto *w = openRegister();
    const QList<QAction *> tools = w->toolBar()->actions();
    QCOMPARE(tools.size(), 4);
    QStringList captions;
    for (QAction *a : tools)
        captions << a->text();
    QCOMPARE(captions, QStringList({"设置房间类型", "打印表格", "导 出", "退 出"}));
    QString header;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) {
        header = s.header;
        orientation = s.orientation;
    });
    tools.at(1)->trigger();
    setGridPreviewHook(nullptr);
    QCOMPARE(header, QString("设置房间"));
    QCOMPARE(orientation, QPageLayout::Landscape);
    // export of the grid's rows as shown
    const QString csv = db->dir() + "/rooms.csv";
    setFileDialogHook([&](const FileDialogRequest &) { return csv; });
    tools.at(2)->trigger();
    setFileDialogHook(nullptr);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(f.readAll());
    QVERIFY(exported.contains("房号"));
    QVERIFY(exported.contains("豪华房"));
    // dispatch goes by position: the key text of the button does not matter
    tools.at(3)->setData("somethingElse");
    tools.at(3)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!Windows::instance("frmSet_Houses"), kLongWait);
}

void TstRoomsRegister::colourButton()
{
    DBConn().exec("update HouseTypes set Addr='二楼东侧' where HouseType='01'");
    auto *t = qobject_cast<frmSet_HouseType *>(Windows::open("frmSet_HouseType", Windows::NewNonModal));
    DataGrid *grid = t->grid();
    QList<int> starts;
    std::optional<int> answer;
    ColorChoice::setScript([&](int start) {
        starts << start;
        return answer;
    });
    // Cancel on a text description leaves it as it was
    answer = std::nullopt;
    clickCellButton(grid, 0, "位置描述或颜色");
    QCOMPARE(starts.size(), 1);
    QCOMPARE(grid->text("位置描述或颜色"), QString("二楼东侧"));
    QVERIFY(!grid->recordset().isRowDirty(0));
    // a chosen colour is written as a number, without a stamp, when the row is left
    answer = 255;
    clickCellButton(grid, 1, "位置描述或颜色");
    QCOMPARE(starts.last(), 0);   // an empty cell starts at the remembered colour
    QCOMPARE(grid->text("位置描述或颜色"), QString("255"));
    clickCell(grid, 0, "房间类型代码");
    QCOMPARE(DBConn().scalar("select Addr from HouseTypes where HouseType='02'").toString(), QString("255"));
    QVERIFY(DBConn().scalar("select UserCode from HouseTypes where HouseType='02'").isNull());
    // the cell's own colour is handed to the dialog; Cancel on an empty cell writes nothing
    answer = std::nullopt;
    clickCellButton(grid, 1, "位置描述或颜色");
    QCOMPARE(starts.last(), 255);
    ColorChoice::setScript(nullptr);
    // a colour number paints its cell; a description does not
    const auto *m = grid->model();
    const int c = grid->columnIndex("位置描述或颜色");
    QCOMPARE(m->data(m->index(1, c), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(!m->data(m->index(0, c), Qt::BackgroundRole).value<QColor>().isValid());
    QCOMPARE(ColorChoice::fromQColor(QColor(1, 2, 3)), 0x030201);
    t->close();
}

void TstRoomsRegister::feeButtonsHandTheType()
{
    auto *t = qobject_cast<frmSet_HouseType *>(Windows::open("frmSet_HouseType", Windows::NewNonModal));
    DataGrid *grid = t->grid();
    QString seen1, seen2;
    onModal = [&](const QString &) {
        seen1 = g().FormParam.toString();
        seen2 = g().FormParam2.toString();
    };
    clickCellButton(grid, 1, "房费定义");
    QCOMPARE(opened.last(), QString("frmHouseType_Price"));
    QCOMPARE(seen1, QString("02"));
    QCOMPARE(seen2, QString("普通房"));
    clickCellButton(grid, 0, "床位费定义");
    QCOMPARE(opened.last(), QString("frmHouseType_Bed_Price"));
    QCOMPARE(seen1, QString("01"));
    // a row without a code opens nothing
    DBConn().exec("insert into HouseTypes (HouseType, TypeName) values ('', '无代码')");
    t->close();
    t = qobject_cast<frmSet_HouseType *>(Windows::open("frmSet_HouseType", Windows::NewNonModal));
    opened.clear();
    clickCellButton(t->grid(), 0, "房费定义");
    clickCellButton(t->grid(), 0, "床位费定义");
    QVERIFY(opened.isEmpty());
    t->close();
}

QB_TEST_MAIN(TstRoomsRegister)
#include "tst_roomsregister.moc"
