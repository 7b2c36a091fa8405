#include "main/TestMain.h"
#include "SysSetupTest.h"

#include "sysparams/SysParamsWindows.h"

using namespace Qt::StringLiterals;
using namespace SysSetupTest;

// The clock-room station tab: its lists, the skills and request kinds, and its two rule windows.
class TstClockRoomTab : public QObject, public WindowTest<Sys_Setup> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSysParamsWindows(); }
    void init() { WindowTest::init(); }
    void cleanup() { WindowTest::cleanup(); }
    void freshTab();
    void options_data();
    void options();
    void skillsFromTechnicians();
    void wholeElementTicks();
    void requestKindsAddedAndRemoved();
    void extraKindsFallBack();
    void buttonsOpenRuleWindows();
};

void TstClockRoomTab::freshTab()
{
    open();
    QCOMPARE(TestDb::rows(u"select count(*) from System_Setup where Main_Item='钟房' or Main_Item='ZhongFang_Control'"_s),
             QStringList{u"10"_s});
    QCOMPARE(TestDb::rows(u"select Item_Remark from System_Setup where Sub_Item='技师排钟顺序规则'"_s),
             QStringList{u"0.按上钟点排数,1.按大轮排"_s});
    QCOMPARE(control<QComboBox>(w, u"Combo3(0)"_s)->currentText(), u"0:按上钟点排数"_s);
    QCOMPARE(lines(control<QListWidget>(w, u"List3(3)"_s)),
             (QStringList{u"女技师"_s, u"男技师"_s, u"随意"_s, u"盲女"_s, u"盲男"_s, u"专家男"_s, u"专家女"_s,
                          u"香薰师"_s, u"美容师"_s}));
    QCOMPARE(lines(control<QListWidget>(w, u"List3(4)"_s)).size(), 6);
    save(w, 3);
    QCOMPARE(Messages::lastText(), u"钟房控制设置已经保存！"_s);
    QCOMPARE(history(), QStringList{u"3|技师排钟顺序规则|0|否|%1"_s.arg(loginUser())});
}

void TstClockRoomTab::options_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    const QString merged = u"合并班次排钟规则(按大轮排规则排钟)"_s;
    QTest::newRow("merged 3") << merged << u"3"_s << u"Combo3(4)"_s << u"3.按班组降序"_s << u"3"_s;
    QTest::newRow("merged 2") << merged << u"2"_s << u"Combo3(4)"_s << u"0.班组升序且(上钟为零在前)"_s << u"0"_s;
    QTest::newRow("merged two chars") << merged << u"11"_s << u"Combo3(4)"_s << u"0.班组升序且(上钟为零在前)"_s << u"0"_s;
    QTest::newRow("cancel yes") << u"重建时取消合并班次"_s << u"是"_s << u"Combo3(5)"_s << u"1(取消上日合并)"_s << u"1"_s;
    QTest::newRow("cancel 0") << u"重建时取消合并班次"_s << u"0"_s << u"Combo3(5)"_s << u"0(不取消)"_s << u"0"_s;
    QTest::newRow("daily 2") << u"每日初始排钟规则"_s << u"2"_s << u"Combo3(3)"_s << u"1:刷卡进入排钟表"_s << u"1"_s;
    QTest::newRow("pass yes") << u"技师点钟是否过牌"_s << u"是"_s << u"Combo3(1)"_s << u"是(过牌)"_s << u"是"_s;
}

void TstClockRoomTab::options()
{
    QFETCH(QString, sub);
    QFETCH(QString, storedValue);
    QFETCH(QString, combo);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    store(u"钟房"_s, sub, storedValue);
    open();
    QCOMPARE(control<QComboBox>(w, combo)->currentText(), shown);
    save(w, 3);
    QCOMPARE(stored(u"钟房"_s, sub), saved);
}

