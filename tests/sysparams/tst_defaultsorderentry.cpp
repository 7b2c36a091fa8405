/*
 * Covers the defaults tab (index 1) and the order-entry tab (index 2) of the setup window, going
 * from stored rows through open(), edits and save() to the stored text and history. For the
 * defaults tab it also checks the values in g(), which a save has to refresh without the window
 * being reopened. Settings are written in a fixed order, so a check that fails late leaves the
 * earlier ones written. Several cases pin down when an untouched control rewrites its setting and
 * when the old text stays.
 */
#include "main/TestMain.h"
#include "SysSetupTest.h"

#include "core/data/Globals.h"
#include "sysparams/SysParamsWindows.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;
using namespace SysSetupTest;

// The default parameters tab and the order-entry station tab.
class TstDefaultsOrderEntry : public QObject, public WindowTest<Sys_Setup> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSysParamsWindows(); }
    void init() { WindowTest::init(); }
    void cleanup() { WindowTest::cleanup(); }
    void freeTipCheck_data();
    void freeTipCheck();
    void refusedFreeTipKeepsEarlierWrites();
    void pointUnitsFollowTheRule();
    void tipSharesAndGlobals();
    void orderEntryFirstSave();
    void issueHours_data();
    void issueHours();
    void grantText_data();
    void grantText();
    void numberBoxes();
    void noRoles();
};

// An empty "message" marks a text that must be accepted. Both bounds count as valid, and an empty
// box has a message of its own, apart from the one for bad numbers.
void TstDefaultsOrderEntry::freeTipCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << u"提成比例不能为空"_s;
    QTest::newRow("letters") << u"abc"_s << u"提成比例应为 0 到 100 的数字!"_s;
    QTest::newRow("above") << u"100.5"_s << u"提成比例应为 0 到 100 的数字!"_s;
    QTest::newRow("below") << u"-1"_s << u"提成比例应为 0 到 100 的数字!"_s;
    QTest::newRow("zero") << u"0"_s << QString();
    QTest::newRow("hundred") << u"100"_s << QString();
}

void TstDefaultsOrderEntry::freeTipCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    open();
    QLineEdit *tip = control<QLineEdit>(w, u"Text3"_s);
    tip->setText(typed);
    save(w, 1);
    if (message.isEmpty()) {
        QCOMPARE(Messages::lastText(), u"默认参数设置已经保存！"_s);
        QCOMPARE(stored(u"XiaoFei"_s, u"XiaoFeiTc"_s), typed);
        // The global has to follow the database within the same save.
        QCOMPARE(g().CfgXiaoFeiTc, typed);
        return;
    }
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(Messages::shown().last().title, u"错误"_s);
    QCOMPARE(Messages::shown().last().icon, Messages::Warning);
    // After a refusal the focus goes to the box to be corrected, and the stored share keeps its
    // default of 90.
    QCOMPARE(QApplication::focusWidget(), tip);
    QCOMPARE(stored(u"XiaoFei"_s, u"XiaoFeiTc"_s), u"90"_s);
}

void TstDefaultsOrderEntry::refusedFreeTipKeepsEarlierWrites()
{
    open();
    control<QLineEdit>(w, u"Text1(4)"_s)->setText(u"20"_s);
    control<QLineEdit>(w, u"Text1(6)"_s)->setText(u"  /photos  "_s);
    // The empty share is found only after the age and the photo path were written. The refusal
    // does not take those two back, neither in the database nor in g().
    control<QLineEdit>(w, u"Text3"_s)->clear();
    save(w, 1);
    QCOMPARE(Messages::lastText(), u"提成比例不能为空"_s);
    QCOMPARE(stored(u"EmpDefault"_s, u"Old"_s), u"20"_s);
    // The blanks around the typed path are trimmed before it is stored.
    QCOMPARE(g().CfgPhotoPath, u"/photos"_s);
    // not reloaded: the retry records the two again with the same old values
    control<QLineEdit>(w, u"Text3"_s)->setText(u"80"_s);
    save(w, 1);
    const QStringList rows = history();
    // Rows 0 and 1 come from the refused save, and rows 2 to 4 from the retry, which adds the
    // share.
    QCOMPARE(rows.size(), 5);
    QVERIFY(rows.at(0).startsWith(u"1|新入职员工默认年龄|20|18|"_s));
    QVERIFY(rows.at(2).startsWith(u"1|新入职员工默认年龄|20|18|"_s));
    QVERIFY(rows.at(3).startsWith(u"1|技师图片位置|/photos||"_s));
    QVERIFY(rows.at(4).startsWith(u"1|自由小费技师所占百分比|80|90|"_s));
    QCOMPARE(g().CfgEmpOld.toString(), u"20"_s);
}

