#include "CodeTree.h"
#include "StaffRecord.h"

#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Recordset.h"
#include "core/report/ReportEngine.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/Messages.h"
#include "core/ui/Refusals.h"
#include "core/ui/TextLimit.h"
#include "core/ui/TreeUtil.h"
#include "core/ui/Windows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int CodeKeyRole = Qt::UserRole;
const QString CheckTitle = u"信息编码检查"_s;
const QString TechnicianName = u"技师"_s;

QString quotedKey(const QString &s) { return u'\'' + s + u'\''; }
}

const CodeTreeTable &departmentTable()
{
    static const CodeTreeTable t{
        u"S_Depart"_s, u"Vw_Q_S_Depart"_s, u"A_Department"_s, u"A_DepartEnter"_s,
        u"部门信息管理"_s, u"请查看并设置部门信息内容："_s, u"本单位"_s,
        u"部门信息维护"_s, u"代码："_s, u"部门名称："_s, u"上级单位："_s,
        u"请先选择一个部门，再单击本按纽！"_s, u"设置部门"_s, u"部门"_s, u"b_depart.rpt"_s,
        true,
        {{QString(), u"DEP_CODE"_s, u"部门: "_s}},
        {}};
    return t;
}

const CodeTreeTable &informationCodeTable()
{
    static const CodeTreeTable t{
        u"MS_Code"_s, u"Vw_Q_Ms_Code"_s, u"A_Code"_s, u"A_CodeEnter"_s,
        u"信息代码管理"_s, u"请查看并设置信息代码内容："_s, u"代码管理"_s,
        u"代码维护"_s, u"代码："_s, u"名称："_s, u"类别："_s,
        u"请先选择一个项目，再单击本按纽！"_s, u"设置信息代码"_s, u"代码项目"_s, u"b_code.rpt"_s,
        false,
        {{u"B0"_s, u"Kind_Code"_s, u"工种代码项目: "_s}, {u"B1"_s, u"LevelB"_s, u"员工级别: "_s}},
        {u"B0"_s, u"B1"_s}};
    return t;
}

// ---------------------------------------------------------------- the tree window

CodeTreeWindow::CodeTreeWindow(const CodeTreeTable &table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setObjectName(table.windowClass);
    setWindowTitle(table.caption);
    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(table.titleLabel, this);
    lay->addWidget(title);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setAccessibleName(table.titleLabel.chopped(1));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(m_tree, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const struct { QString caption; void (CodeTreeWindow::*run)(); } buttons[] = {
        {u"修改"_s, &CodeTreeWindow::edit}, {u"新增"_s, &CodeTreeWindow::add}, {u"删除"_s, &CodeTreeWindow::remove},
        {u"打印"_s, &CodeTreeWindow::print}, {u"退出"_s, nullptr}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.caption, this);
        button->setAccessibleName(b.caption);
        button->setAutoDefault(false);
        if (b.run)
            connect(button, &QPushButton::clicked, this, b.run);
        else
            connect(button, &QPushButton::clicked, this, &QWidget::close);
        row->addWidget(button);
        m_buttons.append(button);
    }
    lay->addLayout(row);
    resize(420, 460);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        node->setExpanded(!node->isExpanded());
        if (node->isExpanded())
            m_tree->scrollToItem(node);
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this] { TakeSelectedNode(); });
    buildTree();
}

