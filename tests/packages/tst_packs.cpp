#include "main/TestMain.h"
#include "PackagesFixture.h"
#include "support/GridDriver.h"
#include "support/WindowTest.h"

#include "core/ui/AmountRulePanel.h"
#include "core/data/DbError.h"
#include "core/ui/PickListPanel.h"
#include "packages/FreeItemRows.h"
#include "packages/frmSet_HouseType_Pack.h"
#include "packages/frmSet_PriceFreePack.h"
#include "packages/frmSet_PricePack.h"

#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace GridDriver;

// Packages, room-type packages and reduction packages.
class TstPacks : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void packageNumbers();
    void unofferedCodesKept();
    void roomPackAmountRule_data();
    void roomPackAmountRule();
    void roomPackItemRuleAndGiftCopies();
    void ruleKeepsExistingUnofferedCodes();
    void windowsOpenAtTheirSizeWithPanelsInside();
    void freePackAmountRule_data();
    void freePackAmountRule();
    void freePackNewRowThroughPanel();
    void freePackTableCreatedWhenMissing();
};

void TstPacks::init()
{
    WindowTest::init(u"op7"_s);
    windowSize = {1000, 700};
    seedCatalogue();
}

void TstPacks::cleanup()
{
    WindowTest::cleanup();
}

void TstPacks::packageNumbers()
{
    auto *win = open<frmSet_PricePack>();
    QCOMPARE(win->counterLabel()->text(), QString("0/0"));
    DataGrid *grid = win->TDBGrid1;
    QVERIFY(chooseIn(grid, 0, "套餐项目名称", "002 乙"));
    QVERIFY(grid->writeRow());
    QVERIFY(chooseIn(grid, grid->rowCount(), "套餐项目名称", "003 丙"));
    QVERIFY(grid->writeRow());
    QCOMPARE(TestDb::rows("select Tno, PriceID, UserCode from Prices_PackSet order by Tno"),
             (QStringList{"1 002 op7", "2 003 op7"}));
    // a typed number stays; the next one follows the largest
    QVERIFY(typeInto(grid, grid->rowCount(), "序号", "7"));
    QVERIFY(grid->writeRow());
    QVERIFY(chooseIn(grid, grid->rowCount(), "套餐项目名称", "005 戊"));
    QVERIFY(grid->writeRow());
    QCOMPARE(DBConn().scalar("select Tno from Prices_PackSet where PriceID='005'").toInt(), 8);
}

void TstPacks::unofferedCodesKept()
{
    DBConn().exec("insert into Prices_PackSet (Tno, PriceID) values (1, '001')");
    DBConn().exec("insert into Prices_PackSet (SourceID, Tno, Free_PriceList, Free_Num) "
                  "select ID, 0, ',002,099,', 1 from Prices_PackSet");
    auto *win = open<frmSet_PricePack>();
    QCOMPARE(win->TDBList->caption(), QString("001 足浴 包含的项目明细表"));
    win->TDBList->setCurrentRow(0);
    QCOMPARE(win->TDBList->text("项目列表"), QString("/乙/"));
    win->TDBList->pressCellButton(win->TDBList->columnIndex("项目列表"));
    QVERIFY(win->Details->panel()->isVisible());
    QVERIFY(!win->TDBGrid1->isEnabled());
    QCOMPARE(win->Details->panel()->selectedCodes(0), QStringList{"002"});
    QTest::mouseClick(win->Details->panel()->okButton(), Qt::LeftButton);
    // 099 has no item row any more: it drops out at the confirmation
    QCOMPARE(DBConn().scalar("select Free_PriceList from Prices_PackSet where SourceID is not null").toString(),
             QString(",002,"));
    win->TDBList->pressCellButton(win->TDBList->columnIndex("项目列表"));
    tick(win->Details->panel()->list(0), {"001", "002"});
    QTest::mouseClick(win->Details->panel()->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select Free_PriceList from Prices_PackSet where SourceID is not null").toString(),
             QString(",001,002,"));
}