void TstDefaultsOrderEntry::pointUnitsFollowTheRule()
{
    // The text 按金额 is not taken as the second option: the first one is checked, and its own text
    // 按项目 replaces it on saving.
    store(u"贵宾卡"_s, u"积分计算单位金额"_s, u"170.0"_s);
    store(u"贵宾卡"_s, u"积分计算方式"_s, u"按金额"_s);
    open();
    QLineEdit *amount = control<QLineEdit>(w, u"Text6(0)"_s);
    QLineEdit *points = control<QLineEdit>(w, u"Text6(1)"_s);
    QVERIFY(control<QRadioButton>(w, u"Option1(0)"_s)->isChecked());
    QVERIFY(!amount->isEnabled());
    QCOMPARE(amount->text(), u"170"_s);
    // setText works on a disabled box too. With the first option checked the save has to ignore
    // the typed 20, so the stored 10 stays and the rule is the only history row.
    points->setText(u"20"_s);
    save(w, 1);
    QCOMPARE(stored(u"贵宾卡"_s, u"积分计算方式"_s), u"按项目"_s);
    QCOMPARE(stored(u"贵宾卡"_s, u"积分计算单位积分"_s), u"10"_s);
    QCOMPARE(history().size(), 1);
    QVERIFY(history().at(0).startsWith(u"1|默认贵宾卡积分计算方式|按项目|按金额|"_s));

    control<QRadioButton>(w, u"Option1(1)"_s)->click();
    QVERIFY(amount->isEnabled() && points->isEnabled());
    // With the second option the units count. The typed 20.50 is stored as 20.5 and put back into
    // the box in that form.
    points->setText(u"20.50"_s);
    save(w, 1);
    QCOMPARE(stored(u"贵宾卡"_s, u"积分计算单位积分"_s), u"20.5"_s);
    // The amount was loaded as 170 and still shows 170, so the stored 170.0 is not rewritten.
    QCOMPARE(stored(u"贵宾卡"_s, u"积分计算单位金额"_s), u"170.0"_s);
    QCOMPARE(points->text(), u"20.5"_s);
}

void TstDefaultsOrderEntry::tipSharesAndGlobals()
{
    // This share is shown as stored, without number formatting, and the save turns it into 90
    // although nobody touched the box. The amount 170.0 in the case above behaves the other way
    // round.
    store(u"XiaoFei"_s, u"XFRecv2"_s, u"90.0"_s);
    open();
    QCOMPARE(control<QLineEdit>(w, u"Text4(3)"_s)->text(), u"90.0"_s);
    control<QLineEdit>(w, u"Text4(0)"_s)->setText(u" 现金 "_s);
    // Only the leading number counts, so 85% is stored as 85.
    control<QLineEdit>(w, u"Text4(1)"_s)->setText(u"85%"_s);
    save(w, 1);
    QCOMPARE(stored(u"XiaoFei"_s, u"XFPayMent1"_s), u"现金"_s);
    QCOMPARE(stored(u"XiaoFei"_s, u"XFRecv1"_s), u"85"_s);
    QCOMPARE(stored(u"XiaoFei"_s, u"XFRecv2"_s), u"90"_s);
    QCOMPARE(g().CfgXFRecv1.toDouble(), 85.0);
    QCOMPARE(g().CfgXFRecv2, u"90"_s);
    QCOMPARE(g().CfgXFPayMent1.toString(), u"现金"_s);
}

void TstDefaultsOrderEntry::orderEntryFirstSave()
{
    DBConn().exec(u"insert into Roles(RoleId,RoleName) values (1,'收银'),(3,'经理')"_s);
    open();
    QCOMPARE(TestDb::rows(u"select count(*) from System_Setup where Main_Item='开单'"_s), QStringList{u"13"_s});
    QCOMPARE(stored(u"开单"_s, u"自动锁定界面时间"_s), u"60"_s);
    QCOMPARE(stored(u"开单"_s, u"开单前是否要检测手牌已发放"_s), u"否"_s);
    QListWidget *reduce = control<QListWidget>(w, u"List4(0)"_s);
    QCOMPARE(lines(reduce), (QStringList{u"1 \t收银"_s, u"3 \t经理"_s}));
    tickCode(reduce, u"3"_s);
    save(w, 2);
    QCOMPARE(Messages::lastText(), u"开单控制设置已经保存！"_s);
    const QString op = loginUser();
    // One tick gives three rows: the first and third settings differ from their stored defaults as
    // soon as the tab is saved untouched, 否 replacing 是 and an empty text.
    QCOMPARE(history(), (QStringList{u"2|未到技师之备注信息显示模式|否|是|%1"_s.arg(op),
                                     u"2|减钟 或减其它数量 须具备以下权限|是,3,||%1"_s.arg(op),
                                     u"2|确认下钟 操作须具备以下权限|否||%1"_s.arg(op)}));
    // All rows of one save carry the same time, so they can be recognised as one change.
    QCOMPARE(TestDb::rows(u"select count(distinct ModiTime) from Setup_Log"_s), QStringList{u"1"_s});
    QCOMPARE(lines(reduce, true), QStringList{u"3 \t经理"_s});
}

