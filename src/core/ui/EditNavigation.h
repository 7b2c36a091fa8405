#pragma once
#include "core/data/Recordset.h"
#include "core/ui/Windows.h"

#include <QString>
#include "core/data/Literals.h"

class DataGrid;

// Edit navigation: a list window hands its list to an edit window through the globals
// EditRecordset, EditRecordCount, EditRecordPos and EditRecordID.
namespace EditNavigation {

// List side, before the edit window is shown modally: the clone, count, position and id of the
// current row (id 0 when adding), FormParam := mode, FormParam2 := the edit window's caption.
void handOver(Recordset &list, const QString &mode, const QVariant &caption, bool adding,
              const QString &idField = u"Id"_s);
void handOver(DataGrid *list, const QString &mode, const QVariant &caption, bool adding,
              const QString &idField = u"Id"_s);
// List side, after the edit window closed: requery, and the row of EditRecordID is current again.
void takeBack(DataGrid *list, const QString &idField = u"Id"_s);
// The whole round: hand over, show the edit window modally, take back when the reply came
// (always for Windows::NoReply). Answers whether the list was reloaded.
bool showEditor(DataGrid *list, const QString &className, const QString &mode, const QVariant &caption,
                bool adding, Windows::Reply reply = Windows::NoReply, const QString &idField = u"Id"_s);
// What screen readers call the buttons of the keys "First", "Previous", "Next", "Last".
QString keyName(const QString &key);

}

// Edit side: the edit window's own clone of EditRecordset, standing on EditRecordID (after its
// last row when the id is 0 or not found: a new record). The navigation keys move in the clone,
// stopping at its ends, and keep EditRecordID and EditRecordPos on the current row.
class EditNavigator {
public:
    explicit EditNavigator(const QString &idField = u"id"_s);
    Recordset &recordset() { return m_rs; }
    bool isNewRecord() const { return m_rs.bof() || m_rs.eof(); }
    QVariant value(const QString &field) const { return m_rs.value(field); }

    // "First" / "Last": to the first or last row, unless the clone stands before its first or after its last row
    bool first() { return toEnd(true); }
    bool last() { return toEnd(false); }
    // "Previous" / "Next": one row, back onto the first or last row when that passes an end
    bool previous() { return step(false); }
    bool next() { return step(true); }
    // dispatches the four keys; false for any other key
    bool navigate(const QString &key);

private:
    void takePosition();
    bool toEnd(bool first);
    bool step(bool forward);
    Recordset m_rs;
    QString m_idField;
};
