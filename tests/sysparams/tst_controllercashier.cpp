/*
 * Drives the controller tab (index 4) and the cashier tab (index 5) of the setup window against a
 * test database. A case stores its rows before open(), because opening loads the controls from
 * them, then edits controls, saves one tab by index and checks the stored text, the messages and
 * the history. History rows read as tab|label|new value|old value|operator. The message list
 * covers one save at a time with the confirmation question at index 0, so warnings start at index
 * 1.
 */
#include "main/TestMain.h"
#include "SysSetupTest.h"

#include "sysparams/SysParamsWindows.h"

using namespace Qt::StringLiterals;
using namespace SysSetupTest;

// The room-controller tab and the cashier station tab.
class TstControllerCashier : public QObject, public WindowTest<Sys_Setup> {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first case, while init and cleanup run around each data row as well, so
    // no row sees what another one stored.
    void initTestCase() { registerSysParamsWindows(); }
    void init() { WindowTest::init(); }
    void cleanup() { WindowTest::cleanup(); }
    void freshControllerTab();
    void earlyOff_data();
    void earlyOff();
    void rangeChecksWarnAndGoOn();
    void fallbackOptions();
    void codeLists();
    void tooWideCodeListRefused();
    void cashierHours();
};

void TstControllerCashier::freshControllerTab()
{
    open();
    // Counted before any save, so the eleven controller settings must not depend on one.
    QCOMPARE(TestDb::rows(u"select count(*) from System_Setup where Main_Item='控制器'"_s), QStringList{u"11"_s});
    QCOMPARE(TestDb::rows(u"select Item_Remark from System_Setup where Main_Item='控制器' and Sub_Item=?"_s,
                          {u"提前播放技师到钟语音的分钟数"_s}),
             QStringList{u"设置值不能大于10"_s});
    for (int k = 0; k < 3; ++k)
        QCOMPARE(control<QLineEdit>(w, u"Text8(%1)"_s.arg(k))->text(), u"0"_s);
    QCOMPARE(control<QComboBox>(w, u"Combo4(0)"_s)->currentText(), u"0: 当前时间"_s);
    QCOMPARE(control<QComboBox>(w, u"Combo4(1)"_s)->currentText(), u"0: 正常开单模式"_s);
    // Only the leading 否 is compared, because the wording after it may differ from box to box.
    for (int k = 2; k <= 5; ++k)
        QVERIFY(control<QComboBox>(w, u"Combo4(%1)"_s.arg(k))->currentText().startsWith(u"否"_s));
    save(w, 4);
    QCOMPARE(Messages::lastText(), u"智能控制器参数设置已经保存！"_s);
    // An untouched tab reports success but leaves no history, so the defaults on screen must
    // compare equal to what was loaded.
    QVERIFY(history().isEmpty());
}

// The setting is stored as flag and minutes, while the box shows one number. A null "typed" leaves
// the box alone, and an empty "historyRow" expects no history.
void TstControllerCashier::earlyOff_data()
{
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("historyRow");
    QTest::newRow("untouched") << u"是,5"_s << u"5"_s << QString() << u"是,5"_s << QString();
    // Typing 0 turns 是,5 into 否,0. The history keeps the new stored pair but the old number as the
    // box showed it, hence 5 and not 是,5.
    QTest::newRow("zero") << u"是,5"_s << u"5"_s << u"0"_s << u"否,0"_s << u"4|允许技师提前下钟时间|否,0|5"_s;
    QTest::newRow("eight") << u"是,5"_s << u"5"_s << u"8"_s << u"是,8"_s << u"4|允许技师提前下钟时间|是,8|5"_s;
    // The flag 否 hides the 8 and the box shows 0. Saving compares with that shown 0, finds no
    // change and leaves 否,8 in place.
    QTest::newRow("no with number") << u"否,8"_s << u"0"_s << QString() << u"否,8"_s << QString();
    // Text without a flag is shown as it is and is not converted to the pair form by an untouched
    // save.
    QTest::newRow("plain number") << u"12"_s << u"12"_s << QString() << u"12"_s << QString();
}

