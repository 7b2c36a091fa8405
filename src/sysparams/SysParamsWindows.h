/*
 * Declares the one call that registers the parameter windows.
 */
#pragma once

void registerSysParamsWindows();
