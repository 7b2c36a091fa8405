/*
 * Edits the categories of QzPaiType through a read-only grid, an edit panel and one pick list that
 * serves both skills and items. The constructor creates missing categories and loads the grid;
 * edit() fills the panel from the current row, the pick list may replace its two lists, and
 * saveEdit() writes the row back. The item list lives in two forms that must change together:
 * m_editPriceList holds the codes that are saved, m_items only the names on screen.
 */
#include "sysparams/Sys_Setup_PaiType.h"

#include "sysparams/SetupForms.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/RuleTexts.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// These two captions are also the keys by which the grid calls below find their columns, so
// caption and lookup change together.
const QString kPaiTypeName = u"类别名称"_s;
const QString kPaiTypeItems = u"包含项目"_s;
// The mode is handed to the pick list on opening and tells confirmPick() which field receives the
// choice.
const QString kSkillsMode = u"技能"_s;
const QString kItemsMode = u"项目"_s;

// a rule's drop-down position for a stored value (0 "(无定义)" for null) and back
int paiTypeRulePosition(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return 0;
    // Null is already taken by position 0, so stored values shift up by one: 0 gives 1, and 1 or
    // another nonzero number gives 2.
    return v.toInt() == 0 ? 1 : 2;
}

// Reverses the shift: position 2 stores 1 and position 1 stores 0. Position 0, or the -1 of a
// combo box without a selection, stores null.
QVariant paiTypeRuleValue(int position)
{
    return position <= 0 ? QVariant() : QVariant(position - 1);
}
}

Sys_Setup_PaiType::Sys_Setup_PaiType() : FunctionWindow(u"设置上钟附加牌类别"_s)
{
    setToolMatch(ByPosition);
    addTool(QString(), u"修 改"_s, [this] { edit(); });
    addToolSeparator();
    addTool(QString(), u"  退 出  "_s, [this] { close(); });

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"编号"_s, u"TypeIndex"_s),
        GridColumn(kPaiTypeName, u"TypeName"_s),
        GridColumn(u"包含技能"_s, u"SpecialList"_s),
        GridColumn(kPaiTypeItems, u"PriceList"_s).values({}),
        GridColumn(u"排钟规则"_s, u"PaiRule"_s).values({{0, u"上钟点排数"_s}, {1, u"大轮排"_s}}),
        GridColumn(u"点钟动牌"_s, u"DianZhongLast"_s).values({{0, u"不动牌"_s}, {1, u"动牌"_s}}),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime(),
    });
    m_grid->setReadOnly();
    // The item column's display names are keyed by the lists found in the loaded rows, so they
    // have to be rebuilt after every load.
    m_grid->onColumnSetup([this] { RefreshItemNames(); }, DataGrid::SetupRuns::EveryLoad);

    m_edit = addEditPanel(u"保 存"_s, u"取 消"_s);
    m_name = m_edit->addField(kPaiTypeName, new QLineEdit);
    // Puts the box and its button into one widget, since a panel field takes a single one. The
    // button comes back through the reference so that its click can be connected further down.
    auto withButton = [](QLineEdit *box, QPushButton *&button, const QString &name) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box, 1);
        button = new QPushButton(u"..."_s);
        button->setAccessibleName(name + u"..."_s);
        layout->addWidget(button);
        box->setAccessibleName(name);
        return row;
    };
    m_skills = new QLineEdit;
    m_items = new QLineEdit;
    m_edit->addField(u"技师技能 (以逗号分隔，只在钟房排钟有效)"_s, withButton(m_skills, m_skillsButton, u"技师技能"_s));
    m_edit->addField(u"项目列表 (只在开单的点钟或选钟时有效)"_s, withButton(m_items, m_itemsButton, u"项目列表"_s));
    m_rule = m_edit->addField(u"排钟顺序规则 (无定义时即按主牌的规则来处理)"_s, new QComboBox);
    m_moves = m_edit->addField(u"点钟动牌 (无定义时即按主牌的规则来处理)"_s, new QComboBox);
    m_rule->addItems({u"(无定义)"_s, u"上钟点排数"_s, u"大轮排"_s});
    m_moves->addItems({u"(无定义)"_s, u"不动牌"_s, u"动牌"_s});
    m_edit->onAccept([this] { return saveEdit(); });
    connect(m_skillsButton, &QPushButton::clicked, this, [this] { pickSkills(); });
    connect(m_itemsButton, &QPushButton::clicked, this, [this] { pickItems(); });

    m_pick = new PickListPanel(this, u"确 认"_s, u"取 消"_s);
    // A single list is enough for both uses, because pickSkills() and pickItems() set its label,
    // entries and selection before each opening.
    m_pick->addList(QString(), u',', true);
    m_pick->setStampOnConfirm(false);
    m_pick->onAccept([this] { return confirmPick(); });

    attempt(u"附加牌类别读取失败："_s, [this] {
        // Runs before the query so that rows it inserts are part of the first load.
        addMissingCategories();
        m_grid->setRecordset(DBConn().queryEditable(
            u"Select * From QzPaiType Where TypeIndex>0 Order By TypeIndex"_s, u"QzPaiType"_s, u"ID"_s));
    });
}

