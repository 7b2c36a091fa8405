#include "frmSet_PriceType.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

namespace {
const QString kMainCode = QStringLiteral("主类代码");
const QString kMainName = QStringLiteral("主类名称");
const QString kSubCode = QStringLiteral("子类代码");
const QString kSubName = QStringLiteral("子类名称");
}

frmSet_PriceType::frmSet_PriceType(QWidget *parent) : FunctionWindow(QStringLiteral("设置项目类别"), parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_main = addGrid();
    m_main->setCaption(QStringLiteral("主类设置"));
    m_main->setColumns({
        GridColumn(kMainCode, QStringLiteral("TypeCode")),
        GridColumn(kMainName, QStringLiteral("TypeName")),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).hidden(),
        GridColumn(QStringLiteral("修改时间"), QStringLiteral("ModiTime")).hidden(),
        GridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
    });
    m_main->setAllowAdd(true);
    m_main->setAllowDelete(true);
    m_main->onRowChange([this](int) { loadSubClasses(); });
    m_main->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (e.column != 0 || m_main->text(QStringLiteral("ID")).isEmpty())
            return;
        if (hasSubClasses(e.oldValue.toString())) {
            info(QStringLiteral("该主类已设有子类，不可以更改代码！"));
            e.cancel = true;
        }
    });
    m_main->onBeforeDelete([this](GridDelete &e) {
        if (!ask(QStringLiteral("是否要删除该主类？"))) {
            e.cancel = true;
            return;
        }
        if (hasSubClasses(m_main->text(kMainCode))) {
            info(QStringLiteral("该主类已设有子类，请先将所包含的子类删除后再操作！"));
            e.cancel = true;
        }
    });

    m_sub = addGrid();
    m_sub->setCaption(QStringLiteral("包含子类设置"));
    m_sub->setColumns({
        GridColumn(kSubCode, QStringLiteral("TypeCode")),
        GridColumn(kSubName, QStringLiteral("TypeName")),
        GridColumn(kMainCode, QStringLiteral("ParentCode")).hidden(),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).hidden(),
        GridColumn(QStringLiteral("修改时间"), QStringLiteral("ModiTime")).hidden(),
    });
    m_sub->onBeforeCellUpdate([this](GridCellUpdate &e) {
        if (m_sub->text(kSubCode).isEmpty()) {
            info(QStringLiteral("子类代码不可以为空!"));
            e.cancel = true;
            return;
        }
        if (m_sub->text(kMainCode).isEmpty())
            m_sub->setValue(kMainCode, m_main->text(kMainCode));
        // Prices.PriceType holds item-type ids: a class name is not written into it
    });
    m_sub->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该记录?")); });
    auto *note = new QLabel(QStringLiteral("说明：子类代码不可与主类代码或其它子类代码重复"), this);
    body()->addWidget(note);
    resize(560, 520);

    m_main->setRecordset(DBConn().queryEditable(
        DBConn().dialect().blanks(QStringLiteral("Select * From Price_SetType Where COALESCE(ParentCode,'')='' Order By TypeCode")),
        QStringLiteral("Price_SetType"), QStringLiteral("ID")));
    if (m_main->rowCount() == 0)
        loadSubClasses();
}

bool frmSet_PriceType::hasSubClasses(const QString &mainCode)
{
    return DBConn().query(QStringLiteral("Select ID From Price_SetType Where ParentCode=?"), {mainCode}).recordCount() > 0;
}

void frmSet_PriceType::loadSubClasses()
{
    const bool written = m_main->currentRow() >= 0 && !m_main->text(QStringLiteral("ID")).isEmpty();
    if (written) {
        m_sub->setRecordset(DBConn().queryEditable(
            QStringLiteral("Select * From Price_SetType Where ParentCode=? Order By TypeCode"),
            QStringLiteral("Price_SetType"), QStringLiteral("ID"), {m_main->text(kMainCode)}));
        m_sub->setCaption(m_main->text(kMainName) + QStringLiteral("  所包含的子类设置"));
    } else {
        m_sub->setRecordset(DBConn().query(QStringLiteral("Select * From Price_SetType Where ID=0")));
        m_sub->setCaption(QStringLiteral("包含子类设置"));
    }
    m_sub->setAllowAdd(written);
    m_sub->setAllowChange(written);
    m_sub->setAllowDelete(written);
}
