#include "frmBgManagerRolse.h"

#include "MenuTable.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Refusals.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// group number -> (page, top menu caption)
struct GroupDef {
    int page;
    const char16_t *caption;
};
constexpr GroupDef Defs[frmBgManagerRolse::GroupCount] = {
    {0, u"查询统计"}, {0, u"技师管理"}, {0, u"员工管理"}, {0, u"员工薪资管理"}, {0, u"团体管理"},
    {0, u"贵宾卡管理"}, {1, u"价目及基础参数设置"}, {1, u"操作员管理"}, {1, u"优惠券管理"}, {1, u"贵宾卡共享"},
};
}

frmBgManagerRolse::frmBgManagerRolse(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(u"设置后台管理员权限"_s);
    setObjectName(u"frmBgManagerRolse"_s);
    auto *lay = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"TreeView1"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setAccessibleName(u"操作员"_s);
    m_tree->setFixedWidth(220);
    lay->addWidget(m_tree);

    auto *panel = new QWidget(this);
    panel->setObjectName(u"Picture1"_s);
    auto *pl = new QVBoxLayout(panel);
    m_label2 = new QLabel(panel);
    m_label2->setObjectName(u"Label2"_s);
    pl->addWidget(m_label2);
    m_tabs = new QTabWidget(panel);
    m_tabs->setObjectName(u"SSTab1"_s);
    QWidget *pages[2] = {new QWidget, new QWidget};
    QGridLayout *grids[2] = {new QGridLayout(pages[0]), new QGridLayout(pages[1])};
    m_tabs->addTab(pages[0], u"第一页"_s);
    m_tabs->addTab(pages[1], u"第二页"_s);
    int placed[2] = {0, 0};
    for (int i = 0; i < GroupCount; ++i) {
        const int page = Defs[i].page;
        auto *box = new QWidget(pages[page]);
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(0);
        Group gr;
        gr.caption = new QLineEdit(QString::fromUtf16(Defs[i].caption), box);
        gr.caption->setObjectName(u"Text1_%1"_s.arg(i));
        gr.caption->setReadOnly(true);
        gr.caption->setAlignment(Qt::AlignCenter);
        gr.caption->setAccessibleName(gr.caption->text());
        gr.check = new QCheckBox(gr.caption);   // laid over the left end of the caption box
        gr.check->setObjectName(u"Check1_%1"_s.arg(i));
        gr.check->setAccessibleName(gr.caption->text());
        gr.check->move(4, 3);
        gr.list = new QListWidget(box);
        gr.list->setObjectName(u"List1_%1"_s.arg(i));
        gr.list->setAccessibleName(gr.caption->text());
        bl->addWidget(gr.caption);
        bl->addWidget(gr.list);
        grids[page]->addWidget(box, placed[page] / 3, placed[page] % 3);
        ++placed[page];
        gr.list->installEventFilter(this);
        gr.caption->installEventFilter(this);
        connect(gr.list, &QListWidget::itemChanged, this, [this, i](QListWidgetItem *it) { itemTicked(i, it); });
        connect(gr.check, &QCheckBox::clicked, this, [this, i](bool on) { groupClicked(i, on); });
        m_groups.append(gr);
    }
    pl->addWidget(m_tabs, 1);
    auto *label3 = new QLabel(u"注:如某操作员的未选择任何一项权限,将只保留该操作员进行操作员管理的权限"_s, panel);
    label3->setObjectName(u"Label3"_s);
    pl->addWidget(label3);
    lay->addWidget(panel, 1);
    resize(900, 640);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { nodeClicked(n); });

    loadOperators();
    m_heldEditorRight = false;
    m_tabs->setCurrentIndex(0);
    fillRightCaptionLists();
}

QString frmBgManagerRolse::groupCaption(int group) const
{
    return m_groups[group].caption->text();
}

QString frmBgManagerRolse::heading() const
{
    return m_label2->text();
}

