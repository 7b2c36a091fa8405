#pragma once
#include "TemplateItems.h"

#include "core/ui/FunctionWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The items a template grants (its ID in FormParam): a read-only grid of one category, written
// through the item panel. The top-up items carry an expiry and a use period and are written
// through the grid's recordset; frmCard_JFExchange_Template_Price is the same window for the
// points-exchange items, which are written with the operator and the server's time.
class frmCard_AC_Template_Price : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmCard_AC_Template_Price(QWidget *parent = nullptr)
        : frmCard_AC_Template_Price(TemplateItems::Kind::TopUp, parent) {}

    DataGrid *grid() const { return m_grid; }
    QLabel *titleLabel() const { return m_title; }
    QComboBox *categoryBox() const { return m_category; }
    EditPanel *panel() const { return m_panel; }
    QComboBox *itemBox() const { return m_item; }
    QCheckBox *giftBox() const { return m_gift; }
    QLineEdit *quantityBox() const { return m_qty; }
    QLineEdit *priceBox() const { return m_price; }
    QLineEdit *bookBox() const { return m_book; }
    QLineEdit *expiryBox() const { return m_expiry; }
    QComboBox *expiryUnitBox() const { return m_expiryUnit; }
    QRadioButton *periodOption(int i) const { return m_period[i]; }
    QLineEdit *periodCountBox() const { return m_periodCount; }

protected:
    frmCard_AC_Template_Price(TemplateItems::Kind kind, QWidget *parent);

private:
    bool topUp() const { return m_kind == TemplateItems::Kind::TopUp; }
    QString category() const;
    void loadCategory();
    void buildPeriodTexts();
    void openPanel(bool adding);
    bool save();
    bool saveTopUp(const TemplateItems::Input &in, const QString &code);
    bool savePointsExchange(const TemplateItems::Input &in, const QString &code);
    void deleteItem();

    TemplateItems::Kind m_kind;
    qint64 m_template = 0;
    qint64 m_editing = 0;            // 0 for a new item
    QStringList m_itemCodes;         // by entry position
    DataGrid *m_grid;
    QLabel *m_title = nullptr;
    QComboBox *m_category = nullptr;
    EditPanel *m_panel;
    QComboBox *m_item;
    QCheckBox *m_gift;
    QLineEdit *m_qty;
    QLineEdit *m_price;
    QLineEdit *m_book;
    QLineEdit *m_expiry = nullptr;
    QComboBox *m_expiryUnit = nullptr;
    QRadioButton *m_period[4] = {};
    QLineEdit *m_periodCount = nullptr;
};

class frmCard_JFExchange_Template_Price : public frmCard_AC_Template_Price {
    Q_OBJECT
public:
    explicit frmCard_JFExchange_Template_Price(QWidget *parent = nullptr)
        : frmCard_AC_Template_Price(TemplateItems::Kind::PointsExchange, parent) {}
};
