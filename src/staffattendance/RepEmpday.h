#pragma once
#include "staffattendance/PersonnelReportWindow.h"

// 查看并打印人事日报表: the personnel reports over a range of days.
class RepEmpday : public PersonnelReportWindow {
public:
    explicit RepEmpday(QWidget *parent = nullptr)
        : PersonnelReportWindow(Days, QStringLiteral("RepEmpday"), QStringLiteral("查看并打印人事日报表"), parent)
    {
    }
};
