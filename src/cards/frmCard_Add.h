#pragma once
#include "core/ui/FormWindow.h"

#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Batch creation of blank cards over a card-number range, of one type with its validity and items.
class frmCard_Add : public FormWindow {
    Q_OBJECT
public:
    explicit frmCard_Add(QWidget *parent = nullptr);

    QLineEdit *startBox() const { return m_start; }
    QLineEdit *endBox() const { return m_end; }
    QLineEdit *countBox() const { return m_count; }
    QLineEdit *amountBox() const { return m_amount; }
    QLineEdit *skipBox(int k) const { return m_skip[k]; }
    QComboBox *typeBox() const { return m_type; }
    QDateTimeEdit *startDate() const { return m_startDate; }
    QDateTimeEdit *endDate() const { return m_endDate; }
    QPushButton *confirmButton() const { return m_confirm; }

    QProgressBar *progressBar() const { return m_bar; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void chooseType(int index);
    void proposeEndDate();
    void recount(bool enable);
    QStringList skips() const;
    void confirm();

    QLineEdit *m_start, *m_end, *m_count, *m_amount;
    QLineEdit *m_skip[3];
    QComboBox *m_type;
    QDateTimeEdit *m_startDate, *m_endDate;
    QPushButton *m_confirm;
    QProgressBar *m_bar;
    QStringList m_typeCodes;
    QString m_typeCode;
    int m_months = -1;   // the chosen type's ValiMonth; -1 when it has none
    bool m_running = false;
};
