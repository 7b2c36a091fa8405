/*
 * Maintains the operators: the toolbar adds a user, or edits, deletes or clears the own password
 * of the grid's current row. Adding and editing share one panel: addUser or changeUser sets
 * m_editedCode and opens it, fillPanel loads it, and save checks the input and writes through the
 * grid's recordset. Changes to another operator's row pass CheckRoleLevel first. The role combo
 * and m_roleIds run in parallel, one index meaning the same role in both, so they are refilled
 * together. A card number can be typed or come from a card read request.
 */
#include "frmUsers.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/report/ExportGrid.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/data/Lookups.h"
#include "core/ui/FillCombo.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/TextLimit.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// A role without a level counts as level 0, the same value CheckRoleLevel starts with for a role
// it does not find.
int levelOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}
}

frmUsers::frmUsers(QWidget *parent) : FunctionWindow(u"用户表维护"_s, parent)
{
    setObjectName(u"frmUsers"_s);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(829, 588);

    setToolMatch(ByPosition);
    addTool(u"Add"_s, u"新增工号"_s, [this] { addUser(); });
    addTool(u"Edit"_s, u"修 改"_s, [this] { changeUser(); });
    addTool(u"Delete"_s, u"删 除"_s, [this] { deleteUser(); });
    addTool(u"ClearPwd"_s, u"清除自设密码"_s, [this] { clearOwnPwd(); });
    addToolSeparator();
    addTool(u"Print"_s, u"打 印"_s, [this] {
        GridPrintSettings s;
        s.header = tdbgrdUsers->caption();
        // The margins are in points, 20 twips each: 300 / 20 = 15 and 1200 / 20 = 60.
        s.margins = QMarginsF(15, 60, 15, 24);   // 300 twips at the sides, 1200 twips at the top
        GridPrintPreview(this, tdbgrdUsers->view(), s);
    });
    addTool(u"Export"_s, u"导 出"_s, [this] { ExportGrid(this, tdbgrdUsers->view()); });
    addToolSeparator();
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    tdbgrdUsers = addGrid();
    tdbgrdUsers->setCaption(u"用户信息"_s);
    tdbgrdUsers->setColumns({
        GridColumn(u"工号"_s, u"UserCode"_s),
        GridColumn(u"中文名"_s, u"ChineseName"_s),
        GridColumn(u"角色"_s, u"RoleID"_s),
        GridColumn(u"部门"_s, u"Depart_Name"_s),
        GridColumn(u"是否在岗"_s, u"Availability"_s),
        GridColumn(u"初始密码"_s, u"PassWord"_s).masked(),
        GridColumn(u"自设密码"_s, u"OwnerPwd"_s),
        GridColumn(u"卡号"_s, u"CardNo"_s),
    });
    tdbgrdUsers->setAllowAdd(false);
    tdbgrdUsers->setAllowChange(false);
    tdbgrdUsers->setAllowDelete(false);
    setRecordCounter(tdbgrdUsers);

    // the edit panel
    Picture2 = addEditPanel(u"保 存"_s, u"取 消"_s);
    Picture2->setObjectName(u"Picture2"_s);
    for (int i = 0; i < 5; ++i) {
        Text1[i] = new QLineEdit(Picture2);
        Text1[i]->setObjectName(u"Text1_%1"_s.arg(i));
        selectAllOnFocus(Text1[i]);
        // The window watches its own input fields so that eventFilter can lead the Enter key from
        // one to the next.
        Text1[i]->installEventFilter(this);
    }
    for (int i = 0; i < 3; ++i) {
        Combo1[i] = new QComboBox(Picture2);
        Combo1[i]->setObjectName(u"Combo1_%1"_s.arg(i));
        Combo1[i]->installEventFilter(this);
    }
    Combo1[1]->setEditable(true);
    Text1[0]->setMaxLength(8);
    Text1[0]->setStyleSheet(u"QLineEdit { color: darkred; font-weight: bold; }"_s);
    Text1[2]->setMaxLength(20);
    Text1[2]->setEchoMode(QLineEdit::Password);
    // Shows just whether an own password is set. It is not among the fields save writes.
    Text1[3]->setReadOnly(true);
    Text1[4]->setMaxLength(10);
    limitToColumn(Text1[1], u"Users"_s, u"ChineseName"_s);
    limitToColumn(Text1[2], u"Users"_s, u"PassWord"_s);
    limitToColumn(Text1[4], u"Users"_s, u"CardNo"_s);
    limitToColumn(Combo1[1]->lineEdit(), u"Users"_s, u"Depart_Name"_s);
    Command1 = new QPushButton(u"读 卡"_s, Picture2);
    Command1->setObjectName(u"Command1"_s);
    auto *cardRow = new QWidget(Picture2);
    auto *cardLay = new QHBoxLayout(cardRow);
    cardLay->setContentsMargins(0, 0, 0, 0);
    cardLay->addWidget(Text1[4], 1);
    cardLay->addWidget(Command1);
    Picture2->addField(u"工 号"_s, Text1[0]);
    Picture2->addField(u"姓 名"_s, Text1[1]);
    Picture2->addField(u"角 色"_s, Combo1[0]);
    Picture2->addField(u"是否在岗"_s, Combo1[2]);
    Picture2->addField(u"部 门"_s, Combo1[1]);
    Picture2->addField(u"初始密码"_s, Text1[2]);
    Picture2->addField(u"自设密码"_s, Text1[3]);
    Picture2->addField(u"卡 号"_s, cardRow);
    // The panel's field was given the whole row, not the box, so the box needs its name set by
    // hand.
    Text1[4]->setAccessibleName(u"卡 号"_s);
    Picture2->okButton()->setObjectName(u"Command2_0"_s);
    Picture2->cancelButton()->setObjectName(u"Command2_1"_s);
    Picture2->onOpen([this](bool adding) { fillPanel(adding); });
    Picture2->onAccept([this] { return save(); });
    connect(Command1, &QPushButton::clicked, this, &frmUsers::readCard);

    // the card panel
    Picture1 = new OverlayPanel(this);
    Picture1->setObjectName(u"Picture1"_s);
    Picture1->setStyleSheet(u"QFrame#Picture1 { background: blue; }"_s);
    auto *swipe = new QLabel(u"请刷卡......."_s, Picture1);
    swipe->setStyleSheet(u"color: white; font-size: 24pt; font-weight: bold;"_s);
    Label2 = new QPushButton(u"取消发卡"_s, Picture1);
    Label2->setObjectName(u"Label2"_s);
    Label2->setFlat(true);
    Label2->setStyleSheet(u"color: white;"_s);
    auto *cardPanel = new QVBoxLayout(Picture1);
    cardPanel->addWidget(swipe, 0, Qt::AlignCenter);
    cardPanel->addWidget(Label2, 0, Qt::AlignCenter);
    connect(Label2, &QPushButton::clicked, this, &frmUsers::endCardRead);
    m_card = new CardReadRequest(u"操作员发卡"_s, CardReadRequest::OneShot, this);
    // The card's code only lands in the edit panel's box here; it reaches the table when the panel
    // is saved, after the check for a card already in use.
    m_card->onAnswer([this](const QString &code) {
        Text1[4]->setText(code);
        endCardRead();
    });

    // Hooked in before the recordset is set below, so that the first load already finds the setup
    // in place.
    tdbgrdUsers->onColumnSetup([this] { columnSetup(); }, DataGrid::SetupRuns::EveryLoad);
    attempt(u"读取操作员时出错，原因："_s, [&] {
        tdbgrdUsers->setRecordset(DBConn().queryEditable(u"select * from Users "_s, u"Users"_s,
                                                         u"UserCode"_s));
    });
}

