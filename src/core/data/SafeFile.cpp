#include "core/data/SafeFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

std::function<int(const QString &)> &writeHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

QString &movedFolder()
{
    static QString folder;
    return folder;
}

// a full disk refuses bytes; any other error refuses the file itself
bool isFull(int e)
{
    return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

constexpr qint64 Chunk = 64 * 1024;   // bytes gathered before they are written

// what stands at the path where a file is to be replaced: 0 for a regular file or nothing yet, else the
// system error of the refusal (EISDIR for a folder, ENAMETOOLONG, ...), NotRegular for anything else
// (a device, a pipe, a socket), which is never replaced
constexpr int NotRegular = -1;
int unfit(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : NotRegular;
}

QString unfitReason(int e)
{
    return e == NotRegular ? u"已有同名的设备或管道，不是普通文件"_s : SafeFile::reason(e);
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// whether a refused replacement is the sticky bit's: a folder any user may write, in which a file of
// another user may not be replaced
bool stickyRefuses(const QString &path, int e)
{
    if ((e != EACCES && e != EPERM) || ::geteuid() == 0)
        return false;
    const QFileInfo info(path);
    struct stat folder {}, file {};
    return ::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) == 0 && (folder.st_mode & S_ISVTX)
        && folder.st_uid != ::geteuid() && ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) == 0
        && ::lstat(QFile::encodeName(path).constData(), &file) == 0 && file.st_uid != ::geteuid();
}

QString writeReason(const QString &path, int e)
{
    return stickyRefuses(path, e) ? u"文件夹设有粘滞位，不能替换其他用户的文件"_s : unfitReason(e);
}

QString realPath(const QString &path, int *error)
{
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real) {
        *error = errno;
        return QString();
    }
    const QString resolved = QFile::decodeName(real);
    ::free(real);
    *error = 0;
    return resolved;
}

// The file a path names as the kernel reaches it: the folder of each name resolved before a link in it
// is read, so that a link's ".." climbs from where the link really lies (through a folder link too);
// 0, or the system error (ELOOP for a circle of links)
int resolve(const QString &given, QString *file)
{
    QString at = QDir::isAbsolutePath(given) ? given : QDir::currentPath() + u'/' + given;
    for (int links = 0;; ++links) {
        const qsizetype slash = at.lastIndexOf(u'/');
        const QString name = at.mid(slash + 1);
        int e = 0;
        if (name.isEmpty() || name == u"."_s || name == u".."_s) {   // a folder
            *file = realPath(at, &e);
            return e;
        }
        const QString folder = realPath(slash > 0 ? at.left(slash) : u"/"_s, &e);
        if (e)
            return e;
        const QString full = (folder.endsWith(u'/') ? folder : folder + u'/') + name;
        const QByteArray encoded = QFile::encodeName(full);
        struct stat st {};
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *file = full;
            return 0;
        }
        if (links == 40)
            return ELOOP;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno;
        target.truncate(n);
        const QString to = QFile::decodeName(target);
        at = QDir::isAbsolutePath(to) ? to : (folder.endsWith(u'/') ? folder : folder + u'/') + to;
    }
}

// the file as the manager knows it: the name given, with the file it leads to where that differs
QString shownAs(const QString &given, const QString &file)
{
    const QString name = shownPath(given), real = shownPath(file);
    return name == real ? name : u"%1（链接到 %2）"_s.arg(name, real);
}

