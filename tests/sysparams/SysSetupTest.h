#pragma once
// Shared by the parameter editor's tests: the window, its buttons and the stored rows.
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/ui/Messages.h"
#include "sysparams/Sys_Setup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace SysSetupTest {

inline QString stored(const QString &mainItem, const QString &subItem)
{
    return DBConn().scalar(QStringLiteral("select Item_Value from System_Setup where Main_Item=? and Sub_Item=?"),
                           {mainItem, subItem}).toString();
}

inline void store(const QString &mainItem, const QString &subItem, const QString &value)
{
    DBConn().exec(QStringLiteral("insert into System_Setup(Main_Item,Sub_Item,Item_Value) values (?,?,?)"),
                  {mainItem, subItem, value});
}

// history rows as "tab|label|new|old|operator", in id order
inline QStringList history()
{
    QStringList out;
    Recordset r = DBConn().query(QStringLiteral("select * from Setup_Log order by id"));
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out << QStringList{r.text(QStringLiteral("Main_Item")), r.text(QStringLiteral("SubItem")),
                           r.text(QStringLiteral("New_Value")), r.text(QStringLiteral("Old_Value")),
                           r.text(QStringLiteral("UserCode"))}.join(u'|');
    return out;
}

inline QPushButton *button(QWidget *w, const QString &caption)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// shows the tab and presses "保 存(&S)", answering the confirmation with Yes
inline void save(Sys_Setup *w, int tab, Messages::Answer answer = Messages::AnsYes)
{
    w->tabs()->setCurrentIndex(tab);
    Messages::clear();
    Messages::script({answer});
    QPushButton *b = button(w, QStringLiteral("保 存(&S)"));
    QVERIFY(b);
    b->click();
}

template <class T> T *control(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

inline void tickCode(QListWidget *list, const QString &code, bool on = true)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == code)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

inline QStringList lines(const QListWidget *list, bool tickedOnly = false)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!tickedOnly || list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

}
