#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include <QHash>

class CardReadRequest;
class PhotoView;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The card editor: a card of the list that opened it registered to its holder ("Edit") or reported
// lost ("Remove"), stepping through the list's cards.
class frmCard_Edit : public FormWindow {
    Q_OBJECT
public:
    explicit frmCard_Edit(QWidget *parent = nullptr);

    QLineEdit *box(const QString &label) const { return m_boxes.value(label); }
    QComboBox *typeList() const { return m_type; }
    QComboBox *sexList() const { return m_sex; }
    QComboBox *reasonList() const { return m_reason; }
    QDateTimeEdit *startDate() const { return m_start; }
    QDateTimeEdit *endDate() const { return m_end; }
    QLineEdit *positionBox() const { return m_position; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *navButton(const QString &key) const { return m_nav.value(key); }
    PhotoView *photo() const { return m_photo; }
    CardReadRequest *request() const { return m_request; }
    // no other card holds the code (else the refusal is shown)
    bool codeIsFree(const QString &code);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void showCard();
    void navigate(const QString &key);
    void leaveReceiver();
    void leaveClient();
    void changePhoto();
    void showPhoto();
    void saveClicked();
    void saveCard();
    void registerLoss();

    QHash<QString, QLineEdit *> m_boxes;
    QComboBox *m_type, *m_sex, *m_reason;
    QDateTimeEdit *m_start, *m_end;
    QPlainTextEdit *m_explain;
    QLineEdit *m_position;
    QPushButton *m_save;
    QHash<QString, QPushButton *> m_nav;
    PhotoView *m_photo;
    CardReadRequest *m_request;
    QString m_mode;
    bool m_noTypes = false;
    std::unique_ptr<RecordSave> m_record;
};
