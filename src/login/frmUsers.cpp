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

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
int levelOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}
}

frmUsers::frmUsers(QWidget *parent) : FunctionWindow(QStringLiteral("用户表维护"), parent)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(829, 588);

    setToolMatch(ByPosition);
    addTool(QStringLiteral("Add"), QStringLiteral("新增工号"), [this] { addUser(); });
    addTool(QStringLiteral("Edit"), QStringLiteral("修 改"), [this] { changeUser(); });
    addTool(QStringLiteral("Delete"), QStringLiteral("删 除"), [this] { deleteUser(); });
    addTool(QStringLiteral("ClearPwd"), QStringLiteral("清除自设密码"), [this] { clearOwnPwd(); });
    addToolSeparator();
    addTool(QStringLiteral("Print"), QStringLiteral("打 印"), [this] {
        GridPrintSettings s;
        s.header = tdbgrdUsers->caption();
        s.margins = QMarginsF(15, 60, 15, 24);   // 300 twips at the sides, 1200 twips at the top
        GridPrintPreview(this, tdbgrdUsers->view(), s);
    });
    addTool(QStringLiteral("Export"), QStringLiteral("导 出"), [this] { ExportGrid(this, tdbgrdUsers->view()); });
    addToolSeparator();
    addTool(QStringLiteral("Quit"), QStringLiteral("退 出"), [this] { close(); });

    tdbgrdUsers = addGrid();
    tdbgrdUsers->setCaption(QStringLiteral("用户信息"));
    tdbgrdUsers->setColumns({
        GridColumn(QStringLiteral("工号"), QStringLiteral("UserCode")),
        GridColumn(QStringLiteral("中文名"), QStringLiteral("ChineseName")),
        GridColumn(QStringLiteral("角色"), QStringLiteral("RoleID")),
        GridColumn(QStringLiteral("部门"), QStringLiteral("Depart_Name")),
        GridColumn(QStringLiteral("是否在岗"), QStringLiteral("Availability")),
        GridColumn(QStringLiteral("初始密码"), QStringLiteral("PassWord")),
        GridColumn(QStringLiteral("自设密码"), QStringLiteral("OwnerPwd")),
        GridColumn(QStringLiteral("卡号"), QStringLiteral("CardNo")),
    });
    tdbgrdUsers->setAllowAdd(false);
    tdbgrdUsers->setAllowChange(false);
    tdbgrdUsers->setAllowDelete(false);
    setRecordCounter(tdbgrdUsers);

    // the edit panel
    Picture2 = addEditPanel(QStringLiteral("保 存"), QStringLiteral("取 消"));
    Picture2->setObjectName(QStringLiteral("Picture2"));
    for (int i = 0; i < 5; ++i) {
        Text1[i] = new QLineEdit(Picture2);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        selectAllOnFocus(Text1[i]);
        Text1[i]->installEventFilter(this);
    }
    for (int i = 0; i < 3; ++i) {
        Combo1[i] = new QComboBox(Picture2);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->installEventFilter(this);
    }
    Combo1[1]->setEditable(true);
    Text1[0]->setMaxLength(8);
    Text1[0]->setStyleSheet(QStringLiteral("QLineEdit { color: darkred; font-weight: bold; }"));
    Text1[2]->setMaxLength(20);
    Text1[3]->setReadOnly(true);
    Text1[4]->setMaxLength(10);
    Command1 = new QPushButton(QStringLiteral("读 卡"), Picture2);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto *cardRow = new QWidget(Picture2);
    auto *cardLay = new QHBoxLayout(cardRow);
    cardLay->setContentsMargins(0, 0, 0, 0);
    cardLay->addWidget(Text1[4], 1);
    cardLay->addWidget(Command1);
    Picture2->addField(QStringLiteral("工 号"), Text1[0]);
    Picture2->addField(QStringLiteral("姓 名"), Text1[1]);
    Picture2->addField(QStringLiteral("角 色"), Combo1[0]);
    Picture2->addField(QStringLiteral("是否在岗"), Combo1[2]);
    Picture2->addField(QStringLiteral("部 门"), Combo1[1]);
    Picture2->addField(QStringLiteral("初始密码"), Text1[2]);
    Picture2->addField(QStringLiteral("自设密码"), Text1[3]);
    Picture2->addField(QStringLiteral("卡 号"), cardRow);
    Text1[4]->setAccessibleName(QStringLiteral("卡 号"));
    Picture2->okButton()->setObjectName(QStringLiteral("Command2_0"));
    Picture2->cancelButton()->setObjectName(QStringLiteral("Command2_1"));
    Picture2->onOpen([this](bool adding) { fillPanel(adding); });
    Picture2->onAccept([this] { return save(); });
    connect(Command1, &QPushButton::clicked, this, &frmUsers::readCard);

    // the card panel
    Picture1 = new OverlayPanel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setStyleSheet(QStringLiteral("QFrame#Picture1 { background: blue; }"));
    auto *swipe = new QLabel(QStringLiteral("请刷卡......."), Picture1);
    swipe->setStyleSheet(QStringLiteral("color: white; font-size: 24pt; font-weight: bold;"));
    Label2 = new QPushButton(QStringLiteral("取消发卡"), Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFlat(true);
    Label2->setStyleSheet(QStringLiteral("color: white;"));
    auto *cardPanel = new QVBoxLayout(Picture1);
    cardPanel->addWidget(swipe, 0, Qt::AlignCenter);
    cardPanel->addWidget(Label2, 0, Qt::AlignCenter);
    connect(Label2, &QPushButton::clicked, this, &frmUsers::endCardRead);
    m_card = new CardReadRequest(QStringLiteral("操作员发卡"), CardReadRequest::OneShot, this);
    m_card->onAnswer([this](const QString &code) {
        Text1[4]->setText(code);
        endCardRead();
    });

    tdbgrdUsers->onColumnSetup([this] { columnSetup(); });
    attempt(QStringLiteral("读取操作员时出错，原因："), [&] {
        tdbgrdUsers->setRecordset(DBConn().queryEditable(QStringLiteral("select * from Users "), QStringLiteral("Users"),
                                                         QStringLiteral("UserCode")));
    });
}

