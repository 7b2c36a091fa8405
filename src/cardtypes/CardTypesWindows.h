#pragma once

// Registers the windows of VIP card types and templates with Windows (by class name):
// frmCard_Type, frmCard_Type_Detail.
void registerCardTypesWindows();