// Refills what depends on the roles and departments: the grid's value lists, which turn stored
// values into words, and the panel's combos. Combo and m_roleIds are cleared together and get one
// entry each per role in the same loop; adding to one alone would make save store the wrong role.
void frmUsers::columnSetup()
{
    QList<GridValueItem> roles;
    m_roleIds.clear();
    Combo1[0]->clear();
    attempt(u"读取角色时出错，原因："_s, [&] {
        Recordset r = DBConn().query(u"Select * From Roles Order By RoleID"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            roles.append({r.value(u"RoleId"_s), r.text(u"RoleName"_s)});
            Combo1[0]->addItem(r.text(u"RoleName"_s));
            m_roleIds << r.value(u"RoleId"_s).toInt();
        }
        FillCombo(u"select name from S_Depart where code<>''"_s, 0, Combo1[1]);
    });
    tdbgrdUsers->column(u"RoleID"_s).values(roles);
    // Both 1 and -1 are shown as 是. fillPanel goes by this shown word, so a row holding -1 opens
    // with index 1 and is stored as 1 when saved.
    tdbgrdUsers->column(u"Availability"_s)
        .values({{0, u"否"_s}, {1, u"是"_s}, {-1, u"是"_s}});
    Combo1[2]->clear();
    Combo1[2]->addItems({u"否"_s, u"是"_s});
    buildOwnPwdList();
}