QPushButton *CodeTreeWindow::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void CodeTreeWindow::keyPressEvent(QKeyEvent *e)
{
    // 打印 is the cancel button
    if (e->key() == Qt::Key_Escape) {
        print();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CodeTreeWindow::buildTree()
{
    ClearTreeView(m_tree);
    auto *root = new QTreeWidgetItem(m_tree, {m_table.rootText});
    root->setData(0, CodeKeyRole, u"root"_s);
    root->setIcon(0, GroupingTree::picture(u"Root"_s));
    QTreeWidgetItem *last = root;
    try {
        Database &db = DBConn();
        Recordset kinds = db.query(u"select * from %1 where CodeLevel='0' order by Kind"_s.arg(m_table.view));
        for (kinds.moveFirst(); !kinds.eof(); kinds.moveNext())
            if (QTreeWidgetItem *n = addKindNode(kinds.text(u"Kind"_s), kinds.text(u"Name"_s)))
                last = n;
        Recordset codes = db.query(u"select * from %1 where CodeLevel<>'0' order by Kind, Code"_s.arg(m_table.view));
        for (codes.moveFirst(); !codes.eof(); codes.moveNext())
            if (QTreeWidgetItem *n = addCodeNode(codes.text(u"Kind"_s), codes.text(u"Code"_s), codes.text(u"Name"_s)))
                last = n;
    } catch (const DbError &) {
        // an unreadable table shows what was read
    }
    root->setExpanded(true);
    m_tree->scrollToItem(last);
}

QTreeWidgetItem *CodeTreeWindow::node(const QString &key) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, CodeKeyRole).toString() == key)
            return *it;
    return nullptr;
}

QTreeWidgetItem *CodeTreeWindow::nodeAt(int index) const
{
    int i = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

int CodeTreeWindow::indexOf(const QTreeWidgetItem *n) const
{
    int i = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++i)
        if (*it == n)
            return i;
    return -1;
}

QTreeWidgetItem *CodeTreeWindow::addKindNode(const QString &kind, const QString &name)
{
    QTreeWidgetItem *root = node(u"root"_s);
    const QString key = quotedKey(kind);
    if (!root || node(key))
        return nullptr;
    auto *n = new QTreeWidgetItem(root, {name});
    n->setData(0, CodeKeyRole, key);
    n->setIcon(0, GroupingTree::picture(u"Add"_s));
    return n;
}

QTreeWidgetItem *CodeTreeWindow::addCodeNode(const QString &kind, const QString &code, const QString &name)
{
    QTreeWidgetItem *parent = node(quotedKey(kind));
    const QString key = quotedKey(kind + code);
    if (!parent || node(key))
        return nullptr;
    auto *n = new QTreeWidgetItem(parent, {code + u"  "_s + name});
    n->setData(0, CodeKeyRole, key);
    n->setIcon(0, GroupingTree::picture(u"Flag"_s));
    return n;
}

bool CodeTreeWindow::TakeSelectedNode()
{
    QTreeWidgetItem *n = m_tree->currentItem();
    if (!n || !n->isSelected()) {
        Messages::info(this, m_table.pickFirst, m_table.pickTitle);
        return false;
    }
    g().FindFilter = n->text(0).trimmed();
    g().FindFormula = n->data(0, CodeKeyRole).toString().trimmed();
    m_index = indexOf(n);
    m_name.clear();
    QString &key = g().FindFormula;
    if (key == u"root"_s || key.size() <= 2)
        return true;
    key = key.mid(1, key.size() - 2);
    if (key.size() <= 2) {
        m_name = n->text(0);
    } else {
        const QString text = n->text(0);
        const qsizetype space = text.indexOf(u' ');
        m_name = space < 0 ? QString() : text.mid(space + 1).trimmed();
    }
    return true;
}

void CodeTreeWindow::openDialog()
{
    Windows::open(m_table.dialogClass, Windows::NewInstance, this);
}

void CodeTreeWindow::edit()
{
    if (!TakeSelectedNode() || g().FindFormula == u"root"_s)
        return;
    if (!m_table.kindsEditable && g().FindFormula.size() <= 2)
        return;
    g().FindFilter = u"修改"_s;
    g().SelItemIndex = m_index;
    openDialog();
}

void CodeTreeWindow::add()
{
    if (!TakeSelectedNode())
        return;
    if (!m_table.kindsEditable && g().FindFormula == u"root"_s)
        return;
    g().FindFilter = u"新增"_s;
    openDialog();
    if (m_tree->topLevelItemCount() > 0) {
        QTreeWidgetItem *last = nullptr;
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            last = *it;
        m_tree->scrollToItem(last);
    }
}

