/*
 * Declares the call that registers the card-sharing windows by name.
 */
#pragma once

void registerCardSharingWindows();
