#pragma once

// Registers the checkout report windows with the Windows service.
void registerCheckoutReportsWindows();
