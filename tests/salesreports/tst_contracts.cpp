/*
 * Operates the contract editor and the contract list through their own tools and compares the
 * messages, the enabled controls and the Contracts table. The windows communicate through globals:
 * ContractEditID selects the contract before the editor opens, 0 meaning a new one, and
 * ContractSaved tells the list afterwards whether it has to query again. openEditor() sets both,
 * then a test triggers tools by key, with Messages supplying the default or scripted answer to a
 * question. init() seeds two contracts, which the tests address as IDs 1 and 2.
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "salesreports/SalesReportsWindows.h"
#include "salesreports/frmSet_Contract.h"
#include "salesreports/frmSet_Contract_Edit.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The contract customer register: the editor's modes, numbering, checks and delete guards; the list's search.
class TstContracts : public QObject, public WindowTest<frmSet_Contract_Edit> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerSalesReportsWindows(); }
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void viewAndQuit();
    void numbering();
    void saveRefusals_data();
    void saveRefusals();
    void salesPerson();
    void deleteGuards_data();
    void deleteGuards();
    void deletedElsewhere();
    void listSearch();
    void listRequeriesOnlyAfterASave();

private:
    // Both globals are set before opening: the ID decides what the editor loads, and the cleared
    // flag lets a test see whether this editor raised it.
    frmSet_Contract_Edit *openEditor(int id)
    {
        g().ContractEditID = id;
        g().ContractSaved = 0;
        return open();
    }
    static void trigger(frmSet_Contract_Edit *e, const QString &key) { e->tool(key)->trigger(); }
    // A snapshot of the register, compared before and after an action that must not write.
    static QStringList contracts() { return TestDb::rows(u"select ID, ContractNo, ContractName from Contracts order by ID"_s); }
};

void TstContracts::init()
{
    WindowTest::init(u"007"_s);
    auto &c = DBConn();
    const QString ins = u"insert into Contracts (ContractNo, ContractName, ContractDate, StartDate, EndDate, Contact, SaleUser)"
                        " values (?,?,'2016-01-01','2016-01-01','2036-01-01',?,?)"_s;
    // The sales person is kept as text, code and name with two blanks between, and not as a
    // reference to Employee.
    c.exec(ins, {u"C00001"_s, u"甲公司"_s, u"张先生"_s, u"E01  李四"_s});
    c.exec(ins, {u"C00009"_s, u"乙公司"_s, QVariant(), QString()});
    // One employee in service, one who has left and one without a name, for the list in
    // salesPerson().
    c.exec(u"insert into Employee (EmpCode, EmpName, OutJobDate) values ('T01','王五',null),('T02','赵六','2016-01-01'),('T03',null,null)"_s);
}

void TstContracts::viewAndQuit()
{
    auto *e = openEditor(1);
    QVERIFY(e->tool(u"Add"_s)->isEnabled() && e->tool(u"Edit"_s)->isEnabled() && e->tool(u"Del"_s)->isEnabled());
    QVERIFY(!e->tool(u"Save"_s)->isEnabled() && !e->tool(u"CancelChange"_s)->isEnabled());
    QVERIFY(!e->fieldsEnabled());
    // The stored sales person is shown as text, but neither option is preselected from it.
    QVERIFY(!e->saleUserOption(0)->isChecked() && !e->saleUserOption(1)->isChecked());
    QCOMPARE(e->saleUserBox()->currentText(), u"E01  李四"_s);
    QCOMPARE(e->datePicker(2)->date(), QDate(2036, 1, 1));

    trigger(e, u"Edit"_s);
    // Edit unlocks the fields, yet Save stays off until something has changed.
    QVERIFY(e->fieldsEnabled() && !e->tool(u"Save"_s)->isEnabled());
    QTest::keyClicks(e->textBox(u"Tel"_s), u"123"_s);
    QVERIFY(e->tool(u"Save"_s)->isEnabled());
    trigger(e, u"Quit"_s);   // the question's default is No
    QCOMPARE(Messages::shown().last().text, u"该合约已更改，是否不保存而退出？"_s);
    QVERIFY(e->isVisible());
    // Reading the contract again discards the typed 123, which is why Tel is empty afterwards.
    trigger(e, u"CancelChange"_s);   // Yes the default: read again, view mode
    QCOMPARE(e->textBox(u"Tel"_s)->text(), QString());
    QVERIFY(!e->fieldsEnabled());
    trigger(e, u"Edit"_s);
    const int shown = Messages::shown().size();
    // In edit mode but with nothing changed, so the window closes without a question.
    trigger(e, u"Quit"_s);
    QCOMPARE(Messages::shown().size(), shown);
    QVERIFY(!e->isVisible());
}

void TstContracts::numbering()
{
    auto *e = openEditor(0);
    // The next number after the seeded C00009, keeping the letter and the width.
    QCOMPARE(e->textBox(u"ContractNo"_s)->text(), u"C00010"_s);
    QVERIFY(!e->tool(u"Add"_s)->isEnabled() && e->tool(u"CancelChange"_s)->isEnabled() && e->fieldsEnabled());
    // A new contract is proposed with a term of 240 months, 20 years.
    QCOMPARE(e->datePicker(2)->date(), e->datePicker(0)->date().addMonths(240));
    e->textBox(u"ContractNo"_s)->setText(u" D001 "_s);
    e->textBox(u"ContractName"_s)->setText(u" 丙公司 "_s);
    trigger(e, u"Save"_s);
    QCOMPARE(g().ContractSaved, short(1));
    QVERIFY(e->currentId() > 0);
    QVERIFY(!e->fieldsEnabled());
    // The doubled blanks are intended. The number is trimmed, but the name is stored with the
    // blanks typed around it, and HelpTxt, the initials of 丙公司, keeps them too. UserCode is the
    // operator who saved.
    QCOMPARE(TestDb::rows(u"select ContractNo, ContractName, HelpTxt, UserCode from Contracts where ID=?"_s, {e->currentId()}),
             QStringList{u"D001  丙公司   BGS  007"_s});
    trigger(e, u"Add"_s);
    // Numbering continues the series of the contract just saved, D001, and not the C series.
    QCOMPARE(e->textBox(u"ContractNo"_s)->text(), u"D002"_s);
    DBConn().exec(u"delete from Contracts"_s);
    // Cancelling while adding starts a fresh new contract, so the number is worked out again. With
    // the table empty the series begins at C00001.
    trigger(e, u"CancelChange"_s);
    QCOMPARE(e->textBox(u"ContractNo"_s)->text(), u"C00001"_s);
}

void TstContracts::saveRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The duplicate check ignores case and names the contract that holds the number. Contract 2 is
    // being edited here, so the clash is with contract 1.
    QTest::newRow("renumbered to another's") << 2 << u"c00001"_s << u"乙公司"_s << u"该合约号已分配给 甲公司 ，不允许重复分配！"_s;
    QTest::newRow("new with a used number") << 0 << u"C00009"_s << u"丁"_s << u"该合约号已分配给 乙公司 ，不允许重复分配！"_s;
    QTest::newRow("empty number") << 0 << u"  "_s << u"丁"_s << u"合约号不能为空!"_s;
    QTest::newRow("quote in number") << 0 << u"C'1"_s << u"丁"_s << u"合约号不能包含有引号！"_s;
    QTest::newRow("blank name") << 0 << u"C2"_s << u"   "_s << u"合约单位不能为空!"_s;
    // 31 characters at two bytes each are 62 bytes, just over the limit; 30 of them would be
    // exactly 60.
    QTest::newRow("name over 60 bytes") << 0 << u"C2"_s << QString(31, QChar(0x4E01))
                                        << u"单位名称的内容太长，不能超过60个字节（一个汉字占两个字节）！"_s;
}

void TstContracts::saveRefusals()
{
    QFETCH(int, id);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, message);
    auto *e = openEditor(id);
    // A new contract opens ready for input, an existing one must be put into edit mode first.
    if (id)
        trigger(e, u"Edit"_s);
    const QStringList before = contracts();
    e->textBox(u"ContractNo"_s)->setText(number);
    e->textBox(u"ContractName"_s)->setText(name);
    trigger(e, u"Save"_s);
    QCOMPARE(Messages::shown().last().text, message);
    QCOMPARE(contracts(), before);
    // After a refusal the editor stays in edit mode with Save available, so the operator can
    // correct the input and try again.
    QVERIFY(e->fieldsEnabled());
    QVERIFY(e->tool(u"Save"_s)->isEnabled());
    QCOMPARE(g().ContractSaved, short(0));
}

void TstContracts::salesPerson()
{
    auto *e = openEditor(0);
    e->textBox(u"ContractName"_s)->setText(u"丁"_s);
    QTest::mouseClick(e->saleUserOption(1), Qt::LeftButton);
    QStringList items;
    for (int i = 0; i < e->saleUserBox()->count(); ++i)
        items << e->saleUserBox()->itemText(i);
    // T02 is left out because of the leaving date, and T03 is listed by code alone, without
    // trailing blanks.
    QCOMPARE(items, (QStringList{u"T01  王五"_s, u"T03"_s}));
    e->saleUserBox()->setCurrentIndex(0);
    trigger(e, u"Save"_s);
    QCOMPARE(TestDb::rows(u"select SaleUser from Contracts where ID=?"_s, {e->currentId()}), QStringList{u"T01  王五"_s});
    trigger(e, u"Edit"_s);
    // The box also takes text that matches no employee. It is trimmed on saving, unlike the
    // contract's name.
    e->saleUserBox()->setEditText(u" 外联部 "_s);
    trigger(e, u"Save"_s);
    QCOMPARE(TestDb::rows(u"select SaleUser from Contracts where ID=?"_s, {e->currentId()}), QStringList{u"外联部"_s});
}

void TstContracts::deleteGuards_data()
{
    QTest::addColumn<bool>("checkout");
    QTest::addColumn<bool>("charge");
    QTest::addColumn<QString>("message");
    // With both kinds of record present the checkout is reported, so that check comes first.
    QTest::newRow("checkout and charge") << true << true << u"该合约单位已有结账记录，不能够删除"_s;
    QTest::newRow("charge only") << false << true << u"该合约单位已有挂账记录，不能够删除"_s;
    QTest::newRow("neither") << false << false << QString();
}

void TstContracts::deleteGuards()
{
    QFETCH(bool, checkout);
    QFETCH(bool, charge);
    QFETCH(QString, message);
    if (checkout)
        DBConn().exec(u"insert into Bills (BillID, ContractID) values (5, 1)"_s);
    if (charge)
        DBConn().exec(u"insert into Contract_ARList (ContractID) values (1)"_s);
    auto *e = openEditor(1);
    // Declining the question must leave the contract in place whatever records exist; the guards
    // are tested with the second attempt.
    trigger(e, u"Del"_s);   // No is the default
    QCOMPARE(Messages::shown().last().text, u"是否要删除该合约单位？"_s);
    QCOMPARE(contracts().size(), 2);
    Messages::script({Messages::AnsYes});
    trigger(e, u"Del"_s);
    if (message.isEmpty()) {
        QCOMPARE(contracts().size(), 1);
        QCOMPARE(g().ContractSaved, short(1));
        QVERIFY(!e->isVisible());
    } else {
        QCOMPARE(Messages::shown().last().text, message);
        QCOMPARE(contracts().size(), 2);
        QVERIFY(e->isVisible());
    }
}

// The contract disappears after the editor has loaded it. Neither deleting nor saving may pretend
// to succeed, and saving must not insert it again.
void TstContracts::deletedElsewhere()
{
    auto *e = openEditor(1);
    DBConn().exec(u"delete from Contracts where ID=1"_s);
    Messages::script({Messages::AnsYes});
    trigger(e, u"Del"_s);
    QCOMPARE(Messages::shown().last().text, u"系统出现错误，未到找到该合约记录！不能完成操作。"_s);
    // The flag is raised even though nothing was deleted, which makes the list query again and
    // drop the vanished contract. The editor itself stays open.
    QCOMPARE(g().ContractSaved, short(1));
    QVERIFY(e->isVisible());
    trigger(e, u"Edit"_s);
    e->textBox(u"Tel"_s)->setText(u"1"_s);
    trigger(e, u"Save"_s);
    QCOMPARE(Messages::shown().last().text, u"系统出现错误，未到找到该合约记录！不能完成操作。"_s);
    QVERIFY(contracts().size() == 1);
}

void TstContracts::listSearch()
{
    DBConn().exec(u"update Contracts set HelpTxt=null"_s);
    auto *list = open<frmSet_Contract>(u"frmSet_Contract"_s);
    QVERIFY(list);
    QCOMPARE(list->grid()->rowCount(), 2);
    // Opening the list fills in the missing initials, JGS for 甲公司 and YGS for 乙公司, and writes them
    // to the table.
    QCOMPARE(TestDb::rows(u"select HelpTxt from Contracts order by ID"_s), (QStringList{u"JGS"_s, u"YGS"_s}));
    // The percent sign works as a wildcard and matches any contact that is present. C00009 has a
    // null contact, which LIKE does not match, so one row is left.
    QTest::keyClicks(list->searchBox(2), u"%"_s);
    QTest::keyClick(list->searchBox(2), Qt::Key_Return);
    QCOMPARE(list->grid()->rowCount(), 1);
    list->searchBox(2)->clear();
    list->searchBox(0)->setText(u"C0000"_s);   // the number is compared whole
    list->toolAction(u"Query"_s)->trigger();
    QCOMPARE(list->grid()->rowCount(), 0);
    // Compared whole, but without regard to case.
    list->searchBox(0)->setText(u"c00009"_s);
    list->toolAction(u"Query"_s)->trigger();
    QCOMPARE(list->grid()->rowCount(), 1);
    list->searchBox(1)->setText(u"乙'"_s);
    list->toolAction(u"Query"_s)->trigger();
    QCOMPARE(Messages::shown().last().text, u"合约号、单位名称、联系人、联系电话或手机不能包括有引号"_s);
    // The refused search does not run, so the grid keeps the row of the one before.
    QCOMPARE(list->grid()->rowCount(), 1);
}

void TstContracts::listRequeriesOnlyAfterASave()
{
    auto *list = open<frmSet_Contract>(u"frmSet_Contract"_s);
    QVERIFY(list);
    list->grid()->setCurrentRow(1);
    bool save = false;
    // Takes the editor's place. Each call adds a contract to the table behind the list's back, and
    // raises ContractSaved only when save is set.
    intercept([&](const QString &name, Windows::Mode) {
        if (name != u"frmSet_Contract_Edit"_s)
            return false;
        // Row 1 must hand over ID 2. With a wrong ID nothing is inserted, and the last row count
        // fails.
        if (g().ContractEditID != 2)
            return true;
        // another station's contract appears only through a requery
        DBConn().exec(u"insert into Contracts (ContractNo, ContractName, ContractDate, StartDate, EndDate)"
                      " values ('C00005','丙','2016-01-01','2016-01-01','2016-01-01')"_s);
        if (save)
            g().ContractSaved = 1;
        return true;
    });
    list->toolAction(u"Edit"_s)->trigger();
    // The table holds three contracts now, but without the flag the list keeps its two rows and
    // its position.
    QCOMPARE(list->grid()->rowCount(), 2);
    QCOMPARE(list->grid()->currentRow(), 1);
    save = true;
    list->toolAction(u"Edit"_s)->trigger();
    // Two seeded contracts and one from each call of the hook.
    QCOMPARE(list->grid()->rowCount(), 4);
}

QB_TEST_MAIN(TstContracts)
#include "tst_contracts.moc"
