/*
 * Passes a list's records and current place to an editor window through the shared Globals, and
 * lets that editor walk them. showEditor sets the order: hand over, open the window, then requery
 * the list by EditRecordID if the window replied. EditNavigator moves in its own clone of
 * EditRecordset and writes the record it lands on back to Globals, so the requery looks for the
 * record last visited.
 */
#include "core/ui/EditNavigation.h"

#include "core/ui/DataGrid.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"

using namespace Qt::StringLiterals;

namespace EditNavigation {

QString keyName(const QString &key)
{
    if (key == u"First"_s)
        return u"第一条记录"_s;
    if (key == u"Previous"_s)
        return u"上一条记录"_s;
    if (key == u"Next"_s)
        return u"下一条记录"_s;
    if (key == u"Last"_s)
        return u"最后一条记录"_s;
    return key;
}

void handOver(Recordset &list, const QString &mode, const QVariant &caption, bool adding, const QString &idField)
{
    Globals &gl = g();
    gl.EditRecordCount = list.recordCount();
    gl.EditRecordPos = list.absolutePosition();
    gl.EditRecordset = list.clone();
    // The id stays 0 when adding or when the list stands on no record.
    gl.EditRecordID = 0;
    if (!adding && !list.bof() && !list.eof())
        gl.EditRecordID = list.value(idField).toInt();
    gl.FormParam = mode;
    gl.FormParam2 = caption;
}

void handOver(DataGrid *list, const QString &mode, const QVariant &caption, bool adding, const QString &idField)
{
    // Must come before the hand-over, which reads the count, position and id from the recordset.
    list->writeRow();
    handOver(list->recordset(), mode, caption, adding, idField);
}

void takeBack(DataGrid *list, const QString &idField)
{
    try {
        // With idField "ID" and EditRecordID 42 the criterion is "ID=42".
        list->requery(u"%1=%2"_s.arg(idField).arg(g().EditRecordID));
    } catch (const DbError &e) {
        Messages::critical(list, e.text());
    }
}

bool showEditor(DataGrid *list, const QString &className, const QString &mode, const QVariant &caption,
                bool adding, Windows::Reply reply, const QString &idField)
{
    handOver(list, mode, caption, adding, idField);
    // Cleared before opening, so that a value left by an earlier window is not taken for this
    // one's reply.
    if (reply == Windows::DialogOKSet)
        g().DialogOK = 0;
    Windows::open(className, Windows::Modal);
    if (!Windows::replied(reply))
        return false;
    takeBack(list, idField);
    return true;
}

}

EditNavigator::EditNavigator(const QString &idField) : m_idField(idField)
{
    m_rs = g().EditRecordset.clone();
    bool found = false;
    try {
        found = m_rs.find(u"%1=%2"_s.arg(idField).arg(g().EditRecordID));
    } catch (const DbError &) {
        // an id that cannot be found means a new record
    }
    // One past the last record: 6 in a list of 5.
    if (!found)
        m_rs.setAbsolutePosition(m_rs.recordCount() + 1);
}

void EditNavigator::takePosition()
{
    // Off any record, Globals keep the id and position they had.
    if (m_rs.bof() || m_rs.eof())
        return;
    g().EditRecordID = m_rs.value(m_idField).toInt();
    g().EditRecordPos = m_rs.absolutePosition();
}

bool EditNavigator::toEnd(bool first)
{
    if (m_rs.bof() || m_rs.eof())
        return false;
    if (first)
        m_rs.moveFirst();
    else
        m_rs.moveLast();
    takePosition();
    return true;
}

bool EditNavigator::step(bool forward)
{
    if (m_rs.isEmpty())
        return false;
    if (forward)
        m_rs.moveNext();
    else
        m_rs.movePrevious();
    // A step past either end returns to that end, so Next on the last record stays there and still
    // gives true.
    if (m_rs.bof())
        m_rs.moveFirst();
    if (m_rs.eof())
        m_rs.moveLast();
    takePosition();
    return true;
}

bool EditNavigator::navigate(const QString &key)
{
    if (key == u"First"_s)
        return first();
    if (key == u"Previous"_s)
        return previous();
    if (key == u"Next"_s)
        return next();
    if (key == u"Last"_s)
        return last();
    return false;
}