// The options are whole days counted in hours. 60 lies between 48 and 72 and is shown and saved as
// 72. A flag without hours counts as 否 and is rewritten.
void TstDefaultsOrderEntry::issueHours_data()
{
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    QTest::newRow("48") << u"是,48"_s << u"48(要求在48小时内发放)"_s << u"是,48"_s;
    QTest::newRow("60") << u"是,60"_s << u"72(要求在72小时内发放)"_s << u"是,72"_s;
    QTest::newRow("no comma") << u"是"_s << u"否(不要求)"_s << u"否"_s;
    // With 200 or -24 no option fits and the box stays blank. Saving it blank must keep the stored
    // text rather than clear it.
    QTest::newRow("beyond") << u"是,200"_s << QString() << u"是,200"_s;
    QTest::newRow("below") << u"是,-24"_s << QString() << u"是,-24"_s;
}

void TstDefaultsOrderEntry::issueHours()
{
    QFETCH(QString, storedValue);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    store(u"开单"_s, u"开单前是否要检测手牌已发放"_s, storedValue);
    open();
    QCOMPARE(control<QComboBox>(w, u"Combo2(4)"_s)->currentText(), shown);
    save(w, 2);
    QCOMPARE(stored(u"开单"_s, u"开单前是否要检测手牌已发放"_s), saved);
}

// A grant is stored whole only if its brackets start with a usable code, as in (3经理). Digit 0,
// empty brackets or plain letters fall back to 0, while a fixed option is stored as its leading
// digit.
void TstDefaultsOrderEntry::grantText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("typed grant") << u"(3经理)"_s << u"(3经理)"_s;
    QTest::newRow("digit 0") << u"(0经理)"_s << u"0"_s;
    QTest::newRow("letters") << u"abc"_s << u"0"_s;
    QTest::newRow("option 4 alone") << u"4()指定权限"_s << u"0"_s;
    QTest::newRow("option 2") << u"2(只允许具备确认下钟权限者)"_s << u"2"_s;
}

void TstDefaultsOrderEntry::grantText()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    // Starting from 1 makes every row a real change, so an expected 0 cannot be a leftover.
    store(u"开单"_s, u"预约记录修改与删除权限的控制"_s, u"1"_s);
    open();
    QComboBox *grants = control<QComboBox>(w, u"Combo2(7)"_s);
    // A listed text is picked by index and any other is typed into the editable box, so both ways
    // of entry are covered.
    const int option = grants->findText(typed);
    if (option >= 0)
        grants->setCurrentIndex(option);
    else
        grants->setEditText(typed);
    save(w, 2);
    QCOMPARE(stored(u"开单"_s, u"预约记录修改与删除权限的控制"_s), saved);
    // After a fallback the box shows the option for 0 in place of the rejected text.
    QCOMPARE(grants->currentText(), saved == u"0"_s ? u"0(不控制)"_s : typed);
}

void TstDefaultsOrderEntry::numberBoxes()
{
    store(u"开单"_s, u"自动锁定界面时间"_s, u"abc"_s);
    open();
    QLineEdit *lock = control<QLineEdit>(w, u"Text5(0)"_s);
    // Unreadable text is shown as 0. The box still holds that 0 when saved, so abc stays in the
    // database.
    QCOMPARE(lock->text(), u"0"_s);
    save(w, 2);
    QCOMPARE(stored(u"开单"_s, u"自动锁定界面时间"_s), u"abc"_s);
    // leaving the box leaves its number text
    w->tabs()->setCurrentIndex(2);
    lock->setFocus();
    QTest::keyClicks(lock, u"12abc"_s);
    control<QLineEdit>(w, u"Text5(1)"_s)->setFocus();
    QCOMPARE(lock->text(), u"12"_s);
    save(w, 2);
    QCOMPARE(stored(u"开单"_s, u"自动锁定界面时间"_s), u"12"_s);
}

void TstDefaultsOrderEntry::noRoles()
{
    open();
    QCOMPARE(control<QListWidget>(w, u"List4(0)"_s)->count(), 0);
    QCOMPARE(control<QListWidget>(w, u"List5"_s)->count(), 0);
    // With no roles to tick, the permission settings become 否 and not 是 with an empty list.
    save(w, 2);
    QCOMPARE(stored(u"开单"_s, u"减钟是否需要权限控制"_s), u"否"_s);
    QCOMPARE(stored(u"开单"_s, u"操作技师提前下钟时是否需要权限控制"_s), u"否"_s);
}

QB_TEST_MAIN(TstDefaultsOrderEntry)
#include "tst_defaultsorderentry.moc"
