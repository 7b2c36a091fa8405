/*
 * Declares the call that registers the group windows by name.
 */
#pragma once

void registerGroupWindows();
