#include "frmSet_Price.h"

#include "CodeList.h"
#include "LikePattern.h"
#include "PriceRules.h"
#include "PriceTypes.h"
#include "PriorityPanel.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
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

namespace {
constexpr int KeyRole = Qt::UserRole;
const QString AllKey = QStringLiteral("ALL");
const QString NullKey = QStringLiteral("Null");
const char *const Classes[] = {"(全部)", "技师上钟类", "其他项目类"};
const char *const Groupings[] = {"类别分组", "部门分组"};

QString T(const char *s) { return QString::fromUtf8(s); }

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
    Recordset r = DBConn().query(DBConn().dialect().blanks(QStringLiteral("select JobCode, JobName from JobKind where COALESCE(JobCode,'')<>'' "
                                                "and COALESCE(JobName,'')<>'' order by JobCode")));
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        const QString code = r.text(QStringLiteral("JobCode"));
        out.append({code, r.text(QStringLiteral("JobName")), TextUtil::leadingNumber(code)});
    }
    return out;
}
}

frmSet_Price::frmSet_Price(QWidget *parent) : FunctionWindow(T("设置项目"), parent)
{
    setObjectName(QStringLiteral("frmSet_Price"));
    setToolMatch(ByPosition);
    addTool(QStringLiteral("Refresh"), T("刷 新"));
    addTool(QStringLiteral("PriceSort"), T("项目类别"));
    addTool(QStringLiteral("Method"), T("设置做法"));
    addTool(QStringLiteral("Print"), T("打 印"));
    addTool(QStringLiteral("ExportFile"), T("导 出"));
    addTool(QStringLiteral("Quit"), T("退 出"));
    onToolAt(1, [this] { LoadItemGrid(); });
    onToolAt(2, [this] {
        Windows::open(QStringLiteral("frmSet_PriceSort"), Windows::Modal, this);
        if (m_grouping == 0)
            BuildItemTree();
        LoadItemTypeList();
    });
    onToolAt(3, [this] { Windows::open(QStringLiteral("frmSet_Price_Method"), Windows::Modal, this); });
    onToolAt(4, [this] { printPreview(); });
    onToolAt(5, [this] { ExportGrid(this, tdbgrdItem->view()); });
    onToolAt(6, [this] { close(); });

    // grouping, item class and mnemonic search above the tree and the grid
    QWidget *panel = queryPanel();
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(T(Groupings[i]), panel);
        Option1[i]->setAccessibleName(Option1[i]->text());
        panel->layout()->addWidget(Option1[i]);
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { setGrouping(i); });
    }
    Option1[0]->setChecked(true);
    Combo1 = new QComboBox(panel);
    for (const char *c : Classes)
        Combo1->addItem(T(c));
    Combo1->setAccessibleName(T("项目分类"));
    panel->layout()->addWidget(Combo1);
    connect(Combo1, &QComboBox::activated, this, [this] { LoadItemGrid(); });
    TxtHelptxt = addQueryField(T("助记码"), new QLineEdit(panel));
    TxtHelptxt->installEventFilter(this);
    connect(TxtHelptxt, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            LoadItemGrid();
        else
            LoadItemGrid({QStringLiteral("HelpTxt like ?") + QLatin1String(LikePattern::escapeClause),
                          {LikePattern::contains(text)}});
    });

    // the tree left of the grid
    auto *row = new QHBoxLayout;
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(T("项目类别"));
    TreeView1->setFixedWidth(200);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { treeClick(it); });
    row->addWidget(TreeView1);
    tdbgrdItem = new DataGrid(this);
    row->addWidget(tdbgrdItem, 1);
    body()->addLayout(row, 1);

    QList<GridColumn> cols;
    for (const PriceRules::Column &c : PriceRules::columns())
        cols.append(GridColumn(T(c.caption), QString::fromLatin1(c.field)));
    tdbgrdItem->setColumns(cols);
    for (const char *c : {"允许分时段优惠价格", "允许打折", "允许提成", "小工项目", "允许修改项目金额", "允许送达", "禁止使用"})
        tdbgrdItem->column(T(c)).checkBox().align(Qt::AlignCenter);
    for (const char *c : {"适用技师工种", "优先排钟工种", "允许操作的权限列表"})
        tdbgrdItem->column(T(c)).locked().button();
    tdbgrdItem->column(T("操作员")).locked();
    tdbgrdItem->column(T("修改日期")).locked();
    tdbgrdItem->column(T("项目类别")).dropDown();
    tdbgrdItem->column(T("部门")).dropDown(true);
    tdbgrdItem->setFrozenColumns(2);
    tdbgrdItem->setAllowAdd(true);
    tdbgrdItem->setAllowDelete(true);
    tdbgrdItem->onColumnSetup([this] {
        // departments in use, then the empty entry; any other text may be typed
        QList<GridValueItem> depts;
        try {
            Recordset r = DBConn().query(DBConn().dialect().blanks(QStringLiteral("select distinct Depart_Name from Prices "
                                                        "where COALESCE(Depart_Name,'')<>'' order by Depart_Name")));
            for (r.moveFirst(); !r.eof(); r.moveNext())
                depts.append({r.text(QStringLiteral("Depart_Name")), r.text(QStringLiteral("Depart_Name"))});
        } catch (const DbError &) {
        }
        depts.append({QString(), QString()});
        tdbgrdItem->setValueItems(T("部门"), depts, false);
    });
    tdbgrdItem->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    tdbgrdItem->onCellButton([this](int column) { cellButton(column); });
    tdbgrdItem->onBeforeDelete([this](GridDelete &e) {
        e.cancel = !ask(T("是否要删除 ") + tdbgrdItem->text(T("项目代码")) + QStringLiteral(" ")
                        + tdbgrdItem->text(T("项目名称")) + QStringLiteral(" ?"));
    });
    setRecordCounter(tdbgrdItem, RecordCounter::Prefixed);
    setFitToMainWindow();

    Picture1 = new PriorityPanel(this);
    connect(Picture1, &PriorityPanel::confirmed, this, [this] {
        QStringList known;
        try {
            for (const JobKind &j : readJobKinds())
                known << j.code;
        } catch (const DbError &) {
        }
        const QString stored = tdbgrdItem->value(T("优先排钟工种")).toString();
        tdbgrdItem->setValue(T("优先排钟工种"), CodeList::confirm(Picture1->chosenCodes(), stored, known));
        tdbgrdItem->writeRow();
        setPanelOpen(false);
    });
    connect(Picture1, &PriorityPanel::cancelled, this, [this] { setPanelOpen(false); });
    Picture2 = new PickListPanel(this);
    Picture2->addList(T("适用技师工种"), u'/', true);
    Picture2->setStampOnConfirm(false);
    Picture2->setKeepUnlistedCodes(true);
    Picture2->installEventFilter(this);

    fillMnemonicCodes();
    m_grouping = 0;
    Combo1->setCurrentIndex(0);
    LoadItemGrid();
    BuildItemTree();
    LoadItemTypeList();
}

