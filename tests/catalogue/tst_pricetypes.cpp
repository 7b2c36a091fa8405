/*
 * Checks how item types get their place in a tree of layer codes, and what the list window and the
 * add-and-edit dialog refuse. Tests seed PricesType rows directly, run the real widgets, then
 * compare the stored rows and the recorded messages. A code is its parent's code plus three
 * digits, with roots counted from 001 and children from 100. The dialog learns which type to edit
 * from g().PriceTypeEditID, which therefore has to be set before it is built, and a new type's id
 * is read back from the same place.
 */
#include "main/TestMain.h"
#include "catalogue/CatalogueWindows.h"
#include "catalogue/frmSet_PriceSort.h"
#include "catalogue/frmSet_PriceSortAdd.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "core/data/Collation.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <sqlite3.h>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

// The item-type window and its add-and-edit dialog, driven through their widgets.
class TstPriceTypes : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase once, and init and cleanup around every test function and every
    // data row, so the codes expected in one test don't depend on rows left by another.
    void initTestCase();
    void init();
    void cleanup();
    void codesOfNewTypes();
    void limits_data();
    void limits();
    void moveSubtreeToRoot();
    void moveRefusals();
    void editKeepsCodeWhenParentUnchanged();
    void addRefusesRepeatedNameButEditAllowsIt();
    void treeTextsAndOrphans();
    void deleteGuards();
    void concurrentAddsGetDistinctCodes();
    void parentTreeShowsNoParentAndDeepNames();

private:
    int type(const QString &name, const QString &layer, QVariant tno = QVariant());
    QString layerOf(int id);
    // opens the dialog for id (0 to add), lets `fill` set it up, presses 确 定
    void runDialog(int id, const std::function<void(frmSet_PriceSortAdd &)> &fill);
    static void chooseParent(frmSet_PriceSortAdd &d, int parentId);
};

void TstPriceTypes::initTestCase()
{
    registerCatalogueWindows();
}

void TstPriceTypes::init()
{
    // The tests later expect this 007 in the UserCode column of types that the dialog added or
    // edited.
    WindowTest::init(u"007"_s);
}

void TstPriceTypes::cleanup()
{
    WindowTest::cleanup();
}

// Writes a row without the dialog, so a test can set up codes the dialog would not hand out, such
// as orphans. Without tno the sort number is stored as NULL. The id comes from max(PriceType),
// which relies on the newest row having the highest id.
int TstPriceTypes::type(const QString &name, const QString &layer, QVariant tno)
{
    DBConn().exec("insert into PricesType (PriceTypeName,Layer,TNo) values (?,?,?)", {name, layer, tno});
    return DBConn().scalar("select max(PriceType) from PricesType").toInt();
}

QString TstPriceTypes::layerOf(int id)
{
    return DBConn().scalar("select Layer from PricesType where PriceType=?", {id}).toString();
}

// Picks a node by the key in its user data, "Sort-12" for type 12 or "None" for no parent, so
// equal names can't be confused.
void TstPriceTypes::chooseParent(frmSet_PriceSortAdd &d, int parentId)
{
    const QString key = parentId ? u"Sort-%1"_s.arg(parentId) : u"None"_s;
    for (QTreeWidgetItemIterator it(d.parentTree()); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            d.parentTree()->setCurrentItem(*it);
            // setCurrentItem doesn't emit itemClicked, so the signal is sent by hand to reach
            // whatever the dialog does on a user's click.
            emit d.parentTree()->itemClicked(*it, 0);
            return;
        }
    }
    QFAIL("parent node not in the tree");
}

void TstPriceTypes::runDialog(int id, const std::function<void(frmSet_PriceSortAdd &)> &fill)
{
    // Must come before the constructor, which already loads the type: moveRefusals sees the
    // message for a deleted type right after construction.
    g().PriceTypeEditID = id;
    frmSet_PriceSortAdd d;
    fill(d);
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
}