// Fills only the gaps in 1 to 5: with 1, 2 and 4 present it inserts 3 and 5, and with all five
// present it writes nothing. The rule columns are not named in the insert.
void Sys_Setup_PaiType::addMissingCategories()
{
    Recordset r = DBConn().query(u"Select TypeIndex From QzPaiType Where TypeIndex>0 And TypeIndex<=5"_s);
    QList<int> present;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        present << r.value(0).toInt();
    for (int i = 1; i <= 5; ++i)
        if (!present.contains(i))
            DBConn().exec(u"Insert Into QzPaiType(TypeIndex,TypeName,SpecialList,PriceList) Values (?,'','','')"_s,
                          {i});
}

QHash<QString, QString> Sys_Setup_PaiType::itemNames()
{
    QHash<QString, QString> names;
    Recordset r = DBConn().query(u"select PriceID,PriceName from Prices"_s);
    // Keys go through nameKey() here and again at the lookup in PriceNamesOfList(); both sides
    // must use the same form or names are not found.
    for (r.moveFirst(); !r.eof(); r.moveNext())
        names.insert(nameKey(r.text(u"PriceID"_s)), r.text(u"PriceName"_s));
    return names;
}

// Turns a comma-separated code list into names in the same order. Empty pieces are skipped, so
// "A1,,B2" is read as two codes. A code without a name adds an empty text: if only A1 is known, as
// Foot, the result is "Foot,".
QString Sys_Setup_PaiType::PriceNamesOfList(const QString &list, const QHash<QString, QString> &names)
{
    QString result;
    QString rest = list;
    while (!rest.isEmpty()) {
        if (rest.startsWith(u',')) {
            rest.remove(0, 1);
            continue;
        }
        const qsizetype comma = rest.indexOf(u',');
        const QString id = comma < 0 ? rest : rest.left(comma);
        // The comma stays at the front of the rest and is dropped by the next turn, which is also
        // how leading and doubled commas disappear.
        rest = comma < 0 ? QString() : rest.mid(comma);
        const QString name = names.value(nameKey(id));
        if (!result.isEmpty())
            result += u',';
        result += name;
    }
    return result;
}

// Maps each row's whole stored list, as one value, to its text of names. If the names cannot be
// read, the error is shown and the column gets an empty mapping.
void Sys_Setup_PaiType::RefreshItemNames()
{
    QList<GridValueItem> items;
    try {
        const QHash<QString, QString> names = itemNames();
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            const QString list = m_grid->valueAt(row, kPaiTypeItems).toString();
            if (!list.isEmpty())
                items.append({list, PriceNamesOfList(list, names)});
        }
    } catch (const DbError &e) {
        errorBox(u"项目名称读取失败："_s, e.text());
    }
    m_grid->setValueItems(kPaiTypeItems, items);
}

void Sys_Setup_PaiType::edit()
{
    if (!m_grid->hasCurrentRow() || m_grid->value(u"ID"_s).toString().isEmpty())
        return;
    m_edit->open(false, [this] { showCategory(); });
}

void Sys_Setup_PaiType::showCategory()
{
    m_name->setText(m_grid->text(kPaiTypeName));
    m_skills->setText(m_grid->text(u"包含技能"_s));
    // text() gives the names shown in the grid, while value() on the next line gives the stored
    // codes behind them.
    m_items->setText(m_grid->text(kPaiTypeItems));
    m_editPriceList = m_grid->value(kPaiTypeItems).toString();
    m_rule->setCurrentIndex(paiTypeRulePosition(m_grid->value(u"PaiRule"_s)));
    m_moves->setCurrentIndex(paiTypeRulePosition(m_grid->value(u"DianZhongLast"_s)));
}

