#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include "core/ui/OptionalDateEdit.h"

class CardNumberBox;
class CardReadRequest;
class DbError;
class PersonRegisters;
class PhotoView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

// The technician editor: one technician's whole record, moving through the list it was opened
// from; a new instance per use, modal. The mode word comes in FormParam.
class frmEmp_Edit : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmp_Edit(QWidget *parent = nullptr);

    QString mode() const { return m_mode; }
    void showRecord();
    // the boxes into the current row of the editor's rows (not the database); throws DbError
    void storeRecord();
    bool checkRequiredEntries();
    void clearEntries(const QString &code);
    void startNewRecord();
    bool showPhoto(const QString &code);
    void acceptCardNumber(const QString &card);
    // the save button in the window's mode, and the cancel button
    void save();
    void cancelEdit();

    QLineEdit *box(const QString &label) const;
    QComboBox *sexBox() const { return m_sex; }
    QComboBox *jobBox() const { return m_job; }
    QComboBox *rollBox() const { return m_roll; }
    QComboBox *departBox() const { return m_depart; }
    QComboBox *reasonBox() const { return m_reason; }
    OptionalDateEdit *birthBox() const { return m_birth; }
    OptionalDateEdit *entryBox() const { return m_entry; }
    QLineEdit *leaveBox() const { return m_leave; }
    QLineEdit *positionBox() const { return m_position; }
    QToolButton *navButton(const QString &key) const;
    QWidget *navigationBar() const { return m_nav; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *photoButton() const { return m_photoButton; }
    QPushButton *clearCardButton() const { return m_clearCard; }
    QGroupBox *recordFrame() const { return m_record; }
    QGroupBox *leavingFrame() const { return m_leaving; }
    QTabWidget *tabs() const { return m_tabs; }
    PhotoView *photo() const { return m_photo; }
    PersonRegisters *registers() const { return m_registers; }
    CardReadRequest *cardRequest() const;
    QString loadedName() const { return m_loadedName; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *addText(QGridLayout *grid, int row, int col, const QString &label, int span = 1);
    void place(QGridLayout *grid, int row, int col, const QString &label, QWidget *box, int span = 1);
    void loadLists();
    void applyMode();
    void navigate(const QString &key);
    void writePosition();
    void clearCard();
    void changePhoto();
    void moveOn(QWidget *from);
    void tabChanged(int index);
    void saveLeaving();
    void saveRecord(bool adding);
    void saveReEntry();
    // the save's error message, the editor left open
    void saveFailed(const DbError &e);
    // a check refused: its message titled "错误", the cursor to its box
    void refused(const Refusal &r);

    QTabWidget *m_tabs = nullptr;
    QGroupBox *m_record = nullptr;
    QGroupBox *m_leaving = nullptr;
    QHash<QString, QLineEdit *> m_texts;
    QComboBox *m_sex = nullptr;
    QComboBox *m_job = nullptr;
    QComboBox *m_roll = nullptr;
    QComboBox *m_depart = nullptr;
    QComboBox *m_reason = nullptr;
    OptionalDateEdit *m_birth = nullptr;
    OptionalDateEdit *m_entry = nullptr;
    QLineEdit *m_leave = nullptr;
    QLineEdit *m_position = nullptr;
    QWidget *m_nav = nullptr;
    QHash<QString, QToolButton *> m_navButtons;
    QPushButton *m_new = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_photoButton = nullptr;
    QPushButton *m_clearCard = nullptr;
    PhotoView *m_photo = nullptr;
    PersonRegisters *m_registers = nullptr;
    CardNumberBox *m_cardBox = nullptr;
    QList<QVariant> m_rollIds;     // by the shift-group box's entry; entry 0 is the blank one
    QString m_mode;
    QString m_loadedName;
    bool m_activated = false;
    std::unique_ptr<RecordSave> m_saving;
};