// The rule panel's lists are filled once: an item added since is not offered but exists, and stays;
// an item that no longer exists goes.
void TstPacks::ruleKeepsExistingUnofferedCodes()
{
    DBConn().exec("insert into HouseType_PackSet (Tno, HouseType, PriceID, PriceRule) values (1, '02', '001', '')");
    auto *win = open<frmSet_HouseType_Pack>();
    win->packGrid()->pressCellButton(win->packGrid()->columnIndex("套餐生效规则"));
    QTest::mouseClick(win->rulePanel()->cancelButton(), Qt::LeftButton);
    DBConn().exec("insert into Prices (PriceID, PriceName) values ('020','新')");
    DBConn().exec("update HouseType_PackSet set PriceRule=',020,099,/012/'");
    win->packGrid()->requery();
    win->packGrid()->pressCellButton(win->packGrid()->columnIndex("套餐生效规则"));
    QTest::mouseClick(win->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select PriceRule from HouseType_PackSet").toString(), QString(",020,/012/"));
}

void TstPacks::roomPackAmountRule_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("stored");     // "" when refused
    QTest::addColumn<QString>("message");
    QTest::newRow("read as numbers") << "0100.50" << "500" << ">=100.5 and < 500" << "";
    QTest::newRow("trailing text") << "100abc" << "99.50" << "" << "额定消费金额的范围，必须是后者大于前者！";
    QTest::newRow("equal") << "500" << "500" << "" << "额定消费金额的范围，必须是后者大于前者！";
    QTest::newRow("zero") << "0" << "500" << "" << "额定消费金额必须是大于零的数字！";
    QTest::newRow("empty upper") << "100" << "" << "" << "额定消费金额必须是大于零的数字！";
    QTest::newRow("decimals") << "99.50" << "100" << ">=99.5 and < 100" << "";
}

void TstPacks::roomPackAmountRule()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    DBConn().exec("insert into HouseType_PackSet (Tno, HouseType, PriceID, PriceRule) values (1, '02', '001', ',001,')");
    auto *win = open<frmSet_HouseType_Pack>();
    win->packGrid()->pressCellButton(win->packGrid()->columnIndex("套餐生效规则"));
    QVERIFY(win->rulePanel()->isVisible());
    QVERIFY(win->ruleForm(0)->isChecked());
    QTest::mouseClick(win->ruleForm(1), Qt::LeftButton, {}, QPoint(6, win->ruleForm(1)->height() / 2));
    QVERIFY(!win->rulePanel()->list(0)->isEnabled());
    win->boundBox(0)->setText(lower);
    win->boundBox(1)->setText(upper);
    QTest::mouseClick(win->rulePanel()->okButton(), Qt::LeftButton);
    const QString now = DBConn().scalar("select PriceRule from HouseType_PackSet").toString();
    if (message.isEmpty()) {
        QCOMPARE(now, stored);
        QVERIFY(!win->rulePanel()->isVisible());
        QCOMPARE(win->packGrid()->text("套餐生效规则"), stored);
        // reopening shows the range in the boxes
        win->packGrid()->pressCellButton(win->packGrid()->columnIndex("套餐生效规则"));
        QVERIFY(win->ruleForm(1)->isChecked());
        QCOMPARE(win->boundBox(0)->text(), stored.mid(2, stored.indexOf("and") - 2));
        QCOMPARE(win->boundBox(1)->text(), stored.mid(stored.indexOf('<') + 1));
    } else {
        QCOMPARE(Messages::lastText(), message);
        QCOMPARE(Messages::shown().last().title, QString("提示"));
        QCOMPARE(now, QString(",001,"));
        QVERIFY(win->rulePanel()->isVisible());
    }
}