void TstPriceTypes::codesOfNewTypes()
{
    // through the item-type window's "add", the dialog answered in the interceptor
    frmSet_PriceSort w;
    int parent = 0;
    QString name;
    // Stands in for the user: it builds and answers the dialog itself, then returns true for
    // handled. No id is set here, so the window's own "add" has to see to it that a new type is
    // started, although g() still holds the id added before. name and parent are captured by
    // reference, so changing them sets up the next click.
    Windows::setInterceptor([&](const QString &cls, Windows::Mode) {
        if (cls != u"frmSet_PriceSortAdd"_s)
            return false;
        frmSet_PriceSortAdd d;
        d.nameBox()->setText(name);
        chooseParent(d, parent);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        return true;
    });
    name = "足疗";
    w.toolbarClick("add");
    const int root = g().PriceTypeEditID;
    // With no types stored the first root is 001. Its first child then becomes 001100 and the
    // second 001101.
    QCOMPARE(layerOf(root), QString("001"));
    parent = root;
    name = "O'Neil 足浴";   // an apostrophe is only data
    w.toolbarClick("add");
    QCOMPARE(layerOf(g().PriceTypeEditID), QString("001100"));
    name = "泰式";
    w.toolbarClick("add");
    const int second = g().PriceTypeEditID;
    QCOMPARE(layerOf(second), QString("001101"));
    QCOMPARE(DBConn().scalar("select UserCode from PricesType where PriceType=?", {second}).toString(), QString("007"));
    QCOMPARE(DBConn().scalar("select TNo from PricesType where PriceType=?", {second}).toInt(), 0);
    // the tree was rebuilt with the new type in dark red
    QTreeWidgetItem *hl = nullptr;
    for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == u"Sort-%1"_s.arg(second))
            hl = *it;
    QVERIFY(hl);
    QCOMPARE(hl->foreground(0).color(), QColor(128, 0, 0));
    // Adding asks and reports nothing when it succeeds, so any recorded message here means a
    // refusal.
    QVERIFY(Messages::shown().isEmpty());
}

void TstPriceTypes::limits_data()
{
    QTest::addColumn<QStringList>("layers");
    QTest::addColumn<int>("parentIndex");   // -1 for a root
    QTest::addColumn<QString>("message");
    // 999 is the last number three digits can hold, so neither a root after 999 nor a child after
    // 001999 has a next code.
    QTest::newRow("root after 999") << QStringList{"001", "999"} << -1 << "层数过大，操作无效！";
    QTest::newRow("child after 999") << QStringList{"001", "001999"} << 0 << "层数过大，操作无效！";
    QStringList deep{"001"};
    // Adds a level of three digits until the code has 48, giving 16 types, each the child of the
    // one before. The parent is the last, at index 15, so the new type would be level 17.
    while (deep.last().size() < 48)
        deep << deep.last() + "100";
    QTest::newRow("level 17") << deep << int(deep.size() - 1) << "层数过多，不能完成操作";
}

void TstPriceTypes::limits()
{
    QFETCH(QStringList, layers);
    QFETCH(int, parentIndex);
    QFETCH(QString, message);
    QList<int> ids;
    for (const QString &l : layers)
        ids << type("T" + l, l);
    // Counted after seeding, so an equal count afterwards shows that the refused add left no row
    // behind.
    const int before = DBConn().scalar("select count(*) from PricesType").toInt();
    runDialog(0, [&](frmSet_PriceSortAdd &d) {
        d.nameBox()->setText("新类别");
        chooseParent(d, parentIndex < 0 ? 0 : ids.at(parentIndex));
    });
    QCOMPARE(Messages::lastText(), message);
    QCOMPARE(DBConn().scalar("select count(*) from PricesType").toInt(), before);
}

