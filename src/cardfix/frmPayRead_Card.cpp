/*
 * Shows recent card-read requests and lets the operator answer one by typing a card number. The
 * list is read once in the constructor; the button in a row leads to answer(), which asks for the
 * number, has it confirmed and stores it. The window closes only after success, so a failed or
 * refused answer can be tried again.
 */
#include "frmPayRead_Card.h"

#include "ManualCardRead.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/ui/Messages.h"

#include <QDateTime>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString ReadAnswerTitle = u"读卡卡号确认"_s;
}

frmPayRead_Card::frmPayRead_Card(QWidget *parent) : FunctionWindow(ReadAnswerTitle, parent)
{
    setObjectName(u"frmPayRead_Card"_s);
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setCaption(u"请求读卡一览表"_s);
    m_grid->setColumns({
        GridColumn(u"确认"_s).onButton([this] { answer(); }),
        GridColumn(u"读卡说明"_s, u"RequestType"_s).locked(),
        GridColumn(u"请求时间"_s, u"SendTime"_s).monthDay(true).locked(),
        GridColumn(u"操作计算机名"_s, u"Computer_Name"_s).locked(),
        GridColumn(u"编号"_s, u"ID"_s).locked(),
    });
    resize(620, 360);
    // Requests older than 180 seconds are left out: opened at 12:01:00, the list starts at
    // 11:58:00 by this computer's clock.
    const QString since = QDateTime::currentDateTime().addSecs(-180).toString(u"yyyy-MM-dd hh:mm:ss"_s);
    // The time comes first, followed by one parameter per answerable type; the placeholders in
    // listSql() must keep that order.
    QVariantList params{since};
    for (const QString &t : ManualCardRead::answerableTypes())
        params << t;
    attempt(u"读取读卡请求出错"_s, [&] { m_grid->setRecordset(DBConn().query(ManualCardRead::listSql(), params)); });
}

void frmPayRead_Card::answer()
{
    if (m_grid->currentRow() < 0 || m_grid->text(u"ID"_s).isEmpty())
        return;
    const int id = m_grid->value(u"ID"_s).toInt();
    const std::optional<QString> typed = Messages::input(this, u"请输入卡号"_s, windowTitle());
    if (!typed || typed->isEmpty())
        return;
    if (!ask(u"是否要确认读卡卡号为： "_s + *typed + u"?"_s))
        return;
    Check refused;
    if (!attempt(u"确认读卡时出错"_s, [&] { refused = ManualCardRead::answer(id, *typed, GetServerTime()); }))
        return;
    if (refused) {
        refuse(*refused);
        return;
    }
    info(u"确认成功！"_s);
    close();
}
