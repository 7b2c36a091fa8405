#pragma once
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"

#include <QList>
#include <QString>
#include <QVariant>

// The item-type tree PricesType: position codes (Layer) of three characters per level, a root's
// code one segment, a child's code its parent's code and a segment of its own.
namespace PriceTypes {

struct Type {
    int id = 0;
    QString name;
    QString layer;
    QVariant tno;       // Null when the type has no sort number
};

// a type placed in the tree: parentId 0 for a root
struct Node {
    Type type;
    int parentId = 0;
};

// refusals of a new position code
enum class CodeError { SegmentTooLarge, TooLong, ParentMissing, SelfParent, UnderOwnDescendant, TypeMissing };
QString message(CodeError e);
Refusal refusal(CodeError e);
// the parent was deleted meanwhile: the caller's tree is out of date
bool isParentMissing(const Check &r);

QString parentCode(const QString &layer);
bool isRoot(const QString &layer);

// every type, shorter codes first and by sort number among equal lengths
QList<Type> readOrdered();
// every type by sort number (the item-type value list)
QList<Type> readBySortNumber();
// the types that have a place in the tree, parents before children; a type whose parent is
// missing is left out, and so is its subtree
QList<Node> place(const QList<Type> &ordered);

// The code a new type under parentCode gets: the root after the highest root, or the parent's
// code and the segment after its highest child ("100" for the first child). Read inside the
// caller's transaction.
Checked<QString> nextCode(const QString &parentCode);

// Adds a type under parentCode (empty for a root) in one transaction, so that two operators
// adding at once cannot get the same code; answers the new id (0 on a refusal).
Checked<int> add(const QString &name, int tno, const QString &parentCode);

// Moves the type and its subtree under newParentCode (empty for the root level), giving it the
// next free code there; every descendant keeps its own tail behind the new code. Name, sort
// number and stamp are written with it. One transaction; items keep their type ids.
// `read`, when given, is the type's row as the editor read it: the type's own fields are written
// through it (only those that differ, and only while the row still holds what was read of them).
Check move(int id, const QString &name, int tno, const QString &newParentCode, Recordset *read = nullptr);

// Writes name, sort number and stamp, leaving the code as it is (through `read` as above).
void rename(int id, const QString &name, int tno, Recordset *read = nullptr);

// delete guards
bool hasChildren(int id, const QString &layer);
int itemCount(int id);

}
