#include "frmSet_PriceSortAdd.h"

#include "PriceTypes.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/data/TextUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
constexpr int KeyRole = Qt::UserRole;
const QString NoneKey = u"None"_s;
}

frmSet_PriceSortAdd::frmSet_PriceSortAdd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"项目类别编辑"_s);
    setObjectName(u"frmSet_PriceSortAdd"_s);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Combo1 = new QComboBox(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    // deep nodes keep their whole text: the column takes its content's width and scrolls sideways
    TreeView1->setIndentation(14);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->setAccessibleName(u"父类"_s);
    Check1 = new QCheckBox(u"更改父类"_s, this);
    Command1 = new QPushButton(u"确 定"_s, this);
    Command2 = new QPushButton(u"取 消"_s, this);

    auto *grid = new QGridLayout(this);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        buddy->setAccessibleName(text);
        return l;
    };
    grid->addWidget(label(u"类别名称"_s, Text1), 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(label(u"排列序号"_s, Text2), 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(label(u"隶属父类"_s, Combo1), 2, 0);
    grid->addWidget(Combo1, 2, 1);
    grid->addWidget(Check1, 3, 1);
    grid->addWidget(TreeView1, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 5, 0, 1, 2);
    resize(360, 420);

    connect(Check1, &QCheckBox::clicked, this, [this](bool on) { TreeView1->setEnabled(on); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
        Combo1->clear();
        Combo1->addItem(it->text(0));
    });
    connect(Command1, &QPushButton::clicked, this, &frmSet_PriceSortAdd::save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    m_id = g().PriceTypeEditID;
    if (m_id > 0) {
        Recordset r = DBConn().query(u"select * from PricesType where PriceType=?"_s, {m_id});
        if (r.isEmpty()) {
            Messages::info(this, u"系统出错，未知原因"_s);
            Command1->setEnabled(false);
            return;
        }
        Text1->setText(r.text(u"PriceTypeName"_s));
        const QVariant tno = r.value(u"TNo"_s);
        Text2->setText(tno.isNull() ? u"0"_s : tno.toString());
        m_layer = r.text(u"Layer"_s);
        Check1->setChecked(false);
    } else {
        Check1->setChecked(true);
    }
    TreeView1->setEnabled(true);
    buildParentTree();
}

QTreeWidgetItem *frmSet_PriceSortAdd::nodeByKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    return nullptr;
}

// the tree opens at its top, where 【无父类】 stands; the chosen parent is marked and named in the box
void frmSet_PriceSortAdd::showTopAnd(QTreeWidgetItem *item)
{
    Q_UNUSED(item);
    TreeView1->scrollToTop();
}

void frmSet_PriceSortAdd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    TreeView1->scrollToTop();   // the tree scrolled to its current node when it was shown
}

void frmSet_PriceSortAdd::buildParentTree()
{
    TreeView1->clear();
    auto *none = new QTreeWidgetItem(TreeView1, {u"【无父类】"_s});
    none->setData(0, KeyRole, NoneKey);
    QList<PriceTypes::Node> nodes;
    try {
        QList<PriceTypes::Type> rows;
        Recordset r = DBConn().query(u"select * from PricesType order by Layer"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext())
            rows.append({r.value(u"PriceType"_s).toInt(), r.text(u"PriceTypeName"_s),
                         r.text(u"Layer"_s), r.value(u"TNo"_s)});
        nodes = PriceTypes::place(rows);
    } catch (const DbError &) {
        // an unreadable tree offers only 【无父类】
    }
    QHash<int, QTreeWidgetItem *> items;
    for (const PriceTypes::Node &n : nodes) {
        QTreeWidgetItem *parent = items.value(n.parentId);
        auto *it = parent ? new QTreeWidgetItem(parent, {n.type.name}) : new QTreeWidgetItem(TreeView1, {n.type.name});
        it->setData(0, KeyRole, u"Sort-%1"_s.arg(n.type.id));
        items.insert(n.type.id, it);
    }
    TreeView1->expandAll();
    Combo1->clear();
    if (m_id > 0) {
        if (QTreeWidgetItem *self = nodeByKey(u"Sort-%1"_s.arg(m_id))) {
            self->setBackground(0, QColor(47, 108, 51));
            self->setForeground(0, Qt::white);
        }
        if (!PriceTypes::isRoot(m_layer)) {
            const QString pc = PriceTypes::parentCode(m_layer);
            for (const PriceTypes::Node &n : nodes) {
                if (n.type.layer != pc)
                    continue;
                QTreeWidgetItem *p = items.value(n.type.id);
                p->setBackground(0, QColor(58, 109, 165));
                p->setForeground(0, Qt::white);
                TreeView1->setCurrentItem(p);
                Combo1->addItem(p->text(0));
                break;
            }
            showTopAnd(TreeView1->currentItem());
            return;
        }
    }
    TreeView1->setCurrentItem(none);
    Combo1->clear();
    Combo1->addItem(none->text(0));
    TreeView1->scrollToTop();
}