void frmSet_Price::fillMnemonicCodes()
{
    try {
        Recordset r = DBConn().queryEditable(
            DBConn().dialect().blanks(QStringLiteral("select PriceID, PriceName, HelpTxt from Prices where PriceName<>'' and COALESCE(HelpTxt,'')=''")),
            QStringLiteral("Prices"), QStringLiteral("PriceID"));
        Transaction tx;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            r.setValue(QStringLiteral("HelpTxt"), GetPinyinInitials(r.text(QStringLiteral("PriceName"))));
            r.update();
        }
        tx.commit();
    } catch (const DbError &e) {
        errorBox(T("更新助记码出错"), e.text());
    }
}

void frmSet_Price::LoadItemGrid(const Condition &cond)
{
    QString where;
    switch (Combo1->currentIndex()) {
    case 0: break;
    case 1: where = QStringLiteral("COALESCE(TcEnable,0)<>0"); break;
    default: where = QStringLiteral("COALESCE(TcEnable,0)=0"); break;
    }
    if (!cond.sql.isEmpty())
        where = where.isEmpty() ? cond.sql : where + QStringLiteral(" and ") + cond.sql;
    const QString sql = QStringLiteral("select * from Prices ") + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where)
        + QStringLiteral(" order by PriceID");
    try {
        tdbgrdItem->setRecordset(DBConn().queryEditable(sql, QStringLiteral("Prices"), QStringLiteral("PriceID"), cond.params));
    } catch (const DbError &e) {
        errorBox(T("读取项目出错"), e.text());
    }
}