void CodeTreeWindow::remove()
{
    if (!TakeSelectedNode() || g().FindFormula == u"root"_s)
        return;
    const QString key = g().FindFormula;
    const bool kindNode = key.size() <= 2;
    if (kindNode && !m_table.kindsEditable)
        return;
    const QString kind = key.left(2);
    const QString code = key.mid(2);
    const QString nodeText = g().FindFilter.toString();
    QTreeWidgetItem *n = nodeAt(m_index);
    ::attempt(this, u"删除出错"_s, [&] {
        Database &db = DBConn();
        for (const CodeTreeTable::StaffUse &use : m_table.staffUse) {
            if (!use.kind.isEmpty() && use.kind != kind)
                continue;
            if (!db.query(u"select %1 from S_Employee where %1=?"_s.arg(use.column), {m_name}).isEmpty()) {
                Messages::info(this, use.label + nodeText + u" 已被员工信息表使用，不能删除它！"_s, u"删除前检查"_s);
                return;
            }
        }
        if (kindNode && db.scalar(u"select count(*) from %1 where Kind=?"_s.arg(m_table.table), {kind}).toInt() > 1) {
            Messages::info(this, m_table.staffUse.first().label + nodeText + u" 尚包含有下级部门，不能删除它！"_s,
                           u"删除前检查"_s);
            return;
        }
        if (Messages::show(this, u"您确认要删除"_s + m_table.deleteWord + u": "_s + nodeText + u" 项吗 ?"_s,
                           u"删除前确认"_s, Messages::Warning, Messages::YesNo, Messages::AnsNo)
            != Messages::AnsYes)
            return;
        // the node goes only once the row is gone
        if (kindNode)
            db.exec(u"delete from %1 where Kind=?"_s.arg(m_table.table), {kind});
        else
            db.exec(u"delete from %1 where Kind=? and Code=?"_s.arg(m_table.table), {kind, code});
        delete n;
    });
}

void CodeTreeWindow::print()
{
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(m_table.report));
    printReport(this, report);
}

// ---------------------------------------------------------------- the dialog

CodeTreeDialog::CodeTreeDialog(const CodeTreeTable &table, CodeTreeWindow *owner, QWidget *parent)
    : FormWindow(table.dialogCaption, parent), m_table(table), m_owner(owner)
{
    setObjectName(table.dialogClass);
    m_title = new QLabel(table.titleLabel, this);
    fields()->addWidget(m_title, 0, 0, 1, 2);
    m_code = addField(table.codeLabel, new QLineEdit);
    m_name = addField(table.nameLabel, new QLineEdit);
    m_parent = addField(table.parentLabel, new QLineEdit);
    m_parent->setReadOnly(true);
    m_parent->setEnabled(false);
    m_ok = addButton(u"确认"_s, [this] { confirm(); });
    m_ok->setEnabled(false);
    addButton(u"取消"_s, [this] { reject(); });
    setRefusalFocus(u"code"_s, m_code);
    setRefusalFocus(u"name"_s, m_name);
    connect(m_name, &QLineEdit::textChanged, this, [this] { m_ok->setEnabled(true); });
    m_record = std::make_unique<RecordSave>(this);
    load();
}

bool CodeTreeDialog::topLevel() const { return m_table.kindsEditable && g().FindFormula.size() <= 2; }

