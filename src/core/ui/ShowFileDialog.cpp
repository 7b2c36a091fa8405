#include "core/ui/ShowFileDialog.h"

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

QString ShowFileDialog(QWidget *owner, bool save, const QString &title, const QString &filter,
                       const QString &initialName, const QString &defaultExt, const QString &initialFolder)
{
    FileDialogRequest req{save, title, fileDialogFilter(filter), initialName, defaultExt, initialFolder};
    if (hook())
        return hook()(req);

    QFileDialog dlg(owner, title, initialFolder, req.filter);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!defaultExt.isEmpty())
        dlg.setDefaultSuffix(defaultExt);
    if (!initialName.isEmpty())
        dlg.selectFile(initialName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}
