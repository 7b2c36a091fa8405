#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/ui/DataGrid.h"
#include "core/ui/GroupingTree.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The grouping tree: nodes per distinct value, counts, the click that filters the grid.
class TstGroupingTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void nodesPerValue();
    void nodesOfRows_data();
    void nodesOfRows();
    void clickFiltersAndHandsOver();

private:
    TestDb *db = nullptr;
    DataGrid *grid = nullptr;
    GroupingTree *tree = nullptr;
    QStringList shownIds() const;
};

void TstGroupingTree::init()
{
    db = new TestDb(false);
    DBConn().exec(u"create table L (ID int, Emp varchar(10), Qty int)"_s);
    DBConn().exec(u"insert into L values (5,'b',1),(1,'a''x',2),(4,'',3),(2,'b',4),(3,'a''x',5),(6,null,6)"_s);
    grid = new DataGrid;
    grid->setColumns({GridColumn(u"ID"_s, u"ID"_s), GridColumn(u"技师"_s, u"Emp"_s)});
    grid->setReadOnly();
    Recordset rs = DBConn().query(u"select * from L"_s);
    rs.setSort(u"ID"_s);
    grid->setRecordset(rs);
    tree = new GroupingTree;
    tree->setFilterTarget(grid, u"Emp"_s);
}

void TstGroupingTree::cleanup()
{
    delete tree;
    delete grid;
    delete db;
}

QStringList TstGroupingTree::shownIds() const
{
    QStringList ids;
    for (int r = 0; r < grid->rowCount(); ++r)
        ids << grid->textAt(r, u"ID"_s);
    return ids;
}

void TstGroupingTree::nodesPerValue()
{
    tree->restart(u"技师"_s);
    QCOMPARE(tree->root()->text(0), u"所有技师"_s);
    const int n = tree->addValues(u"select distinct Emp from L where Qty<? order by Emp"_s, {6});
    // the empty value counts but has no node
    QCOMPARE(n, 3);
    QCOMPARE(tree->root()->childCount(), 2);
    QCOMPARE(tree->root()->child(0)->text(0), u"a'x"_s);
    QCOMPARE(GroupingTree::nodeKey(tree->root()->child(0)), u"'a'x'"_s);
    QVERIFY(tree->root()->isExpanded());
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    // names from a second column
    tree->restart(u"项目名称"_s);
    DBConn().exec(u"create table N (Emp varchar(10), Name varchar(10))"_s);
    DBConn().exec(u"insert into N values ('a''x','甲'),('b','乙')"_s);
    QCOMPARE(tree->addValues(u"select distinct L.Emp, N.Name from L inner join N on N.Emp=L.Emp order by L.Emp"_s), 2);
    QCOMPARE(tree->root()->child(1)->text(0), u"乙"_s);
    QCOMPARE(GroupingTree::valueOf(tree->root()->child(1)).toString(), u"b"_s);
}

void TstGroupingTree::nodesOfRows_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("nodes");
    QTest::newRow("codes") << QVariantList{u"2"_s, u"10"_s, u"1"_s, u"2"_s} << 3
                           << QStringList{u"1"_s, u"10"_s, u"2"_s};
    QTest::newRow("case and trailing blanks") << QVariantList{u"a"_s, u"A"_s, u"a  "_s, u"b"_s} << 2
                                              << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("a leading blank folds") << QVariantList{u"a"_s, u" a"_s, u"b"_s} << 2
                                           << QStringList{u" a"_s, u"b"_s};
    QTest::newRow("empty and null once") << QVariantList{u""_s, QVariant(), u"a"_s} << 2 << QStringList{u"a"_s};
    QTest::newRow("Chinese") << QVariantList{u"甲"_s, u"乙"_s, u"甲"_s} << 2 << QStringList{u"甲"_s, u"乙"_s};
}

// a tree of the values of rows read: one node a value as the database tells them apart
void TstGroupingTree::nodesOfRows()
{
    QFETCH(QVariantList, values);
    QFETCH(int, count);
    QFETCH(QStringList, nodes);
    DBConn().exec(u"create table V (Code varchar(10))"_s);
    for (const QVariant &v : values)
        DBConn().exec(u"insert into V values (?)"_s, {v});
    tree->restart(u"流水号"_s);
    QCOMPARE(tree->addValuesOf(DBConn().query(u"select Code from V"_s), u"Code"_s), count);
    QStringList texts;
    for (int i = 0; i < tree->root()->childCount(); ++i)
        texts << tree->root()->child(i)->text(0);
    QCOMPARE(texts, nodes);
}

void TstGroupingTree::clickFiltersAndHandsOver()
{
    tree->restart(u"技师"_s);
    tree->addValues(u"select distinct Emp from L order by Emp"_s);
    std::optional<QVariant> handed = QVariant(u"none"_s);
    tree->onChosen([&handed](const std::optional<QVariant> &v) { handed = v; });

    tree->choose(tree->nodeOf(u"A'X"_s));
    QVERIFY(handed && handed->toString() == u"a'x"_s);
    QCOMPARE(shownIds(), (QStringList{u"1"_s, u"3"_s}));   // in the grid's sort order
    // a sort keeps the filter
    grid->recordset().setSort(u"ID Desc"_s);
    grid->refresh();
    QCOMPARE(shownIds(), (QStringList{u"3"_s, u"1"_s}));

    tree->choose(tree->nodeOf(u"b"_s));
    QCOMPARE(shownIds(), (QStringList{u"5"_s, u"2"_s}));
    tree->choose(tree->root());
    QVERIFY(!handed);
    QCOMPARE(grid->rowCount(), 6);
}

QB_TEST_MAIN(TstGroupingTree)
#include "tst_groupingtree.moc"