void TstPriceTypes::moveSubtreeToRoot()
{
    type("A", "001");
    type("B", "002");
    type("C", "003");
    // D moves with its children, while G shares only the prefix 001 and has to stay. The roots end
    // at 003, so D becomes 004 and its child 001100100 becomes 004100, with the part after D's old
    // code kept.
    const int moved = type("D", "001100", 5);
    const int c1 = type("E", "001100100");
    const int c2 = type("F", "001100101");
    const int other = type("G", "001101");
    for (int id : {moved, c1, c2, other})
        DBConn().exec("insert into Prices (PriceID,PriceName,PriceType) values (?,?,?)", {QString::number(id), "x", id});
    Messages::script({Messages::AnsYes});
    runDialog(moved, [&](frmSet_PriceSortAdd &d) {
        QCOMPARE(d.parentBox()->currentText(), QString("A"));
        QVERIFY(!d.changeParent()->isChecked());
        QCOMPARE(d.sortBox()->text(), QString("5"));
        d.changeParent()->click();
        chooseParent(d, 0);
    });
    QCOMPARE(Messages::lastText(), QString("是否要改变该类的父类？"));
    QCOMPARE(layerOf(moved), QString("004"));
    QCOMPARE(layerOf(c1), QString("004100"));
    QCOMPARE(layerOf(c2), QString("004101"));
    QCOMPARE(layerOf(other), QString("001101"));
    QCOMPARE(g().PriceTypeEditID, moved);
    // Prices refer to a type by id and not by code, so a move must leave these links as they were.
    for (int id : {moved, c1, c2, other})
        QCOMPARE(DBConn().scalar("select PriceType from Prices where PriceID=?", {QString::number(id)}).toInt(), id);
}

void TstPriceTypes::moveRefusals()
{
    const int a = type("A", "001");
    const int b = type("B", "001100");
    const int c = type("C", "001100100");
    Q_UNUSED(a);
    // The change-parent box isn't ticked here: clicking a node in the tree is enough to bring up
    // the parent checks. C's code 001100100 begins with B's 001100, which makes C a descendant of
    // B.
    runDialog(b, [&](frmSet_PriceSortAdd &d) { chooseParent(d, c); });
    QCOMPARE(Messages::lastText(), QString("不可以将上级类别迁到下级类别之下"));
    runDialog(b, [&](frmSet_PriceSortAdd &d) { chooseParent(d, b); });
    QCOMPARE(Messages::lastText(), QString("不能选择本身作为父类"));
    // answering No to the question keeps everything
    Messages::script({Messages::AnsNo});
    runDialog(c, [&](frmSet_PriceSortAdd &d) { chooseParent(d, 0); });
    QCOMPARE(Messages::lastText(), QString("是否要改变该类的父类？"));
    QCOMPARE(layerOf(b), QString("001100"));
    QCOMPARE(layerOf(c), QString("001100100"));
    // a type deleted elsewhere: the dialog opens with saving disabled
    DBConn().exec("delete from PricesType where PriceType=?", {c});
    g().PriceTypeEditID = c;
    // Built directly and not through runDialog, because the message and the disabled button have
    // to be there before anything is pressed.
    frmSet_PriceSortAdd d;
    QCOMPARE(Messages::lastText(), QString("系统出错，未知原因"));
    QVERIFY(!d.okButton()->isEnabled());
}

void TstPriceTypes::editKeepsCodeWhenParentUnchanged()
{
    type("A", "001");
    const int b = type("B", "001100", 1);
    runDialog(b, [&](frmSet_PriceSortAdd &d) {
        d.nameBox()->setText("B'2");
        // Only the leading digits count, so "7x" is stored as 7. The type was seeded without a
        // user code, so the 007 checked below comes from the edit.
        d.sortBox()->setText("7x");
    });
    QVERIFY(Messages::shown().isEmpty());
    Recordset r = DBConn().query("select * from PricesType where PriceType=?", {b});
    QCOMPARE(r.text("PriceTypeName"), QString("B'2"));
    QCOMPARE(r.text("Layer"), QString("001100"));
    QCOMPARE(r.value("TNo").toInt(), 7);
    QCOMPARE(r.text("UserCode"), QString("007"));
    // a sort number its column cannot hold, or a fraction of one, is refused before the parent question,
    // never stored as another
    const int c = type("C", "002", 3);
    for (const auto &[typed, told] : {std::pair{"99999999999999999999", "排列序号的数值过大，请重输！"},
                                     {"0.001", "排列序号应为整数，请重输！"}}) {
        Messages::clear();
        // A Yes is ready and another parent is chosen, so if the question came before the number
        // check there would be a second message and C could move. One message and the unchanged
        // row "002 3" show that the order holds.
        Messages::script({Messages::AnsYes});
        const QString sortNo = QString::fromUtf8(typed);
        runDialog(c, [&](frmSet_PriceSortAdd &d) {
            chooseParent(d, b);
            d.sortBox()->setText(sortNo);
        });
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastText(), QString::fromUtf8(told));
        QCOMPARE(TestDb::rows("select Layer, TNo from PricesType where PriceType=?", {c}), QStringList{"002 3"});
    }
}