// Gives each non-empty own password in the recordset a value item reading 有, so that the grid
// tells that one is set instead of showing the stored text. The items are keyed by the stored
// values themselves, so the list has to be rebuilt when those change. A recordset without the
// column gives an empty list.
void frmUsers::buildOwnPwdList()
{
    QList<GridValueItem> items;
    const Recordset &rs = tdbgrdUsers->recordset();
    const int col = rs.fieldIndex(u"OwnerPwd"_s);
    for (int row = 0; col >= 0 && row < rs.recordCount(); ++row) {
        const QVariant v = rs.valueAt(row, col);
        if (!v.isNull() && !v.toString().isEmpty())
            items.append({v, u"有"_s});
    }
    tdbgrdUsers->setValueItems(u"OwnerPwd"_s, items);
}

// the logged-in operator's own row, the codes compared as the database compares them
bool frmUsers::isOwnCode(const QString &code) const
{
    return Collation::equal(code, loginUser());
}

// Compares the level of the logged-in operator's role with that of the target role and with the
// highest level in Roles. A higher level than the target's is allowed; an equal one only if it is
// also the highest. With levels 1, 5 and 9, an operator at 5 may act on 1 but not on 5 or 9, while
// one at 9 may act on all three. When all three values are 0, no level separates the roles and the
// action is allowed.
bool frmUsers::CheckRoleLevel(int targetRoleId)
{
    int own = 0, target = 0, top = 0;
    const bool read = attempt(u"读取角色时出错，原因："_s, [&] {
        // Read from the table at each check, so a change of the operator's role counts without a
        // new login.
        const QVariant ownRole = DBConn().scalar(u"Select RoleID From Users Where UserCode=?"_s, {loginUser()});
        const int ownRoleId = ownRole.isNull() ? 0 : ownRole.toInt();
        Recordset roles = DBConn().query(u"Select * From Roles"_s);
        // Lets the first level found set top even when it is below 0. If the only level were -2,
        // top would otherwise stay 0 and nobody would count as highest.
        bool anyLevel = false;
        for (roles.moveFirst(); !roles.eof(); roles.moveNext()) {
            const QVariant level = roles.value(u"RoleLevel"_s);
            const int id = roles.value(u"RoleId"_s).toInt();
            if (id == ownRoleId)
                own = levelOf(level);
            if (id == targetRoleId)
                target = levelOf(level);
            if (!level.isNull() && (!anyLevel || level.toInt() > top)) {
                top = level.toInt();
                anyLevel = true;
            }
        }
    });
    // Without the levels nothing can be decided, so a failed read refuses the action.
    if (!read)
        return false;
    if ((own == 0 && target == 0 && top == 0) || own > target || (own == target && own >= top))
        return true;
    if (own < target)
        info(u"你的权限级别比该角色的权限低，不允许操作！"_s);
    else
        info(u"你的权限级别与该角色的相同，但由于你的级别不是最高级，所以不允许操作相同权限级别的角色！"_s);
    return false;
}

void frmUsers::addUser()
{
    // Emptied before the panel opens, so that the code of the row edited last does not carry over
    // into save's comparisons.
    m_editedCode.clear();
    Picture2->open(true);
}

void frmUsers::changeUser()
{
    if (tdbgrdUsers->currentRow() < 0)
        return;
    m_editedCode = tdbgrdUsers->value(u"UserCode"_s).toString();
    // Operators may open their own row whatever their level; save calls the guard after all if
    // they choose another role there.
    if (!isOwnCode(m_editedCode) && !CheckRoleLevel(tdbgrdUsers->value(u"RoleID"_s).toInt()))
        return;
    Picture2->open(false);
}

void frmUsers::fillPanel(bool adding)
{
    if (adding) {
        // Box 3 is left out because it holds the own-password mark, which is set to 无 on the next
        // line.
        for (int i : {0, 1, 2, 4})
            Text1[i]->clear();
        Text1[3]->setText(u"无"_s);
        Combo1[0]->setCurrentIndex(Combo1[0]->count() > 0 ? 0 : -1);
        Combo1[1]->setCurrentText(QString());
        Combo1[2]->setCurrentIndex(1);
        return;
    }
    Text1[0]->setText(m_editedCode);
    Text1[1]->setText(tdbgrdUsers->text(u"中文名"_s));
    // Taken as the stored value because the column is masked in the grid. The own password below
    // is read as shown text instead, so the box gets 有 and not what is stored.
    Text1[2]->setText(tdbgrdUsers->value(u"PassWord"_s).toString());
    Text1[3]->setText(tdbgrdUsers->text(u"自设密码"_s));
    Text1[4]->setText(tdbgrdUsers->text(u"卡号"_s));
    const QVariant role = tdbgrdUsers->value(u"RoleID"_s);
    // Turns the role id into a combo index. With m_roleIds 1, 3, 7 a role 3 gives index 1; a role
    // 4 or a null gives -1, and the next line falls back to the first entry, or to none if there
    // are no roles.
    const int at = role.isNull() ? -1 : int(m_roleIds.indexOf(role.toInt()));
    Combo1[0]->setCurrentIndex(at >= 0 ? at : (Combo1[0]->count() > 0 ? 0 : -1));
    Combo1[1]->setCurrentText(tdbgrdUsers->text(u"部门"_s));
    Combo1[2]->setCurrentIndex(tdbgrdUsers->text(u"是否在岗"_s) == u"是"_s ? 1 : 0);
}

