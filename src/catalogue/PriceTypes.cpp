/*
 * Keeps the tree of item types in PricesType, where Layer holds a type's place as three characters
 * per level and the parent's code is the same text without its last three. Reading gives flat
 * lists, which place links into nodes. add and move take a free code from nextCode inside their
 * own transaction, so the range it locked stays held until the new code is stored. Expected
 * failures come back as a Refusal built from a CodeError.
 */
#include "PriceTypes.h"

#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace PriceTypes {

namespace {
constexpr int SegmentLength = 3;
// Code lengths grow in threes, so 48 characters pass and 51 are refused.
constexpr int MaxCodeLength = 49;   // 16 levels

QList<Type> readTypes(const QString &sql)
{
    QList<Type> out;
    Recordset r = DBConn().query(sql);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out.append(Type{r.value(u"PriceType"_s).toInt(), r.text(u"PriceTypeName"_s),
                        r.text(u"Layer"_s), r.value(u"TNo"_s)});
    return out;
}

// the segment after the highest one in use among siblings; above 999 is refused (empty)
QString segmentAfter(const QString &highest)
{
    // A segment of any other length would break the three-character steps that parentCode and
    // nextCode cut by, so it is answered as empty and nextCode refuses it.
    const QString next = NextCode(highest);
    if (TextUtil::leadingNumber(next) > 999 || next.size() != SegmentLength)
        return QString();
    return next;
}

QString lockHint()
{
    // SQL Server: hold the range read for the maximum until the transaction ends
    return DBConn().dialect().lockHint();
}

// A Null result becomes empty text, which move answers with TypeMissing.
QString currentLayer(int id)
{
    const QVariant v = DBConn().scalar(u"select Layer from PricesType%1 where PriceType=?"_s.arg(lockHint()),
                                       {id});
    return v.isNull() ? QString() : v.toString();
}
}

QString message(CodeError e)
{
    switch (e) {
    case CodeError::SegmentTooLarge: return u"层数过大，操作无效！"_s;
    case CodeError::TooLong: return u"层数过多，不能完成操作"_s;
    case CodeError::ParentMissing: return u"未找到该类，可能已被删除！"_s;
    case CodeError::SelfParent: return u"不能选择本身作为父类"_s;
    case CodeError::UnderOwnDescendant: return u"不可以将上级类别迁到下级类别之下"_s;
    case CodeError::TypeMissing: return u"该类别已被删除！"_s;
    }
    return QString();
}

Refusal refusal(CodeError e)
{
    return Refusal{message(e), QString()};
}

// A Refusal carries only text, so the cause is recognised by comparing messages. Both sides come
// from message(), so its wording can change, but ParentMissing must keep a text of its own.
bool isParentMissing(const Check &r)
{
    return r && r->message == message(CodeError::ParentMissing);
}

// "001100" gives "001" and "001" gives the empty text. The lower bound of 0 matters because
// QString::left returns the whole text for a negative length.
QString parentCode(const QString &layer)
{
    return layer.left(qMax(0, int(layer.size()) - SegmentLength));
}

bool isRoot(const QString &layer)
{
    return layer.size() <= SegmentLength;
}

// Sorting by code length first puts each parent before its children, which place depends on; TNo
// then orders types of equal depth.
QList<Type> readOrdered()
{
    return readTypes(u"select * from PricesType order by %1, TNo"_s
                         .arg(DBConn().dialect().length(u"Layer"_s)));
}

QList<Type> readBySortNumber()
{
    return readTypes(u"select * from PricesType order by TNo"_s);
}

// One pass over the list: "001" with id 5 gets parent 0, and a later "001100" gets parent 5. A
// type whose parent has not been placed yet is left out, and so are the types below it. When two
// types share a code, both are listed but children go to the first.
QList<Node> place(const QList<Type> &ordered)
{
    QList<Node> out;
    QHash<QString, int> placed;   // code -> id of the first placed type with it
    for (const Type &t : ordered) {
        int parent = 0;
        if (!isRoot(t.layer)) {
            const auto it = placed.constFind(parentCode(t.layer));
            if (it == placed.constEnd())
                continue;
            parent = it.value();
        }
        if (!placed.contains(t.layer))
            placed.insert(t.layer, t.id);
        out.append(Node{t, parent});
    }
    return out;
}

// Call it inside a transaction, or the lock on the range ends before the code is used. The length
// condition limits the maximum to direct children and makes text order match number order. With no
// rows yet, the first root is "001" and the first child of "002" is "002100".
Checked<QString> nextCode(const QString &parentCode)
{
    Database &db = DBConn();
    const QString len = db.dialect().length(u"Layer"_s);
    QString code;
    if (parentCode.isEmpty()) {
        const QVariant max = db.scalar(
            u"select max(Layer) from PricesType%1 where %2=%3"_s.arg(lockHint(), len).arg(SegmentLength));
        code = max.isNull() ? u"001"_s : segmentAfter(max.toString());
    } else {
        const QVariant max = db.scalar(u"select max(Layer) from PricesType%1 where SUBSTRING(Layer,1,?)=? and %2=?"_s
                                           .arg(lockHint(), len),
                                       {int(parentCode.size()), parentCode, int(parentCode.size()) + SegmentLength});
        const QString seg = max.isNull() ? u"100"_s : segmentAfter(max.toString().right(SegmentLength));
        code = seg.isEmpty() ? QString() : parentCode + seg;
    }
    if (code.isEmpty())
        return {QString(), refusal(CodeError::SegmentTooLarge)};
    if (code.size() > MaxCodeLength)
        return {QString(), refusal(CodeError::TooLong)};
    return {code, std::nullopt};
}