void TstPriceTypes::addRefusesRepeatedNameButEditAllowsIt()
{
    type("足疗", "001");
    const int b = type("泰式", "002");
    // The blanks around the name are dropped before comparing, so this counts as a repeat, and a
    // name of blanks alone counts as empty.
    runDialog(0, [&](frmSet_PriceSortAdd &d) { d.nameBox()->setText(" 足疗 "); });
    QCOMPARE(Messages::lastText(), QString("项目类别不能重复，请重新输入！"));
    runDialog(0, [&](frmSet_PriceSortAdd &d) { d.nameBox()->setText("  "); });
    QCOMPARE(Messages::lastText(), QString("项目类别名称不能为空"));
    Messages::clear();
    runDialog(b, [&](frmSet_PriceSortAdd &d) { d.nameBox()->setText("足疗"); });
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(DBConn().scalar("select count(*) from PricesType where PriceTypeName=?", {"足疗"}).toInt(), 2);
}

void TstPriceTypes::treeTextsAndOrphans()
{
    type("五", "001", 5);
    type("一百二", "002", 120);
    type("无号", "003");
    // There is no type with code 009, so this one has no parent to hang under. Neither it nor its
    // child appears in the tree, though both rows exist.
    type("孤儿", "009100");
    type("孤儿之子", "009100100");
    frmSet_PriceSort w;
    QStringList texts;
    for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it)
        texts << (*it)->text(0);
    // The order follows the sort number and not the code: NULL first, then 5, then 120. The 5 is
    // shown before its name, while 120 and the missing number are not.
    QCOMPARE(texts, (QStringList{"无号", "5  五", "一百二"}));
}

void TstPriceTypes::deleteGuards()
{
    const int a = type("A", "001", 1);
    const int b = type("B", "001100");
    const int c = type("C", "002", 2);
    DBConn().exec("insert into Prices (PriceID,PriceName,PriceType) values ('01','x',?)", {c});
    frmSet_PriceSort w;
    // Sets the tree's current item and also emits the click, since the window keeps its own
    // selection, which a later step relies on after the tree has been emptied.
    auto select = [&](int id) {
        for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == u"Sort-%1"_s.arg(id)) {
                w.TreeView1->setCurrentItem(*it);
                emit w.TreeView1->itemClicked(*it, 0);
            }
    };
    select(a);
    Messages::script({Messages::AnsYes});
    w.toolbarClick("del");
    QCOMPARE(Messages::lastText(), QString("该种类下面有子类不能删除!"));
    select(c);
    Messages::script({Messages::AnsYes});
    w.toolbarClick("del");
    QCOMPARE(Messages::lastText(), QString("该类别已使用，不可以删除"));
    select(b);
    Messages::script({Messages::AnsNo});
    w.toolbarClick("del");
    QCOMPARE(DBConn().scalar("select count(*) from PricesType where PriceType=?", {b}).toInt(), 1);
    select(b);
    Messages::script({Messages::AnsYes});
    w.toolbarClick("del");
    QCOMPARE(DBConn().scalar("select count(*) from PricesType where PriceType=?", {b}).toInt(), 0);
    // the selection stays on a deleted type until the next click
    DBConn().exec("delete from PricesType");
    // The rebuilt tree is empty, but the window still remembers B from the last click. Pressing
    // delete must then report the type as gone, with no question first, as no answer is scripted.
    w.buildTree(0);
    w.toolbarClick("del");
    QCOMPARE(Messages::lastText(), QString("该类别已被删除！"));
    w.toolbarClick("Del");   // keys are compared exactly
    // Two messages each for A and C, the question and the refusal, one question for each of the
    // two tries on B, and one for the deleted type make seven. "Del" adds none.
    QCOMPARE(Messages::shown().size(), 7);
}

