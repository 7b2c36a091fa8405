/*
 * Maintains preparation methods by class. loadMethodClasses reads the classes once for two uses:
 * the value list of the class column and the left grid. A row change in that grid calls
 * loadMethods, which binds the right grid to the methods with the current TypeCode. Edits there
 * pass through methodCellUpdate, which checks the name and fills in the derived columns before the
 * update goes on.
 */
#include "frmSet_Price_Method.h"

#include "core/report/GridPrintPreview.h"
#include "core/data/TextUtil.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kClass = u"做法类别"_s;
const QString kName = u"做法名称"_s;
}

frmSet_Price_Method::frmSet_Price_Method(QWidget *parent) : FunctionWindow(u"定义菜式做法"_s, parent)
{
    setToolMatch(ByPosition);
    addTool(QString(), u"设置做法类别"_s, [this] {
        Windows::open(u"frmSet_Price_MethodType"_s, Windows::Modal, this);
        // The class window may have changed codes or names, so the left list and the value list
        // are both read again.
        loadMethodClasses();
    });
    addTool(u"view"_s, u"   打 印   "_s, [this] {
        GridPrintSettings s;
        s.header = windowTitle();
        GridPrintPreview(this, m_methods->view(), s);
    });
    addTool(u"exit"_s, u"退 出"_s, [this] { close(); });

    auto *row = new QHBoxLayout;
    m_classes = new DataGrid(this);
    m_classes->setColumns({
        GridColumn(u"TypeCode"_s, u"TypeCode"_s).hidden(),
        GridColumn(kClass, u"TypeName"_s),
    });
    m_classes->setAllowChange(false);
    m_classes->setMaximumWidth(220);
    m_classes->onRowChange([this](int) { loadMethods(); });
    m_methods = new DataGrid(this);
    // The value list starts empty and is filled by loadMethodClasses; the cell holds a TypeCode
    // while the list supplies the TypeName for it.
    m_methods->setColumns({
        GridColumn(kClass, u"TypeCode"_s).values({}).dropDown(),
        GridColumn(kName, u"MethodName"_s),
        GridColumn(u"助记码"_s, u"HelpTxt"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"修改时间"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_methods->onBeforeCellUpdate([this](GridCellUpdate &e) { methodCellUpdate(e); });
    // a method goes only after the question
    m_methods->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该记录?"_s); });
    row->addWidget(m_classes);
    row->addWidget(m_methods, 1);
    body()->addLayout(row, 1);
    setRecordCounter(m_methods);
    resize(820, 520);

    // methods with a name and no mnemonic code get the initials of their name
    Recordset missing = DBConn().queryEditable(
        DBConn().dialect().blanks(u"Select * From Prices_Method Where MethodName<>'' And COALESCE(HelpTxt,'')=''"_s),
        u"Prices_Method"_s, u"ID"_s);
    // Runs on each opening and before the grids are bound, so the first list already shows the
    // codes filled in here. Rows that have a code are not selected and keep it.
    for (missing.moveFirst(); !missing.eof(); missing.moveNext()) {
        missing.setValue(u"HelpTxt"_s, GetPinyinInitials(missing.text(u"MethodName"_s)));
        missing.update();
    }
    loadMethodClasses();
}

void frmSet_Price_Method::loadMethodClasses()
{
    Recordset classes = DBConn().query(u"SELECT * From Prices_MethodType Order By TypeCode"_s);
    QList<GridValueItem> items;
    // The walk to the end is done on a clone, so the recordset handed to the grid below is not the
    // one being moved.
    Recordset copy = classes.clone();
    for (copy.moveFirst(); !copy.eof(); copy.moveNext())
        items.append({copy.value(u"TypeCode"_s), copy.text(u"TypeName"_s)});
    // The names are set before the class list is bound, so they are in place when a row change
    // loads the methods.
    m_methods->setValueItems(kClass, items);
    m_classes->setRecordset(classes);
    // Without classes there is no row change, so the method grid is emptied and locked by a direct
    // call.
    if (classes.isEmpty())
        loadMethods();
}

void frmSet_Price_Method::loadMethods()
{
    // Having no current row and having a row with a blank code end the same way: an empty, locked
    // method grid.
    const QString code = m_classes->currentRow() >= 0 ? m_classes->text(u"TypeCode"_s) : QString();
    Recordset rs;
    if (!code.isEmpty()) {
        rs = DBConn().queryEditable(u"select * From Prices_Method Where TypeCode=? Order By MethodName"_s,
                                    u"Prices_Method"_s, u"ID"_s, {code});
        m_methods->setCaption(u"做法定义（"_s + m_classes->text(kClass) + u')');
    } else {
        // ID is the key, so this condition yields an empty list that still has the table's
        // columns.
        rs = DBConn().query(u"select * From Prices_Method Where ID Is NUll"_s);
        m_methods->setCaption(u"做法定义"_s);
    }
    // no class, no methods to add
    m_methods->setAllowAdd(!code.isEmpty());
    m_methods->setAllowDelete(!code.isEmpty());
    m_methods->setAllowChange(!code.isEmpty());
    m_methods->setRecordset(rs);
}

void frmSet_Price_Method::methodCellUpdate(GridCellUpdate &e)
{
    // This test runs for an update of whichever column, so a new method needs its name before its
    // other cells are accepted.
    if (m_methods->text(kName).isEmpty()) {
        info(u"做法名称不能为空!"_s);
        e.cancel = true;
        return;
    }
    // A change of the name replaces the mnemonic code, even one typed by hand. To keep a code of
    // one's own, enter it after the name.
    if (e.caption == kName)
        m_methods->setValue(u"助记码"_s, GetPinyinInitials(m_methods->text(kName)));
    // Only a blank class is filled, so one picked from the drop-down stays. A method without a
    // class would not appear under its class in loadMethods.
    if (m_methods->value(kClass).toString().isEmpty() && m_classes->currentRow() >= 0)
        m_methods->setValue(kClass, m_classes->value(u"TypeCode"_s));
    // Comes last, so a refused edit does not reach the stamp.
    m_methods->operatorStamp();
}