void frmSet_PriceSortAdd::save()
{
    if (!Command1->isEnabled())
        return;
    const QString name = Text1->text();
    if (name.trimmed().isEmpty()) {
        Messages::info(this, u"项目类别名称不能为空"_s);
        Text1->setFocus();
        return;
    }
    try {
        Database &db = DBConn();
        if (m_id == 0
            && db.scalar(u"select count(*) from PricesType where PriceTypeName=?"_s, {name.trimmed()}).toInt() > 0) {
            Messages::info(this, u"项目类别不能重复，请重新输入！"_s);
            Text1->setFocus();
            return;
        }
        if (Combo1->currentText().isEmpty()) {
            Messages::info(this, u"请选择父类"_s);
            return;
        }
        QString parent;
        QTreeWidgetItem *sel = TreeView1->currentItem();
        const QString key = sel ? sel->data(0, KeyRole).toString() : NoneKey;
        if (key != NoneKey) {
            const int pid = key.mid(5).toInt();
            const QVariant layer = db.scalar(u"select Layer from PricesType where PriceType=?"_s, {pid});
            if (layer.isNull()) {
                Messages::info(this, PriceTypes::message(PriceTypes::CodeError::ParentMissing));
                buildParentTree();
                return;
            }
            if (pid == m_id) {
                Messages::info(this, PriceTypes::message(PriceTypes::CodeError::SelfParent));
                return;
            }
            parent = layer.toString();
        }
        const int tno = int(TextUtil::leadingNumber(Text2->text()));
        int answer = m_id;
        PriceTypes::CodeError err = PriceTypes::CodeError::None;
        if (m_id > 0) {
            if (!parent.isEmpty() && parent.startsWith(m_layer)) {
                Messages::info(this, PriceTypes::message(PriceTypes::CodeError::UnderOwnDescendant));
                return;
            }
            if (parent == PriceTypes::parentCode(m_layer)) {
                PriceTypes::rename(m_id, name, tno);
            } else {
                if (!Messages::question(this, u"是否要改变该类的父类？"_s, QString(), true))
                    return;
                if (!PriceTypes::move(m_id, name, tno, parent, &err)) {
                    Messages::info(this, PriceTypes::message(err));
                    if (err == PriceTypes::CodeError::ParentMissing)
                        buildParentTree();
                    return;
                }
            }
        } else {
            answer = PriceTypes::add(name, tno, parent, &err);
            if (answer == 0) {
                Messages::info(this, PriceTypes::message(err));
                if (err == PriceTypes::CodeError::ParentMissing)
                    buildParentTree();
                return;
            }
        }
        g().PriceTypeEditID = answer;
        Command1->setEnabled(false);
        accept();
    } catch (const DbError &e) {
        Messages::error(this, u"保存出错"_s, e.text());
    }
}