void frmUsers::columnSetup()
{
    QList<GridValueItem> roles;
    m_roleIds.clear();
    Combo1[0]->clear();
    attempt(QStringLiteral("读取角色时出错，原因："), [&] {
        Recordset r = DBConn().query(QStringLiteral("Select * From Roles Order By RoleID"));
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            roles.append({r.value(QStringLiteral("RoleId")), r.text(QStringLiteral("RoleName"))});
            Combo1[0]->addItem(r.text(QStringLiteral("RoleName")));
            m_roleIds << r.value(QStringLiteral("RoleId")).toInt();
        }
        FillCombo(QStringLiteral("select name from S_Depart where code<>''"), 0, Combo1[1]);
    });
    tdbgrdUsers->column(QStringLiteral("RoleID")).values(roles);
    tdbgrdUsers->column(QStringLiteral("Availability"))
        .values({{0, QStringLiteral("否")}, {1, QStringLiteral("是")}, {-1, QStringLiteral("是")}});
    Combo1[2]->clear();
    Combo1[2]->addItems({QStringLiteral("否"), QStringLiteral("是")});
    buildOwnPwdList();
}

void frmUsers::buildOwnPwdList()
{
    QList<GridValueItem> items;
    const Recordset &rs = tdbgrdUsers->recordset();
    const int col = rs.fieldIndex(QStringLiteral("OwnerPwd"));
    for (int row = 0; col >= 0 && row < rs.recordCount(); ++row) {
        const QVariant v = rs.valueAt(row, col);
        if (!v.isNull() && !v.toString().isEmpty())
            items.append({v, QStringLiteral("有")});
    }
    tdbgrdUsers->setValueItems(QStringLiteral("OwnerPwd"), items);
}

// the logged-in operator's own row, the codes compared as the database compares them
bool frmUsers::isOwnCode(const QString &code) const
{
    return Collation::equal(code, loginUser());
}