void frmSet_Price::BuildItemTree()
{
    TreeView1->clear();
    const bool all = Combo1->currentIndex() <= 0;
    const QString top = all ? T("【 所 有 类 别 】")
                            : T("【 ") + Combo1->currentText() + QStringLiteral(" ") + T(Groupings[m_grouping]) + T(" 】");
    auto *allNode = new QTreeWidgetItem(TreeView1, {top});
    allNode->setData(0, KeyRole, AllKey);
    auto *nullNode = new QTreeWidgetItem(TreeView1, {m_grouping == 0 ? T("(无 类 别)") : T("(无 部 门)")});
    nullNode->setData(0, KeyRole, NullKey);
    try {
        if (m_grouping == 1) {
            QString sql = DBConn().dialect().blanks(QStringLiteral("select distinct COALESCE(Depart_Name,'') as Depart_Name from Prices"));
            if (!all)
                sql += Combo1->currentIndex() == 1 ? QStringLiteral(" where TcEnable=1") : QStringLiteral(" where COALESCE(TcEnable,0)=0");
            Recordset r = DBConn().query(sql);
            for (r.moveFirst(); !r.eof(); r.moveNext()) {
                const QString name = r.text(QStringLiteral("Depart_Name"));
                if (name.isEmpty())
                    continue;
                auto *n = new QTreeWidgetItem(TreeView1, {name});
                n->setData(0, KeyRole, QStringLiteral("Dept-") + name);
            }
            return;
        }
        QHash<int, QTreeWidgetItem *> items;
        for (const PriceTypes::Node &n : PriceTypes::place(PriceTypes::readOrdered())) {
            QTreeWidgetItem *parent = items.value(n.parentId);
            auto *it = parent ? new QTreeWidgetItem(parent, {n.type.name}) : new QTreeWidgetItem(TreeView1, {n.type.name});
            it->setData(0, KeyRole, QStringLiteral("Sort-%1").arg(n.type.id));
            items.insert(n.type.id, it);
        }
    } catch (const DbError &e) {
        errorBox(T("读取项目类别出错"), e.text());
    }
}

void frmSet_Price::LoadItemTypeList()
{
    QList<GridValueItem> items;
    try {
        const QList<PriceTypes::Type> types = PriceTypes::readBySortNumber();
        if (!types.isEmpty()) {
            items.append({0, QString()});
            for (const PriceTypes::Type &t : types)
                items.append({t.id, t.name});
        }
    } catch (const DbError &) {
    }
    tdbgrdItem->setValueItems(T("项目类别"), items, true);
}

void frmSet_Price::treeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = node->data(0, KeyRole).toString();
    Condition cond;
    if (key == NullKey) {
        cond.sql = m_grouping == 0 ? QStringLiteral("(PriceType is null or PriceType=0)")
                                   : DBConn().dialect().blanks(QStringLiteral("COALESCE(Depart_Name,'')=''"));
    } else if (key.startsWith(QLatin1String("Sort-"))) {
        try {
            const QVariant layer = DBConn().scalar(QStringLiteral("select Layer from PricesType where PriceType=?"),
                                                   {key.mid(5).toInt()});
            if (!layer.isNull()) {
                cond.sql = QStringLiteral("PriceType in (select PriceType from PricesType where Layer like ?")
                    + QLatin1String(LikePattern::escapeClause) + QStringLiteral(")");
                cond.params = {LikePattern::startsWith(layer.toString())};
            }
        } catch (const DbError &) {
        }
    } else if (key != AllKey) {
        cond.sql = QStringLiteral("Depart_Name=?");
        cond.params = {key.mid(5)};
    }
    LoadItemGrid(cond);
}

void frmSet_Price::setGrouping(int index)
{
    m_grouping = index;
    BuildItemTree();
    LoadItemGrid();
}

bool frmSet_Price::eventFilter(QObject *o, QEvent *e)
{
    if (o == TxtHelptxt) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const QString t = k->text();
            if (t == QLatin1String(" ") || t == QLatin1String("\"") || t == QLatin1String("'"))
                return true;
            if (!t.isEmpty() && t != t.toUpper()) {
                TxtHelptxt->insert(t.toUpper());
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, TxtHelptxt, &QLineEdit::selectAll);
        }
    } else if (o == Picture2 && e->type() == QEvent::Hide) {
        setPanelOpen(false);
    }
    return FunctionWindow::eventFilter(o, e);
}

