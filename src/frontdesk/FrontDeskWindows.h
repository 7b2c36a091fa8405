#pragma once

// registers the front-desk query windows under their class names
void registerFrontDeskWindows();
