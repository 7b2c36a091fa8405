#include "core/data/SafeFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <cerrno>
#include <climits>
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

// The file a path names, its symbolic links followed (a relative target read from the link's folder),
// so that the file is locked, read and replaced where it lies; 0, or the system error (ELOOP for a
// circle of links)
int followLinks(const QString &path, QString *file)
{
    QString at = QFileInfo(path).absoluteFilePath();
    for (int links = 0;; ++links) {
        const QByteArray name = QFile::encodeName(at);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *file = at;
            return 0;
        }
        if (links == 40)
            return ELOOP;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno;
        target.truncate(n);
        const QString to = QFile::decodeName(target);
        at = QDir::isAbsolutePath(to) ? to : at.left(at.lastIndexOf(u'/') + 1) + to;
    }
}

// A lock beside the file (its name and ".lock") that every update of the file takes, in this process or
// another: an exclusive flock on the lock file, which its holder removes before it lets go (a waiter then
// finds the name on another file, or none, and tries again). A holder that dies lets go with it. The
// lock file is made for every user of the station to open, and one another user made is locked through
// a read-only descriptor where it may not be written. Only a regular file is a lock: a link, a folder or
// a pipe of that name is refused, and nothing is made or removed through it.
class FileLock {
public:
    explicit FileLock(const QString &path)
    {
        const QFileInfo info(path);
        QString base = info.fileName();
        while (base.size() > 1 && QFile::encodeName(base + u".lock"_s).size() > NAME_MAX)
            base.chop(1);
        m_path = QDir(info.absolutePath()).filePath(base + u".lock"_s);
        m_name = QFile::encodeName(m_path);
        const QDeadlineTimer deadline(10000);
        for (;;) {
            // O_NONBLOCK: a pipe of the name is opened without waiting for a writer, then refused
            constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
            int fd = ::open(m_name.constData(), O_RDWR | O_CREAT | Flags, 0666);
            if (fd < 0 && (errno == EACCES || errno == EPERM)) {
                const int refused = errno;
                fd = ::open(m_name.constData(), O_RDONLY | Flags);
                // none there: the folder takes no file; one there that this user may not even read
                if (fd < 0) {
                    fail(errno == ENOENT ? refused : errno, errno == ENOENT ? Folder : Unopened);
                    return;
                }
            }
            if (fd < 0) {
                const int e = errno;
                struct stat st {};
                const bool odd = ::lstat(m_name.constData(), &st) == 0 && (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode));
                fail(e, !odd ? Folder : S_ISLNK(st.st_mode) ? Link : Dir);
                return;
            }
            struct stat held {};
            if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
                const int e = errno;
                ::close(fd);
                fail(e, S_ISDIR(held.st_mode) ? Dir : NotFile);
                return;
            }
            // made by this user: open to every user of the station, whatever the umask
            if (held.st_uid == ::geteuid() && (held.st_mode & 0777) != 0666)
                (void)::fchmod(fd, 0666);
            while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                    const int e = errno == EINTR ? EWOULDBLOCK : errno;
                    ::close(fd);
                    fail(e, Folder);
                    return;
                }
                QThread::msleep(2);
            }
            struct stat named {};
            if (::lstat(m_name.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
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
        case Unopened: return u"锁文件 %1 不能打开：%2"_s.arg(lock, SafeFile::readReason(m_error));
        case Folder: break;
        }
        return SafeFile::reason(m_error);
    }

private:
    // what stands in the way: the folder (or the system: a full disk, the lock held too long), or the
    // lock file itself
    enum What { Folder, Link, Dir, NotFile, Unopened };
    void fail(int e, What what)
    {
        m_error = e;
        m_what = what;
    }
    QString m_path;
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
        const QString because = why.isEmpty() ? unfitReason(e) : why;
        // only a regular file is an older file left as it was (a folder or a device of that name is not)
        error = QFileInfo(path).isFile() ? u"不能写入文件 %1：%2，原有的文件未改动。"_s.arg(shownPath(path), because)
                                         : u"不能写入文件 %1：%2。"_s.arg(shownPath(path), because);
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

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    Writer out(path);
    const bool done = out.open() && out.write(bytes) == bytes.size() && out.commit();
    if (!done && error)
        *error = out.error();
    return done;
}

bool update(const QString &given, const std::function<QByteArray(const QByteArray &, bool)> &change, QString *error)
{
    const auto refused = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // a link is followed to the file: locked beside it, as every other writer through any link locks it
    QString path;
    if (const int e = followLinks(given, &path))
        return refused(u"不能写入文件 %1：%2。"_s.arg(shownPath(given), reason(e)));
    if (const int e = unfit(path))
        return refused(u"不能写入文件 %1：%2。"_s.arg(shownPath(path), unfitReason(e)));
    // never a change without the lock: a writer beside this one would lose it
    const FileLock lock(path);
    if (!lock.held()) {
        if (writeHook())
            (void)writeHook()(path);   // the write was tried: tests count it
        return refused(u"不能写入文件 %1：%2%3"_s.arg(shownPath(path), lock.reason(),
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
            return refused(u"不能读取文件 %1：%2，原有的文件未改动。"_s.arg(shownPath(path), readReason(e)));
    }
    return write(path, change(old, exists), error);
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