void TstPacks::roomPackItemRuleAndGiftCopies()
{
    DBConn().exec("insert into HouseType_PackSet (Tno, HouseType, PriceID) values (1, '02', '001')");
    auto *win = open<frmSet_HouseType_Pack>();
    const int pack = win->currentPackId();
    QVERIFY(pack != 0);
    QCOMPARE(win->giftGrid()->caption(), QString("包房 001 足浴 赠送项目明细表"));
    win->packGrid()->pressCellButton(win->packGrid()->columnIndex("套餐生效规则"));
    tick(win->rulePanel()->list(1), {"012"});
    QTest::mouseClick(win->rulePanel()->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select PriceRule from HouseType_PackSet").toString(), QString("/012/"));

    // a gift row completed through the panel takes the package's link and copies
    clickCell(win->giftGrid(), win->giftGrid()->rowCount(), "赠送项目列表");
    win->giftGrid()->pressCellButton(win->giftGrid()->columnIndex("赠送项目列表"));
    QVERIFY(!win->packGrid()->isEnabled());
    tick(win->gifts()->panel()->list(0), {"003"});
    QTest::mouseClick(win->gifts()->panel()->okButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows("select SourceID, Tno, HouseType, PriceID, Free_PriceList, Free_Num, UserCode "
                          "from HouseType_PackSet where SourceID is not null"),
             QStringList{QString("%1 0 02 001 ,003, 1 op7").arg(pack)});
    // a typed quantity of a written row is stamped
    DBConn().exec("update HouseType_PackSet set UserCode='x' where SourceID is not null");
    // the list shows what is stored now (an older read would be refused as another station's edit)
    win->giftGrid()->recordset().requery();
    win->giftGrid()->model()->reload();
    g().LoginUserCode = "op9";
    QVERIFY(typeInto(win->giftGrid(), 0, "数量", "3"));
    QVERIFY(win->giftGrid()->writeRow());
    QCOMPARE(TestDb::rows("select Free_Num, UserCode from HouseType_PackSet where SourceID is not null"),
             QStringList{"3 op9"});
    // a quantity typed on the new-row line writes nothing
    QVERIFY(typeInto(win->giftGrid(), win->giftGrid()->rowCount(), "数量", "5"));
    QCOMPARE(DBConn().scalar("select count(*) from HouseType_PackSet").toInt(), 2);

    // deleting the package is refused while it has gift rows
    Messages::script({Messages::AnsYes});
    QVERIFY(!win->packGrid()->deleteCurrentRow());
    QCOMPARE(Messages::lastText(), QString("该套餐项目已经明细定义，请删除明细定义后再操作此步！"));
}

void TstPacks::freePackAmountRule_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("stored");    // MoneyRule min max base, or the refusal
    QTest::newRow("range") << "100" << "500" << "50" << ",005, 100 500 50";
    QTest::newRow("no range") << " " << "" << "0" << ",005, null null 0";
    QTest::newRow("one amount") << "100" << "100.00" << "1" << ",005, 100 100 1";
    QTest::newRow("reversed") << "100" << "50" << "1" << "金额范围的上限不能小于下限，请重输！";
    QTest::newRow("lower only") << "100" << "" << "1" << "金额范围不能为空";
    QTest::newRow("not a number") << "1o0" << "500" << "1" << "金额格式非法";
    QTest::newRow("empty base") << "" << "" << "" << "减免数量的基数格式非法";
    QTest::newRow("negative") << "-100" << "500" << "1" << "金额范围不能为负数，请重输！";
    // an amount finer than the fen or past its money column is refused, not stored as another
    QTest::newRow("range finer than money") << "0.00001" << "500" << "1" << "金额范围最多只能有2位小数，请重输！";
    QTest::newRow("range finer than a fen") << "100" << "500.001" << "1" << "金额范围最多只能有2位小数，请重输！";
    QTest::newRow("range past money") << "100" << "99999999999999999999" << "1" << "金额范围的数值过大，请重输！";
    QTest::newRow("base finer than a fen") << "" << "" << "0.001" << "减免数量的基数最多只能有2位小数，请重输！";
    QTest::newRow("negative base") << "" << "" << "-1" << "减免数量的基数不能为负数，请重输！";
}

void TstPacks::freePackAmountRule()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, base);
    QFETCH(QString, stored);
    DBConn().exec("insert into Prices_FreePackSet (Tno, FreePriceList, FreeNum) values (1, ',001,', 1)");
    auto *win = open<frmSet_PriceFreePack>();
    win->TDBGrid1->pressCellButton(win->TDBGrid1->columnIndex("金额规则"));
    QVERIFY(win->Picture1->isVisible());
    QCOMPARE(win->Picture1->list(0)->item(0)->text(), QString("001  足浴"));
    tick(win->Picture1->list(0), {"005"});
    win->Picture1->lowerBox()->setText(lower);
    win->Picture1->upperBox()->setText(upper);
    win->Picture1->baseBox()->setText(base);
    QTest::mouseClick(win->Picture1->okButton(), Qt::LeftButton);
    const QStringList row = TestDb::rows("select MoneyRule, MoneyRule_MinMoney, MoneyRule_MaxMoney, Rule_MultipleMoney "
                                         "from Prices_FreePackSet");
    if (stored.startsWith(u',')) {
        QCOMPARE(row, QStringList{stored});
        QVERIFY(!win->Picture1->isVisible());
    } else {
        QCOMPARE(Messages::lastText(), stored);
        QCOMPARE(Messages::shown().last().title, QString("设置减免项目套餐"));
        QCOMPARE(row, QStringList{"null null null null"});
        QVERIFY(win->Picture1->isVisible());
    }
}

