#pragma once
#include "core/ui/FormWindow.h"

class CardItemsView;
class CardReadRequest;
class DataGrid;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One card at a glance: its information text, its items with their logs and its ledger, found by
// the number passed in FormParam, typed into the search box or read at the card reader.
class frmCard_Info : public FormWindow {
    Q_OBJECT
public:
    explicit frmCard_Info(QWidget *parent = nullptr);

    void query();
    QString queriedCardNo() const { return m_queried; }

    QLineEdit *searchBox() const { return m_search; }
    QPushButton *searchButton() const { return m_button; }
    QPlainTextEdit *infoText() const { return m_info; }
    CardItemsView *itemsView() const { return m_items; }
    DataGrid *ledger() const { return m_ledger; }
    CardReadRequest *request() const { return m_request; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void clearCardInfo();
    void loadCardLists(bool clear);
    void readerAnswer(const QString &code);
    void notFound();

    QLineEdit *m_search;
    QPushButton *m_button;
    QPlainTextEdit *m_info = nullptr;
    CardItemsView *m_items;
    DataGrid *m_ledger;
    CardReadRequest *m_request;
    QString m_queried;
};
