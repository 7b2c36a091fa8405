#include "frmSet_PriceSortAdd.h"

#include "PriceTypes.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int SortKeyRole = Qt::UserRole;
const QString NoneKey = u"None"_s;
}

frmSet_PriceSortAdd::frmSet_PriceSortAdd(QWidget *parent) : FormWindow(u"项目类别编辑"_s, parent)
{
    setObjectName(u"frmSet_PriceSortAdd"_s);
    m_name = addField(u"类别名称"_s, new QLineEdit);
    m_sortNo = addField(u"排列序号"_s, new QLineEdit);
    m_parentBox = addField(u"隶属父类"_s, new QComboBox);
    m_changeParent = new QCheckBox(u"更改父类"_s, this);
    m_changeParent->setAccessibleName(m_changeParent->text());
    fields()->addWidget(m_changeParent, fields()->rowCount(), 1);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    // deep nodes keep their whole text: the column takes its content's width and scrolls sideways
    m_tree->setIndentation(14);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setAccessibleName(u"父类"_s);
    body()->addWidget(m_tree);
    m_ok = addButton(u"确 定"_s, [this] { save(); });
    addButton(u"取 消"_s, [this] { reject(); });
    setEnterMovesOn(true, m_ok);
    resize(360, 420);

    connect(m_changeParent, &QCheckBox::clicked, this, [this](bool on) { m_tree->setEnabled(on); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
        m_parentBox->clear();
        m_parentBox->addItem(it->text(0));
    });

    m_id = g().PriceTypeEditID;
    m_record = std::make_unique<RecordSave>(this);
    m_record->setVanishedText(PriceTypes::message(PriceTypes::CodeError::TypeMissing));
    if (m_id > 0) {
        if (!load())
            return;
        m_changeParent->setChecked(false);
    } else {
        m_changeParent->setChecked(true);
    }
    m_tree->setEnabled(true);
    buildParentTree();
    m_record->shown();
}

// the type being edited, read into the boxes; false when it is gone
bool frmSet_PriceSortAdd::load()
{
    Recordset r = DBConn().query(u"select * from PricesType where PriceType=?"_s, {m_id});
    if (r.isEmpty()) {
        info(u"系统出错，未知原因"_s);
        m_ok->setEnabled(false);
        return false;
    }
    r.setEditable(u"PricesType"_s, u"PriceType"_s);
    m_row = r;
    m_name->setText(r.text(u"PriceTypeName"_s));
    const QVariant tno = r.value(u"TNo"_s);
    m_sortNo->setText(tno.isNull() ? u"0"_s : tno.toString());
    m_layer = r.text(u"Layer"_s);
    return true;
}

QTreeWidgetItem *frmSet_PriceSortAdd::nodeByKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, SortKeyRole).toString() == key)
            return *it;
    return nullptr;
}

void frmSet_PriceSortAdd::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    // the tree opens at its top, where 【无父类】 stands; the chosen parent is marked and named in the box
    m_tree->scrollToTop();
}

void frmSet_PriceSortAdd::buildParentTree()
{
    m_tree->clear();
    auto *none = new QTreeWidgetItem(m_tree, {u"【无父类】"_s});
    none->setData(0, SortKeyRole, NoneKey);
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
        auto *it = parent ? new QTreeWidgetItem(parent, {n.type.name}) : new QTreeWidgetItem(m_tree, {n.type.name});
        it->setData(0, SortKeyRole, u"Sort-%1"_s.arg(n.type.id));
        items.insert(n.type.id, it);
    }
    m_tree->expandAll();
    m_parentBox->clear();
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
                m_tree->setCurrentItem(p);
                m_parentBox->addItem(p->text(0));
                break;
            }
            m_tree->scrollToTop();
            return;
        }
    }
    m_tree->setCurrentItem(none);
    m_parentBox->clear();
    m_parentBox->addItem(none->text(0));
    m_tree->scrollToTop();
}

void frmSet_PriceSortAdd::save()
{
    if (!m_ok->isEnabled())
        return;
    attempt(u"保存出错"_s, [this] { store(); });
}

// the checks and the write; a refusal is shown and leaves the dialog open
void frmSet_PriceSortAdd::store()
{
    const QString name = m_name->text();
    if (name.trimmed().isEmpty()) {
        refuse({u"项目类别名称不能为空"_s, m_name->accessibleName()});
        return;
    }
    Database &db = DBConn();
    if (m_id == 0 && db.scalar(u"select count(*) from PricesType where PriceTypeName=?"_s, {name.trimmed()}).toInt() > 0) {
        refuse({u"项目类别不能重复，请重新输入！"_s, m_name->accessibleName()});
        return;
    }
    if (m_parentBox->currentText().isEmpty()) {
        info(u"请选择父类"_s);
        return;
    }
    QString parent;
    QTreeWidgetItem *sel = m_tree->currentItem();
    const QString key = sel ? sel->data(0, SortKeyRole).toString() : NoneKey;
    if (key != NoneKey) {
        const int pid = key.mid(5).toInt();
        const QVariant layer = db.scalar(u"select Layer from PricesType where PriceType=?"_s, {pid});
        if (layer.isNull()) {
            refuse(PriceTypes::refusal(PriceTypes::CodeError::ParentMissing));
            buildParentTree();
            return;
        }
        if (pid == m_id) {
            refuse(PriceTypes::refusal(PriceTypes::CodeError::SelfParent));
            return;
        }
        parent = layer.toString();
    }
    // the number typed, a whole one its column holds, before anything is asked or written
    const NumberRule::Fit f = NumberRule::typedFor(u"PricesType.TNo"_s, TextUtil::leadingNumberText(m_sortNo->text()));
    if (!f) {
        refuse({NumberRule::message(u"排列序号"_s, f), m_sortNo->accessibleName()});
        return;
    }
    const int tno = f.value.toInt();
    int answer = m_id;
    Check refused;
    if (m_id > 0) {
        if (!parent.isEmpty() && parent.startsWith(m_layer)) {
            refuse(PriceTypes::refusal(PriceTypes::CodeError::UnderOwnDescendant));
            return;
        }
        const bool sameParent = parent == PriceTypes::parentCode(m_layer);
        if (!sameParent && !ask(u"是否要改变该类的父类？"_s, true))
            return;
        m_record->write(
            m_row,
            [&] {
                if (sameParent)
                    PriceTypes::rename(m_id, name, tno, &m_row);
                else
                    refused = PriceTypes::move(m_id, name, tno, parent, &m_row);
            },
            [this] { load(); });
    } else {
        const Checked<int> added = PriceTypes::add(name, tno, parent);
        answer = added.value;
        refused = added.refusal;
    }
    if (refused) {
        refuse(*refused);
        if (PriceTypes::isParentMissing(refused))
            buildParentTree();
        return;
    }
    g().PriceTypeEditID = answer;
    m_ok->setEnabled(false);
    accept();
}
