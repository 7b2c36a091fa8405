/*
 * Declares the single call that registers the salary windows' factories.
 */
#pragma once

void registerSalariesWindows();
