#pragma once
#include "core/ui/FormWindow.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Registers one leave for the chosen technicians; answers "OK" in FormParam after a save.
class frmHoliday_Add : public FormWindow {
    Q_OBJECT
public:
    explicit frmHoliday_Add(QWidget *parent = nullptr);

    QLineEdit *codeBox() const { return m_code; }
    QPushButton *chooseButton() const { return m_choose; }
    QListWidget *list() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    QDateTimeEdit *startPicker() const { return m_start; }
    QDateTimeEdit *endPicker() const { return m_end; }
    QComboBox *reasonBox() const { return m_reason; }
    QLineEdit *daysBox() const { return m_days; }
    QComboBox *handlerBox() const { return m_handler; }
    QPlainTextEdit *remarkBox() const { return m_remark; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *note() const { return m_note; }

    static const QString Note;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void choose();
    void confirm();
    void showCount();
    QStringList chosenCodes() const;
    void showRefusal(const QString &message, bool warning);

    QLineEdit *m_code;
    QPushButton *m_choose;
    QListWidget *m_list;
    QLabel *m_count;
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QComboBox *m_reason;
    QLineEdit *m_days;
    QComboBox *m_handler;
    QPlainTextEdit *m_remark;
    QPushButton *m_ok;
    QLabel *m_note;
};