void frmSet_Price::beforeCellUpdate(GridCellUpdate &e)
{
    GridCells cells(tdbgrdItem, e);
    PriceRules::Context ctx{loginUser(), [] { return GetServerTime(); },
                            [](const QString &name) { return GetPinyinInitials(name); }};
    const PriceRules::Outcome out = PriceRules::beforeCellUpdate(cells, e.column, ctx);
    switch (out.kind) {
    case PriceRules::Outcome::Accept:
        break;
    case PriceRules::Outcome::Refuse:
        e.cancel = true;
        info(out.message);
        break;
    case PriceRules::Outcome::WriteNull:
        // written at once, whether or not the operator stays on the row
        e.cancel = true;
        if (const int row = tdbgrdItem->currentRow(); row >= 0) {
            Recordset &rs = tdbgrdItem->recordset();
            rs.setValueAt(row, rs.fieldIndex(out.field), QVariant());
            rs.setValueAt(row, rs.fieldIndex(QStringLiteral("UserCode")), loginUser());
            rs.setValueAt(row, rs.fieldIndex(QStringLiteral("ModiTime")), GetServerTime());
            tdbgrdItem->writeRowAt(row);
        }
        break;
    }
}

void frmSet_Price::cellButton(int column)
{
    if (tdbgrdItem->currentRow() < 0 || tdbgrdItem->isOnNewRowLine() || tdbgrdItem->text(T("项目代码")).isEmpty())
        return;
    const QString caption = tdbgrdItem->column(column).caption;
    if (caption == T("优先排钟工种"))
        openPriorityPanel();
    else if (caption == T("适用技师工种") || caption == T("允许操作的权限列表"))
        openListPanel(caption);
}

void frmSet_Price::openPriorityPanel()
{
    QList<PriorityPanel::Entry> all, offered;
    try {
        for (const JobKind &j : readJobKinds()) {
            all.append({j.code, j.name});
            if (j.number > 0)
                offered.append({j.code, j.name});
        }
    } catch (const DbError &) {
    }
    Picture1->fill(all, offered, CodeList::split(tdbgrdItem->value(T("优先排钟工种")).toString()));
    setPanelOpen(true);
    Picture1->adjustSize();
    Picture1->move((width() - Picture1->width()) / 2, (height() - Picture1->height()) / 2);
    Picture1->show();
    Picture1->raise();
}

void frmSet_Price::openListPanel(const QString &caption)
{
    QList<GridValueItem> lines;
    try {
        if (caption == T("适用技师工种")) {
            for (const JobKind &j : readJobKinds())
                if (j.number > 0 && j.number <= 23)
                    lines.append({j.code, j.code + QStringLiteral("  ") + j.name});
        } else {
            Recordset r = DBConn().query(QStringLiteral("select RoleId, RoleName from Roles order by RoleId"));
            for (r.moveFirst(); !r.eof(); r.moveNext())
                lines.append({r.text(QStringLiteral("RoleId")),
                              r.text(QStringLiteral("RoleId")) + QStringLiteral("  ") + r.text(QStringLiteral("RoleName"))});
        }
    } catch (const DbError &) {
    }
    // "全选" keeps its tick from one opening to the next
    const bool allTicked = Picture2->selectAllBox(0)->isChecked();
    Picture2->fill(0, lines);
    Picture2->setListLabel(0, caption);
    setPanelOpen(true);
    Picture2->open(tdbgrdItem, caption, PickListPanel::Centred, true);
    Picture2->selectAllBox(0)->setChecked(allTicked);
}

void frmSet_Price::setPanelOpen(bool open)
{
    for (QWidget *w : std::initializer_list<QWidget *>{toolBar(), Combo1, Option1[0], Option1[1], tdbgrdItem, TreeView1})
        w->setEnabled(!open);
    if (!open)
        Picture1->hide();
}

void frmSet_Price::printPreview()
{
    GridPrintSettings settings;
    settings.header = windowTitle();
    // landscape when grouping by item type; by department the printer's usual portrait
    settings.orientation = m_grouping == 0 ? QPageLayout::Landscape : QPageLayout::Portrait;
    GridPrintPreview(this, tdbgrdItem->view(), settings);
}
