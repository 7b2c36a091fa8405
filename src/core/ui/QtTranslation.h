#pragma once

// Qt's own Chinese texts for its standard dialogs and buttons (是/否, 确定, 取消), installed once into
// the running application. False when the translation file is missing (the buttons stay English).
bool installQtTranslation();

// The application's locale is Chinese (China) whatever the system's is, so that calendars, day and
// month names and Qt's own texts are Chinese. Set once at start-up, before the first window.
void setChineseLocale();
