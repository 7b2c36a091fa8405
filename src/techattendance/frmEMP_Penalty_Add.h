#pragma once
#include "techattendance/PenaltyRules.h"

#include "core/ui/FormWindow.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class DataGrid;
class OverlayPanel;

// One penalty or reward (PenaltyMode at load) of the book, or the handling result of an entry:
// FormParam holds its id. Answers "OK" in FormParam after a save.
class frmEMP_Penalty_Add : public FormWindow {
    Q_OBJECT
public:
    explicit frmEMP_Penalty_Add(const PenaltyRules::Book &book = PenaltyRules::technicianBook(), QWidget *parent = nullptr);

    qint64 recordId() const { return m_id; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *moneyBox() const { return m_money; }
    QLineEdit *scoreBox() const { return m_score; }
    QComboBox *reasonBox() const { return m_reason; }
    QComboBox *handlerBox() const { return m_handler; }
    QLineEdit *disposalBox() const { return m_disposal; }
    QDateTimeEdit *datePicker() const { return m_date; }
    QPushButton *okButton() const { return m_ok; }
    // the staff pick list (null when the book has none)
    QPushButton *pickButton() const { return m_pick; }
    OverlayPanel *pickPanel() const { return m_pickPanel; }
    DataGrid *pickGrid() const { return m_pickGrid; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void loadEntry();
    void confirm();
    void addPickList();

    const PenaltyRules::Book &m_book;
    int m_mode;
    qint64 m_id = 0;
    QLineEdit *m_code;
    QLineEdit *m_money;
    QLineEdit *m_score;
    QComboBox *m_reason;
    QComboBox *m_handler;
    QLineEdit *m_disposal;
    QDateTimeEdit *m_date;
    QPushButton *m_ok;
    QPushButton *m_pick = nullptr;
    OverlayPanel *m_pickPanel = nullptr;
    DataGrid *m_pickGrid = nullptr;
    QList<QWidget *> m_enterChain;
};