void frmBgManagerRolse::loadOperators()
{
    ::attempt(this, u"读取操作员时出错，原因："_s, [&] {
        Recordset r = DBConn().query(
            u"SELECT Users.UserCode, Users.ChineseName,Roles.RoleName FROM Users INNER JOIN Roles ON "
            "Users.RoleID = Roles.RoleId Where COALESCE(Roles.HouTai,0)<>0 order by usercode"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QString code = r.text(u"UserCode"_s);
            auto *node = new QTreeWidgetItem(m_tree);
            node->setText(0, code + u" -- "_s + r.text(u"ChineseName"_s) + u'(' + r.text(u"RoleName"_s) + u')');
            node->setData(0, Qt::UserRole, code);
            node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        }
    });
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void frmBgManagerRolse::fillRightCaptionLists()
{
    m_ready = false;
    for (Group &gr : m_groups) {
        const QSignalBlocker block(gr.list);
        gr.list->clear();
        for (const QString &c : MenuTable::itemCaptions(gr.caption->text())) {
            auto *it = new QListWidgetItem(c, gr.list);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
    }
}

void frmBgManagerRolse::nodeClicked(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_label2->setText(node->text(0));
    m_code = node->data(0, Qt::UserRole).toString();
    loadOperatorRights(m_code);
}

bool frmBgManagerRolse::event(QEvent *e)
{
    const bool r = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate) {
        QTreeWidgetItem *node = m_tree->currentItem();
        if (node && node->text(0).contains(u"--"_s))
            nodeClicked(node);
    }
    return r;
}

bool frmBgManagerRolse::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        for (Group &gr : m_groups) {
            if (o == gr.list || o == gr.caption) {
                gr.caption->deselect();
                gr.caption->setCursorPosition(0);
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmBgManagerRolse::loadOperatorRights(const QString &code)
{
    m_heldEditorRight = false;
    m_ready = false;
    QStringList held;
    try {
        Recordset r = DBConn().query(
            u"select * from RolesControl where usercode=? order by mainmenu,nSubItem"_s, {code});
        for (r.moveFirst(); !r.eof(); r.moveNext())
            held << r.text(u"NSubItem"_s);
    } catch (const DbError &e) {
        // the ticks would not show the rows: nothing can be ticked until they are read
        for (Group &gr : m_groups) {
            const QSignalBlocker block(gr.list);
            gr.check->setChecked(false);
            for (int k = 0; k < gr.list->count(); ++k)
                gr.list->item(k)->setCheckState(Qt::Unchecked);
        }
        if (!m_readFailed)
            Messages::error(this, u"读取操作员权限时出错，原因："_s, e.text());
        m_readFailed = true;
        return;
    }
    m_readFailed = false;
    for (Group &gr : m_groups) {
        const QSignalBlocker block(gr.list);
        gr.check->setChecked(false);
        int count = 0;
        for (int k = 0; k < gr.list->count(); ++k) {
            QListWidgetItem *it = gr.list->item(k);
            const QString caption = it->text();
            const bool has = std::any_of(held.cbegin(), held.cend(),
                                         [&](const QString &h) { return Collation::equal(h, caption); });
            it->setCheckState(has ? Qt::Checked : Qt::Unchecked);
            if (has) {
                ++count;
                if (caption == MenuTable::BgManagerItem)
                    m_heldEditorRight = true;
            }
        }
        gr.check->setChecked(count == gr.list->count());
    }
    m_ready = true;
}

void frmBgManagerRolse::itemTicked(int group, QListWidgetItem *item)
{
    if (m_code.isEmpty() || !m_ready)
        return;
    const QString caption = item->text();
    const bool written = ::attempt(this, u"保存权限时出错，原因："_s, [&] {
        if (item->checkState() == Qt::Checked) {
            grant(group, caption);
        } else if (caption == MenuTable::BgManagerItem && m_heldEditorRight
                   && Collation::equal(m_code, loginUser())) {
            Messages::info(this, u"不允许为自己禁用“后台管理的权限设置”"_s, windowTitle());
            item->setCheckState(Qt::Checked);
        } else {
            revoke(caption);
        }
    });
    if (!written)
        loadOperatorRights(m_code);   // the ticks show the rows as they stand
}

void frmBgManagerRolse::grant(int group, const QString &item)
{
    const QString top = groupCaption(group);
    const QVariantList key{m_code, top, item};
    const int n = DBConn()
                      .scalar(u"select count(*) from RolesControl where usercode=? and mainmenu=? and nSubItem=?"_s, key)
                      .toInt();
    if (n == 1)
        return;
    Transaction t;
    if (n > 1)
        DBConn().exec(u"delete from RolesControl where usercode=? and mainmenu=? and nSubItem=?"_s, key);
    DBConn().exec(u"insert into RolesControl (usercode,mainmenu,nSubItem) values (?,?,?)"_s, key);
    t.commit();
}

void frmBgManagerRolse::revoke(const QString &item)
{
    DBConn().exec(u"delete from RolesControl where usercode=? and nSubItem=?"_s, {m_code, item});
}

void frmBgManagerRolse::groupClicked(int group, bool ticked)
{
    if (!m_ready)
        return;
    QListWidget *list = m_groups[group].list;
    const Qt::CheckState want = ticked ? Qt::Checked : Qt::Unchecked;
    for (int k = 0; k < list->count() && m_ready; ++k)
        if (list->item(k)->checkState() != want)
            list->item(k)->setCheckState(want);   // each change runs the item rule
}
