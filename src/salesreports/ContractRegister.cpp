/*
 * Keeps the Contracts table: proposes the next number, saves one contract after checking it,
 * deletes one that nothing uses, fills in missing name initials and builds the search statement.
 * Saving and deleting answer an expected refusal as a value and reach their commit only when the
 * checks have passed, so an early return leaves the transaction uncommitted. The column list of
 * fields() drives both the width check and the columns written, so a column added there takes part
 * in both.
 */
#include "ContractRegister.h"

#include "core/data/BaseSchema.h"
#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/SqlGuard.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace ContractRegister {

namespace {


// GBK bytes a text column of Contracts holds; 0 for no limit
int widthOf(const QString &column)
{
    // A table or column the schema does not know falls through to 0 and is then not checked for
    // length.
    if (const BaseSchema::Table *t = BaseSchema::find(u"Contracts"_s))
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return SqlGuard::textWidth(c.type);
    return 0;
}

} // namespace

const QList<Field> &fields()
{
    static const QList<Field> list{
        {"ContractNo", "合约号"},   {"ContractName", "单位名称"}, {"Addr", "地 址"},      {"PostCode", "编邮"},
        {"SaleUser", "销售人"},     {"BankName", "银行名称"},     {"BankCode", "银行帐号"}, {"Contact", "联系人"},
        {"Tel", "联系电话"},        {"Department", "部门"},       {"Duty", "职务"},         {"TelMobile", "手 机"},
        {"Fax", "传真"},            {"EMail", "电子邮件"},        {"Remark", "备 注"}};
    return list;
}

const QString &notFoundText()
{
    static const QString text = u"系统出现错误，未到找到该合约记录！不能完成操作。"_s;
    return text;
}

QString nextContractNo()
{
    const QVariant max = DBConn().scalar(u"SELECT MAX(ContractNo) FROM Contracts"_s);
    // MAX over an empty table gives NULL, which selects the starting number. Nothing is reserved
    // here: two windows may be offered the same number, and the duplicate check in save decides
    // between them.
    return max.isNull() ? u"C00001"_s : NextCode(max.toString());
}

Saved save(int id, Contract c, Recordset *read)
{
    Saved out;
    out.id = id;
    const QString no = c.texts.value(u"ContractNo"_s).toString().trimmed();
    c.texts[u"ContractNo"_s] = no;
    c.texts[u"SaleUser"_s] = c.texts.value(u"SaleUser"_s).toString().trimmed();
    // The name is stored as typed, outer blanks included; only the test for an empty name trims
    // it.
    const QString name = c.texts.value(u"ContractName"_s).toString();
    if (no.isEmpty()) {
        out.refusal = Refusal{u"合约号不能为空!"_s, u"ContractNo"_s};
        return out;
    }
    if (no.contains(u'\'') || no.contains(u'"')) {
        out.refusal = Refusal{u"合约号不能包含有引号！"_s, u"ContractNo"_s};
        return out;
    }
    if (name.trimmed().isEmpty()) {
        out.refusal = Refusal{u"合约单位不能为空!"_s, u"ContractName"_s};
        return out;
    }
    // a text over its column would be refused by the database half way; name the field instead
    for (const Field &f : fields()) {
        const QString column = QString::fromLatin1(f.column);
        const int width = widthOf(column);
        // A width of 0 skips the check. For a width of 20, ten Chinese characters (20 bytes) pass
        // and eleven (22 bytes) are refused.
        if (width > 0 && ByteLen(c.texts.value(column).toString()) > width) {
            out.refusal = Refusal{u"%1的内容太长，不能超过%2个字节（一个汉字占两个字节）！"_s
                                      .arg(QString::fromUtf8(f.label).remove(u' '))
                                      .arg(width),
                                  column};
            return out;
        }
    }
    Database &db = DBConn();
    Transaction tx;
    // ID<>? lets an edited contract keep its own number. The read goes through lockedTable inside
    // the same transaction as the write, so it must stay after the Transaction is opened.
    Recordset same = db.query(u"SELECT %1ContractName FROM %2 WHERE ContractNo=? AND ID<>?%3"_s.arg(
                                  db.dialect().topPrefix(1), db.dialect().lockedTable(u"Contracts"_s),
                                  db.dialect().limitSuffix(1)),
                              {no, id});
    same.moveFirst();
    if (!same.eof()) {
        out.refusal = Refusal{u"该合约号已分配给 "_s + same.value(0).toString() + u" ，不允许重复分配！"_s, u"ContractNo"_s};
        return out;
    }
    // Columns and values are parallel lists that all three ways of writing below rely on; an entry
    // added to one needs its partner at the same position in the other.
    QStringList cols;
    QVariantList values;
    for (const Field &f : fields()) {
        cols << QString::fromLatin1(f.column);
        values << c.texts.value(QString::fromLatin1(f.column)).toString();
    }
    // HelpTxt is worked out again from the name at every save, so the initials follow a renaming.
    cols << u"ContractDate"_s << u"StartDate"_s << u"EndDate"_s << u"HelpTxt"_s << u"UserCode"_s << u"ModiTime"_s;
    values << c.contractDate.toString(u"yyyy-MM-dd"_s) << c.startDate.toString(u"yyyy-MM-dd"_s)
           << c.endDate.toString(u"yyyy-MM-dd"_s) << GetPinyinInitials(name) << loginUser() << GetServerTime();
    if (id == 0) {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << u"?"_s;
        out.id = int(db.insertIdentity(u"INSERT INTO Contracts (%1) VALUES (%2)"_s.arg(cols.join(u','), marks.join(u',')), values));
    } else if (read) {
        // Asked before the row is updated, so that a contract deleted since the window read it
        // gives the not-found refusal.
        if (db.scalar(u"SELECT COUNT(*) FROM Contracts WHERE ID=?"_s, {id}).toInt() == 0) {
            out.refusal = Refusal{notFoundText(), QString()};
            return out;
        }
        for (int i = 0; i < cols.size(); ++i)
            read->setValue(cols.at(i), values.at(i));
        read->update();
    } else {
        QStringList sets;
        for (const QString &col : cols)
            sets << col + u"=?"_s;
        // The ID is appended last because its question mark follows those of the SET list. No row
        // changed means that the contract is gone.
        if (db.exec(u"UPDATE Contracts SET %1 WHERE ID=?"_s.arg(sets.join(u',')), values << id) == 0) {
            out.refusal = Refusal{notFoundText(), QString()};
            return out;
        }
    }
    tx.commit();
    return out;
}

