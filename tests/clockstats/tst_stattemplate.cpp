/*
 * Checks how a statistics template goes from a StatTemplateModel to rows of System_Setup and back.
 * A column becomes one definition string in Item_Remark, numbered by Item_Value, and two options
 * are stored beside the columns under a Main_Item made of a prefix and the template's name.
 * SaveTemplate validates, asks through Messages and writes; LoadTemplate reads the rows back and
 * drops item codes whose price is no longer enabled. The tests run on a database made anew for
 * each one, and the answers to questions must be scripted before the call that asks them.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"

#include "clockstats/StatTemplate.h"
#include "core/data/Database.h"
#include "core/ui/Messages.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// An item column as the editor would leave it: printed, with guest and value kind 0. Empty kinds
// and rule are the case that is stored as Null.
StatColumn counting(const QString &name, const QString &items, const QString &kinds = {}, const QString &rule = {})
{
    StatColumn c;
    c.name = name;
    c.kind = u"0"_s;
    c.items = items;
    c.clockKinds = kinds;
    c.clockRule = rule;
    c.print = u"1"_s;
    c.guestKind = u"0"_s;
    c.valueKind = u"0"_s;
    return c;
}
// A formula column, not printed. Guest and value kind stay empty, since the formula layout has no
// place for them.
StatColumn formula(const QString &name, const QString &text)
{
    StatColumn c;
    c.name = name;
    c.kind = u"1"_s;
    c.formula = text;
    c.print = u"0"_s;
    return c;
}
const QString kTitle = u"定义模板"_s;
}

// Templates as data: the definition strings, the check, loading and the save.
class TstStatTemplate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The database has to exist before DBConn() is used below. Clearing the messages keeps
        // answers and texts of the previous test out of this one.
        db = std::make_unique<TestDb>();
        TestDb::installGuardReporter();
        Messages::setScripted(true);
        // 001 and 002 are enabled and 003 is not; the tests that load templates rely on 001 being
        // kept.
        Messages::clear();
        DBConn().exec(u"Insert Into Prices (PriceID,PriceName,TCEnable) Values ('001','足疗',1),('002','推拿',1),('003','修脚',0)"_s);
    }
    void cleanup() { db.reset(); }

    void parse_data();
    void parse();
    void roundTrip_data();
    void roundTrip();
    void malformedFails();
    void validate_data();
    void validate();
    void saveAndLoad();
    void savedOverWhatWasLoaded();
    void columnNumbersStored();
    void missingOptionsCreated();
    void refusalsWriteNothing();
    void renameCaseOnly();
    void renameNoKeepsOldName();
    void unreadableRowLoadsEmpty();
    void codeListNames();

private:
    std::unique_ptr<TestDb> db;
    // Column rows carry the template's name in Sub_Item, option rows carry it in Main_Item behind
    // the prefix, so both fields are searched. Each row comes back as one string with its fields
    // parted by blanks.
    static QStringList stored(const QString &name)
    {
        return TestDb::rows(u"Select Main_Item,Sub_Item,Item_Value,Item_Remark From System_Setup Where Sub_Item=? Or Main_Item=? Order By Main_Item,Sub_Item,Item_Value"_s,
                            {name, StatTemplate::kOptionPrefix + name});
    }
};

void TstStatTemplate::parse_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QStringList>("fields");   // kind name print items kinds rule formula guest value
    // The item layout is letter, name, Y or N, items, clock kinds, clock rule, guest kind, value
    // kind. Letter A gives kind 0, and Y gives print 1.
    QTest::newRow("item layout") << u"A/头钟/Y/,001,002,/,1,/0-1/0/0"_s
                                 << QStringList{u"0"_s, u"头钟"_s, u"1"_s, u",001,002,"_s, u",1,"_s, u"0-1"_s, QString(), u"0"_s, u"0"_s};
    // The word Null in the kinds or rule place reads as empty.
    QTest::newRow("Null fields") << u"A/x/N/,001,/Null/Null/2/1"_s
                                 << QStringList{u"0"_s, u"x"_s, u"0"_s, u",001,"_s, QString(), QString(), QString(), u"2"_s, u"1"_s};
    // Of 7x the leading number 7 is kept, and a value kind of 5 comes out as 2.
    QTest::newRow("value kind 5, guest 7x") << u"A/x/N/,001,/Null/*1-99/7x/5"_s
                                 << QStringList{u"0"_s, u"x"_s, u"0"_s, u",001,"_s, QString(), u"*1-99"_s, QString(), u"7"_s, u"2"_s};
    // Empty parts are skipped, not read as empty fields, so 1-2 lands in the clock kinds although
    // it was written further back. Guest and value kind are absent and become 0.
    QTest::newRow("slash runs skipped") << u"A/x/Y//,001,///1-2"_s
                                 << QStringList{u"0"_s, u"x"_s, u"1"_s, u",001,"_s, u"1-2"_s, QString(), QString(), u"0"_s, u"0"_s};
    QTest::newRow("other letter is item layout") << u"Z/x/Y/,001,"_s
                                 << QStringList{u"0"_s, u"x"_s, u"1"_s, u",001,"_s, QString(), QString(), QString(), u"0"_s, u"0"_s};
    // In the formula layout all that follows the print flag is the formula, so the division sign
    // does not end it.
    QTest::newRow("formula with slashes") << u"B/合计/N/[M0]/2"_s
                                 << QStringList{u"1"_s, u"合计"_s, u"0"_s, QString(), QString(), QString(), u"[M0]/2"_s, QString(), QString()};
    // Slash runs are not skipped here: the second slash belongs to the formula, which is /2.
    QTest::newRow("formula starting with slash") << u"B/f/Y//2"_s
                                 << QStringList{u"1"_s, u"f"_s, u"1"_s, QString(), QString(), QString(), u"/2"_s, QString(), QString()};
}

void TstStatTemplate::parse()
{
    QFETCH(QString, definition);
    QFETCH(QStringList, fields);
    const StatColumn c = StatTemplate::ParseColumnDefinition(definition);
    QCOMPARE((QStringList{c.kind, c.name, c.print, c.items, c.clockKinds, c.clockRule, c.formula, c.guestKind, c.valueKind}),
             fields);
}

void TstStatTemplate::roundTrip_data()
{
    QTest::addColumn<QString>("definition");
    QTest::newRow("full") << u"A/头钟/Y/,001,002,/,1,/0-1/0/0"_s;
    QTest::newRow("Null/Null") << u"A/x/N/,001,/Null/Null/1/2"_s;
    QTest::newRow("starred") << u"A/x/N/,001,/Null/*1.5-2/2/1"_s;
    QTest::newRow("division") << u"B/f/Y/[M1]/[M2]"_s;
    QTest::newRow("leading slash") << u"B/f/N//2"_s;
}

void TstStatTemplate::roundTrip()
{
    QFETCH(QString, definition);
    // The definitions in the table are already in the form the writer produces, so reading and
    // writing must give back the same text, character for character.
    QCOMPARE(StatTemplate::SerializeColumnDefinition(StatTemplate::ParseColumnDefinition(definition)), definition);
}

void TstStatTemplate::malformedFails()
{
    // A name without the parts after it throws and does not yield a half-filled column.
    QVERIFY_THROWS_EXCEPTION(StatDefinitionError, StatTemplate::ParseColumnDefinition(u"A/nameonly"_s));
    // An empty column has no definition, and its empty string is no definition to be read back.
    QCOMPARE(StatTemplate::SerializeColumnDefinition(StatColumn{}), QString());
    // Empty kinds and rule are written as Null. Left empty they would make a run of slashes, which
    // the reader skips, and the guest and value kind would slide into their places.
    QCOMPARE(StatTemplate::SerializeColumnDefinition(counting(u"x"_s, u",001,"_s)), u"A/x/Y/,001,/Null/Null/0/0"_s);
}

void TstStatTemplate::validate_data()
{
    QTest::addColumn<QList<int>>("named");
    QTest::addColumn<QString>("rule");       // of column 0
    QTest::addColumn<QString>("name0");
    QTest::addColumn<QString>("message");
    const QString tail = u"正确格式应为“X-Y”，例如：“1-2”代表统计出该技师在同一单里的第1个钟至第2个钟的钟数"_s;
    QTest::newRow("fine") << QList<int>{0, 1} << u"0-1"_s << u"a"_s << QString();
    QTest::newRow("column 0 unnamed") << QList<int>{1} << QString() << QString() << u"项目0的名称不能为空"_s;
    // Unnamed columns after the last named one are fine; one before it is a gap.
    QTest::newRow("gap 0,1,3") << QList<int>{0, 1, 3} << QString() << u"a"_s << u"项目2 的名称不能为空"_s;
    // 1 and 2 are both missing, and the message names 2, the one next to the last named column. In
    // the same way 0-2 and 5 reports 4, not 3.
    QTest::newRow("gap 0,3") << QList<int>{0, 3} << QString() << u"a"_s << u"项目2 的名称不能为空"_s;
    QTest::newRow("gap 0-2,5") << QList<int>{0, 1, 2, 5} << QString() << u"a"_s << u"项目4 的名称不能为空"_s;
    QTest::newRow("quote") << QList<int>{0} << QString() << u"a'b"_s << u"项目0的名称不可以包含有引号"_s;
    QTest::newRow("slash") << QList<int>{0} << QString() << u"a/b"_s << u"项目0的名称不可以包含有字符“/”"_s;
    QTest::newRow("no dash") << QList<int>{0} << u"12"_s << u"a"_s << u"项目0的钟数规则设置有误，"_s + tail;
    QTest::newRow("X not number") << QList<int>{0} << u"a-2"_s << u"a"_s << u"项目0的钟数规则设置有误，前面的值应为数字格式。"_s + tail;
    QTest::newRow("Y not number") << QList<int>{0} << u"1-b"_s << u"a"_s << u"项目0的钟数规则设置有误，后面的值应为数字格式。"_s + tail;
    // The first dash parts the rule, so 1--2 is read as X = 1 and Y = -2.
    QTest::newRow("Y below 0") << QList<int>{0} << u"1--2"_s << u"a"_s << u"项目0的钟数规则设置有误，后面的值应该为大于零的数。"_s + tail;
    // Y has to be greater than X; equal values would cover no clocks.
    QTest::newRow("X = Y") << QList<int>{0} << u"1-1"_s << u"a"_s << u"项目0的钟数规则设置有误，后面的值应该为大于前面的值。"_s + tail;
    QTest::newRow("fraction passes") << QList<int>{0} << u"1.5-2"_s << u"a"_s << QString();
    QTest::newRow("star passes") << QList<int>{0} << u"*0-1"_s << u"a"_s << QString();
    // One leading star is taken off before the check. The second stays in X, and *0 is not a
    // number.
    QTest::newRow("two stars fail") << QList<int>{0} << u"**0-1"_s << u"a"_s << u"项目0的钟数规则设置有误，前面的值应为数字格式。"_s + tail;
}

void TstStatTemplate::validate()
{
    QFETCH(QList<int>, named);
    QFETCH(QString, rule);
    QFETCH(QString, name0);
    QFETCH(QString, message);
    StatTemplateModel m;
    for (int n : named)
        m.columns[size_t(n)] = counting(u"c%1"_s.arg(n), u",001,"_s);
    // Set after the loop, so the row's name and rule win over what counting() put into column 0.
    // In the row without column 0 it stays unnamed.
    m.columns[0].name = name0;
    m.columns[0].clockRule = rule;
    QCOMPARE(StatTemplate::ValidateTemplate(m), message);

    StatTemplateModel empties;
    empties.columns[0] = counting(u"a"_s, QString());
    empties.columns[1] = formula(u"f"_s, QString());
    // Both columns are faulty and the lower number is told first; the formula's message appears
    // once column 0 has items.
    QCOMPARE(StatTemplate::ValidateTemplate(empties), u"项目0的统计项目列表不可以为空"_s);
    empties.columns[0].items = u",001,"_s;
    QCOMPARE(StatTemplate::ValidateTemplate(empties), u"项目1的计算公式不能为空不可以为空"_s);
}

void TstStatTemplate::saveAndLoad()
{
    StatTemplateModel m;
    m.columns[0] = counting(u"头钟"_s, u",001,002,"_s, u",1,"_s, u"0-1"_s);
    m.columns[1] = formula(u"合计"_s, u"[M0]/2"_s);
    // The minutes are given with their unit but stored and loaded back as the bare number 15.
    m.minutes = u"15分钟"_s;
    m.handGroup = false;
    // The name is not const because SaveTemplate can change it: it trims blanks and puts the old
    // name back when a rename is declined.
    QString name = u"足疗统计"_s;
    Messages::script({Messages::AnsYes});
    // The empty string before the model says the template is new. For a loaded one the name it was
    // loaded under goes there, so that a rename can be noticed.
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    QCOMPARE(Messages::lastText(), u"保存成功"_s);
    QCOMPARE(stored(name), (QStringList{
                               u"技师钟数-足疗统计 同一帐单有不同的手牌时分别计算头加钟 否 null"_s,
                               u"技师钟数-足疗统计 项目每钟分钟数小于设置值不与其它项目一起计算头加钟 15 null"_s,
                               u"技师钟数统计模板 足疗统计 00 A/头钟/Y/,001,002,/,1,/0-1/0/0"_s,
                               u"技师钟数统计模板 足疗统计 01 B/合计/N/[M0]/2"_s}));

    // The stored row keeps both codes; it is the load that drops 002 because its price is now
    // disabled.
    DBConn().exec(u"Update Prices Set TCEnable=0 Where PriceID='002'"_s);
    StatTemplateModel loaded;
    StatTemplate::LoadTemplate(name, loaded);
    QCOMPARE(loaded.columns[0].items, u",001,"_s);
    QCOMPARE(loaded.columns[0].clockRule, u"0-1"_s);
    QCOMPARE(loaded.columns[1].formula, u"[M0]/2"_s);
    QVERIFY(!loaded.handGroup);
    QCOMPARE(loaded.minutes, u"15"_s);

    // all codes gone: the list is empty and the next save is refused
    DBConn().exec(u"Update Prices Set TCEnable=Null"_s);
    // A TCEnable of Null counts as not enabled, like 0.
    StatTemplate::LoadTemplate(name, loaded);
    QCOMPARE(loaded.columns[0].items, QString());
    QVERIFY(!StatTemplate::SaveTemplate(nullptr, kTitle, name, name, loaded));
    QCOMPARE(Messages::lastText(), u"项目0的统计项目列表不可以为空"_s);
}

// Only the columns changed are written, over their rows as loaded: another station's change of a column
// left alone stands; its change of a column changed here refuses the save, and nothing is written.
void TstStatTemplate::savedOverWhatWasLoaded()
{
    StatTemplateModel m;
    m.columns[0] = counting(u"头钟"_s, u",001,"_s);
    m.columns[1] = formula(u"合计"_s, u"[M0]/2"_s);
    QString name = u"足疗统计"_s;
    Messages::script({Messages::AnsYes});
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    StatTemplateModel loaded;
    StatTemplate::LoadTemplate(name, loaded);
    const QString column = u"Select Item_Remark From System_Setup Where Sub_Item=? And Item_Value=?"_s;
    DBConn().exec(u"Update System_Setup Set Item_Remark='B/合计/N/[M0]/3' Where Item_Value='01'"_s);   // another station
    // Column 0 is changed here and column 1 by the other station, so the save has no conflict and
    // must leave the /3 in place.
    loaded.columns[0].name = u"首钟"_s;
    Messages::script({Messages::AnsYes});
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, name, loaded));
    QCOMPARE(TestDb::rows(column, {name, u"00"_s}), QStringList{u"A/首钟/Y/,001,/Null/Null/0/0"_s});
    QCOMPARE(TestDb::rows(column, {name, u"01"_s}), QStringList{u"B/合计/N/[M0]/3"_s});

    // Now the other station changes column 0, which is changed here as well, and the model is not
    // loaded again in between.
    DBConn().exec(u"Update System_Setup Set Item_Remark='A/尾钟/Y/,001,/Null/Null/0/0' Where Item_Value='00'"_s);
    loaded.columns[0].name = u"头钟"_s;
    // Emptying a column would take its row away. The row still being there after the refusal shows
    // that no part of the save was kept.
    loaded.columns[1] = StatColumn{};
    Messages::script({Messages::AnsYes});
    QVERIFY(!StatTemplate::SaveTemplate(nullptr, kTitle, name, name, loaded));
    QVERIFY2(Messages::lastText().contains(Recordset::conflictText()), qPrintable(Messages::lastText()));
    QCOMPARE(TestDb::rows(column, {name, u"00"_s}), QStringList{u"A/尾钟/Y/,001,/Null/Null/0/0"_s});
    QCOMPARE(TestDb::rows(column, {name, u"01"_s}), QStringList{u"B/合计/N/[M0]/3"_s});
}

void TstStatTemplate::columnNumbersStored()
{
    StatTemplateModel m;
    for (int n = 0; n < StatTemplateModel::kColumns; ++n)
        m.columns[size_t(n)] = counting(u"c%1"_s.arg(n), u",001,"_s);
    QString name = u"all"_s;
    Messages::script({Messages::AnsYes});
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    // Numbers are padded to two digits, so 0 and 9 are looked for in vain, while 161 keeps its
    // three. The order is that of text.
    QCOMPARE(TestDb::rows(u"Select Item_Value From System_Setup Where Sub_Item='all' And Item_Value In ('00','09','10','161','0','9')"
                          " Order By Item_Value"_s),
             (QStringList{u"00"_s, u"09"_s, u"10"_s, u"161"_s}));
    QCOMPARE(TestDb::rows(u"Select Item_Remark From System_Setup Where Sub_Item='all' And Item_Value='09'"_s),
             QStringList{u"A/c9/Y/,001,/Null/Null/0/0"_s});
    // a row "5" is not read; "05" is
    DBConn().exec(u"Update System_Setup Set Item_Value='5' Where Sub_Item='all' And Item_Value='05'"_s);
    StatTemplateModel loaded;
    StatTemplate::LoadTemplate(name, loaded);
    QCOMPARE(loaded.columns[5].name, QString());
    QCOMPARE(loaded.columns[161].name, u"c161"_s);
    // Stored as Null, read back as empty and not as the word.
    QCOMPARE(loaded.columns[9].clockKinds, QString());
    QCOMPARE(loaded.columns[9].clockRule, QString());
}

void TstStatTemplate::missingOptionsCreated()
{
    DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'bare','00','A/x/Y/,001,/Null/Null/0/0')"_s,
                  {StatTemplate::kMainItem});
    StatTemplateModel m;
    // Set to false beforehand so that the true below must come from the load.
    m.handGroup = false;
    StatTemplate::LoadTemplate(u"bare"_s, m);
    QVERIFY(m.handGroup);
    QCOMPARE(m.minutes, u"0"_s);
    // Loading writes too: a template without option rows gets them with their defaults, yes for
    // the separate hand cards and 0 minutes.
    QCOMPARE(TestDb::rows(u"Select Sub_Item,Item_Value From System_Setup Where Main_Item='技师钟数-bare' Order By Sub_Item"_s),
             (QStringList{u"同一帐单有不同的手牌时分别计算头加钟 是"_s, u"项目每钟分钟数小于设置值不与其它项目一起计算头加钟 0"_s}));
}

void TstStatTemplate::refusalsWriteNothing()
{
    StatTemplateModel m;
    m.columns[0] = counting(u"x"_s, u",001,"_s);
    // Blanks alone count as an empty name, since the name is trimmed before it is checked.
    QString name = u"  "_s;
    QVERIFY(!StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    QCOMPARE(Messages::lastText(), u"模板名称不可以为空"_s);
    name = u"a'b"_s;
    QVERIFY(!StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    QCOMPARE(Messages::lastText(), u"模板名称不可以包含有引号"_s);
    name = u" a/b "_s;   // a slash is allowed in a template name
    Messages::script({Messages::AnsNo});
    QVERIFY(!StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    // The trimmed name reaches the caller even though the answer was No.
    QCOMPARE(name, u"a/b"_s);
    // Neither the two refused names nor the declined save has written a row, options included.
    QCOMPARE(TestDb::rows(u"Select count(*) From System_Setup"_s), QStringList{u"0"_s});
    Messages::script({Messages::AnsYes});
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    // another new template of that name, in another letter case, is refused
    QString again = u"A/B"_s;
    Messages::script({Messages::AnsYes});
    QVERIFY(!StatTemplate::SaveTemplate(nullptr, kTitle, again, QString(), m));
    QCOMPARE(Messages::lastText(), u"该模板名称已经存在，请改名后再保存"_s);
}

void TstStatTemplate::renameCaseOnly()
{
    StatTemplateModel m;
    m.columns[0] = counting(u"x"_s, u",001,"_s);
    QString name = u"abc"_s;
    Messages::script({Messages::AnsYes});
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    name = u"ABC"_s;
    // A rename takes two Yes answers where the first save took one.
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    // The check for an existing name ignores letter case, yet abc to ABC must pass, because the
    // template it finds is the one being renamed.
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, u"abc"_s, m));
    // Columns and both options carry the new spelling and no row keeps the old one.
    QCOMPARE(TestDb::rows(u"Select distinct Main_Item,Sub_Item From System_Setup Order By Main_Item,Sub_Item"_s),
             (QStringList{u"技师钟数-ABC 同一帐单有不同的手牌时分别计算头加钟"_s,
                          u"技师钟数-ABC 项目每钟分钟数小于设置值不与其它项目一起计算头加钟"_s, u"技师钟数统计模板 ABC"_s}));
}

void TstStatTemplate::renameNoKeepsOldName()
{
    StatTemplateModel m;
    m.columns[0] = counting(u"x"_s, u",001,"_s);
    QString name = u"old"_s;
    Messages::script({Messages::AnsYes});
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, QString(), m));
    name = u"new"_s;
    Messages::script({Messages::AnsNo});
    QVERIFY(!StatTemplate::SaveTemplate(nullptr, kTitle, name, u"old"_s, m));
    // No to the rename question ends the save and sets the name back, so the caller shows the name
    // that is still stored.
    QCOMPARE(name, u"old"_s);
    QCOMPARE(Messages::lastText(), u"该模板之前的名称为：old,是否要更改该模板的名称？"_s);
    // Yes renames: rows and options move to the new name
    name = u"new"_s;
    Messages::script({Messages::AnsYes, Messages::AnsYes});
    QVERIFY(StatTemplate::SaveTemplate(nullptr, kTitle, name, u"old"_s, m));
    QCOMPARE(TestDb::rows(u"Select count(*) From System_Setup Where Sub_Item='old' Or Main_Item='技师钟数-old'"_s), QStringList{u"0"_s});
    // Three rows: the one column and the two options.
    QCOMPARE(TestDb::rows(u"Select count(*) From System_Setup Where Sub_Item='new' Or Main_Item='技师钟数-new'"_s), QStringList{u"3"_s});
}

void TstStatTemplate::unreadableRowLoadsEmpty()
{
    // A/broken has no parts after the name, which makes the parser throw. The load must turn that
    // into an empty column and still read the others.
    DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'t','00','A/x/Y/,001,/Null/Null/0/0'),"
                  "(?,'t','01','A/broken')"_s,
                  {StatTemplate::kMainItem, StatTemplate::kMainItem});
    StatTemplateModel m;
    StatTemplate::LoadTemplate(u"t"_s, m);
    QCOMPARE(m.columns[0].name, u"x"_s);
    QCOMPARE(m.columns[1].name, QString());
}

void TstStatTemplate::codeListNames()
{
    DBConn().exec(u"Insert Into TimeKind (TimeType,TimeName) Values (1,'排钟'),(2,'点钟')"_s);
    // The empty entry is skipped, and 009, which has no row in Prices, is shown as its code.
    QCOMPARE(StatTemplate::CodeListNames(u",001,,009,"_s, u"Select PriceID,PriceName From Prices "_s, u"PriceID"_s, u"Char"_s),
             u"足疗,009"_s);
    // In Num mode 1.0 matches the type 1, and the names follow the order of the list, not that of
    // the table.
    QCOMPARE(StatTemplate::CodeListNames(u",2,1.0,"_s, u"Select TimeType,TimeName From TimeKind "_s, u"TimeType"_s, u"Num"_s),
             u"点钟,排钟"_s);
    QCOMPARE(StatTemplate::CodeListNames(QString(), u"Select PriceID,PriceName From Prices "_s, u"PriceID"_s, u"Char"_s), QString());
}

QB_TEST_MAIN(TstStatTemplate)
#include "tst_stattemplate.moc"
