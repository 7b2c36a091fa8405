/*
 * Switches Qt's built-in texts and the process-wide default locale to Chinese.
 */
#include "core/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installQtTranslation()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On failure `installed` stays null, so a later call tries again; on success the application
    // owns the translator.
    if (!t->load(u"qtbase_zh_CN"_s, dir) || !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    installed = t;
    return true;
}

void setChineseLocale()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}
