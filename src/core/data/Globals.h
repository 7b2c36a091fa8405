#pragma once
#include "core/data/Recordset.h"

#include <QPointer>
#include <QString>
#include <QVariant>


// The process-wide state every window shares (the shared module's globals).
// Values start empty and keep the last value written; tests call reset() between cases.
struct Globals {
    // connection, operator and scratch texts (DBConn itself is Database::instance())
    QString DBConnString;
    QVariant RptConnect;
    QVariant SqlText;
    QString SqlString;
    Recordset SharedRecordset;
    QString QueryWhere;
    QVariantList QueryWhereParams;   // the bound values of the placeholders in QueryWhere
    QVariant LoginUserCode;
    QVariant LoginUserName;
    QString LoginRoleID;

    // window arguments and replies
    QVariant FormParam;
    QVariant FormParam2;
    QVariant ReportKind;
    short PenaltyMode = 0;
    int DialogOK = 0;
    QPointer<QObject> MainForm;   // the main window (a QWidget)

    // edit navigation
    Recordset EditRecordset;
    QVariant EditRecordCount;
    int EditRecordPos = 0;
    int EditRecordID = 0;

    // query-condition dialog, staff and salary windows
    QVariant FindFilter;
    QString FindFormula;
    QVariant FindTable;
    QVariant FindSortField;
    QString FindSortOrder;
    int SelItemIndex = 0;
    QVariant PrintSelection;
    QString PrintChoice;
    QString SalaryHandoffText;
    short SalaryListChanged = 0;
    QString StaffListFilter;
    int StaffListRowID = 0;

    // photo editor and other pairs of windows
    QString PhotoItemType;
    QString PhotoItemCode;
    short CameraOK = 0;
    int PriceTypeEditID = 0;
    int PackMasterID = 0;
    int ContractEditID = 0;
    short ContractSaved = 0;
    QString GroupPayBookingNo;

    // start-up settings (LoadSysParams)
    QVariant CfgWorkStart;
    QString CfgWorkEnd;
    QString CfgWorkHour;
    QVariant CfgTickSele;
    QString CfgTickMode;
    QVariant CfgTickCode;
    QVariant CfgEmpOld;
    QString CfgPhotoPath;
    QVariant CfgWorkKind;
    QVariant CfgSERWorkKind;
    QString CfgXiaoFeiTc;
    QVariant CfgXFPayMent1;
    QVariant CfgXFRecv1;
    QString CfgXFPayMent2;
    QString CfgXFRecv2;

    void reset() { *this = Globals(); }
};

Globals &g();
// the logged-in operator's code as text (the owner key of staging rows and the stamp of edited rows)
inline QString loginUser() { return g().LoginUserCode.toString(); }
