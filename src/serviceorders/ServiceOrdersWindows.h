#pragma once

// Registers the windows of the service-order queries and corrections with Windows (by class name).
void registerServiceOrdersWindows();
