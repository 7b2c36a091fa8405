#include "PriceTypes.h"

#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

#include <QHash>

namespace PriceTypes {

namespace {
constexpr int SegmentLength = 3;
constexpr int MaxCodeLength = 49;   // 16 levels

QList<Type> readTypes(const QString &sql)
{
    QList<Type> out;
    Recordset r = DBConn().query(sql);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out.append(Type{r.value(QStringLiteral("PriceType")).toInt(), r.text(QStringLiteral("PriceTypeName")),
                        r.text(QStringLiteral("Layer")), r.value(QStringLiteral("TNo"))});
    return out;
}

// the segment after the highest one in use among siblings; above 999 is refused
QString segmentAfter(const QString &highest, CodeError *error)
{
    const QString next = NextCode(highest);
    if (TextUtil::leadingNumber(next) > 999 || next.size() != SegmentLength) {
        *error = CodeError::SegmentTooLarge;
        return QString();
    }
    return next;
}

QString lockHint()
{
    // SQL Server: hold the range read for the maximum until the transaction ends
    return DBConn().dialect().lockHint();
}

QString currentLayer(int id)
{
    const QVariant v = DBConn().scalar(QStringLiteral("select Layer from PricesType%1 where PriceType=?").arg(lockHint()),
                                       {id});
    return v.isNull() ? QString() : v.toString();
}
}

QString message(CodeError e)
{
    switch (e) {
    case CodeError::SegmentTooLarge: return QStringLiteral("层数过大，操作无效！");
    case CodeError::TooLong: return QStringLiteral("层数过多，不能完成操作");
    case CodeError::ParentMissing: return QStringLiteral("未找到该类，可能已被删除！");
    case CodeError::SelfParent: return QStringLiteral("不能选择本身作为父类");
    case CodeError::UnderOwnDescendant: return QStringLiteral("不可以将上级类别迁到下级类别之下");
    case CodeError::TypeMissing: return QStringLiteral("该类别已被删除！");
    case CodeError::None: break;
    }
    return QString();
}

QString parentCode(const QString &layer)
{
    return layer.left(qMax(0, int(layer.size()) - SegmentLength));
}

bool isRoot(const QString &layer)
{
    return layer.size() <= SegmentLength;
}

QList<Type> readOrdered()
{
    return readTypes(QStringLiteral("select * from PricesType order by %1, TNo")
                         .arg(DBConn().dialect().length(QStringLiteral("Layer"))));
}

QList<Type> readBySortNumber()
{
    return readTypes(QStringLiteral("select * from PricesType order by TNo"));
}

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

QString nextCode(const QString &parentCode, CodeError *error)
{
    *error = CodeError::None;
    Database &db = DBConn();
    const QString len = db.dialect().length(QStringLiteral("Layer"));
    QString code;
    if (parentCode.isEmpty()) {
        const QVariant max = db.scalar(
            QStringLiteral("select max(Layer) from PricesType%1 where %2=%3").arg(lockHint(), len).arg(SegmentLength));
        code = max.isNull() ? QStringLiteral("001") : segmentAfter(max.toString(), error);
    } else {
        const QVariant max = db.scalar(QStringLiteral("select max(Layer) from PricesType%1 where SUBSTRING(Layer,1,?)=? and %2=?")
                                           .arg(lockHint(), len),
                                       {int(parentCode.size()), parentCode, int(parentCode.size()) + SegmentLength});
        const QString seg = max.isNull() ? QStringLiteral("100") : segmentAfter(max.toString().right(SegmentLength), error);
        code = seg.isEmpty() ? QString() : parentCode + seg;
    }
    if (*error != CodeError::None)
        return QString();
    if (code.size() > MaxCodeLength) {
        *error = CodeError::TooLong;
        return QString();
    }
    return code;
}

int add(const QString &name, int tno, const QString &parentCode, CodeError *error)
{
    Database &db = DBConn();
    Transaction tx;
    if (!parentCode.isEmpty() && db.scalar(QStringLiteral("select count(*) from PricesType where Layer=?"), {parentCode}).toInt() == 0) {
        *error = CodeError::ParentMissing;
        return 0;
    }
    const QString code = nextCode(parentCode, error);
    if (code.isEmpty())
        return 0;
    const int id = int(db.insertIdentity(QStringLiteral("insert into PricesType (PriceTypeName,Layer,TNo,UserCode,ModiTime) values (?,?,?,?,%1)")
                                             .arg(db.dialect().nowDateTime()),
                                         {name, code, tno, loginUser()}));
    tx.commit();
    return id;
}

bool move(int id, const QString &name, int tno, const QString &newParentCode, CodeError *error)
{
    Database &db = DBConn();
    Transaction tx;
    const QString old = currentLayer(id);
    if (old.isEmpty()) {
        *error = CodeError::TypeMissing;
        return false;
    }
    if (!newParentCode.isEmpty()) {
        if (db.scalar(QStringLiteral("select count(*) from PricesType where Layer=?"), {newParentCode}).toInt() == 0) {
            *error = CodeError::ParentMissing;
            return false;
        }
        if (newParentCode == old) {
            *error = CodeError::SelfParent;
            return false;
        }
        if (newParentCode.startsWith(old)) {
            *error = CodeError::UnderOwnDescendant;
            return false;
        }
    }
    const QString code = nextCode(newParentCode, error);
    if (code.isEmpty())
        return false;
    // the subtree: each descendant keeps its own tail behind the new code
    Recordset sub = db.query(QStringLiteral("select PriceType, Layer from PricesType where SUBSTRING(Layer,1,?)=? and %1>?")
                                 .arg(db.dialect().length(QStringLiteral("Layer"))),
                             {int(old.size()), old, int(old.size())});
    for (sub.moveFirst(); !sub.eof(); sub.moveNext())
        db.exec(QStringLiteral("update PricesType set Layer=? where PriceType=?"),
                {code + sub.text(QStringLiteral("Layer")).mid(old.size()), sub.value(QStringLiteral("PriceType"))});
    db.exec(QStringLiteral("update PricesType set PriceTypeName=?, Layer=?, TNo=?, UserCode=?, ModiTime=%1 where PriceType=?")
                .arg(db.dialect().nowDateTime()),
            {name, code, tno, loginUser(), id});
    tx.commit();
    return true;
}

void rename(int id, const QString &name, int tno)
{
    Database &db = DBConn();
    db.exec(QStringLiteral("update PricesType set PriceTypeName=?, TNo=?, UserCode=?, ModiTime=%1 where PriceType=?")
                .arg(db.dialect().nowDateTime()),
            {name, tno, loginUser(), id});
}

bool hasChildren(int id, const QString &layer)
{
    const QString types = DBConn().dialect().lockedTable(QStringLiteral("PricesType"));
    return DBConn().scalar(QStringLiteral("select count(*) from %1 where PriceType<>? and SUBSTRING(Layer,1,?)=?").arg(types),
                           {id, int(layer.size()), layer}).toInt() > 0;
}

int itemCount(int id)
{
    const QString prices = DBConn().dialect().lockedTable(QStringLiteral("Prices"));
    return DBConn().scalar(QStringLiteral("select count(*) from %1 where PriceType=?").arg(prices), {id}).toInt();
}

}