bool frmUsers::CheckRoleLevel(int targetRoleId)
{
    int own = 0, target = 0, top = 0;
    try {
        const QVariant ownRole = DBConn().scalar(QStringLiteral("Select RoleID From Users Where UserCode=?"), {loginUser()});
        const int ownRoleId = ownRole.isNull() ? 0 : ownRole.toInt();
        Recordset roles = DBConn().query(QStringLiteral("Select * From Roles"));
        bool anyLevel = false;
        for (roles.moveFirst(); !roles.eof(); roles.moveNext()) {
            const QVariant level = roles.value(QStringLiteral("RoleLevel"));
            const int id = roles.value(QStringLiteral("RoleId")).toInt();
            if (id == ownRoleId)
                own = levelOf(level);
            if (id == targetRoleId)
                target = levelOf(level);
            if (!level.isNull() && (!anyLevel || level.toInt() > top)) {
                top = level.toInt();
                anyLevel = true;
            }
        }
    } catch (const DbError &e) {
        errorBox(QStringLiteral("读取角色时出错，原因："), e.text());
        return false;
    }
    if ((own == 0 && target == 0 && top == 0) || own > target || (own == target && own >= top))
        return true;
    if (own < target)
        info(QStringLiteral("你的权限级别比该角色的权限低，不允许操作！"));
    else
        info(QStringLiteral("你的权限级别与该角色的相同，但由于你的级别不是最高级，所以不允许操作相同权限级别的角色！"));
    return false;
}

void frmUsers::addUser()
{
    m_editedCode.clear();
    Picture2->open(true);
}

void frmUsers::changeUser()
{
    if (tdbgrdUsers->currentRow() < 0)
        return;
    m_editedCode = tdbgrdUsers->value(QStringLiteral("UserCode")).toString();
    if (!isOwnCode(m_editedCode) && !CheckRoleLevel(tdbgrdUsers->value(QStringLiteral("RoleID")).toInt()))
        return;
    Picture2->open(false);
}

void frmUsers::fillPanel(bool adding)
{
    if (adding) {
        for (int i : {0, 1, 2, 4})
            Text1[i]->clear();
        Text1[3]->setText(QStringLiteral("无"));
        Combo1[0]->setCurrentIndex(Combo1[0]->count() > 0 ? 0 : -1);
        Combo1[1]->setCurrentText(QString());
        Combo1[2]->setCurrentIndex(1);
        return;
    }
    Text1[0]->setText(m_editedCode);
    Text1[1]->setText(tdbgrdUsers->text(QStringLiteral("中文名")));
    Text1[2]->setText(tdbgrdUsers->text(QStringLiteral("初始密码")));
    Text1[3]->setText(tdbgrdUsers->text(QStringLiteral("自设密码")));
    Text1[4]->setText(tdbgrdUsers->text(QStringLiteral("卡号")));
    const QVariant role = tdbgrdUsers->value(QStringLiteral("RoleID"));
    const int at = role.isNull() ? -1 : int(m_roleIds.indexOf(role.toInt()));
    Combo1[0]->setCurrentIndex(at >= 0 ? at : (Combo1[0]->count() > 0 ? 0 : -1));
    Combo1[1]->setCurrentText(tdbgrdUsers->text(QStringLiteral("部门")));
    Combo1[2]->setCurrentIndex(tdbgrdUsers->text(QStringLiteral("是否在岗")) == QStringLiteral("是") ? 1 : 0);
}