// A lock beside the file (its name and ".lock") that every update of the file takes, in this process or
// another: an exclusive flock on the lock file, which its holder removes before it lets go (a waiter then
// finds the name on another file, or none, and tries again). A holder that dies lets go with it. The
// lock file is made whole before it takes its name (open to every user of the station whatever the
// umask, and already held), so nobody meets it half made; one another user made is locked through a
// read-only descriptor where it may not be written. A file found at the name is a lock only when it is
// a regular empty file with one link, and it is never changed: a link, a folder, a pipe or another
// file of that name (a file linked there has other names) is refused without being opened, and nothing
// is made or removed through it.
class FileLock {
public:
    explicit FileLock(const QString &path)
    {
        const QFileInfo info(path);
        QString base = info.fileName();
        while (base.size() > 1 && QFile::encodeName(base + u".lock"_s).size() > NAME_MAX)
            base.chop(1);
        m_folder = QFile::encodeName(info.absolutePath());
        m_path = QDir(info.absolutePath()).filePath(base + u".lock"_s);
        m_name = QFile::encodeName(m_path);
        const QDeadlineTimer deadline(10000);
        for (;;) {
            // the name looked at through a descriptor that opens nothing (O_PATH): a file there that is no
            // lock (a station's database linked there) is never opened, so no lock the program holds on
            // it is dropped when the descriptor closes
            const int at = ::open(m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (at < 0 && errno == ENOENT) {
                const int fd = make();
                if (fd >= 0) {
                    m_fd = fd;
                    return;
                }
                if (errno == EEXIST)   // another writer's lock took the name first
                    continue;
                // none there: the folder takes no file
                fail(errno, Folder);
                return;
            }
            struct stat found {};
            if (at < 0 || ::fstat(at, &found) != 0) {
                fail(errno, Folder);
                if (at >= 0)
                    ::close(at);
                return;
            }
            if (!S_ISREG(found.st_mode) || found.st_nlink != 1 || found.st_size != 0) {
                ::close(at);
                if (S_ISREG(found.st_mode) && found.st_nlink == 0)   // removed by its holder meanwhile
                    continue;
                fail(0, S_ISLNK(found.st_mode) ? Link : S_ISDIR(found.st_mode) ? Dir : S_ISREG(found.st_mode) ? Foreign : NotFile);
                return;
            }
            const int fd = openAs(at);
            const int e = errno;
            ::close(at);
            if (fd < 0) {
                // another user's lock this user may not open yet (its maker is opening it to every user),
                // waited for as a held lock is; one that stays closed is in the way
                if ((e == EACCES || e == EPERM) && !deadline.hasExpired()) {
                    QThread::msleep(5);
                    continue;
                }
                if (e == ENOENT)   // removed meanwhile
                    continue;
                fail(e, e == EACCES || e == EPERM ? Unopened : Folder);
                return;
            }
            struct stat held {};
            if (::fstat(fd, &held) != 0 || held.st_dev != found.st_dev || held.st_ino != found.st_ino) {
                ::close(fd);   // another file took the name meanwhile: looked at again
                continue;
            }
            while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                    const int e = errno == EINTR ? EWOULDBLOCK : errno;
                    ::close(fd);
                    fail(e, Folder);
                    return;
                }
                QThread::msleep(2);
            }
            if (named(held)) {
                m_fd = fd;
                return;
            }
            ::close(fd);
        }
    }
    ~FileLock()
    {
        if (m_fd < 0)
            return;
        struct stat held {};
        if (::fstat(m_fd, &held) == 0 && named(held))
            ::unlink(m_name.constData());
        ::close(m_fd);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool held() const { return m_fd >= 0; }
    // why the lock was not had, in the manager's words
    QString reason() const
    {
        const QString lock = shownPath(m_path);
        switch (m_what) {
        case Link: return u"锁文件 %1 是链接，不是普通文件"_s.arg(lock);
        case Dir: return u"锁文件 %1 是文件夹，不是普通文件"_s.arg(lock);
        case NotFile: return u"锁文件 %1 是设备或管道，不是普通文件"_s.arg(lock);
        case Foreign:
            return u"锁文件 %1 另有链接或存有内容，不是本程序的锁文件（已原样保留，确认无用后可删除）"_s.arg(lock);
        case Unopened:
            return u"锁文件 %1 不能打开（%2），挡住了写入；没有其他程序在写这个文件时，可以删除这个锁文件"_s.arg(
                lock, SafeFile::readReason(m_error));
        case Folder: break;
        }
        return SafeFile::reason(m_error);
    }

private:
    // what stands in the way: the folder (or the system: a full disk, the lock held too long), or the
    // lock file itself
    enum What { Folder, Link, Dir, NotFile, Foreign, Unopened };
    // the lock found at the name (`at`, opened as a path), opened as that very file; read-only where this
    // user may not write it
    int openAs(int at) const
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(at);
        const bool proc = ::access("/proc/self/fd", X_OK) == 0;
        // without /proc, by its name (the caller checks it is the same file); O_NONBLOCK: a pipe that
        // took the name meanwhile is opened without waiting for a writer, then refused
        const QByteArray &name = proc ? self : m_name;
        const int flags = O_CLOEXEC | (proc ? 0 : O_NOFOLLOW | O_NONBLOCK);
        const int fd = ::open(name.constData(), O_RDWR | flags);
        if (fd >= 0 || (errno != EACCES && errno != EPERM))
            return fd;
        return ::open(name.constData(), O_RDONLY | flags);
    }
    // a new lock, open to every user and held before it takes the name; -1 with errno (EEXIST: the name
    // was taken meanwhile)
    int make() const
    {
        const auto failed = [](int fd) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        };
        int fd = ::open(m_folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (::fchmod(fd, 0666) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                return failed(fd);
            const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(fd);
            if (::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, m_name.constData(), AT_SYMLINK_FOLLOW) == 0)
                return fd;
            if (errno != ENOENT)   // without /proc, a name of its own below
                return failed(fd);
            ::close(fd);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return -1;
        }
        // a file system without unnamed files: made under a name of its own, moved to the lock's name only
        // while that is free
        QByteArray aside = m_folder + "/.lock.XXXXXX";
        fd = ::mkostemp(aside.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        int moved = ::fchmod(fd, 0666) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                        ? ::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, m_name.constData(), RENAME_NOREPLACE)
                        : -1;
        if (moved != 0 && errno == EINVAL)   // no move that keeps a taken name: linked, the name aside removed
            moved = ::link(aside.constData(), m_name.constData());
        const int e = errno;
        ::unlink(aside.constData());   // gone already where it was moved
        if (moved != 0) {
            errno = e;
            return failed(fd);
        }
        return fd;
    }
    // the name is still on this file
    bool named(const struct stat &held) const
    {
        struct stat at {};
        return ::lstat(m_name.constData(), &at) == 0 && held.st_dev == at.st_dev && held.st_ino == at.st_ino;
    }
    void fail(int e, What what)
    {
        m_error = e;
        m_what = what;
    }
    QString m_path;
    QByteArray m_folder;
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
    What m_what = Folder;
};

} // namespace

