#pragma once
#include "core/ui/FormWindow.h"

class CardItemsView;
class DataGrid;

// One card's prepaid and gift items with their use logs; the card number comes in FormParam.
class frmCard_Item : public FormWindow {
    Q_OBJECT
public:
    explicit frmCard_Item(QWidget *parent = nullptr);
    CardItemsView *itemsView() const { return m_view; }
    DataGrid *grid() const;

private:
    CardItemsView *m_view;
};