bool frmUsers::save()
{
    const QString code = Text1[0]->text();
    if (code.trimmed().isEmpty()) {
        info(QStringLiteral("工号不能为空！"));
        return false;
    }
    for (QChar c : code) {
        const ushort u = c.unicode();
        if (!((u >= 48 && u <= 57) || (u >= 65 && u <= 90) || (u >= 97 && u <= 122))) {
            info(QStringLiteral("工号只能为数字或英文！"));
            return false;
        }
    }
    if (code.size() > 6) {
        info(QStringLiteral("工号长度不能超过6位！"));
        return false;
    }
    if (Text1[1]->text().isEmpty()) {
        info(QStringLiteral("姓名不能为空！"));
        return false;
    }
    const int roleIndex = Combo1[0]->currentIndex();
    if (roleIndex < 0 || roleIndex >= m_roleIds.size()) {
        info(QStringLiteral("必须要选择角色！"));
        return false;
    }
    const int roleId = m_roleIds.at(roleIndex);
    const bool adding = Picture2->isAdding();
    const bool codeChanged = code != m_editedCode;
    const QString card = Text1[4]->text();
    Recordset &rs = tdbgrdUsers->recordset();
    try {
        if (adding || codeChanged) {
            if (!DBConn().query(QStringLiteral("Select UserCode From Users Where UserCode=?"), {code}).isEmpty()) {
                info(QStringLiteral("该工号已存在"));
                return false;
            }
        }
        if (!adding && codeChanged && isOwnCode(m_editedCode) && !ask(QStringLiteral("是否要更改自已的工号")))
            return false;
        if (!adding && codeChanged && !ask(QStringLiteral("是否要更改该操作员的工号")))
            return false;
        if (!card.isEmpty()) {
            Recordset other = DBConn().query(QStringLiteral("Select UserCode From Users Where CardNo=? and UserCode<>?"),
                                             {card, m_editedCode});
            if (!other.isEmpty()) {
                info(QStringLiteral("该卡号已被 ") + other.text(QStringLiteral("UserCode"))
                     + QStringLiteral(" 使用，不可重复使用！"));
                return false;
            }
        }
        const bool ownSameRole = !adding && isOwnCode(m_editedCode)
            && !tdbgrdUsers->value(QStringLiteral("RoleID")).isNull()
            && tdbgrdUsers->value(QStringLiteral("RoleID")).toInt() == roleId;
        if (!ownSameRole && !CheckRoleLevel(roleId))
            return false;

        if (adding)
            rs.addNew();
        else
            rs.setAbsolutePosition(tdbgrdUsers->currentRow() + 1);
        rs.setValue(QStringLiteral("UserCode"), code);
        rs.setValue(QStringLiteral("ChineseName"), Text1[1]->text());
        rs.setValue(QStringLiteral("RoleID"), roleId);
        rs.setValue(QStringLiteral("Depart_Name"), Combo1[1]->currentText());
        rs.setValue(QStringLiteral("Availability"), Combo1[2]->currentIndex());
        rs.setValue(QStringLiteral("PassWord"), Text1[2]->text());
        rs.setValue(QStringLiteral("CardNo"), card);
        try {
            rs.update();
        } catch (const DbError &) {
            rs.cancelUpdate();
            tdbgrdUsers->refresh();
            throw;
        }
    } catch (const DbError &e) {
        errorBox(QStringLiteral("保存时出错，原因："), e.text());
        return false;
    }
    const int row = rs.absolutePosition() - 1;
    tdbgrdUsers->refresh();
    tdbgrdUsers->setCurrentRow(row);
    return true;
}

void frmUsers::deleteUser()
{
    if (tdbgrdUsers->currentRow() < 0)
        return;
    const QString code = tdbgrdUsers->value(QStringLiteral("UserCode")).toString();
    if (isOwnCode(code)) {
        info(QStringLiteral("不允许删除自己的工号"));
        return;
    }
    if (!CheckRoleLevel(tdbgrdUsers->value(QStringLiteral("RoleID")).toInt()))
        return;
    if (!ask(QStringLiteral("是否要删除该工号？"), true))
        return;
    attempt(QStringLiteral("删除时出错，原因："), [&] {
        DBConn().exec(QStringLiteral("Delete From Users Where UserCode=?"), {code});
        tdbgrdUsers->requery();
    });
}

void frmUsers::clearOwnPwd()
{
    if (tdbgrdUsers->currentRow() < 0)
        return;
    const QString code = tdbgrdUsers->value(QStringLiteral("UserCode")).toString();
    if (!isOwnCode(code) && !CheckRoleLevel(tdbgrdUsers->value(QStringLiteral("RoleID")).toInt()))
        return;
    if (!ask(QStringLiteral("是否要删除该操作员的自设密码？"), true))
        return;
    tdbgrdUsers->setValue(QStringLiteral("OwnerPwd"), QString());
    if (tdbgrdUsers->writeRow())
        buildOwnPwdList();
}

void frmUsers::readCard()
{
    if (!attempt(QStringLiteral("发送读卡请求时出错，原因："), [&] {
        m_card->post();
    }))
        return;
    Picture1->openPanel();   // over the edit panel, which it locks
}

void frmUsers::endCardRead()
{
    m_card->stop();
    Picture1->closePanel();
}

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