namespace SafeFile {

QString reason(int e)
{
    if (isFull(e))
        return u"磁盘已满"_s;
    switch (e) {
    case EACCES:
    case EPERM:
    case EROFS: return u"文件夹不可写"_s;
    case ENOENT:
    case ENOTDIR: return u"文件夹不存在"_s;
    case EISDIR: return u"已有同名的文件夹"_s;
    case ENAMETOOLONG: return u"文件名太长"_s;
    case EWOULDBLOCK: return u"文件正被其他程序写入，请稍后再试"_s;
    case EBUSY:
    case ETXTBSY: return u"文件正被使用"_s;
    case EMFILE:
    case ENFILE: return u"打开的文件过多"_s;
    case ELOOP: return u"文件的链接层数过多"_s;
    case EEXIST: return u"文件已存在"_s;
    case EINVAL: return u"文件名无效"_s;
    case ENXIO:
    case ENODEV: return u"设备不存在"_s;
    case 0:
    case EIO: return u"读写出错"_s;
    default: return u"系统错误（错误号 %1）"_s.arg(e);
    }
}

QString readReason(int e)
{
    return e == EACCES || e == EPERM ? u"文件不可读"_s : reason(e);
}

struct Writer::Private {
    QString path;
    QString shown;         // the name refusals give the file
    QSaveFile file;
    QByteArray pending;    // written by the caller, not yet to the file
    qint64 written = 0;    // bytes the file took
    int injected = 0;      // a test's full disk
    QString error;
    bool committed = false;
    explicit Private(const QString &p) : path(p), file(p) {}