void TstControllerCashier::earlyOff()
{
    QFETCH(QString, storedValue);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, historyRow);
    store(u"控制器"_s, u"技师提前下钟控制"_s, storedValue);
    open();
    QLineEdit *box = control<QLineEdit>(w, u"Text8(0)"_s);
    QCOMPARE(box->text(), shown);
    // Tests for null, not empty: an empty text would be typed into the box and clear it.
    if (!typed.isNull())
        box->setText(typed);
    save(w, 4);
    QCOMPARE(stored(u"控制器"_s, u"技师提前下钟控制"_s), saved);
    const QStringList rows = history();
    if (historyRow.isEmpty())
        QVERIFY(rows.isEmpty());
    else
        QCOMPARE(rows, QStringList{historyRow + u'|' + loginUser()});
}

void TstControllerCashier::rangeChecksWarnAndGoOn()
{
    open();
    QLineEdit *early = control<QLineEdit>(w, u"Text8(0)"_s);
    QLineEdit *announce = control<QLineEdit>(w, u"Text8(1)"_s);
    QLineEdit *voice = control<QLineEdit>(w, u"Text8(2)"_s);
    // 25 lies above the limit of 20 and 256 above the limit of 255, so two of the three boxes
    // warn.
    early->setText(u"25"_s);
    announce->setText(u"15"_s);   // within the checked range, though its label says below 10
    voice->setText(u"256"_s);
    save(w, 4);
    const QList<Messages::Shown> shown = Messages::shown();
    // The question, two warnings and the success text make four: a range warning informs the
    // operator but does not stop the save.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.at(1).text, u"技师提前下钟时间必须控制在0至20之间！"_s);
    QCOMPARE(shown.at(1).title, u"提示"_s);
    QCOMPARE(shown.at(1).icon, Messages::Information);
    QCOMPARE(shown.at(2).text, u"分钟语音位数必须控制在0至255之间！"_s);
    QCOMPARE(shown.at(3).text, u"智能控制器参数设置已经保存！"_s);
    // Each warning moves the focus to its box, so it ends on the last one that warned.
    QCOMPARE(QApplication::focusWidget(), voice);
    // A number other than 0 gets the flag 是, and the out-of-range 25 is written along with it.
    QCOMPARE(stored(u"控制器"_s, u"技师提前下钟控制"_s), u"是,25"_s);
    QCOMPARE(stored(u"控制器"_s, u"提前播放技师到钟语音的分钟数"_s), u"15"_s);
    QCOMPARE(stored(u"控制器"_s, u"提前播放技师到钟的分钟语音位数"_s), u"256"_s);
}

void TstControllerCashier::fallbackOptions()
{
    // None of these four stored values matches an option, so each box falls back to its first one.
    // Unlike the hidden 否,8 above, the fallback counts as a change and the save writes it.
    store(u"控制器"_s, u"客人手牌刷卡时操作模式"_s, u"3"_s);
    store(u"收银"_s, u"分时段优惠标准时间"_s, u"4"_s);
    store(u"收银"_s, u"在待选结帐单表格中显示同批客人开单记录的模式"_s, u"2"_s);
    store(u"收银"_s, u"结帐完是否自动回收手牌"_s, u"1"_s);
    open();
    QCOMPARE(control<QComboBox>(w, u"Combo4(1)"_s)->currentText(), u"0: 正常开单模式"_s);
    QCOMPARE(control<QComboBox>(w, u"Combo5(11)"_s)->currentIndex(), 0);
    QCOMPARE(control<QComboBox>(w, u"Combo5(5)"_s)->currentIndex(), 0);
    QCOMPARE(control<QComboBox>(w, u"Combo5(0)"_s)->currentText(), u"否(不回收)"_s);
    save(w, 4);
    QCOMPARE(stored(u"控制器"_s, u"客人手牌刷卡时操作模式"_s), u"0"_s);
    save(w, 5);
    QCOMPARE(stored(u"收银"_s, u"分时段优惠标准时间"_s), u"0"_s);
    QCOMPARE(stored(u"收银"_s, u"在待选结帐单表格中显示同批客人开单记录的模式"_s), u"0"_s);
    QCOMPARE(stored(u"收银"_s, u"结帐完是否自动回收手牌"_s), u"否"_s);
    // the time band is saved before the role list
    const QStringList rows = history();
    // One row comes from saving tab 4 and three from tab 5. The old value in the last row is the
    // stored 4, not the fallback the box showed.
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(3).startsWith(u"5|分时段优惠标准时间|0|4|"_s));
}

