#pragma once
#include "clockstats/StatTemplate.h"
#include "core/ui/FormWindow.h"

#include <array>

class OverlayPanel;
class PickListPanel;
class QRadioButton;
class QToolBar;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One statistics template edited column by column: six pages of 27 rows over the 162 columns.
class frmEmp_SumZS_Template_List : public FormWindow {
    Q_OBJECT
public:
    static constexpr int kRows = 27;
    static constexpr int kPages = 6;

    explicit frmEmp_SumZS_Template_List(QWidget *parent = nullptr);

    // the controls of one row
    struct Row {
        QLabel *label;          // "M" and the column number
        QLineEdit *name;
        QCheckBox *print;
        QComboBox *kind;        // 按项目统计 / 按公式计算
        QComboBox *valueKind;   // 钟数 / 应收额 / 实收额
        QLabel *itemsLabel;
        QLineEdit *items;
        QPushButton *itemsButton;
        QComboBox *guestKind;   // 全部 / 散客 / 团体
        QLabel *kindsLabel;
        QLineEdit *kinds;
        QPushButton *kindsButton;
        QLabel *ruleLabel;
        QLineEdit *rule;
        QLabel *formulaLabel;
        QLineEdit *formula;
        QPushButton *formulaButton;
    };

    // the shown rows into the model (items and clock kinds never come from the rows)
    void StorePage();
    void ShowPage();
    void ShowColumn(int row, int column);
    int ColumnOfRow(int row) const;
    void choosePage(int page);
    void printTemplate();
    void save();
    void exportFile();
    void importFile();

    StatTemplateModel &model() { return m_model; }
    int shownPage() const { return m_shownPage; }
    const Row &row(int r) const { return m_rows[size_t(r)]; }
    QLineEdit *nameBox() const { return m_name; }
    QCheckBox *handGroupBox() const { return m_handGroup; }
    QLineEdit *minutesBox() const { return m_minutes; }
    QPushButton *pageButton(int page) const { return m_pageButtons[size_t(page)]; }
    QGroupBox *frame() const { return m_frame; }
    PickListPanel *pickPanel() const { return m_pick; }
    // the column toolbar of the M labels and the move panel
    QToolBar *columnToolbar() const { return m_toolbar; }
    int actionColumn() const { return m_actionColumn; }
    OverlayPanel *movePanel() const { return m_move; }
    QComboBox *moveTarget() const { return m_moveTarget; }
    QRadioButton *moveAfter() const { return m_moveAfter; }
    // a toolbar button by its position (1 to 5)
    void columnAction(int button);
    QPushButton *button(const QString &caption) const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildRow(int r);
    void follow(int r);          // visibility and colours of a row
    void openPick(int r, bool items);
    void acceptPick();
    void editFormula(int r);
    void hidePopup();
    void showToolbar(int r, QPoint at);
    void confirmMove();
    QString itemNames(const QString &list) const;
    QString kindNames(const QString &list) const;

    StatTemplateModel m_model;
    QString m_oldName;
    int m_shownPage = -1;
    int m_pickRow = -1, m_pickColumn = -1;
    bool m_pickItems = true;
    QStringList m_pickCodes;
    QLineEdit *m_name;
    QCheckBox *m_handGroup;
    QLineEdit *m_minutes;
    QGroupBox *m_frame;
    std::array<QPushButton *, kPages> m_pageButtons{};
    std::array<Row, kRows> m_rows{};
    PickListPanel *m_pick;
    QToolBar *m_toolbar = nullptr;
    int m_actionColumn = 0;
    OverlayPanel *m_move;
    QComboBox *m_moveTarget;
    QRadioButton *m_moveBefore;
    QRadioButton *m_moveAfter;
};
