#pragma once

// Registers the windows of VIP card types and templates with Windows (by class name):
// frmCard_Type, frmCard_Type_Detail, frmCard_AC_Template, frmCard_AC_Template_Price,
// frmCard_JFExchange_Template, frmCard_JFExchange_Template_Price.
void registerCardTypesWindows();
