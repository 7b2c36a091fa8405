#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

// Every file the program writes replaces the older one whole or not at all. The new contents go to a
// file of their own in the same folder, held (flock) while they are written: without a name where the
// file system allows it, else under a name aside that is the program's own ("." and the file's name,
// ".backoffice-" and six letters or digits), which no user's file has; the next write in the folder
// removes what a writer killed meanwhile left there (a name aside nobody holds, older than any write
// going on), and nothing else. Every write is checked, the size on disk is held to what was written and
// the data are synced before the file takes the older one's place, with the older one's modes (where
// the file system keeps modes of its own, the modes it gives). Only a regular file is replaced: a
// folder, a device or a pipe of that name is refused. A path through symbolic links is followed as the
// kernel follows it with its link protection on: in a folder that users other than its owner may write
// (sticky or not), a link is followed only when it belongs to the writing user or to the folder's
// owner; another's is refused, naming it and its owner, and left as it is. On any failure the older
// file stays as it was, nothing new is left, and the error names the file and the reason in the
// manager's words ("磁盘已满", "文件夹不可写", "已有同名的文件夹", "文件名太长").
namespace SafeFile {

// The file as a stream, for a writer that writes as it goes (the PDF writer of a print):
//
//   SafeFile::Writer out(path);
//   if (!out.open(QIODevice::WriteOnly)) ... out.error()
//   ... write to &out; out.failed() says early that nothing will come of it ...
//   if (!out.commit()) ... out.error()
//
// Destroyed before commit(), it leaves the older file as it was.
class Writer : public QIODevice {
public:
    explicit Writer(const QString &path);
    ~Writer() override;
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // opens the file aside for writing (any mode is taken as WriteOnly)
    bool open(OpenMode mode = WriteOnly) override;
    // everything written is on disk: the file takes its name
    bool commit();
    // the file aside removed, the older file left as it was
    void discard();
    // a write failed already: commit() will fail
    bool failed() const;
    // why the file was not written, naming it (empty while nothing failed)
    QString error() const;
    // the file to be replaced
    QString path() const;
    // the name refusals give the file (the name the manager knows it by where it is reached through a
    // link); its path by default
    void setShownName(const QString &name);
    // a last check as the file is about to take its name: why it must not (the older file is then left as it
    // is, and error() says why), or nothing
    void setReplaceCheck(std::function<QString()> check);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// the bytes as the file's whole contents; false with *error set (naming the file) when they could
// not be written
bool write(const QString &path, const QByteArray &bytes, QString *error);

// The file changed in place: `change` gets its contents (none, `exists` false, when there is no file yet)
// and answers the new contents, which replace them as write() does; `refuse`, where given, says first
// why the contents found (none where there is no file) are not for this change (empty: they are), and
// the file is then left as it is. The contents are read as read() reads them, up to MaxSettingsBytes, and
// new contents past that bound, which no read would take again, are refused. The read, the change and the
// replacement hold a lock beside the file (its name and ".lock", removed after) that every other update of
// the file waits for, in this process or another, whoever made the lock file, so that no change is lost. A
// program that rewrites the file in place without the lock is not waited for: the contents read replace the
// file only while it is still that file with those contents and no program has it open to write; else it is
// read and changed again, a few times, and then refused ("文件正被其他程序改动，请稍后再试").
// A path through symbolic links is resolved as the kernel resolves it (with its link protection on, as
// above), and the file is locked, read and replaced where it lies. A lock that cannot be had (a lock file that is a link, a folder, a pipe or
// another file, one that stays closed to this user, or one held too long) refuses the change, and what
// stands at the lock's name is left as it is; a file that cannot be read whole is not replaced. False
// with *error set (naming the file as given, with the file it leads to, and the reason) when it was not
// written.
bool update(const QString &path, const std::function<QByteArray(const QByteArray &old, bool exists)> &change,
            QString *error, const std::function<QString(const QByteArray &old)> &refuse = {});

// The most a settings file holds: real ones hold a few KB. A larger one (a sparse one of tens of GB, a
// file of the system's, which tells no size) is read no further and gives no contents.
constexpr qint64 MaxSettingsBytes = 4 * 1024 * 1024;

// A settings file's whole contents, read where its links lead (followed as a write follows them). It is
// opened only where it is a regular file that the program does not hold, and never waited on: a folder,
// a device, a pipe or a socket found there, even one swapped in as it is opened, is not read; nor is
// more than MaxSettingsBytes of it. True with the bytes, or with *exists false where there is no file;
// false with *why set to the reason in words (naming no file) where something stands there that gives
// no contents.
bool read(const QString &path, QByteArray *bytes, bool *exists, QString *why);

// The files the program itself holds: each embedded database it works on, with the -wal, -shm and
// -journal beside it. No read or write of this module opens or replaces one of them, since closing
// any descriptor of a file drops every lock the process holds on it. Known by device and inode where
// they exist, and through their folder, held open as a path, by name where they do not yet: they stay
// known when their folder or the database is renamed while open, and journals made after the open are
// known as they appear. A journal once found beside the database is known by device and inode until it
// is removed, so the database and its journals moved into another folder or renamed together stay
// known. The register is the program's own, read from no system table. Held while the object lives.
class Held {
public:
    explicit Held(const QString &database);
    ~Held();
    // the journals the connection has opened by now, known from here on wherever they are moved
    void learnJournals();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    quint64 m_id;
};
// whether the file a path names (its links already followed) is one the program holds
bool holds(const QString &file);
// what a write or a read of such a file is told
QString heldReason();

// what a system error number means to a manager writing a file ("磁盘已满", "文件夹不可写", ...), and
// reading one ("文件不可读", ...)
QString reason(int systemError);
QString readReason(int systemError);

// Tests: called with the path of every file about to be written. A system error number it answers
// (ENOSPC, EACCES, ...) makes the write fail as the disk or the folder would: a full disk after
// part of the contents, a folder as the file is opened; 0 lets it go on.
void setWriteHook(std::function<int(const QString &path)> hook);

// Tests: the file system of every folder written as one without unnamed files (O_TMPFILE refused) or
// without a rename that keeps a taken name, or with modes of its own (fchmod answers chmodError: EPERM,
// EOPNOTSUPP, ...), and a call as each name aside is made (a lock's or a file's, before it takes its name)
enum class Aside { Lock, File };
struct FileSystemHook {
    bool noUnnamedFiles = false;
    bool noRenameNoReplace = false;   // a rename that keeps a taken name refused (EINVAL), as on FAT or a network folder
    int chmodError = 0;
    std::function<void(Aside, const QString &aside)> asideMade;
};
void setFileSystemHook(const FileSystemHook &hook);

}

// The folder of the files the program keeps beside itself (sys.ini, the photo working files): the
// program's own folder, unless a test moved them.
QString programFolder();
// Tests: another folder for them (empty: the program's own again)
void setProgramFolder(const QString &folder);