void CodeTreeDialog::load()
{
    const QString key = g().FindFormula;
    m_adding = g().FindFilter.toString() != u"修改"_s;
    m_kind = key.left(2);
    const QString code = key.mid(2);
    m_nodeIndex = g().SelItemIndex;
    Database &db = DBConn();
    try {
        Recordset parent = db.query(u"select * from %1 where CodeLevel='0' and Kind=?"_s.arg(m_table.table), {m_kind});
        if (!parent.isEmpty()) {
            m_parent->setText(parent.text(u"Name"_s));
            m_parentKind = parent.text(u"Kind"_s);
        }
        if (!m_adding) {
            // a kind is edited through its kind row
            Recordset r = code.isEmpty()
                              ? db.query(u"select * from %1 where Kind=? and CodeLevel='0'"_s.arg(m_table.table), {m_kind})
                              : db.query(u"select * from %1 where Kind=? and Code=?"_s.arg(m_table.table), {m_kind, code});
            if (!r.isEmpty()) {
                m_oldCode = r.text(u"Code"_s);
                m_oldName = r.text(u"Name"_s);
            }
            if (topLevel())
                m_parent->setText(m_table.rootText);
            m_title->setText(u"修改信息代码记录"_s);
            m_code->setText(m_oldCode.isEmpty() ? key : m_oldCode);
            m_name->setText(m_oldName);
        } else {
            Recordset r;
            if (key == u"root"_s) {
                m_parent->setText(m_table.rootText);
                r = db.query(u"select Kind FROM %1 where CodeLevel='0' order by Kind desc"_s.arg(m_table.view));
            } else {
                r = db.query(u"select Code FROM %1 where Kind=? and Code<>'' order by Code desc"_s.arg(m_table.view),
                             {m_kind});
            }
            // no row at all: departments start from "01", codes from the empty base
            m_oldCode = r.isEmpty() ? (m_table.kindsEditable ? u"01"_s : QString()) : r.value(0).toString();
            const QString &base = m_oldCode;
            m_code->setText(StaffRecord::proposedCode(base));
            m_name->clear();
            m_ok->setEnabled(false);
        }
    } catch (const DbError &) {
        // an unreadable row leaves the boxes empty, which the check below refuses
    }
    m_codeAtLoad = m_code->text();
    m_record->shown();
    if (m_code->text().trimmed().isEmpty() || m_parent->text().trimmed().isEmpty()) {
        Messages::info(this, u"不能增加或修改类别为空的信息代码！"_s, u"错误"_s);
        m_closeOnShow = true;
    }
}

void CodeTreeDialog::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    if (m_closeOnShow) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    m_code->setFocus();
    m_code->setCursorPosition(int(m_code->text().trimmed().size()));
}

void CodeTreeDialog::refuseCode(const QString &text, bool restore)
{
    if (restore)
        m_code->setText(m_codeAtLoad);
    refuse({text, u"code"_s}, Messages::Information, CheckTitle);
}

