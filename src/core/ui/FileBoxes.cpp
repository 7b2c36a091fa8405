#include "core/ui/FileBoxes.h"
#include "core/data/DateForm.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>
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
    // Qt names folders and drives in English whatever the locale
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QStringLiteral("文件夹");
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

// a file box's sizes and dates in the program's language (Qt writes them in the system's), the date
// as every list shows one
class LocalFigures : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static constexpr int kSize = 1, kDate = 3;
    static QString dateText(const QDateTime &t) { return DateForm::of(t); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && files && (index.column() == kSize || index.column() == kDate)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kDate)
                return dateText(files->lastModified(source));
            return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

void localFigures(QFileDialog *box)
{
    if (box->proxyModel())
        return;
    box->setProxyModel(new LocalFigures(box));
    // the date column as wide as a date, so that none is cut
    if (auto *tree = box->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const int date = tree->fontMetrics().horizontalAdvance(LocalFigures::dateText(QDateTime(QDate(2000, 12, 28), QTime(20, 28))));
        tree->header()->resizeSection(LocalFigures::kDate, qMax(tree->header()->sectionSize(LocalFigures::kDate), date + 24));
    }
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
    if (auto *box = qobject_cast<QFileDialog *>(root))
        localFigures(box);
    for (QFileSystemModel *m : root->findChildren<QFileSystemModel *>())
        if (m->iconProvider() != &icons())
            m->setIconProvider(&icons());
}

}
