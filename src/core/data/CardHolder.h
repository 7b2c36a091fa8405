#pragma once
#include <QString>
#include <QVariant>

// Who holds a card in a register of persons (technicians in Employee, staff in S_Employee): the one
// check of a card read at the reader and of a card number being saved.
namespace CardHolder {

// The register: its table, its code column and the SQL condition of a person in service.
struct Register {
    QString table;
    QString codeColumn;
    QString inService;
    QString word;       // "员工", "技师": the person in the texts
};

struct Holder {
    QVariant id;        // null when nobody holds the card
    QString code;
    bool inService = false;
    bool found() const { return !id.isNull(); }
};

// the first row holding the card; throws DbError
Holder first(const Register &r, const QString &card);
// the code of a person in service, other than row `exceptId`, holding the card; empty when none; throws DbError
QString inServiceHolder(const Register &r, const QString &card, int exceptId);
// takes the card from the row (CardNo ''); throws DbError
void release(const Register &r, const QVariant &id);

// "该卡已发给 " + code + " 号" + word
QString heldText(const Register &r, const QString &code);
// "工号:" + code + "已离职，是否将卡号发给该工号？"
QString leftText(const QString &code);

}
