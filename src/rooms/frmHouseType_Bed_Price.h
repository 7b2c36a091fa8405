#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// The bed-fee item of one room type (FormParam = its code, FormParam2 = its name), or none.
class frmHouseType_Bed_Price : public FormWindow {
    Q_OBJECT
public:
    explicit frmHouseType_Bed_Price(QWidget *parent = nullptr);
    QComboBox *itemList() const { return m_combo; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void confirm();
    void showStored();
    QString m_houseType;
    QString m_stored;          // the bed-fee item found on opening, empty when none
    QStringList m_ids;         // item id of each line (line 0: none)
    QLabel *m_title;
    QComboBox *m_combo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::unique_ptr<RecordSave> m_record;
};