void TstPriceTypes::concurrentAddsGetDistinctCodes()
{
    type("A", "001");
    // another workstation reads the highest root, and writes its next code a moment later
    std::atomic<bool> read{false};
    std::thread other([&] {
        sqlite3 *h = nullptr;
        sqlite3_open(db->path().toUtf8().constData(), &h);
        Collation::registerOn(h);   // the embedded database's checks call its functions
        sqlite3_busy_timeout(h, 10000);
        // Takes the write lock at once, before reading, so no other connection can write until the
        // commit below.
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "select max(Layer) from PricesType", nullptr, nullptr, nullptr);
        // Set only once the lock is held. The main thread waits for it, as otherwise its dialog
        // could save first and get 002 itself.
        read = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(h, "insert into PricesType (PriceTypeName,Layer) values ('B','002')", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    });
    while (!read)
        std::this_thread::yield();
    // The save has to wait for the other commit and read the highest code only after that. A code
    // worked out from the earlier state would be 002, the same as B's.
    runDialog(0, [&](frmSet_PriceSortAdd &d) { d.nameBox()->setText("C"); });
    // Joined before the comparison, because a failing QCOMPARE returns from the function, and
    // destroying a thread that is still joinable ends the program.
    other.join();
    QCOMPARE(layerOf(g().PriceTypeEditID), QString("003"));
}

// Editing a deep type: the tree opens with 【无父类】 in view, and the deepest names are not squeezed.
void TstPriceTypes::parentTreeShowsNoParentAndDeepNames()
{
    QString layer = "001";
    type("根", layer);
    int deepest = 0;
    // Thirteen levels below the root give a code of 42 digits, still within the 48 that the limits
    // test uses.
    for (int level = 1; level < 14; ++level) {
        layer += "100";
        deepest = type(QString("第%1层的一个很长的类别名称").arg(level), layer);
    }
    // Adds roots 002 to 029, making the tree long enough that 【无父类】 could be scrolled out of view
    // when the dialog opens on the deepest type.
    for (int i = 2; i < 30; ++i)
        type(QString("其他%1").arg(i), QString("%1").arg(i, 3, 10, QChar('0')));
    g().PriceTypeEditID = deepest;
    frmSet_PriceSortAdd d;
    // The positions and widths measured below depend on the layout, so the dialog is shown first.
    QVERIFY(expose(&d));
    QTreeWidgetItem *none = d.parentTree()->topLevelItem(0);
    QCOMPARE(none->text(0), QString("【无父类】"));
    QVERIFY(d.parentTree()->viewport()->rect().intersects(d.parentTree()->visualItemRect(none)));
    QTreeWidgetItem *deep = nullptr;
    for (QTreeWidgetItemIterator it(d.parentTree()); *it; ++it)
        if ((*it)->text(0) == QString("第13层的一个很长的类别名称"))
            deep = *it;
    QVERIFY(deep);
    // Indentation grows with depth and takes width from the item, so the deepest name is the one
    // most likely to be cut. Its row must be at least as wide as its text in the tree's font.
    const int need = d.parentTree()->fontMetrics().horizontalAdvance(deep->text(0));
    QVERIFY2(d.parentTree()->visualItemRect(deep).width() >= need,
             qPrintable(QString::number(d.parentTree()->visualItemRect(deep).width())));
}

// The moc file is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
QB_TEST_MAIN(TstPriceTypes)
#include "tst_pricetypes.moc"