// Checks first what needs no database, then lets store do the checks that query it and the write.
// True is returned only once the row is written and the grid shows it again.
bool frmUsers::save()
{
    const QString code = typedCode(Text1[0], m_editedCode);
    if (code.trimmed().isEmpty()) {
        info(u"工号不能为空！"_s);
        return false;
    }
    for (QChar c : code) {
        const ushort u = c.unicode();
        // ASCII digits and letters only, by code: 48 to 57, 65 to 90 and 97 to 122. A blank inside
        // the code (32) or a full-width digit such as 65297 is refused.
        if (!((u >= 48 && u <= 57) || (u >= 65 && u <= 90) || (u >= 97 && u <= 122))) {
            info(u"工号只能为数字或英文！"_s);
            return false;
        }
    }
    // The box accepts up to 8 characters, so a code of 7 can be typed and is stopped here.
    if (code.size() > 6) {
        info(u"工号长度不能超过6位！"_s);
        return false;
    }
    if (Text1[1]->text().isEmpty()) {
        info(u"姓名不能为空！"_s);
        return false;
    }
    const int roleIndex = Combo1[0]->currentIndex();
    // Also bounded by m_roleIds, since the index is used on that list and not on the combo.
    if (roleIndex < 0 || roleIndex >= m_roleIds.size()) {
        info(u"必须要选择角色！"_s);
        return false;
    }
    const int roleId = m_roleIds.at(roleIndex);
    const bool adding = Picture2->isAdding();
    const bool codeChanged = code != m_editedCode;
    const QString card = Text1[4]->text();
    Recordset &rs = tdbgrdUsers->recordset();
    // the checks that read the database and the write: false when refused or failed
    const auto store = [&]() -> bool {
        if (adding || codeChanged) {
            // Asked only for a new or altered code; an unchanged one would find its own row and be
            // refused.
            if (!DBConn().query(u"Select UserCode From Users Where UserCode=?"_s, {code}).isEmpty()) {
                info(u"该工号已存在"_s);
                return false;
            }
        }
        if (!adding && codeChanged && isOwnCode(m_editedCode) && !ask(u"是否要更改自已的工号"_s))
            return false;
        if (!adding && codeChanged && !ask(u"是否要更改该操作员的工号"_s))
            return false;
        if (!card.isEmpty()) {
            // The row being edited is left out, so keeping one's card is no clash. An empty card
            // number is not checked, which lets several operators have none.
            Recordset other = DBConn().query(u"Select UserCode From Users Where CardNo=? and UserCode<>?"_s,
                                             {card, m_editedCode});
            if (!other.isEmpty()) {
                info(u"该卡号已被 "_s + other.text(u"UserCode"_s)
                     + u" 使用，不可重复使用！"_s);
                return false;
            }
        }
        // Spares operators the guard when they save their own row with the role unchanged: at
        // level 5 with 9 the highest, they would be refused as equal to themselves. Otherwise the
        // guard runs on the role chosen now, whereas changeUser ran it on the role the row had.
        const bool ownSameRole = !adding && isOwnCode(m_editedCode)
            && !tdbgrdUsers->value(u"RoleID"_s).isNull()
            && tdbgrdUsers->value(u"RoleID"_s).toInt() == roleId;
        if (!ownSameRole && !CheckRoleLevel(roleId))
            return false;

        const auto write = [&] {
            rs.setValue(u"UserCode"_s, code);
            rs.setValue(u"ChineseName"_s, Text1[1]->text());
            rs.setValue(u"RoleID"_s, roleId);
            rs.setValue(u"Depart_Name"_s, Combo1[1]->currentText());
            // The combo's index is the stored value: 0 for 否, 1 for 是. The order of its two items
            // must therefore stay as columnSetup adds them.
            rs.setValue(u"Availability"_s, Combo1[2]->currentIndex());
            rs.setValue(u"PassWord"_s, Text1[2]->text());
            rs.setValue(u"CardNo"_s, card);
            rs.update();
        };
        try {
            if (adding) {
                rs.addNew();
                write();
            } else {
                // Recordset positions count from 1 and grid rows from 0: row 3 is position 4.
                rs.setAbsolutePosition(tdbgrdUsers->currentRow() + 1);
                Picture2->writeRecord(rs, write);
            }
        } catch (const DbError &) {
            // Withdraws the row begun by addNew so that it does not stay pending, then refreshes
            // the grid. The error is thrown on for the surrounding attempt to deal with.
            if (adding)
                rs.cancelUpdate();
            tdbgrdUsers->refresh();
            throw;
        }
        return true;
    };
    bool stored = false;
    // Both results are needed: attempt tells whether store ended without an error, stored whether
    // it got past its refusals and questions.
    if (!attempt(u"保存时出错，原因："_s, [&] { stored = store(); }) || !stored)
        return false;
    // Taken before the refresh, so that the row just written can be made current again afterwards.
    const int row = rs.absolutePosition() - 1;
    tdbgrdUsers->refresh();
    tdbgrdUsers->setCurrentRow(row);
    return true;
}