void CodeTreeDialog::confirm()
{
    const QString codeTyped = typedCode(m_code, m_codeAtLoad);
    const QString code = codeTyped.trimmed();
    const QString nameTyped = m_name->text();
    const QString name = nameTyped.trimmed();
    const bool root = g().FindFormula == u"root"_s;
    if (m_adding && (code.isEmpty() || codeTyped.size() > 3)) {
        refuseCode(u"您要增加的代码不能为空或超出3位字符！"_s, false);
        return;
    }
    if (name.isEmpty()) {
        refuse({m_parent->text() + u"代码名称不能为空！"_s, u"name"_s}, Messages::Information, CheckTitle);
        return;
    }
    if (m_table.kindsEditable && root && m_adding && code.size() != 2) {
        refuseCode(u"此时的部门只能为2位字符！"_s, false);
        return;
    }
    const QString t = m_table.table;
    bool changedMeanwhile = false;
    const bool done = attempt(u"保存出错"_s, [&] {
        Database &db = DBConn();
        if (m_adding) {
            const int same = root ? db.scalar(u"select count(*) from %1 where Kind=?"_s.arg(t), {code}).toInt()
                                  : db.scalar(u"select count(*) from %1 where Code=? and Kind=?"_s.arg(t),
                                              {code, m_parentKind}).toInt();
            if (same > 0) {
                refuseCode(u"您要增加的代码不能与原有代码相同！"_s, false);
                return;
            }
            if (root)
                db.exec(u"insert into %1 (Kind,Code,Name,CodeLevel) values (?,'',?,'0')"_s.arg(t), {codeTyped, name});
            else
                db.exec(u"insert into %1 (Kind,Code,Name,CodeLevel) values (?,?,?,?)"_s.arg(t),
                        {m_parentKind, code, name, m_parentKind});
            if (m_owner && root)
                m_owner->addKindNode(codeTyped, nameTyped);
            else if (m_owner)
                m_owner->addCodeNode(m_parentKind, code, name);
            accept();
            return;
        }
        const bool top = topLevel();
        // a kind moved onto another department's kind would leave two top-level rows of one kind
        const bool codeTaken =
            (codeTyped != m_oldCode
             && db.scalar(u"select count(*) from %1 where Code<>? and Code=? and Kind=?"_s.arg(t),
                          {m_oldCode, code, m_parentKind}).toInt() > 0)
            || (top && code != m_parentKind.trimmed()
                && db.scalar(u"select count(*) from %1 where Kind=?"_s.arg(t), {code}).toInt() > 0);
        if (codeTaken) {
            refuseCode(u"新改的代码不能与已有代码相同！"_s, true);
            return;
        }
        if (nameTyped != m_oldName
            && db.scalar(u"select count(*) from %1 where Name<>? and Name=? and Kind=?"_s.arg(t),
                         {m_oldName, name, m_parentKind}).toInt() > 0) {
            refuseCode(u"新改的名称不能与已有名称相同！"_s, true);
            return;
        }
        if (m_table.lockedKinds.contains(m_kind) && m_oldName.trimmed() == TechnicianName && name != TechnicianName) {
            refuseCode(u"技师代码由技师信息维护使用，不能改名！"_s, true);
            return;
        }
        if (top && code.size() != 2) {
            refuseCode(u"此时的部门只能为2位字符！"_s, false);
            return;
        }
        {
            Transaction tx;
            // the row is written only while it holds the name read: another station's change stands
            const int written = top
                ? db.exec(u"update %1 set Name=? where Kind=? and CodeLevel='0' and Name=?"_s.arg(t),
                          {nameTyped, m_parentKind, m_oldName})
                : db.exec(u"update %1 set Code=?, Name=? where Code=? and Kind=? and Name=?"_s.arg(t),
                          {codeTyped, nameTyped, m_oldCode, m_parentKind, m_oldName});
            if (written == 0) {
                const bool gone = db.scalar(top ? u"select count(*) from %1 where Kind=? and CodeLevel='0'"_s.arg(t)
                                                : u"select count(*) from %1 where Code=? and Kind=?"_s.arg(t),
                                            top ? QVariantList{m_parentKind} : QVariantList{m_oldCode, m_parentKind})
                                      .toInt() == 0;
                if (gone)
                    throw DbVanished(Recordset::vanishedText());
                changedMeanwhile = true;
                throw DbConflict(Recordset::conflictText());
            }
            if (top) {
                db.exec(u"update %1 set CodeLevel=? where Kind=? and CodeLevel<>'0'"_s.arg(t), {codeTyped, m_parentKind});
                db.exec(u"update %1 set Kind=? where Kind=?"_s.arg(t), {codeTyped, m_parentKind});
            }
            for (const CodeTreeTable::StaffUse &use : m_table.staffUse)
                if (use.kind.isEmpty() || use.kind == m_kind)
                    db.exec(u"update S_Employee set %1=? where %1=?"_s.arg(use.column), {nameTyped, m_oldName});
            tx.commit();
        }
        if (!m_owner) {
            accept();
            return;
        }
        delete m_owner->nodeAt(m_nodeIndex);
        if (top)
            m_owner->addKindNode(codeTyped, nameTyped);
        else
            m_owner->addCodeNode(m_parentKind, code, name);
        accept();
    });
    if (!done && changedMeanwhile)
        m_record->showAgain([this] { load(); });
}
