#pragma once
#include "core/ui/FunctionWindow.h"

class QLineEdit;
class QPushButton;

// The items ordered automatically on a technician's and a guest's card swipe, per room type and
// job kind, and the longest interval allowed between the two swipes.
class frmSet_HouseType_Auto : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_HouseType_Auto(QWidget *parent = nullptr);

    static const QString MainItem;
    static const QString SubItem;

    DataGrid *grid() const { return TDBGrid1; }
    QLineEdit *intervalBox() const { return Text3; }
    QPushButton *saveButton() const { return Command1; }

private:
    void columnSetup();
    void saveInterval();
    void deleteRow();

    DataGrid *TDBGrid1;
    QLineEdit *Text3;
    QPushButton *Command1;
};
