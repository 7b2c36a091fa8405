#pragma once
#include "core/data/Recordset.h"
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The ladders of one item rate row (the rates window's current row): for each of the eight rate
// kinds the amounts of 0.5 to 15 clocks.
class frmEmpGongZi_PriceTC_NSet : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_PriceTC_NSet(QWidget *parent = nullptr);

    QRadioButton *kindButton(int k) const { return m_kinds.at(k); }
    QLineEdit *amountBox(int level) const { return m_boxes.at(level); }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *exitButton() const { return m_exit; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void selectKind(int k);
    void save();
    // writes the kind's ladder over what was read of it (null clears it)
    void write(const QString &column, const QVariant &text);
    void exitClicked();

    int m_row = 0;
    int m_kind = -1;
    Recordset m_read;   // the rate row as read with the kind shown
    std::unique_ptr<RecordSave> m_record;
    QList<QRadioButton *> m_kinds;
    QList<QLabel *> m_labels;
    QList<QLineEdit *> m_boxes;
    QPushButton *m_save = nullptr;
    QPushButton *m_exit = nullptr;
};
