/*
 * Replaces the password an operator logs in with: four boxes take the code, the present password
 * and the new one twice. Confirming runs onOk, which looks up the user, checks the present
 * password, the repetition and the encoding in that order, and then writes OwnerPwd. A refusal
 * puts the focus where the mistake is or just tells it, and the window stays open for another try.
 */
#include "frmOwnPwd.h"

#include "OwnPwd.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/SelectOnFocus.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmOwnPwd::frmOwnPwd(QWidget *parent) : FormWindow(u"自设密码"_s, parent)
{
    setObjectName(u"frmOwnPwd"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    const QString captions[4] = {u"工  号:"_s, u"原密码:"_s, u"新密码:"_s, u"重复新密码:"_s};
    for (int i = 0; i < 4; ++i) {
        m_box[i] = addField(captions[i], new QLineEdit);
        m_box[i]->setObjectName(u"Text1_%1"_s.arg(i));
        if (i > 0)
            m_box[i]->setEchoMode(QLineEdit::Password);
        selectAllOnFocus(m_box[i]);
    }
    QPushButton *ok = addButton(u"确 认"_s, [this] { onOk(); }, u"cmdOK"_s);
    addButton(u"取 消"_s, [this] { close(); }, u"cmdCancel"_s);
    setEnterMovesOn(true, ok);
    setEscapeCloses(true);
    resize(346, 200);

    m_box[0]->setText(g().LoginUserCode.toString());
}

void frmOwnPwd::onOk()
{
    const QString code = m_box[0]->text();
    // Set after the write has gone through, so an early return from a refusal leaves it false and
    // the window stays open.
    bool changed = false;
    attempt(u"修改密码时出错，原因："_s, [&] {
        g().SqlString = u"SELECT password,ChineseName,RoleID,OwnerPwd  FROM Users where Availability=1 and UserCode=?"_s;
        Recordset user = DBConn().query(g().SqlString, {code});
        if (user.isEmpty()) {
            info(u"该用户工号不存在"_s);
            return;
        }
        QString current = user.text(u"password"_s);
        const QString own = user.text(u"OwnerPwd"_s);
        // An own password already set takes the place of the initial one; it is stored encoded and
        // must be decoded before the comparison.
        if (!own.isEmpty())
            current = DecodeOwnPwd(own);
        // Outer blanks do not count here, whereas the new password and its repetition must agree
        // exactly.
        if (m_box[1]->text().trimmed() != current.trimmed()) {
            Messages::warning(this, code + u"原密码错误, 请重新输入!"_s, u"Login"_s);
            m_box[1]->setFocus();
            return;
        }
        const QString newPwd = m_box[2]->text();
        if (newPwd != m_box[3]->text()) {
            Messages::warning(this, code + u"新密码重复校对错误, 请重新输入!"_s, u"Login"_s);
            m_box[3]->setFocus();
            return;
        }
        // Tried through both directions before storing: a password that came back altered could
        // not be matched when it is next asked for.
        if (DecodeOwnPwd(EncodeOwnPwd(newPwd)) != newPwd) {
            Messages::warning(this, u"本组密码加密/还原错误, 不能采用，请重新输入!"_s, u"Login"_s);
            m_box[2]->clear();
            m_box[3]->clear();
            m_box[2]->setFocus();
            return;
        }
        DBConn().exec(u"update Users set OwnerPwd=? where Availability=1 and UserCode=?"_s,
                      {EncodeOwnPwd(newPwd), code});
        changed = true;
    });
    if (!changed)
        return;
    Messages::warning(this, code + u"密码修改成功！你必须使用新的自设密码!"_s, u"Login"_s);
    close();
}
