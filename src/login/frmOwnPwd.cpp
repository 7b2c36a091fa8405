#include "frmOwnPwd.h"

#include "OwnPwd.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/SelectOnFocus.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmOwnPwd::frmOwnPwd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOwnPwd"));
    setWindowTitle(QStringLiteral("自设密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    const QString captions[4] = {QStringLiteral("工  号:"), QStringLiteral("原密码:"), QStringLiteral("新密码:"),
                                 QStringLiteral("重复新密码:")};
    auto *form = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(captions[i], this);
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setAccessibleName(captions[i].chopped(1));
        label->setBuddy(Text1[i]);
        if (i > 0)
            Text1[i]->setEchoMode(QLineEdit::Password);
        selectAllOnFocus(Text1[i]);
        Text1[i]->installEventFilter(this);
        form->addWidget(label, i, 0);
        form->addWidget(Text1[i], i, 1);
    }
    cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    resize(346, 200);

    connect(cmdOK, &QPushButton::clicked, this, &frmOwnPwd::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    Text1[0]->setText(g().LoginUserCode.toString());
}

void frmOwnPwd::onOk()
{
    const QString code = Text1[0]->text();
    try {
        g().SqlString = QStringLiteral("SELECT password,ChineseName,RoleID,OwnerPwd  FROM Users where Availability=1 and UserCode=?");
        Recordset user = DBConn().query(g().SqlString, {code});
        if (user.isEmpty()) {
            Messages::info(this, QStringLiteral("该用户工号不存在"), windowTitle());
            return;
        }
        QString current = user.text(QStringLiteral("password"));
        const QString own = user.text(QStringLiteral("OwnerPwd"));
        if (!own.isEmpty())
            current = DecodeOwnPwd(own);
        if (Text1[1]->text().trimmed() != current.trimmed()) {
            Messages::warning(this, code + QStringLiteral("原密码错误, 请重新输入!"), QStringLiteral("Login"));
            Text1[1]->setFocus();
            return;
        }
        const QString newPwd = Text1[2]->text();
        if (newPwd != Text1[3]->text()) {
            Messages::warning(this, code + QStringLiteral("新密码重复校对错误, 请重新输入!"), QStringLiteral("Login"));
            Text1[3]->setFocus();
            return;
        }
        if (DecodeOwnPwd(EncodeOwnPwd(newPwd)) != newPwd) {
            Messages::warning(this, QStringLiteral("本组密码加密/还原错误, 不能采用，请重新输入!"), QStringLiteral("Login"));
            Text1[2]->clear();
            Text1[3]->clear();
            Text1[2]->setFocus();
            return;
        }
        DBConn().exec(QStringLiteral("update Users set OwnerPwd=? where Availability=1 and UserCode=?"),
                      {EncodeOwnPwd(newPwd), code});
    } catch (const DbError &e) {
        Messages::error(this, QStringLiteral("修改密码时出错，原因："), e.text(), windowTitle());
        return;
    }
    Messages::warning(this, code + QStringLiteral("密码修改成功！你必须使用新的自设密码!"), QStringLiteral("Login"));
    close();
}

void frmOwnPwd::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmOwnPwd::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(o)) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == Text1[3])
                cmdOK->setFocus();
            else
                focusNextChild();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