    // the failure in the manager's words: the system error's meaning, or the program's own reason
    bool fail(int e, const QString &why = QString())
    {
        if (!error.isEmpty())
            return false;
        const QString because = why.isEmpty() ? writeReason(path, e) : why;
        const QString name = shown.isEmpty() ? shownPath(path) : shown;
        // only a regular file is an older file left as it was (a folder or a device of that name is not)
        error = QFileInfo(path).isFile() ? u"不能写入文件 %1：%2，原有的文件未改动。"_s.arg(name, because)
                                         : u"不能写入文件 %1：%2。"_s.arg(name, because);
        drop();
        return false;
    }
    // the file aside removed at once
    void drop()
    {
        if (file.isOpen()) {
            file.cancelWriting();
            file.commit();
        }
        pending.clear();
    }
    // what is gathered, to the file; every byte checked
    bool flush()
    {
        if (!error.isEmpty())
            return false;
        qint64 done = 0;
        while (done < pending.size()) {
            qint64 n = pending.size() - done;
            if (injected) {
                n /= 2;   // part of it reaches the disk, as on a disk that fills meanwhile
                if (n > 0)
                    file.write(pending.constData() + done, n);
                return fail(injected);
            }
            errno = 0;
            n = file.write(pending.constData() + done, n);
            if (n <= 0)
                return fail(errno ? errno : EIO);
            done += n;
            written += n;
        }
        pending.clear();
        return true;
    }
};

Writer::Writer(const QString &path) : d(std::make_unique<Private>(path)) {}

Writer::~Writer()
{
    if (isOpen() && !d->committed)
        discard();
}

bool Writer::open(OpenMode)
{
    d->error.clear();
    d->pending.clear();
    d->written = 0;
    d->committed = false;
    d->injected = writeHook() ? writeHook()(d->path) : 0;
    if (d->injected && !isFull(d->injected))
        return d->fail(d->injected);
    // a folder, a device or a pipe of that name, or a name too long: refused in words, never replaced
    if (const int e = unfit(d->path))
        return d->fail(e);
    errno = 0;
    // unbuffered: a failing write is seen at the write, not in a flush that closing would hide
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int e = errno;
        // the older file read-only in a folder that is writable: the file's own refusal
        const QFileInfo older(d->path);
        if (older.isFile() && !older.isWritable())
            return QFileInfo(older.absolutePath()).isWritable() ? d->fail(0, u"文件不可写"_s) : d->fail(e ? e : EACCES);
        return d->fail(e ? e : EIO);
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 Writer::writeData(const char *data, qint64 len)
{
    if (!d->error.isEmpty())
        return -1;
    d->pending.append(data, len);
    if (d->pending.size() >= Chunk && !d->flush())
        return -1;
    return len;
}

bool Writer::commit()
{
    if (!isOpen())
        return false;
    const auto closed = [this](bool ok) {
        QIODevice::close();
        return ok;
    };
    if (!d->flush())
        return closed(false);
    // every byte written is in the file: nothing of it was lost on the way
    struct stat st {};
    if (::fstat(d->file.handle(), &st) != 0)
        return closed(d->fail(errno));
    if (qint64(st.st_size) != d->written)
        return closed(d->fail(ENOSPC));
    // a full disk may only show when the data reach it
    if (::fsync(d->file.handle()) != 0)
        return closed(d->fail(errno));
    errno = 0;
    if (!d->file.commit())
        return closed(d->fail(errno ? errno : EIO));
    d->committed = true;
    return closed(true);
}

void Writer::discard()
{
    d->drop();
    QIODevice::close();
}

bool Writer::failed() const
{
    return !d->error.isEmpty();
}

QString Writer::error() const
{
    return d->error;
}

QString Writer::path() const
{
    return d->path;
}

void Writer::setShownName(const QString &name)
{
    d->shown = name;
}

namespace {

bool writeShown(const QString &path, const QString &shown, const QByteArray &bytes, QString *error)
{
    Writer out(path);
    out.setShownName(shown);
    const bool done = out.open() && out.write(bytes) == bytes.size() && out.commit();
    if (!done && error)
        *error = out.error();
    return done;
}

}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeShown(path, QString(), bytes, error);
}

bool update(const QString &given, const std::function<QByteArray(const QByteArray &, bool)> &change, QString *error)
{
    const auto refused = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // the file where the kernel reaches it, through any links: locked beside it, as every other writer
    // through any link locks it
    QString path;
    if (const int e = resolve(given, &path))
        return refused(u"不能写入文件 %1：%2。"_s.arg(shownPath(given), reason(e)));
    const QString shown = shownAs(given, path);
    if (const int e = unfit(path))
        return refused(u"不能写入文件 %1：%2。"_s.arg(shown, unfitReason(e)));
    // never a change without the lock: a writer beside this one would lose it
    const FileLock lock(path);
    if (!lock.held()) {
        if (writeHook())
            (void)writeHook()(path);   // the write was tried: tests count it
        return refused(u"不能写入文件 %1：%2%3"_s.arg(shown, lock.reason(),
                                                     QFileInfo(path).isFile() ? u"，原有的文件未改动。"_s : u"。"_s));
    }
    QByteArray old;
    bool exists = false;
    if (QFileInfo::exists(path)) {
        exists = true;
        QFile f(path);
        errno = 0;
        int e = 0;
        if (f.open(QIODevice::ReadOnly)) {
            old = f.readAll();
            if (f.error() != QFileDevice::NoError)
                e = errno ? errno : EIO;
        } else {
            e = errno ? errno : EIO;
        }
        // a file that cannot be read whole is never replaced by what little was read of it
        if (e)
            return refused(u"不能读取文件 %1：%2，原有的文件未改动。"_s.arg(shown, readReason(e)));
    }
    return writeShown(path, shown, change(old, exists), error);
}

void setWriteHook(std::function<int(const QString &)> hook)
{
    writeHook() = std::move(hook);
}

}

QString programFolder()
{
    return movedFolder().isEmpty() ? QCoreApplication::applicationDirPath() : movedFolder();
}

void setProgramFolder(const QString &folder)
{
    movedFolder() = folder;
}
