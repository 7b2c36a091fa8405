#pragma once

// Registers the base-code windows of the catalogue with Windows: item classes, preparation
// methods and their classes, payment methods, time-band prices, job kinds and clock kinds.
void registerCatalogueBaseWindows();