void TstClockRoomTab::skillsFromTechnicians()
{
    DBConn().exec(u"insert into Employee(EmpCode,EmpName,Special,JobCode) values "
                  "('1','甲','足疗，推拿。刮痧','01'),('2','乙','盲女,香薰师','01'),('3','丙','  , ','02')"_s);
    DBConn().exec(u"insert into JobKind(JobCode,JobName) values ('01','技师')"_s);
    open();
    QCOMPARE(lines(control<QListWidget>(w, u"List3(2)"_s)), (QStringList{u"足疗"_s, u"推拿"_s, u"刮痧"_s}));
    QCOMPARE(lines(control<QListWidget>(w, u"List3(3)"_s)).mid(9), (QStringList{u"足疗"_s, u"推拿"_s, u"刮痧"_s}));
    QCOMPARE(lines(control<QListWidget>(w, u"List3(0)"_s)), QStringList{u"01---技师"_s});
    tickCode(control<QListWidget>(w, u"List3(2)"_s), u"推拿"_s);
    tickCode(control<QListWidget>(w, u"List3(0)"_s), u"01"_s);
    save(w, 3);
    QCOMPARE(stored(u"钟房"_s, u"显示其它技师类别"_s), u",推拿,"_s);
    QCOMPARE(stored(u"ZhongFang_Control"_s, u"UnShow_JobKind"_s), u",01,"_s);
}

void TstClockRoomTab::wholeElementTicks()
{
    DBConn().exec(u"insert into Employee(EmpCode,EmpName,Special) values ('1','甲','家男')"_s);
    store(u"钟房"_s, u"技师排钟顺序规则"_s, u"0"_s);
    store(u"钟房"_s, u"排钟请求技师类别"_s, u",专家男,"_s);
    store(u"钟房"_s, u"附加的请求排钟类别"_s, u"专家男"_s);
    open();
    QCOMPARE(lines(control<QListWidget>(w, u"List3(3)"_s), true), QStringList{u"专家男"_s});
    save(w, 3);
    QCOMPARE(stored(u"钟房"_s, u"排钟请求技师类别"_s), u",专家男,"_s);
    QVERIFY(history().isEmpty());
}

void TstClockRoomTab::requestKindsAddedAndRemoved()
{
    store(u"钟房"_s, u"排钟不计正常轮数请求类别"_s, u"男技师,盲女,新类别"_s);
    open();
    QListWidget *uncounted = control<QListWidget>(w, u"List3(4)"_s);
    QVERIFY(!lines(uncounted).contains(u"男技师"_s));
    QCOMPARE(lines(uncounted, true), (QStringList{u"盲女"_s, u"新类别"_s}));
    save(w, 3);
    QCOMPARE(stored(u"钟房"_s, u"排钟不计正常轮数请求类别"_s), u",盲女,新类别,"_s);
}

void TstClockRoomTab::extraKindsFallBack()
{
    store(u"钟房"_s, u"排钟请求技师类别"_s, u",随意,"_s);
    open();
    QLineEdit *extra = control<QLineEdit>(w, u"Text7"_s);
    QCOMPARE(extra->text(), u",随意,"_s);
    save(w, 3);
    QCOMPARE(stored(u"钟房"_s, u"附加的请求排钟类别"_s), u",随意,"_s);
    // a typed kind is listed, ticked, once the save has reloaded the tab
    extra->setText(u"足浴师"_s);
    save(w, 3);
    QCOMPARE(lines(control<QListWidget>(w, u"List3(3)"_s), true), (QStringList{u"随意"_s, u"足浴师"_s}));
}

void TstClockRoomTab::buttonsOpenRuleWindows()
{
    QStringList opened;
    intercept([&](const QString &name, Windows::Mode mode) {
        if (mode == Windows::Modal)
            opened << name;
        return true;
    });
    open();
    w->tabs()->setCurrentIndex(3);
    button(w, u"设置上钟附加牌类别"_s)->click();
    button(w, u"规则设置"_s)->click();
    QCOMPARE(opened, (QStringList{u"Sys_Setup_PaiType"_s, u"Sys_Setup_DPSHBSet"_s}));
}

QB_TEST_MAIN(TstClockRoomTab)
#include "tst_clockroomtab.moc"
