#include "frmSet_Price.h"

#include "CodeList.h"
#include "core/data/LikePattern.h"
#include "PriceRules.h"
#include "PriceTypes.h"
#include "PriorityPanel.h"

#include "core/data/Database.h"
#include "core/report/ExportGrid.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/PickListPanel.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
constexpr int TypeKeyRole = Qt::UserRole;
const QString AllKey = u"ALL"_s;
const QString NullKey = u"Null"_s;
const char *const Classes[] = {"(全部)", "技师上钟类", "其他项目类"};
const char *const Groupings[] = {"类别分组", "部门分组"};


// the current row's cells, the edited one with its new value
class GridCells : public PriceRules::Cells {
public:
    GridCells(DataGrid *grid, GridCellUpdate &e) : m_grid(grid), m_e(e) {}
    // the text the cell shows: a value list's text for a translated value, else the value itself
    QString text(const QString &caption) const override
    {
        const QVariant v = caption == m_e.caption ? m_e.newValue : m_grid->value(caption);
        const GridColumn &col = m_grid->column(caption);
        return col.translate && !col.valueItems.isEmpty() ? col.displayText(v) : v.toString();
    }
    void setText(const QString &caption, const QString &text) override
    {
        if (caption == m_e.caption)
            m_e.newValue = text;
        else
            m_grid->setValue(caption, text);
    }

private:
    DataGrid *m_grid;
    GridCellUpdate &m_e;
};

struct JobKind {
    QString code;
    QString name;
    double number;
};

QList<JobKind> readJobKinds()
{
    QList<JobKind> out;
    for (const GridValueItem &j : GridValues::fromQuery(u"select JobCode, JobName from JobKind where COALESCE(JobCode,'')<>'' and COALESCE(JobName,'')<>'' order by JobCode"_s)) {
        const QString code = j.value.toString();
        out.append({code, j.text, TextUtil::leadingNumber(code)});
    }
    return out;
}
}

