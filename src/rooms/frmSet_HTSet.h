#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"
#include "RoundingRules.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

// How timed room charges are rounded: two thresholds, the minimum unit, hours or minutes.
class frmSet_HTSet : public FormWindow {
    Q_OBJECT
public:
    explicit frmSet_HTSet(QWidget *parent = nullptr);
    QLineEdit *box(int i) const { return m_box[i]; }
    QRadioButton *byHour() const { return m_byHour; }
    QRadioButton *byMinute() const { return m_byMinute; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *exitButton() const { return m_exit; }

protected:
    bool event(QEvent *e) override;

private:
    void applyOption();
    void showStored();
    void save();
    RoundingRules::Values m_read;
    std::unique_ptr<RecordSave> m_record;
    QLineEdit *m_box[3];
    QRadioButton *m_byHour;
    QRadioButton *m_byMinute;
    QPushButton *m_save;
    QPushButton *m_exit;
};
