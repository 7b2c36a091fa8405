#pragma once
#include "core/data/QueryConditions.h"
#include "core/data/Literals.h"
#include "core/data/Refusal.h"

#include <QDateTime>
#include <optional>

// Penalties (PenaltyType 0) and rewards (1) of the technicians or of the staff: the register's
// filters, its totals and the audit and void stamps.
namespace PenaltyRules {

// The book a register keeps and what differs between the technicians' and the staff's: the
// table and its code column, the in-service check, the texts, templates and windows.
struct Book {
    QString table;                  // Emp_Penalty
    QString code;                   // EmpCode
    QString staffCheck;             // a row while the code (bound) is in service
    QString who;                    // 技师
    QString reasonRequired;         // the refusal of an empty reason
    QString entryCaption[2];        // the entry dialog's caption by mode
    QString gridCaption[2];         // the register's grid caption by mode; empty for none
    int stateAtLoad = -1;           // the state box's entry at load (-1: none)
    QString listTemplate[2];        // the register's print by mode
    QString statisticsTemplate;
    bool statisticsOptions = true;  // the statistics' 按技师 / 按事由 options
    bool voidTotalsByState = false; // the statistics' void totals under the chosen state, else under any
    QString registerWindow, entryWindow, statisticsWindow, monthWindow;
    QString pickList;               // the staff pick grid's query (工号, 姓名, 性别, ID); empty: no pick list
};
const Book &technicianBook();

enum class State { NotAudited, Audited, Void };
// decided by the two stamp times alone
State stateOf(const QVariant &affirmTime, const QVariant &cancelTime);

inline const QString kStates[] = {QStringLiteral("(全部)"), QStringLiteral("已审核"), QStringLiteral("未审核"),
                                  QStringLiteral("已作废"), QStringLiteral("未作废")};

struct Filter {
    int mode = 0;
    QDateTime from, to;          // Penalty_Date
    QString code;                // trimmed before use
    QString state;
    bool byEntry = false;        // 登记时间
    QDateTime entryFrom, entryTo;
};

// the list's condition (values bound), without the order
QueryCondition listCondition(const Filter &f, const Book &book = technicianBook());
// the report's selection formula of the same filters (a quote in the code doubled)
QString selectionFormula(const Filter &f, const Book &book = technicianBook());
// the totals' condition: of the states only "已作废" and "未作废" count
QueryCondition totalsCondition(const Filter &f, const Book &book = technicianBook());

struct Totals {
    double validMoney = 0, validScore = 0, voidMoney = 0, voidScore = 0;
};
// sums of the valid and the void entries under a condition. Throws DbError.
Totals totals(const QueryCondition &c, const Book &book = technicianBook());
// "有效金额：a  有效分数：b   已作废金额：c  已作废分数：d"
QString totalsText(const Totals &t);

// Audits the entry that the operator saw not audited and not void: the stamps are read again and
// written only when they are still empty. Answers the refusal when the entry is gone or changed.
// Throws DbError.
std::optional<Refusal> affirm(qint64 id, const Book &book = technicianBook());
// Voids the entry that the operator saw not void (audited or not, as `sawAudited` says).
std::optional<Refusal> cancel(qint64 id, bool sawAudited, const Book &book = technicianBook());

// ---- the entry dialog
struct EntryInput {
    QString code, money, score, reason;
    QString scoreBox = u"扣分数"_s;   // the score box as the dialog calls it ("奖励分数" for a reward)
};
// the six checks in their order, then what the money and score columns take; the focus names "code",
// "money", "score", "reason". Throws DbError.
std::optional<Refusal> checkEntry(const EntryInput &in, const Book &book = technicianBook());
struct NewEntry {
    int mode = 0;
    QString code, reason, handler, disposal;
    double money = 0, score = 0;     // stored as their absolute values
    QDateTime date;
};
// the new row's id. Throws DbError (a text over its column's width included).
qint64 addEntry(const NewEntry &e, const Book &book = technicianBook());
// Writes the handling result of an entry that is still there and neither audited nor void (read again
// under the write lock), with the operator and the time. Throws DbError.
std::optional<Refusal> saveDisposal(qint64 id, const QString &disposal, const Book &book = technicianBook());

inline const QString kVoidNoChange = QStringLiteral("已作废，不可以操作！");
inline const QString kAuditedNoChange = QStringLiteral("已审核，不能再更改！");
inline const QString kAuditedTwice = QStringLiteral("已审核，不可以重复审核！");
inline const QString kVoidTwice = QStringLiteral("此记录已作废，当前操作无效！");
inline const QString kNotFound = QStringLiteral("未找到记录，操作无效！");

}
