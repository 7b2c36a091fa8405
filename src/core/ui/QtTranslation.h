#pragma once

// Qt's own Chinese texts for its standard dialogs and buttons (是/否, 确定, 取消), installed once into
// the running application. False when the translation file is missing (the buttons stay English).
bool installQtTranslation();