// The parent check, the code and the insert share one transaction; the refusals return before
// anything is written.
Checked<int> add(const QString &name, int tno, const QString &parentCode)
{
    Database &db = DBConn();
    Transaction tx;
    if (!parentCode.isEmpty() && db.scalar(u"select count(*) from PricesType where Layer=?"_s, {parentCode}).toInt() == 0)
        return {0, refusal(CodeError::ParentMissing)};
    const Checked<QString> next = nextCode(parentCode);
    if (next.refusal)
        return {0, next.refusal};
    const QString &code = next.value;
    const int id = int(db.insertIdentity(u"insert into PricesType (PriceTypeName,Layer,TNo,UserCode,ModiTime) values (?,?,?,?,%1)"_s
                                             .arg(db.dialect().nowDateTime()),
                                         {name, code, tno, loginUser()}));
    tx.commit();
    return {id, std::nullopt};
}

namespace {
// the type's own fields and the stamp, written through the row as read
void writeRead(Recordset &read, const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &v : values)
        read.setValue(v.first, v.second);
    read.setValue(u"UserCode"_s, loginUser());
    read.setValue(u"ModiTime"_s, GetServerTime());
    read.update();
}
}

// Gives the type a new code under newParentCode (empty for a root) and carries its descendants
// along. A fresh code is taken even if the parent is unchanged; rename leaves Layer alone. When
// read is given, it must stand on the row of id, since the type's own fields are then written
// through it.
Check move(int id, const QString &name, int tno, const QString &newParentCode, Recordset *read)
{
    Database &db = DBConn();
    Transaction tx;
    const QString old = currentLayer(id);
    if (old.isEmpty())
        return refusal(CodeError::TypeMissing);
    if (!newParentCode.isEmpty()) {
        if (db.scalar(u"select count(*) from PricesType where Layer=?"_s, {newParentCode}).toInt() == 0)
            return refusal(CodeError::ParentMissing);
        // Tested before the prefix check, because a code also starts with itself and would get the
        // descendant message instead.
        if (newParentCode == old)
            return refusal(CodeError::SelfParent);
        if (newParentCode.startsWith(old))
            return refusal(CodeError::UnderOwnDescendant);
    }
    const Checked<QString> next = nextCode(newParentCode);
    if (next.refusal)
        return next.refusal;
    const QString &code = next.value;
    // the subtree: each descendant keeps its own tail behind the new code
    Recordset sub = db.query(u"select PriceType, Layer from PricesType where SUBSTRING(Layer,1,?)=? and %1>?"_s
                                 .arg(db.dialect().length(u"Layer"_s)),
                             {int(old.size()), old, int(old.size())});
    // If "001100" becomes "002101", its descendant "001100100" keeps the tail "100" and becomes
    // "002101100". The type's own row is not in this set, as only longer codes were read.
    for (sub.moveFirst(); !sub.eof(); sub.moveNext())
        db.exec(u"update PricesType set Layer=? where PriceType=?"_s,
                {code + sub.text(u"Layer"_s).mid(old.size()), sub.value(u"PriceType"_s)});
    if (read) {
        writeRead(*read, {{u"PriceTypeName"_s, name}, {u"Layer"_s, code}, {u"TNo"_s, tno}});
    } else {
        db.exec(u"update PricesType set PriceTypeName=?, Layer=?, TNo=?, UserCode=?, ModiTime=%1 where PriceType=?"_s
                    .arg(db.dialect().nowDateTime()),
                {name, code, tno, loginUser(), id});
    }
    tx.commit();
    return std::nullopt;
}

// Layer stays as it is, so no descendant needs changing and one update is enough.
void rename(int id, const QString &name, int tno, Recordset *read)
{
    if (read) {
        writeRead(*read, {{u"PriceTypeName"_s, name}, {u"TNo"_s, tno}});
        return;
    }
    Database &db = DBConn();
    db.exec(u"update PricesType set PriceTypeName=?, TNo=?, UserCode=?, ModiTime=%1 where PriceType=?"_s
                .arg(db.dialect().nowDateTime()),
            {name, tno, loginUser(), id});
}

// Counts descendants at any depth, not just direct children. The type's own code matches the
// prefix too, so its id is excluded.
bool hasChildren(int id, const QString &layer)
{
    const QString types = DBConn().dialect().lockedTable(u"PricesType"_s);
    return DBConn().scalar(u"select count(*) from %1 where PriceType<>? and SUBSTRING(Layer,1,?)=?"_s.arg(types),
                           {id, int(layer.size()), layer}).toInt() > 0;
}

// Counts only items assigned directly to this type, not those of the types below it.
int itemCount(int id)
{
    const QString prices = DBConn().dialect().lockedTable(u"Prices"_s);
    return DBConn().scalar(u"select count(*) from %1 where PriceType=?"_s.arg(prices), {id}).toInt();
}

}
