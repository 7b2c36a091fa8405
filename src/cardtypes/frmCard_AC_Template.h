#pragma once
#include "TemplateItems.h"

#include "core/ui/FunctionWindow.h"
#include "core/ui/PickListPanel.h"

class QCheckBox;

// The card templates: one editable grid over all templates of a kind, the card type picker of a
// template and the button that opens its items. The top-up templates also keep the cashier's
// setting on downgrades; frmCard_JFExchange_Template is the same window for points exchanges.
class frmCard_AC_Template : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_AC_Template(QWidget *parent = nullptr)
        : frmCard_AC_Template(TemplateItems::Kind::TopUp, parent) {}

    DataGrid *grid() const { return m_grid; }
    PickListPanel *picker() const { return m_picker; }
    // the top-up window's cashier setting (nullptr for points exchanges)
    QCheckBox *downgradeBox() const { return m_downgrade; }

    static QString downgradeMain() { return QStringLiteral(u"收银"); }
    static QString downgradeSub() { return QStringLiteral(u"贵宾充值时是否允许卡类型由高等级向低等级转换"); }

protected:
    frmCard_AC_Template(TemplateItems::Kind kind, QWidget *parent);
    void resizeEvent(QResizeEvent *e) override;

private:
    struct KindSetup {
        QString caption, table, itemsTable, itemsWindow, nameField, applyField;
        QList<QPair<QString, QString>> amounts;   // caption, field: "0" when empty
    };
    static KindSetup kindSetup(TemplateItems::Kind kind);
    QList<GridColumn> columns();
    QList<GridValueItem> upgradeTypes() const;
    void beforeCellUpdate(GridCellUpdate &e);
    void beforeDelete(GridDelete &e);
    void openPicker();
    bool confirmPicker();
    void openItems();
    void saveDowngrade(bool on);

    TemplateItems::Kind m_kind;
    KindSetup m_setup;
    DataGrid *m_grid;
    PickListPanel *m_picker;
    QCheckBox *m_downgrade = nullptr;
    bool m_writeNow = false;
};

class frmCard_JFExchange_Template : public frmCard_AC_Template {
    Q_OBJECT
public:
    explicit frmCard_JFExchange_Template(QWidget *parent = nullptr)
        : frmCard_AC_Template(TemplateItems::Kind::PointsExchange, parent) {}
};
