#include "core/ui/ShowFileDialog.h"

#include "core/data/Database.h"
#include "core/ui/FileBoxes.h"
#include "core/ui/Messages.h"
#include "core/ui/OwnBoxes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
std::function<QString(const FileDialogRequest &)> &hook()
{
    static std::function<QString(const FileDialogRequest &)> h;
    return h;
}
}

void setFileDialogHook(std::function<QString(const FileDialogRequest &)> h)
{
    hook() = std::move(h);
}

QString fileDialogFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(u';', u' ').simplified();
        if (desc.contains(u'(' + patterns + u')'))
            out << desc;
        else
            out << desc + u" ("_s + patterns + u')';
    }
    return out.join(u";;"_s);
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget *owner, const FileDialogRequest &req)
{
    auto dlg = std::make_unique<QFileDialog>(owner, req.title, req.initialFolder, req.filter);
    dlg->setOption(QFileDialog::DontUseNativeDialog);
    FileBoxes::guard(dlg.get());   // before the folder's entries come in (they are taken as events)
    dlg->setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg->setFileMode(req.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!req.defaultExt.isEmpty())
        dlg->setDefaultSuffix(req.defaultExt);
    if (!req.initialName.isEmpty())
        dlg->selectFile(req.initialName);
    return dlg;
}

bool refusedAsDatabaseFile(QWidget *owner, const QString &path)
{
    if (!DBConn().isEmbeddedFile(path))
        return false;
    Messages::warning(owner, u"不能选择正在使用的数据库文件：%1"_s.arg(QDir::toNativeSeparators(path)));
    return true;
}

QString ShowFileDialog(QWidget *owner, bool save, const QString &title, const QString &filter,
                       const QString &initialName, const QString &defaultExt, const QString &initialFolder)
{
    const FileDialogRequest req{save, title, fileDialogFilter(filter), initialName, defaultExt, initialFolder, owner};
    QString path;
    if (hook()) {
        path = hook()(req);
    } else {
        const auto dlg = makeFileDialog(owner, req);
        if (OwnBoxes::exec(*dlg) == QDialog::Accepted && !dlg->selectedFiles().isEmpty())
            path = dlg->selectedFiles().constFirst();
    }
    // written or read by anything but SQLite, the database file would lose its locks or its rows
    return refusedAsDatabaseFile(owner, path) ? QString() : path;
}
