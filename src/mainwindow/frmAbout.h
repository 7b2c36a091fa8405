#pragma once
#include <QDialog>

// The about box: the small background picture, two rules and "关闭".
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
};
