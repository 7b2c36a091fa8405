#pragma once
#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

// The shared open / save file dialog. filter lists description and pattern pairs separated by "|"
// ("Excel 文件(*.xls)|*.xls|所有文件 (*.*)|*.*"). A save dialog asks before an existing file is
// replaced. Answers the chosen path, or an empty text when cancelled.
QString ShowFileDialog(QWidget *owner, bool save, const QString &title, const QString &filter,
                       const QString &initialName = QString(), const QString &defaultExt = QString(),
                       const QString &initialFolder = QString());

// Tests answer the dialog instead of the operator.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;       // in the dialog's own form ("Excel 文件(*.xls);;csv 文件(*.csv)")
    QString initialName;
    QString defaultExt;
    QString initialFolder;
    QWidget *owner = nullptr;
};
void setFileDialogHook(std::function<QString(const FileDialogRequest &)> hook);   // empty function: none

// the file box as ShowFileDialog shows it, not yet shown (the file-box census opens each one)
std::unique_ptr<QFileDialog> makeFileDialog(QWidget *owner, const FileDialogRequest &req);
// a path that names the open database file (or its log) is refused with a message: true
bool refusedAsDatabaseFile(QWidget *owner, const QString &path);

// "desc|pattern|desc|pattern" in the dialog's own filter form
QString fileDialogFilter(const QString &pipeFilter);
