#pragma once
#include "core/ui/FormWindow.h"

class CardReadRequest;
class QLabel;
class QLineEdit;
class QPushButton;

// Card initialisation: the card read at the reader (or typed), what it still holds, and its return
// to blank with its history under an archive number.
class frmCard_Clear : public FormWindow {
    Q_OBJECT
public:
    explicit frmCard_Clear(QWidget *parent = nullptr);

    QLineEdit *cardBox() const { return m_card; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *itemsButton() const { return m_items; }
    // the panel's value under a caption ("状态：")
    QString panelValue(const QString &caption) const;
    CardReadRequest *request() const { return m_request; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void query();
    void clearPanel();
    void initialiseCard();
    void readerAnswer(const QString &code);

    QLineEdit *m_card = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_items = nullptr;
    QList<QLabel *> m_values;
    QStringList m_captions;
    CardReadRequest *m_request = nullptr;
};
