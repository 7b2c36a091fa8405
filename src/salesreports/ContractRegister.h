#pragma once
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The contract customer register (Contracts): the next number, the saving of one contract with its
// checks, and the guarded delete. Every value is bound; a database failure throws DbError.
namespace ContractRegister {

// "C00001" on an empty register, else NextCode of the highest number in text order
QString nextContractNo();

// the editable columns of a contract with the labels their refusals name
struct Field {
    const char *column;
    const char *label;
};
const QList<Field> &fields();

struct Contract {
    QVariantMap texts;     // column -> text as typed (fields() columns other than the dates)
    QDate contractDate, startDate, endDate;
};

struct Saved {
    Check refusal;       // set: nothing was written
    int id = 0;          // the contract's ID (the new one after an insert)
};
// Trims the number and the sales person, checks the contract and writes it with the operator's
// stamp in one transaction: the number may not be another contract's (a renumbering included),
// no text may exceed its column's width. id 0 adds a contract.
// Editing, `read` is the contract's row as the window read it: only the fields that differ from it are
// written, and only while the row still holds what was read of them (DbConflict otherwise).
Saved save(int id, Contract c, Recordset *read = nullptr);

// the refusal of a contract that is no longer in the register
const QString &notFoundText();

// The delete in one transaction, refused while a checkout or an on-account charge uses the
// contract (checkouts first) or when the contract is gone; answers the refusal, or nothing
// when it was deleted.
Check remove(int id);

// the contracts whose HelpTxt is empty get the initials of their name; answers the rows changed
int fillHelpTexts();

// the list's statement and values for the five search texts (number, name, contact, tel, mobile)
struct Query {
    QString sql;
    QVariantList params;
};
Query listQuery(const QStringList &searchTexts);

}
