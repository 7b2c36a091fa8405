#pragma once
#include "staffattendance/PersonnelReportWindow.h"

// 查看并打印人事月报表: the personnel reports over a range of months.
class RepEmp : public PersonnelReportWindow {
public:
    explicit RepEmp(QWidget *parent = nullptr)
        : PersonnelReportWindow(Months, QStringLiteral("RepEmp"), QStringLiteral("查看并打印人事月报表"), parent)
    {
    }
};
