#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include <QHash>

class CardNumberBox;
class OptionalDateEdit;
class PhotoView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// The staff record editor: one S_Employee row added, edited, viewed or given its leaving, moving
// through the staff list's rows. Opened modally by the staff list with the mode word in FormParam,
// the list's clone in EditRecordset and its filter in StaffListFilter ("0" for none); it leaves the
// id of the record it last showed in StaffListRowID.
class A_EmpEnter : public FormWindow {
    Q_OBJECT
public:
    explicit A_EmpEnter(QWidget *parent = nullptr);

    QString mode() const { return m_mode; }
    // boxes by their label's caption without the colon ("编号", "部门名称", "出生日期", ...)
    QWidget *field(const QString &label) const { return m_fields.value(label); }
    QLineEdit *text(const QString &label) const;
    QComboBox *combo(const QString &label) const;
    OptionalDateEdit *date(const QString &label) const;
    QPlainTextEdit *remarks() const { return m_other; }
    QLineEdit *ageBox() const { return m_age; }
    QLineEdit *leaveBox() const { return m_leaveDate; }
    QCheckBox *freeBox() const { return m_free; }
    QLabel *fingerLabel() const { return m_finger; }
    CardNumberBox *cardBox() const { return m_card; }
    QPushButton *clearCardButton() const { return m_clearCard; }
    PhotoView *picture() const { return m_picture; }
    QLineEdit *pictureBox() const { return m_photoPath; }
    QGroupBox *personGroup() const { return m_person; }
    QGroupBox *leaveGroup() const { return m_leave; }
    QGroupBox *addressGroup() const { return m_address; }
    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *positionBox() const { return m_position; }
    QWidget *navigationBar() const { return m_nav; }
    QToolButton *navButton(const QString &key) const { return m_navButtons.value(key); }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // the record of the clone's current row into the boxes
    void loadRecord();
    // empties the boxes for a new record proposed after `seed`
    void prepareNew(const QString &seed);
    void navigate(const QString &key);
    void save();
    void cancel();
    // double-click on the picture: the file dialog, then the chosen picture
    void choosePicture();
    // a chosen picture file: drawn and its path kept, or both emptied when it is no picture
    void takePicture(const QString &path);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    enum Kind { Text, Choice, Typed, Date };
    void place(QGridLayout *grid, int row, int col, const QString &label, QWidget *box, int span = 1);
    QWidget *addBox(QGridLayout *grid, int row, int col, const QString &label, Kind kind, int span = 1);
    void fillLists();
    void applyMode();
    void writePosition();
    void showAge();
    void tabClicked(int index);
    void saveLeaving();
    void saveEntry();
    // the columns of the personal-data or the address group into the clone's current row
    void storeColumns(bool personal, bool adding);
    void refused(const Refusal &r);
    void reply();

    QTabWidget *m_tabs = nullptr;
    QGroupBox *m_person = nullptr;
    QGroupBox *m_leave = nullptr;
    QGroupBox *m_address = nullptr;
    QHash<QString, QWidget *> m_fields;
    QLineEdit *m_age = nullptr;
    QLineEdit *m_leaveDate = nullptr;
    QCheckBox *m_free = nullptr;
    QLabel *m_finger = nullptr;
    QPlainTextEdit *m_other = nullptr;
    CardNumberBox *m_card = nullptr;
    QPushButton *m_clearCard = nullptr;
    PhotoView *m_picture = nullptr;
    QLineEdit *m_photoPath = nullptr;
    QLineEdit *m_position = nullptr;
    QWidget *m_nav = nullptr;
    QHash<QString, QToolButton *> m_navButtons;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_mode;
    QString m_filter;
    QString m_seed;
    bool m_closeOnShow = false;
    bool m_replied = false;
    std::unique_ptr<RecordSave> m_record;
};
