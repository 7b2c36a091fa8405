#pragma once
#include "core/ui/FormWindow.h"

#include <QStringList>
#include <memory>

class Progress;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

// "发行优惠券": one batch of numbered coupons of one type with its validity.
class frmCoupon_Add : public FormWindow {
    Q_OBJECT
public:
    explicit frmCoupon_Add(QWidget *parent = nullptr);
    ~frmCoupon_Add() override;

    QLineEdit *startBox() const { return m_start; }
    QLineEdit *endBox() const { return m_end; }
    QLineEdit *countBox() const { return m_count; }
    QLineEdit *skipBox(int k) const { return m_skip[k]; }
    QComboBox *typeBox() const { return m_type; }
    QDateTimeEdit *startDate() const { return m_startDate; }
    QDateTimeEdit *endDate() const { return m_endDate; }
    QPushButton *confirmButton() const { return m_confirm; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void chooseType(int index);
    void proposeEndDate();
    void recount(bool enable);
    QStringList skips() const;
    // a number as typed, the blanks around it aside: a coupon's number holds none
    QString startNo() const;
    QString endNo() const;
    void confirm();

    QLineEdit *m_start, *m_end, *m_count;
    QLineEdit *m_skip[3];
    QComboBox *m_type;
    QDateTimeEdit *m_startDate, *m_endDate;
    QPushButton *m_confirm;
    std::unique_ptr<Progress> m_progress;
    QList<int> m_typeIds;   // TypeID of each entry of the type list
    int m_months = -1;      // ValidMonth of the type chosen last; -1 when it has none
};
