#pragma once
#include "core/ui/GridColumn.h"

#include <QList>
#include <QString>

// What the card-sharing windows share: the operation codes with their texts and the site list.
namespace CardSharing {

// the sites, by id: the value list of every site column and box
inline const QString SitesSql =
    QStringLiteral("Select WorkStationID, WorkStationName From CardShare_Client_WorkstationList Order By WorkStationID");

// what a failed read of the windows' lists shows before the database's text
inline const QString ReadError = QStringLiteral("读取数据时出错，原因：");

struct Operation {
    int code;
    QString text;
};
// 发行, 发行撤消, 充值, 充值撤消, 消费, 消费撤消: the order of every operation list
const QList<Operation> &operations();
// the operation's text; empty for a code outside the six
QString operationText(int code);
// the operations as value items (code, text)
QList<GridValueItem> operationItems();

}
