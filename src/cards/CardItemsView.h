#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>

class DataGrid;

// A card's prepaid and gift items with, over them on demand, the use log of one item: opened by a
// double click or the row's "使用明细" button, hidden by a click on the items.
class CardItemsView : public QWidget {
    Q_OBJECT
public:
    explicit CardItemsView(QWidget *parent = nullptr);

    // the card whose log an item opens (read each time a log opens)
    void setLogCard(std::function<QString()> cardNo) { m_logCard = std::move(cardNo); }
    // the card's items (throws DbError); an empty number lists none
    void load(const QString &cardNo);
    void clear();
    void openLog();
    void hideLog();

    DataGrid *items() const { return m_items; }
    DataGrid *log() const { return m_log; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void loadNames();
    void placeLog();

    DataGrid *m_items;
    DataGrid *m_log;
    std::function<QString()> m_logCard;
    QElapsedTimer m_opened;   // since the last double click
};
