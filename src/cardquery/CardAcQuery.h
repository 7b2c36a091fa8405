#pragma once
#include "core/data/Literals.h"
#include "core/data/QueryConditions.h"

#include <QDateTime>
#include <QString>

class ProgressReport;

// Card issues and top-ups (Card_ACList) and the arrears left on them (Card_AC_QianKuan).
namespace CardAcQuery {

inline const QString Issue = u"发行"_s;
inline const QString TopUp = u"充值"_s;
inline const QString Cancelled = u"撤消"_s;

// the issue and top-up query panel; empty codes and texts (or "(全部)") add nothing
struct Filter {
    QDateTime start;
    QDateTime end;
    QString cardNo;
    QString seller;           // an operator code, or "E-" and a technician code
    QString cardType;         // code
    QString cardTypeName;     // the shown name, for the title
    QString operatorCode;
    QString payMentCode;
    QString payMentName;
    QString optType;          // "发行", "充值", "撤消" or "(全部)"
};

// the condition and its readable form (period, then each narrowing "   名称=值")
QueryCondition condition(const Filter &f, QString *title = nullptr);
QString listSql(const QueryCondition &c);
QString totalSql(const QueryCondition &c);
// fills a null payment text from its payment code's name; answers the records filled
int repairPaymentTexts();
// Replaces the operator's RptAllSum rows with the chosen records (card, type name, holder,
// operation, payment text cut to its column, template, seller and name, remark, time, amount) in
// one transaction. Answers the rows staged; 0 when no record qualifies, the staged rows untouched.
int stageRecords(const QueryCondition &c, ProgressReport *progress = nullptr);
// "SumTitle='<title>'" with the title's quotes doubled
QString sumTitleFormula(const QString &title);

// the arrears query panel
struct ArrearsFilter {
    QDateTime start;
    QDateTime end;
    bool byPayment = false;   // the arrears paid within the payment period alone
    QDateTime paidFrom;
    QDateTime paidTo;
    QString cardNo;
    QString cardType;         // code
    QString state;            // "(全部)", "未收款" or "已收款"
};
QueryCondition arrearsCondition(const ArrearsFilter &f);
QString arrearsSql(const QueryCondition &c);
// received, owed, owed and paid, owed and open
QString arrearsTotalsSql(const QueryCondition &c);

}
