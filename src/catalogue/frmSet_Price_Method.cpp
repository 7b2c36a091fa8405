#include "frmSet_Price_Method.h"

#include "core/report/GridPrintPreview.h"
#include "core/data/TextUtil.h"

#include <QHBoxLayout>

namespace {
const QString kClass = QStringLiteral("做法类别");
const QString kName = QStringLiteral("做法名称");
}

frmSet_Price_Method::frmSet_Price_Method(QWidget *parent) : FunctionWindow(QStringLiteral("定义菜式做法"), parent)
{
    setToolMatch(ByPosition);
    addTool(QString(), QStringLiteral("设置做法类别"), [this] {
        Windows::open(QStringLiteral("frmSet_Price_MethodType"), Windows::Modal, this);
        loadMethodClasses();
    });
    addTool(QStringLiteral("view"), QStringLiteral("   打 印   "), [this] {
        GridPrintSettings s;
        s.header = windowTitle();
        GridPrintPreview(this, m_methods->view(), s);
    });
    addTool(QStringLiteral("exit"), QStringLiteral("退 出"), [this] { close(); });

    auto *row = new QHBoxLayout;
    m_classes = new DataGrid(this);
    m_classes->setColumns({
        GridColumn(QStringLiteral("TypeCode"), QStringLiteral("TypeCode")).hidden(),
        GridColumn(kClass, QStringLiteral("TypeName")),
    });
    m_classes->setAllowChange(false);
    m_classes->setMaximumWidth(220);
    m_classes->onRowChange([this](int) { loadMethods(); });
    m_methods = new DataGrid(this);
    m_methods->setColumns({
        GridColumn(kClass, QStringLiteral("TypeCode")).values({}).dropDown(),
        GridColumn(kName, QStringLiteral("MethodName")),
        GridColumn(QStringLiteral("助记码"), QStringLiteral("HelpTxt")),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("修改时间"), QStringLiteral("ModiTime")).format(QStringLiteral("yy-MM-dd hh:mm")).locked(),
    });
    m_methods->onBeforeCellUpdate([this](GridCellUpdate &e) { methodCellUpdate(e); });
    // a method goes only after the question
    m_methods->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该记录?")); });
    row->addWidget(m_classes);
    row->addWidget(m_methods, 1);
    body()->addLayout(row, 1);
    setRecordCounter(m_methods);
    resize(820, 520);

    // methods with a name and no mnemonic code get the initials of their name
    Recordset missing = DBConn().queryEditable(
        DBConn().dialect().blanks(QStringLiteral("Select * From Prices_Method Where MethodName<>'' And COALESCE(HelpTxt,'')=''")),
        QStringLiteral("Prices_Method"), QStringLiteral("ID"));
    for (missing.moveFirst(); !missing.eof(); missing.moveNext()) {
        missing.setValue(QStringLiteral("HelpTxt"), GetPinyinInitials(missing.text(QStringLiteral("MethodName"))));
        missing.update();
    }
    loadMethodClasses();
}

void frmSet_Price_Method::loadMethodClasses()
{
    Recordset classes = DBConn().query(QStringLiteral("SELECT * From Prices_MethodType Order By TypeCode"));
    QList<GridValueItem> items;
    Recordset copy = classes.clone();
    for (copy.moveFirst(); !copy.eof(); copy.moveNext())
        items.append({copy.value(QStringLiteral("TypeCode")), copy.text(QStringLiteral("TypeName"))});
    m_methods->setValueItems(kClass, items);
    m_classes->setRecordset(classes);
    if (classes.isEmpty())
        loadMethods();
}

void frmSet_Price_Method::loadMethods()
{
    const QString code = m_classes->currentRow() >= 0 ? m_classes->text(QStringLiteral("TypeCode")) : QString();
    Recordset rs;
    if (!code.isEmpty()) {
        rs = DBConn().queryEditable(QStringLiteral("select * From Prices_Method Where TypeCode=? Order By MethodName"),
                                    QStringLiteral("Prices_Method"), QStringLiteral("ID"), {code});
        m_methods->setCaption(QStringLiteral("做法定义（") + m_classes->text(kClass) + u')');
    } else {
        rs = DBConn().query(QStringLiteral("select * From Prices_Method Where ID Is NUll"));
        m_methods->setCaption(QStringLiteral("做法定义"));
    }
    // no class, no methods to add
    m_methods->setAllowAdd(!code.isEmpty());
    m_methods->setAllowDelete(!code.isEmpty());
    m_methods->setAllowChange(!code.isEmpty());
    m_methods->setRecordset(rs);
}

void frmSet_Price_Method::methodCellUpdate(GridCellUpdate &e)
{
    if (m_methods->text(kName).isEmpty()) {
        info(QStringLiteral("做法名称不能为空!"));
        e.cancel = true;
        return;
    }
    if (e.caption == kName)
        m_methods->setValue(QStringLiteral("助记码"), GetPinyinInitials(m_methods->text(kName)));
    if (m_methods->value(kClass).toString().isEmpty() && m_classes->currentRow() >= 0)
        m_methods->setValue(kClass, m_classes->value(QStringLiteral("TypeCode")));
    m_methods->operatorStamp();
}
