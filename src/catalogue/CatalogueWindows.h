#pragma once

// Registers the windows of the service item catalogue with Windows (frmSet_Price opens from the
// menu item "设置消费项目").
void registerCatalogueWindows();