bool Sys_Setup_PaiType::saveEdit()
{
    // Trimming comes first so that a name of blanks counts as empty and asks the question too.
    m_name->setText(m_name->text().trimmed());
    if (m_name->text().isEmpty() && !ask(u"类别名称为空时，该类别将会无效并且设置会清空，是否继续？"_s))
        return false;
    Recordset &rs = m_grid->recordset();
    const int row = m_grid->currentRow();
    // Taken before the write, because the setValue calls below change the grid's own value and the
    // comparison would then find no difference.
    const QString pickedList = m_editPriceList, pickedNames = m_items->text();
    const bool picked = pickedList != m_grid->value(kPaiTypeItems).toString();
    try {
        // the row's save over what was read: a refusal leaves it as read, the panel as typed
        m_edit->writeRecord(rs, [&] {
            // A category without a name keeps nothing else: both lists become empty and both rules
            // null, as the question announced.
            const bool named = !m_name->text().isEmpty();
            m_grid->setValue(kPaiTypeName, m_name->text());
            m_grid->setValue(u"包含技能"_s, named ? m_skills->text() : QString());
            m_grid->setValue(kPaiTypeItems, named ? m_editPriceList : QString());
            m_grid->setValue(u"排钟规则"_s, named ? paiTypeRuleValue(m_rule->currentIndex()) : QVariant());
            m_grid->setValue(u"点钟动牌"_s, named ? paiTypeRuleValue(m_moves->currentIndex()) : QVariant());
            m_grid->operatorStamp(true);
            rs.updateAt(row);
        });
    } catch (const DbError &e) {
        m_grid->refresh();
        // the items picked stay picked where the row shows again what it showed
        if (picked && m_items->text() == pickedNames)
            m_editPriceList = pickedList;
        // The pointer cast gives null for other database errors, which then show their own text. A
        // refused text names its column, translated here to the caption the user sees on the
        // panel.
        const auto *refused = dynamic_cast<const TextRefused *>(&e);
        const QString box = refused && refused->column().compare(u"TypeName"_s, Qt::CaseInsensitive) == 0 ? kPaiTypeName
            : refused && refused->column().compare(u"SpecialList"_s, Qt::CaseInsensitive) == 0         ? u"技师技能"_s
                                                                                                        : QString();
        Messages::critical(this, refused ? refused->message(box) : e.text());
        return false;
    }
    m_grid->refresh();
    // A changed list is a new key that the old mapping does not hold, so the names are built again
    // after the refresh.
    RefreshItemNames();
    return true;
}

// Offers the skills found in the employees' records. One record may hold several, so each value is
// split and repeats are dropped: pieces A, B and then B, C give A, B, C. Skills already in the box
// start selected.
void Sys_Setup_PaiType::pickSkills()
{
    const QStringList current = m_skills->text().split(u',');
    QList<GridValueItem> entries;
    QStringList chosen, seen;
    // A failed read leaves before the pick list is touched, so the panel stays as it was.
    if (!attempt(u"技师技能读取失败："_s, [&] {
            Recordset r = DBConn().query(u"select distinct Special from Employee "
                                         "where Special is not null and Special<>'' order by Special"_s);
            for (r.moveFirst(); !r.eof(); r.moveNext()) {
                for (const QString &piece : SetupForms::codePieces(r.text(u"Special"_s))) {
                    const QString skill = piece.trimmed();
                    if (skill.isEmpty() || seen.contains(skill))
                        continue;
                    seen << skill;
                    entries.append({skill, skill});
                    if (current.contains(skill))
                        chosen << skill;
                }
            }
        }))
        return;
    m_pickMode = kSkillsMode;
    m_pick->setListLabel(0, u"技师技能"_s);
    m_pick->fill(0, entries);
    m_pick->select(0, chosen);
    m_pick->openOver(m_edit, m_pickMode);
}

void Sys_Setup_PaiType::pickItems()
{
    QList<GridValueItem> entries;
    QStringList chosen;
    m_pickPriceIds.clear();
    if (!attempt(u"项目读取失败："_s, [&] {
            // A null TcEnable counts as 0, so those prices are left out along with the disabled
            // ones.
            Recordset r = DBConn().query(
                u"Select PriceID,PriceName From Prices Where COALESCE(TcEnable,0)<>0 Order By PriceID"_s);
            for (r.moveFirst(); !r.eof(); r.moveNext()) {
                const QString id = r.text(u"PriceID"_s);
                // The row text is code, three blanks, name; confirmPick() cuts at those blanks to
                // get the name back.
                entries.append({id, PickListPanel::rowText(id, r.text(u"PriceName"_s), PickListPanel::CodeThreeBlanks)});
                m_pickPriceIds << id;
                if (CodeLists::contains(m_editPriceList, id))
                    chosen << id;
            }
        }))
        return;
    m_pickMode = kItemsMode;
    m_pick->setListLabel(0, u"项目列表"_s);
    m_pick->fill(0, entries);
    m_pick->select(0, chosen);
    m_pick->openOver(m_edit, m_pickMode);
}

// Rebuilds the chosen field from the selected rows, in list order and not in click order. The
// result replaces the earlier content, and with nothing selected the field becomes empty.
bool Sys_Setup_PaiType::confirmPick()
{
    QListWidget *list = m_pick->list(0);
    QStringList texts, ids;
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected())
            continue;
        ids << list->item(i)->data(Qt::UserRole).toString();
        texts << list->item(i)->text();
    }
    if (m_pickMode == kSkillsMode) {
        // Skill entries use the same text as code and label, so the joined texts are what gets
        // saved.
        m_skills->setText(texts.join(u','));
    } else {
        m_editPriceList = CodeLists::write(ids);
        QStringList names;
        for (const QString &t : std::as_const(texts)) {
            const qsizetype gap = t.indexOf(u"   "_s);
            // For "A1   Foot" the gap is at 2, and cutting from 5 leaves "Foot". The first gap
            // counts, so a name may itself contain three blanks.
            names << (gap < 0 ? QString() : t.mid(gap + 3));
        }
        m_items->setText(names.join(u','));
    }
    return true;
}