frmSet_Price::frmSet_Price(QWidget *parent) : FunctionWindow(u"设置项目"_s, parent)
{
    setObjectName(u"frmSet_Price"_s);
    setToolMatch(ByPosition);
    addTool(u"Refresh"_s, u"刷 新"_s);
    addTool(u"PriceSort"_s, u"项目类别"_s);
    addTool(u"Method"_s, u"设置做法"_s);
    addTool(u"Print"_s, u"打 印"_s);
    addTool(u"ExportFile"_s, u"导 出"_s);
    addTool(u"Quit"_s, u"退 出"_s);
    onToolAt(1, [this] { loadItems(); });
    onToolAt(2, [this] {
        Windows::open(u"frmSet_PriceSort"_s, Windows::Modal, this);
        if (m_grouping == 0)
            buildTree();
        loadItemTypes();
    });
    onToolAt(3, [this] { Windows::open(u"frmSet_Price_Method"_s, Windows::Modal, this); });
    onToolAt(4, [this] { printPreview(); });
    onToolAt(5, [this] { ExportGrid(this, m_grid->view()); });
    onToolAt(6, [this] { close(); });

    // grouping, item class and mnemonic search above the tree and the grid
    QWidget *panel = queryPanel();
    for (int i = 0; i < 2; ++i) {
        m_groupingButtons[i] = new QRadioButton(QString::fromUtf8(Groupings[i]), panel);
        m_groupingButtons[i]->setAccessibleName(m_groupingButtons[i]->text());
        panel->layout()->addWidget(m_groupingButtons[i]);
        connect(m_groupingButtons[i], &QRadioButton::clicked, this, [this, i] { setGrouping(i); });
    }
    m_groupingButtons[0]->setChecked(true);
    m_class = new QComboBox(panel);
    for (const char *c : Classes)
        m_class->addItem(QString::fromUtf8(c));
    m_class->setAccessibleName(u"项目分类"_s);
    panel->layout()->addWidget(m_class);
    connect(m_class, &QComboBox::activated, this, [this] { loadItems(); });
    m_mnemonic = addQueryField(u"助记码"_s, new QLineEdit(panel));
    m_mnemonic->installEventFilter(this);
    connect(m_mnemonic, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            loadItems();
        else
            loadItems({u"HelpTxt like ?"_s + QLatin1String(LikePattern::escapeClause),
                       {LikePattern::contains(text)}});
    });

    // the tree left of the grid
    auto *row = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setAccessibleName(u"项目类别"_s);
    m_tree->setFixedWidth(200);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { treeClick(it); });
    row->addWidget(m_tree);
    m_grid = new DataGrid(this);
    row->addWidget(m_grid, 1);
    body()->addLayout(row, 1);

    QList<GridColumn> cols;
    for (const PriceRules::Column &c : PriceRules::columns())
        cols.append(GridColumn(QString::fromUtf8(c.caption), QString::fromLatin1(c.field)));
    m_grid->setColumns(cols);
    for (const char *c : {"允许分时段优惠价格", "允许打折", "允许提成", "小工项目", "允许修改项目金额", "允许送达", "禁止使用"})
        m_grid->column(QString::fromUtf8(c)).checkBox().align(Qt::AlignCenter);
    m_grid->column(u"优先排钟工种"_s).locked().onButton([this] {
        if (onSavedItem())
            openPriorityPanel();
    });
    for (const char *c : {"适用技师工种", "允许操作的权限列表"})
        m_grid->column(QString::fromUtf8(c)).locked().onButton([this, caption = QString::fromUtf8(c)] {
            if (onSavedItem())
                openListPanel(caption);
        });
    m_grid->column(u"操作员"_s).locked();
    m_grid->column(u"修改日期"_s).locked();
    m_grid->column(u"项目类别"_s).dropDown();
    m_grid->column(u"部门"_s).dropDown(true);
    m_grid->setFrozenColumns(2);
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    // departments in use, then the empty entry; any other text may be typed
    m_grid->column(u"部门"_s)
        .valuesFrom(u"select Depart_Name from (select distinct Depart_Name, 0 as Grp from Prices "
                                   "where COALESCE(Depart_Name,'')<>'' union all select '' as Depart_Name, 1 as Grp) d "
                                   "order by Grp, Depart_Name"_s,
                    {}, false);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onBeforeDelete([this](GridDelete &e) {
        e.cancel = !ask(u"是否要删除 "_s + m_grid->text(u"项目代码"_s) + u" "_s
                        + m_grid->text(u"项目名称"_s) + u" ?"_s);
    });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow();

    m_priority = new PriorityPanel(this);
    connect(m_priority, &PriorityPanel::confirmed, this, [this] {
        QStringList known;
        attempt(u"读取技师工种出错"_s, [&] {
            for (const JobKind &j : readJobKinds())
                known << j.code;
        });
        const QString stored = m_grid->value(u"优先排钟工种"_s).toString();
        m_grid->setValue(u"优先排钟工种"_s, CodeList::confirm(m_priority->chosenCodes(), stored, known));
        m_grid->writeRow();
        m_priority->closePanel();
    });
    connect(m_priority, &PriorityPanel::cancelled, m_priority, &OverlayPanel::closePanel);
    m_lists = new PickListPanel(this);
    m_lists->addList(u"适用技师工种"_s, u'/', true);
    m_lists->setStampOnConfirm(false);
    m_lists->setKeepUnlistedCodes(true);

    fillMnemonicCodes();
    m_grouping = 0;
    m_class->setCurrentIndex(0);
    loadItems();
    buildTree();
    loadItemTypes();
}

void frmSet_Price::fillMnemonicCodes()
{
    attempt(u"更新助记码出错"_s, [&] {
        Database &db = DBConn();
        Recordset r = db.query(
            db.dialect().blanks(u"select PriceID, PriceName from Prices where PriceName<>'' and COALESCE(HelpTxt,'')=''"_s));
        Transaction tx;
        // one prepared update an item; a code typed meanwhile at another station stays
        PreparedStatement fill(db, db.dialect().blanks(u"update Prices set HelpTxt=? where PriceID=? and COALESCE(HelpTxt,'')=''"_s));
        for (r.moveFirst(); !r.eof(); r.moveNext())
            fill.run({GetPinyinInitials(r.text(u"PriceName"_s)), r.value(u"PriceID"_s)});
        tx.commit();
    });
}