Check remove(int id)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    auto exists = [&](const QString &table, const QString &column) {
        // Bills has its key in BillID where the other two tables use ID. The limit to one row is
        // written before or after the statement, as the dialect wants it, so both pieces must stay
        // in the text.
        Recordset r = db.query(u"SELECT %1%2 FROM %3 WHERE %4=?%5"_s.arg(d.topPrefix(1), table == u"Bills"_s ? u"BillID"_s : u"ID"_s,
                                                                        d.lockedTable(table), column, d.limitSuffix(1)),
                               {id});
        r.moveFirst();
        return !r.eof();
    };
    Transaction tx;
    // Each cause is looked up separately to give its own message, which the row count of the
    // DELETE alone could not tell apart.
    if (!exists(u"Contracts"_s, u"ID"_s))
        return Refusal{notFoundText(), QString()};
    if (exists(u"Bills"_s, u"ContractID"_s))
        return Refusal{u"该合约单位已有结账记录，不能够删除"_s, QString()};
    if (exists(u"Contract_ARList"_s, u"ContractID"_s))
        return Refusal{u"该合约单位已有挂账记录，不能够删除"_s, QString()};
    // the guards once more in the statement itself: a checkout or charge recorded meanwhile keeps the row
    if (db.exec(u"DELETE FROM Contracts WHERE ID=? AND NOT EXISTS (SELECT 1 FROM Bills WHERE ContractID=?)"
                " AND NOT EXISTS (SELECT 1 FROM Contract_ARList WHERE ContractID=?)"_s,
                {id, id, id})
        == 0)
        return Refusal{u"该合约单位已有结账记录，不能够删除"_s, QString()};
    tx.commit();
    return std::nullopt;
}

int fillHelpTexts()
{
    Database &db = DBConn();
    Recordset r = db.query(u"SELECT ID, ContractName FROM Contracts WHERE ContractName<>'' AND %1=''"_s.arg(
        db.dialect().blank(u"HelpTxt"_s)));
    Transaction tx;
    int n = 0;
    // The initials are computed here and not in SQL, hence one UPDATE per row. They share one
    // commit, which a failure part way does not reach.
    for (r.moveFirst(); !r.eof(); r.moveNext())
        n += db.exec(u"UPDATE Contracts SET HelpTxt=? WHERE ID=?"_s, {GetPinyinInitials(r.value(1).toString()), r.value(0)});
    tx.commit();
    return n;
}

Query listQuery(const QStringList &t)
{
    Query q;
    QStringList where;
    // value() answers an empty string past the end of the list, so a shorter list simply searches
    // by fewer fields. The number must match exactly, while the other texts match anywhere in
    // their column.
    if (!t.value(0).isEmpty()) {
        where << u"ContractNo=?"_s;
        q.params << t.value(0);
    }
    // the operator's "%" and "_" stay patterns, as typed
    const char *likes[] = {"ContractName", "Contact", "Tel", "TelMobile"};
    // Text 0 is the number, so likes[i] goes with text i + 1: ContractName with text 1, up to
    // TelMobile with text 4.
    for (int i = 0; i < 4; ++i)
        if (!t.value(i + 1).isEmpty()) {
            where << QString::fromLatin1(likes[i]) + u" LIKE ?"_s;
            q.params << u'%' + t.value(i + 1) + u'%';
        }
    q.sql = u"SELECT * FROM Contracts"_s;
    if (!where.isEmpty())
        q.sql += u" WHERE "_s + where.join(u" AND "_s);
    q.sql += u" ORDER BY ContractNo"_s;
    return q;
}

}
