#pragma once

// registers the sales summary and contract customer windows by class name
void registerSalesReportsWindows();