void frmSet_Price::loadItems(const QueryCondition &cond)
{
    QueryCondition where;
    switch (m_class->currentIndex()) {
    case 0: break;
    case 1: where.add(u"COALESCE(TcEnable,0)<>0"_s); break;
    default: where.add(u"COALESCE(TcEnable,0)=0"_s); break;
    }
    where.add(cond);
    attempt(u"读取项目出错"_s, [&] {
        m_grid->setRecordset(DBConn().queryEditable(u"select * from Prices"_s + where.where()
                                                        + u" order by PriceID"_s,
                                                    u"Prices"_s, u"PriceID"_s, where.params));
    });
}

void frmSet_Price::buildTree()
{
    m_tree->clear();
    const bool all = m_class->currentIndex() <= 0;
    const QString top = all ? u"【 所 有 类 别 】"_s
                            : u"【 "_s + m_class->currentText() + u" "_s + QString::fromUtf8(Groupings[m_grouping]) + u" 】"_s;
    auto *allNode = new QTreeWidgetItem(m_tree, {top});
    allNode->setData(0, TypeKeyRole, AllKey);
    auto *nullNode = new QTreeWidgetItem(m_tree, {m_grouping == 0 ? u"(无 类 别)"_s : u"(无 部 门)"_s});
    nullNode->setData(0, TypeKeyRole, NullKey);
    attempt(u"读取项目类别出错"_s, [&] {
        if (m_grouping == 1) {
            QString sql = DBConn().dialect().blanks(u"select distinct COALESCE(Depart_Name,'') as Depart_Name from Prices"_s);
            if (!all)
                sql += m_class->currentIndex() == 1 ? u" where TcEnable=1"_s : u" where COALESCE(TcEnable,0)=0"_s;
            for (const GridValueItem &dept : GridValues::fromQuery(sql)) {
                const QString name = dept.text;
                if (name.isEmpty())
                    continue;
                auto *n = new QTreeWidgetItem(m_tree, {name});
                n->setData(0, TypeKeyRole, u"Dept-"_s + name);
            }
            return;
        }
        QHash<int, QTreeWidgetItem *> items;
        for (const PriceTypes::Node &n : PriceTypes::place(PriceTypes::readOrdered())) {
            QTreeWidgetItem *parent = items.value(n.parentId);
            auto *it = parent ? new QTreeWidgetItem(parent, {n.type.name}) : new QTreeWidgetItem(m_tree, {n.type.name});
            it->setData(0, TypeKeyRole, u"Sort-%1"_s.arg(n.type.id));
            items.insert(n.type.id, it);
        }
    });
}

void frmSet_Price::loadItemTypes()
{
    QList<GridValueItem> items;
    attempt(u"读取项目类别出错"_s, [&] {
        const QList<PriceTypes::Type> types = PriceTypes::readBySortNumber();
        if (!types.isEmpty()) {
            items.append({0, QString()});
            for (const PriceTypes::Type &t : types)
                items.append({t.id, t.name});
        }
    });
    m_grid->setValueItems(u"项目类别"_s, items, true);
}

void frmSet_Price::treeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = node->data(0, TypeKeyRole).toString();
    QueryCondition cond;
    if (key == NullKey) {
        cond.sql = m_grouping == 0 ? u"(PriceType is null or PriceType=0)"_s
                                   : DBConn().dialect().blanks(u"COALESCE(Depart_Name,'')=''"_s);
    } else if (key.startsWith(u"Sort-"_s)) {
        attempt(u"读取项目类别出错"_s, [&] {
            const QVariant layer = DBConn().scalar(u"select Layer from PricesType where PriceType=?"_s,
                                                   {key.mid(5).toInt()});
            if (!layer.isNull()) {
                cond.sql = u"PriceType in (select PriceType from PricesType where Layer like ?"_s
                    + QLatin1String(LikePattern::escapeClause) + u")"_s;
                cond.params = {LikePattern::startsWith(layer.toString())};
            }
        });
    } else if (key != AllKey) {
        cond.sql = u"Depart_Name=?"_s;
        cond.params = {key.mid(5)};
    }
    loadItems(cond);
}