void TstPacks::freePackNewRowThroughPanel()
{
    DBConn().exec("insert into Prices_FreePackSet (Tno, FreePriceList, FreeNum) values (4, ',001,', 2)");
    auto *win = open<frmSet_PriceFreePack>();
    DataGrid *grid = win->TDBGrid1;
    QCOMPARE(grid->text("手牌分组模式"), QString("单一手牌计算"));
    // the rule buttons of the new-row line do nothing; its free-item panel creates the row
    clickCell(grid, grid->rowCount(), "减免项目列表");
    grid->pressCellButton(grid->columnIndex("项目规则"));
    QVERIFY(!win->Picture2->isVisible());
    grid->pressCellButton(grid->columnIndex("减免项目列表"));
    QVERIFY(win->Picture3->isVisible());
    tick(win->Picture3->list(0), {"002", "008"});
    QTest::mouseClick(win->Picture3->okButton(), Qt::LeftButton);
    QCOMPARE(TestDb::rows("select Tno, FreePriceList, FreeNum, HandMode, UserCode from Prices_FreePackSet where Tno=5"),
             QStringList{"5 ,002,008, 1 null op7"});
    QCOMPARE(grid->text("减免项目列表"), QString("/乙/辛"));
    // its item rule
    grid->pressCellButton(grid->columnIndex("项目规则"));
    QVERIFY(win->Picture2->isVisible());
    tick(win->Picture2->list(0), {"005", "008"});
    tick(win->Picture2->list(1), {"012"});
    QTest::mouseClick(win->Picture2->okButton(), Qt::LeftButton);
    QCOMPARE(DBConn().scalar("select PriceRule from Prices_FreePackSet where Tno=5").toString(), QString(",005,008,/012/"));
    // "(无)" stores no additional item
    QVERIFY(chooseIn(grid, grid->currentRow(), "附加项目", "003 丙"));
    QCOMPARE(DBConn().scalar("select AddPriceID from Prices_FreePackSet where Tno=5").toString(), QString("003"));
    QVERIFY(chooseIn(grid, grid->currentRow(), "附加项目", "(无)"));
    QVERIFY(DBConn().scalar("select AddPriceID from Prices_FreePackSet where Tno=5").isNull());
    // No keeps the row
    Messages::script({Messages::AnsNo});
    QVERIFY(!grid->deleteCurrentRow());
    QCOMPARE(DBConn().scalar("select count(*) from Prices_FreePackSet").toInt(), 2);
}

void TstPacks::freePackTableCreatedWhenMissing()
{
    DBConn().exec("drop table Prices_FreePackSet");
    auto *win = open<frmSet_PriceFreePack>();
    QCOMPARE(win->counterLabel()->text(), QString("0/0"));
    for (const char *c : {"Tno", "FreePriceList", "FreeNum", "PriceRule", "MoneyRule", "MoneyRule_MinMoney",
                          "MoneyRule_MaxMoney", "AddPriceID", "UserCode", "ModiTime", "HandMode", "Rule_MultipleMoney",
                          "Rule_MultipleNum"})
        QVERIFY2(DBConn().columnExists("Prices_FreePackSet", c), c);
    // the list is required: a row typed without one is not stored
    DBConn().exec("insert into Prices_FreePackSet (Tno, FreePriceList, FreeNum) values (1, ',001,', 1)");
    QVERIFY_THROWS_EXCEPTION(DbError, DBConn().exec("insert into Prices_FreePackSet (Tno, FreeNum) values (2, 1)"));
}

// The room-package window opens at its design size; every panel opens wholly inside its window.
void TstPacks::windowsOpenAtTheirSizeWithPanelsInside()
{
    DBConn().exec("insert into HouseType_PackSet (Tno, HouseType, PriceID) values (1, '02', '001')");
    DBConn().exec("insert into Prices_PackSet (Tno, PriceID) values (1, '001')");
    auto room = std::make_unique<frmSet_HouseType_Pack>();
    room->show();
    QVERIFY(QTest::qWaitForWindowExposed(room.get(), NeverEnds::ms()));
    // the design size, as far as the screen allows
    const QRect avail = room->screen()->availableGeometry();
    QVERIFY2(avail.contains(room->frameGeometry()), qPrintable(QString("%1x%2").arg(room->width()).arg(room->height())));
    QCOMPARE(room->width(), qMin(14370 / 15, avail.width() - (room->frameGeometry().width() - room->width())));
    room->packGrid()->pressCellButton(room->packGrid()->columnIndex("套餐生效规则"));
    auto inside = [](QWidget *panel) {
        const QRect r = panel->geometry();
        return panel->isVisible() && panel->parentWidget()->rect().contains(r);
    };
    QVERIFY(inside(room->rulePanel()));
    QVERIFY(room->rulePanel()->okButton()->isVisible());
    QTest::mouseClick(room->rulePanel()->cancelButton(), Qt::LeftButton);

    auto pack = std::make_unique<frmSet_PricePack>();
    pack->show();
    clickCell(pack->TDBList, pack->TDBList->rowCount(), "项目列表");
    pack->TDBList->pressCellButton(pack->TDBList->columnIndex("项目列表"));
    QVERIFY(inside(pack->Details->panel()));
}

QB_TEST_MAIN(TstPacks)
#include "tst_packs.moc"
