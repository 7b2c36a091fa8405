#pragma once
#include "core/data/Recordset.h"
#include "core/ui/RecordSave.h"
#include "core/ui/FormWindow.h"

class CardReadRequest;
class ClockPricePanel;
class DataGrid;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

// The booking editor: the booking's header, its item prices with their clock-count prices, the
// copy of a price template, and its hand tags. FormParam carries the booking number ("" for a new
// booking) and holds the number of the booking last saved when the window closes.
class frmGroup_Booking_Add : public FormWindow {
    Q_OBJECT
public:
    explicit frmGroup_Booking_Add(QWidget *parent = nullptr);

    QString bookingNo() const;
    DataGrid *items() const { return m_items; }
    DataGrid *tags() const { return m_tags; }
    ClockPricePanel *clockPanel() const { return m_clock; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *templateButton() const { return m_fromTemplate; }
    QComboBox *templateBox() const { return m_template; }
    QCheckBox *clearAllBox() const { return m_clearAll; }
    QDateTimeEdit *arrival() const { return m_arrival; }

    void save();
    void addFromTemplate();
    CardReadRequest *cardRequest() const { return m_card; }
    // the tag bound to a card read for this booking
    void AddTagFromCard(const QString &cardNo);
    // the 删除 button of the current tag row; the clear-all box
    void removeTag();
    void clearAllTags();

private:
    void loadBooking(const QString &no);
    void LoadBookingDetails();
    void PostTagIssueRequest();
    void openClockPanel();
    void reloadTags();
    void countTags();
    void checkTypedTag(struct GridCellUpdate &e);

    QLineEdit *m_no;
    QComboBox *m_group;
    Recordset m_read;                        // the booking as read
    std::unique_ptr<RecordSave> m_record;
    QDateTimeEdit *m_arrival;
    QLineEdit *m_guestNum, *m_guideNum, *m_szNum, *m_hint[3], *m_guideName, *m_tel, *m_remark;
    QPushButton *m_save;
    QComboBox *m_template;
    QPushButton *m_fromTemplate;
    QCheckBox *m_clearAll;
    DataGrid *m_items;
    DataGrid *m_tags;
    ClockPricePanel *m_clock;
    CardReadRequest *m_card;
};