// The operator's own row is refused before the guard, so no level permits deleting it. The
// question comes last and is put only for a deletion that is allowed.
void frmUsers::deleteUser()
{
    if (tdbgrdUsers->currentRow() < 0)
        return;
    const QString code = tdbgrdUsers->value(u"UserCode"_s).toString();
    if (isOwnCode(code)) {
        info(u"不允许删除自己的工号"_s);
        return;
    }
    if (!CheckRoleLevel(tdbgrdUsers->value(u"RoleID"_s).toInt()))
        return;
    if (!ask(u"是否要删除该工号？"_s, true))
        return;
    attempt(u"删除时出错，原因："_s, [&] {
        DBConn().exec(u"Delete From Users Where UserCode=?"_s, {code});
        // The row was deleted by a statement of its own and not through the recordset, so the grid
        // has to read the table again.
        tdbgrdUsers->requery();
    });
}

// Empties OwnerPwd, after which the initial password is the one frmOwnPwd asks for again. The
// marks are rebuilt only if the row was written.
void frmUsers::clearOwnPwd()
{
    if (tdbgrdUsers->currentRow() < 0)
        return;
    const QString code = tdbgrdUsers->value(u"UserCode"_s).toString();
    if (!isOwnCode(code) && !CheckRoleLevel(tdbgrdUsers->value(u"RoleID"_s).toInt()))
        return;
    if (!ask(u"是否要删除该操作员的自设密码？"_s, true))
        return;
    tdbgrdUsers->setValue(u"OwnerPwd"_s, QString());
    if (tdbgrdUsers->writeRow())
        buildOwnPwdList();
}

void frmUsers::readCard()
{
    // The card panel opens only after the request has been posted; otherwise it would lock the
    // edit panel for an answer nobody was asked for.
    if (!attempt(u"发送读卡请求时出错，原因："_s, [&] {
        m_card->post();
    }))
        return;
    Picture1->openPanel();   // over the edit panel, which it locks
}

// The common end of a card read, reached from the answer and from the cancel button. Request and
// panel end together, since an open panel keeps the edit panel locked.
void frmUsers::endCardRead()
{
    m_card->stop();
    Picture1->closePanel();
}

// Leaving the code box copies the code into a name still empty. Enter leads from code to name to
// role, and from either password to the card and on to the save button; a handled Enter is
// swallowed so that it has no second effect. In an empty code box and in the combos, Enter goes to
// the base class instead.
bool frmUsers::eventFilter(QObject *o, QEvent *e)
{
    if (o == Text1[0] && e->type() == QEvent::FocusOut) {
        if (Text1[1]->text().isEmpty())
            Text1[1]->setText(Text1[0]->text());
    } else if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == Text1[0] && !Text1[0]->text().isEmpty())
                Text1[1]->setFocus();
            else if (o == Text1[1])
                Combo1[0]->setFocus();
            else if (o == Text1[2] || o == Text1[3])
                Text1[4]->setFocus();
            else if (o == Text1[4])
                Picture2->okButton()->setFocus();
            else
                return FunctionWindow::eventFilter(o, e);
            return true;
        }
    }
    return FunctionWindow::eventFilter(o, e);
}