void frmSet_Price::setGrouping(int index)
{
    m_grouping = index;
    buildTree();
    loadItems();
}

bool frmSet_Price::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_mnemonic) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const QString t = k->text();
            if (t == u" "_s || t == u"\""_s || t == u"'"_s)
                return true;
            if (!t.isEmpty() && t != t.toUpper()) {
                m_mnemonic->insert(t.toUpper());
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, m_mnemonic, &QLineEdit::selectAll);
        }
    }
    return FunctionWindow::eventFilter(o, e);
}

void frmSet_Price::beforeCellUpdate(GridCellUpdate &e)
{
    // the rules below copy the price into the other prices: a number its column cannot hold stops first
    if (const auto refusal = m_grid->numberRefusal(e)) {
        e.cancel = true;
        refuse({*refusal, QString()});
        return;
    }
    GridCells cells(m_grid, e);
    PriceRules::Context ctx{loginUser(), [] { return GetServerTime(); },
                            [](const QString &name) { return GetPinyinInitials(name); }};
    const PriceRules::Outcome out = PriceRules::beforeCellUpdate(cells, e.column, ctx);
    if (out.refusal) {
        e.cancel = true;
        refuse(*out.refusal);
    } else if (!out.nullField.isEmpty()) {
        // written at once, whether or not the operator stays on the row
        e.cancel = true;
        if (const int row = m_grid->currentRow(); row >= 0) {
            Recordset &rs = m_grid->recordset();
            rs.setValueAt(row, rs.fieldIndex(out.nullField), QVariant());
            rs.setValueAt(row, rs.fieldIndex(u"UserCode"_s), loginUser());
            rs.setValueAt(row, rs.fieldIndex(u"ModiTime"_s), GetServerTime());
            m_grid->writeRowAt(row);
        }
    }
}

bool frmSet_Price::onSavedItem() const
{
    return m_grid->currentRow() >= 0 && !m_grid->isOnNewRowLine() && !m_grid->text(u"项目代码"_s).isEmpty();
}

void frmSet_Price::openPriorityPanel()
{
    QList<PriorityPanel::Entry> all, offered;
    attempt(u"读取技师工种出错"_s, [&] {
        for (const JobKind &j : readJobKinds()) {
            all.append({j.code, j.name});
            if (j.number > 0)
                offered.append({j.code, j.name});
        }
    });
    m_priority->fill(all, offered, CodeList::split(m_grid->value(u"优先排钟工种"_s).toString()));
    m_priority->openPanel();
}

void frmSet_Price::openListPanel(const QString &caption)
{
    QList<GridValueItem> lines;
    attempt(u"读取列表出错"_s, [&] {
        if (caption == u"适用技师工种"_s) {
            for (const JobKind &j : readJobKinds())
                if (j.number > 0 && j.number <= 23)
                    lines.append({j.code, j.code + u"  "_s + j.name});
        } else {
            lines = GridValues::codedFromQuery(u"select RoleId, RoleName from Roles order by RoleId"_s,
                                               u"  "_s);
        }
    });
    // "全选" keeps its tick from one opening to the next
    const bool allTicked = m_lists->selectAllBox(0)->isChecked();
    m_lists->fill(0, lines);
    m_lists->setListLabel(0, caption);
    m_lists->open(m_grid, caption, PickListPanel::Centred);
    m_lists->selectAllBox(0)->setChecked(allTicked);
}

void frmSet_Price::printPreview()
{
    GridPrintSettings settings;
    settings.header = windowTitle();
    // landscape when grouping by item type; by department the printer's usual portrait
    settings.orientation = m_grouping == 0 ? QPageLayout::Landscape : QPageLayout::Portrait;
    GridPrintPreview(this, m_grid->view(), settings);
}
