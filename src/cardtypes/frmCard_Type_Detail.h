#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/PickListPanel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;

// The detail of one card type (its code in FormParam), one kind of row per tab: the items a new
// card carries, the discount rules, the gift-money pay ratios and the points multipliers by
// payment method. One selection panel serves every code list of the window.
class frmCard_Type_Detail : public FormWindow {
    Q_OBJECT
public:
    explicit frmCard_Type_Detail(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QTabWidget *tabs() const { return m_tabs; }
    // items tab, rows 0 to 11
    QComboBox *itemBox(int row) const { return m_item[row]; }
    QLineEdit *quantityBox(int row) const { return m_qty[row]; }
    QLineEdit *priceBox(int row) const { return m_price[row]; }
    QCheckBox *giftBox(int row) const { return m_gift[row]; }
    QLineEdit *bookBox(int row) const { return m_book[row]; }
    QPushButton *saveItemsButton() const { return m_saveItems; }
    // discount rules
    DataGrid *ruleGrid() const { return m_ruleGrid; }
    QAction *ruleTool(const QString &key) const;
    EditPanel *rulePanel() const { return m_rulePanel; }
    QLineEdit *rateBox() const { return m_rate; }
    // 0 items, 1 room types, 2 hand-tag types
    QLineEdit *ruleNames(int i) const { return m_ruleNames[i]; }
    QPushButton *ruleChoose(int i) const { return m_ruleChoose[i]; }
    // pay ratios
    DataGrid *ratioGrid() const { return m_ratioGrid; }
    QAction *ratioTool(const QString &key) const;
    EditPanel *ratioPanel() const { return m_ratioPanel; }
    QLineEdit *ratioBox() const { return m_ratio; }
    QLineEdit *ratioNames() const { return m_ratioNames; }
    QPushButton *ratioChoose() const { return m_ratioChoose; }
    // points multipliers
    DataGrid *pointsGrid() const { return m_pointsGrid; }
    QAction *pointsTool(const QString &key) const;
    EditPanel *pointsPanel() const { return m_pointsPanel; }
    QComboBox *paymentBox() const { return m_payment; }
    QLineEdit *multiplierBox() const { return m_multiplier; }
    // the selection panel
    PickListPanel *selectionPanel() const { return m_pick; }

private:
    enum class CodeTarget { RuleItems, RuleRooms, RuleHands, RatioItems };
    QWidget *buildItemsTab();
    QWidget *buildRulesTab();
    QWidget *buildRatiosTab();
    QWidget *buildPointsTab();
    QToolBar *addToolBar(QWidget *page, QList<QAction *> &actions, std::function<void(const QString &)> handler);

    void loadItems();
    void saveItems();
    void loadRules();
    void buildRuleTexts();
    void ruleToolClicked(const QString &key);
    bool saveRule();
    void loadRatios();
    void buildRatioTexts();
    void ratioToolClicked(const QString &key);
    bool saveRatio();
    void loadPoints();
    void pointsToolClicked(const QString &key);
    bool savePoints();

    void openSelection(CodeTarget target);
    bool confirmSelection();
    QString nameListOf(CodeTarget target, const QString &codes) const;
    // writes one row of a tab's grid through its recordset (a new row when adding); a failure is
    // shown with the database's text and leaves the recordset as it was
    bool writeThrough(DataGrid *grid, EditPanel *panel, bool adding, const QList<QPair<QString, QVariant>> &values);
    // a panel box's number checked for its column (refused in the box's name), and what the column keeps
    Checked<QVariant> typedNumber(const QString &box, const QString &column, const QString &text);
    bool deleteRow(DataGrid *grid, const QString &table);
    int rowOfId(DataGrid *grid, qint64 id) const;

    QString m_code;
    QLabel *m_title;
    QTabWidget *m_tabs;

    QList<QString> m_itemCodes;   // by entry position; entry 0 "(无)"
    Recordset m_items;            // the type's rows as read
    QList<QVariant> m_lineIds;    // the stored row each screen row shows (Null: none)
    std::unique_ptr<RecordSave> m_itemsRecord;
    QComboBox *m_item[12];
    QLineEdit *m_qty[12];
    QLineEdit *m_price[12];
    QCheckBox *m_gift[12];
    QLineEdit *m_book[12];
    QPushButton *m_saveItems;

    DataGrid *m_ruleGrid;
    QList<QAction *> m_ruleTools;
    EditPanel *m_rulePanel;
    QLineEdit *m_rate;
    QLineEdit *m_ruleNames[3];
    QPushButton *m_ruleChoose[3];
    QString m_ruleLists[3];
    qint64 m_ruleKey = 0;

    DataGrid *m_ratioGrid;
    QList<QAction *> m_ratioTools;
    EditPanel *m_ratioPanel;
    QLineEdit *m_ratio;
    QLineEdit *m_ratioNames;
    QPushButton *m_ratioChoose;
    QString m_ratioList;
    qint64 m_ratioKey = 0;

    DataGrid *m_pointsGrid;
    QList<QAction *> m_pointsTools;
    EditPanel *m_pointsPanel;
    QComboBox *m_payment;
    QLineEdit *m_multiplier;
    QList<QString> m_paymentCodes;   // by entry position
    qint64 m_pointsKey = 0;

    PickListPanel *m_pick;
    CodeTarget m_pickTarget = CodeTarget::RuleItems;
};
