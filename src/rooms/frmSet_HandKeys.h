#pragma once
#include "core/ui/FunctionWindow.h"

class CardReadRequest;
class QFrame;
class QPushButton;

// The hand-tag register: tags with their type, card numbers and pause flag; card numbers are read
// from the card reader through the card-reader mailbox.
class frmSet_HandKeys : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_HandKeys(QWidget *parent = nullptr);

    static const QString RequestType;   // "手牌发卡"
    static QColor pausedColor();

    DataGrid *grid() const { return m_grid; }
    QFrame *cardPanel() const { return Picture1; }
    QPushButton *closeButton() const { return Command1; }
    CardReadRequest *cardRequest() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void openTypes();
    void printPreview();
    void beforeCellUpdate(GridCellUpdate &e);
    void startCardRead(int slot);
    void cardAnswered(const QString &code);
    void endCardRead();
    void placePanel();
    // the tag other than `handCode` that holds the card in one of `columns`; empty when none
    QString cardHolder(const QString &card, const QString &handCode) const;

    DataGrid *m_grid;
    OverlayPanel *Picture1;
    QPushButton *Command1;
    CardReadRequest *m_card;
    int m_slot = 0;
};
