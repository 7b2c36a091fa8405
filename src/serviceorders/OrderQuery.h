#pragma once
#include "core/data/Refusal.h"
#include "core/report/ReportFormula.h"

#include <QString>
#include <QVariant>
#include <optional>
#include "core/data/Literals.h"

// The service-order query: its conditions, each rendered as bound SQL, as a report selection and
// as the print title, and the status rule of an order row.
namespace OrderQuery {

inline const QString kCaption = u"开单明细查询(原始单)"_s;

// the grouping options: caption and grouping column (none for the status, option 9)
constexpr int kGroupOptions = 10;
QString groupCaption(int option);
QString groupColumn(int option);
// the order the query reads its rows in, and the client sort of them under a grouping option
inline const QString kReadOrder = u" ORDER BY Center_Orders.ModiTime"_s;
QString sortOf(int option);

// what the window's boxes ask for
struct Panel {
    QString start, end;     // "yyyy-MM-dd hh:mm:ss", both included
    SqlPiece preset;        // ShowOrderSQL: replaces the period when its text is not empty
    std::optional<QString> department;   // none: every department
    QString itemId;         // empty: every item
    QString itemText;
    QVariant timeType;      // null: every clock kind
    QString timeText;
    QString room;           // as typed; "(全部)" or empty: every room
    QString hand;           // as typed, trimmed for the query
    QString emp;
};

struct Rendered {
    SqlPiece fromWhere;     // " FROM ... where ...", every value bound
    QString panelFormula;   // the report selection, values as literals
    QString printTitle;
};

// a quote in the hand-tag, technician or room text (tested in that order)
Check quoteRefusal(const Panel &p);
Rendered render(const Panel &p);
// "SELECT ... BillStatus" before a fromWhere
QString selectList();
// the department of an order's item after a fromWhere: the catalogue's, or for an item gone from it
// the one its checkout lines are booked to, as the department condition and the print place it
QString itemDepartment();

// an order row's status: "结帐", "锁定", "下钟" or empty
QString status(const QVariant &billId, const QVariant &orderId, const QVariant &dzok);
// a cashier holds the row or it is settled (结帐 or 锁定)
bool isHeld(const QVariant &billId, const QVariant &orderId);

}