void TstControllerCashier::codeLists()
{
    DBConn().exec(u"insert into Roles(RoleId,RoleName) values (1,'收银'),(2,'部长'),(3,'经理')"_s);
    DBConn().exec(u"insert into JobKind(JobCode,JobName) values ('01','技师'),('02','部长'),('03','保洁')"_s);
    DBConn().exec(u"insert into Employee(EmpCode,EmpName,JobCode) values ('1','甲','01'),('2','乙','02'),('3','丙','02')"_s);
    // The leaving date takes out the only holder of job 03, so the list offers 01 and 02, and 02
    // once although two employees hold it.
    DBConn().exec(u"insert into Employee(EmpCode,EmpName,JobCode,OutJobDate) values ('4','丁','03','2026-01-01')"_s);
    store(u"控制器"_s, u"直接开单工种"_s, u"01,03"_s);
    // No role 4 exists, so nothing is ticked in that list and the save empties the setting.
    store(u"控制器"_s, u"房间刷卡取消暂停的权限"_s, u",4,"_s);
    open();
    QListWidget *jobs = control<QListWidget>(w, u"List2(0)"_s);
    QCOMPARE(lines(jobs), (QStringList{u"01---技师"_s, u"02---部长"_s}));
    QCOMPARE(lines(jobs, true), QStringList{u"01---技师"_s});
    QCOMPARE(lines(control<QListWidget>(w, u"List2(1)"_s), true), QStringList());
    QListWidget *cashierRoles = control<QListWidget>(w, u"List5"_s);
    // These ticks belong to tab 5. They have to survive the save of tab 4 and are written only by
    // save(w, 5).
    tickCode(cashierRoles, u"1"_s);
    tickCode(cashierRoles, u"3"_s);
    save(w, 4);
    // a code the list no longer offers is dropped
    QCOMPARE(stored(u"控制器"_s, u"直接开单工种"_s), u",01,"_s);
    QCOMPARE(stored(u"控制器"_s, u"房间刷卡取消暂停的权限"_s), QString());
    save(w, 5);
    QCOMPARE(stored(u"收银"_s, u"确认撤消结帐的权限ID"_s), u",1,3,"_s);
}

void TstControllerCashier::tooWideCodeListRefused()
{
    // Thirty three-digit codes, each followed by a comma, plus the leading comma make 30 * 4 + 1 =
    // 121 characters, too wide for a setting.
    for (int id = 100; id < 130; ++id)
        DBConn().exec(u"insert into Roles(RoleId,RoleName) values (?,?)"_s, {id, u"角色"_s});
    open();
    QListWidget *roles = control<QListWidget>(w, u"List2(1)"_s);
    for (int id = 100; id < 130; ++id)
        tickCode(roles, QString::number(id));
    save(w, 4);
    // The refusal names the setting, and neither the setting nor the history is written.
    QVERIFY(Messages::lastText().contains(u"房间取消暂停的权限"_s));
    QCOMPARE(stored(u"控制器"_s, u"房间刷卡取消暂停的权限"_s), QString());
    QVERIFY(history().isEmpty());
}

void TstControllerCashier::cashierHours()
{
    open();
    QLineEdit *hours = control<QLineEdit>(w, u"Text8(3)"_s);
    QCOMPARE(hours->text(), u"0"_s);
    // The box shows 0 for a setting without text. 0 is below 0.5 and warns, yet it equals what was
    // loaded, so the stored text stays empty.
    save(w, 5);
    QCOMPARE(Messages::shown().at(1).text, u"允许撤消结帐单的时间范围必须控制在0.5至120之间！"_s);
    QCOMPARE(Messages::lastText(), u"收银子系统参数设置已经保存！"_s);
    QCOMPARE(stored(u"收银"_s, u"允许撤消设定小时数之内的结帐单"_s), QString());
    hours->setText(u"200"_s);
    // 200 is out of range too, but this time the box has changed, so the value is written after
    // the warning.
    save(w, 5);
    QCOMPARE(Messages::shown().at(1).text, u"允许撤消结帐单的时间范围必须控制在0.5至120之间！"_s);
    QCOMPARE(stored(u"收银"_s, u"允许撤消设定小时数之内的结帐单"_s), u"200"_s);
    hours->setText(u"24"_s);
    save(w, 5);
    // Within the range only the question and the success text remain.
    QCOMPARE(Messages::shown().size(), 2);
    QCOMPARE(stored(u"收银"_s, u"允许撤消设定小时数之内的结帐单"_s), u"24"_s);
}

QB_TEST_MAIN(TstControllerCashier)
#include "tst_controllercashier.moc"
