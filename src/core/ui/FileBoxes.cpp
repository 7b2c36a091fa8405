#include "core/ui/FileBoxes.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QWidget>

namespace {

// the type and icon of a file by its name; folders and drives as Qt tells them (no file is read)
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return m_plain.icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return m_plain.icon(info.isDir() ? Folder : File);
        const QMimeType mime = byName(info);
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), m_plain.icon(File)));
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QAbstractFileIconProvider::type(info);
        const QMimeType mime = byName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType byName(const QFileInfo &info) const
    {
        const QList<QMimeType> types = m_mime.mimeTypesForFileName(info.fileName());
        return types.isEmpty() ? m_mime.mimeTypeForName(QStringLiteral("application/octet-stream")) : types.constFirst();
    }
    QFileIconProvider m_plain;
    QMimeDatabase m_mime;
};

NameOnlyIcons &icons()
{
    static NameOnlyIcons p;
    return p;
}

// a window about to show gets the provider on its folder models (a box Qt makes itself, as the print
// dialog's own "browse" box)
class BoxWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            FileBoxes::guard(o);
        return false;
    }
};

}

namespace FileBoxes {

void install(QObject *application)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    application->installEventFilter(new BoxWatch(application));
}

void guard(QObject *root)
{
    for (QFileSystemModel *m : root->findChildren<QFileSystemModel *>())
        if (m->iconProvider() != &icons())
            m->setIconProvider(&icons());
}

}
