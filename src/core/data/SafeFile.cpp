#include "core/data/SafeFile.h"
#include "core/data/SafeFileAsRead_p.h"
#include "core/data/SafeFileHeld_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;
using SafeFile::detail::heldByIdentity;
using SafeFile::detail::heldByName;

namespace {

std::function<int(const QString &)> &writeHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

SafeFile::FileSystemHook &fileSystemHook()
{
    static SafeFile::FileSystemHook hook;
    return hook;
}

int changeMode(int fd, mode_t mode)
{
    if (const int e = fileSystemHook().chmodError) {
        errno = e;
        return -1;
    }
    return ::fchmod(fd, mode);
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

// the name of a user of the station (the number where the station knows no name)
QString userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QFile::decodeName(found->pw_name);
    return QString::number(uid);
}

// Whether a link is followed as the kernel follows it with its link protection on: in a folder that users
// other than its owner may write (sticky or not), only a link of the writing user or of the folder's owner
bool mayFollow(const struct stat &link, const struct stat &folder)
{
    return !(folder.st_mode & (S_IWGRP | S_IWOTH)) || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// where a path leads
struct Reached {
    QString file;      // the file, every link on the way followed
    int error = 0;     // the system error where the path leads nowhere (ELOOP for a circle of links)
    QString refused;   // a link on the way not followed, in words naming it and its owner
};

// The file a path names as the kernel reaches it, one name at a time: a link's ".." climbs from where
// the link really lies (through a folder link too), and every link on the way, in the path or in a
// link's target, is followed only where mayFollow() lets it
Reached reach(const QString &given)
{
    Reached r;
    QStringList names = (QDir::isAbsolutePath(given) ? given : QDir::currentPath() + u'/' + given).split(u'/');
    QString at = u"/"_s;   // reached so far: a folder without links
    const auto in = [](const QString &folder, const QString &name) {
        return (folder.endsWith(u'/') ? folder : folder + u'/') + name;
    };
    int links = 0;
    while (!names.isEmpty()) {
        const QString name = names.takeFirst();
        if (name.isEmpty() || name == u"."_s)
            continue;
        if (name == u".."_s) {
            at = at == u"/"_s ? at : QFileInfo(at).path();
            continue;
        }
        const QString next = in(at, name);
        const QByteArray encoded = QFile::encodeName(next);
        struct stat st {};
        if (::lstat(encoded.constData(), &st) != 0) {
            if (names.isEmpty()) {   // the file itself: what stands in the way is said where it is written
                r.file = next;
                return r;
            }
            r.error = errno;
            return r;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!names.isEmpty() && !S_ISDIR(st.st_mode)) {
                r.error = ENOTDIR;
                return r;
            }
            at = next;
            continue;
        }
        struct stat folder {};
        if (::stat(QFile::encodeName(at).constData(), &folder) != 0) {
            r.error = errno;
            return r;
        }
        if (!mayFollow(st, folder)) {
            r.refused = u"链接 %1 属于用户 %2，它所在的文件夹其他用户也能写入，不跟随这个链接（已原样保留）"_s.arg(
                shownPath(next), userName(st.st_uid));
            return r;
        }
        if (++links > 40) {
            r.error = ELOOP;
            return r;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (n < 0) {
            r.error = errno;
            return r;
        }
        target.truncate(n);
        const QString to = QFile::decodeName(target);
        if (QDir::isAbsolutePath(to))
            at = u"/"_s;
        names = to.split(u'/') + names;
    }
    r.file = at;
    return r;
}

// the file as the manager knows it: the name given, with the file it leads to where that differs
QString shownAs(const QString &given, const QString &file)
{
    const QString name = shownPath(given), real = shownPath(file);
    return name == real ? name : u"%1（链接到 %2）"_s.arg(name, real);
}

// Names aside: where a file is made before it takes its name, when the file system has no unnamed
// files ("." and the name it is made for, the program's tag and six random letters and digits, which no
// user's file has). Each is held (flock) from the moment it is made until it takes its name or is
// removed, so that what a writer killed meanwhile left is known by nobody holding it.
constexpr QByteArrayView AsideTag = ".backoffice-";
constexpr int AsideRandom = 6;
constexpr qint64 StaleAfterMs = 3000;   // longer than any writer takes from making a name aside to holding it

bool isAside(QByteArrayView name)
{
    const qsizetype tagAt = name.size() - AsideRandom - AsideTag.size();
    if (tagAt < 2 || name.front() != '.' || name.sliced(tagAt, AsideTag.size()) != AsideTag)
        return false;
    for (const char c : name.last(AsideRandom))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// a name aside for `name` in the folder, not taken yet as far as chance goes
QByteArray asideName(const QByteArray &folder, QString name)
{
    while (name.size() > 1 && QFile::encodeName(name).size() + 1 + AsideTag.size() + AsideRandom > NAME_MAX)
        name.chop(1);
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray at = folder + "/." + QFile::encodeName(name) + AsideTag.toByteArray();
    for (int k = 0; k < AsideRandom; ++k)
        at += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
    return at;
}

// a new file under a name aside for `name` in the folder, open for writing and held; -1 with errno
int makeAside(const QByteArray &folder, const QString &name, mode_t mode, QByteArray *aside)
{
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray at = asideName(folder, name);
        const int fd = ::open(at.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0) {
            // held at once; a writer cleaning up that looks at it holds it no longer than a glance (a file
            // system without locks leaves it unheld, and a writer's own file is never old enough to be
            // taken for what a killed writer left while it is being made)
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            *aside = at;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// the file found at `name` (`at`: opened as a path, O_PATH), opened as that very file: through /proc
// where it is there, else by its name (the caller checks it is the same file; O_NONBLOCK: a pipe that
// took the name meanwhile is opened without waiting for a writer)
int reopen(int at, const QByteArray &name, int access)
{
    if (::access("/proc/self/fd", X_OK) == 0)
        return ::open(("/proc/self/fd/" + QByteArray::number(at)).constData(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    return ::open(name.constData(), access | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
}

qint64 ageMs(const struct timespec &then, const struct timespec &now)
{
    return (qint64(now.tv_sec) - qint64(then.tv_sec)) * 1000 + (qint64(now.tv_nsec) - qint64(then.tv_nsec)) / 1000000;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What writers of this program killed midway left in the folder: names aside of regular files with one
// link, changed last before any write now going on began and held by nobody, removed where this user
// may remove them. Anything else (a user's file, one held, one this user may not open) is left as it is.
void removeLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isAside(QByteArrayView(entry->d_name)))
            continue;
        const QByteArray name = folder + '/' + entry->d_name;
        const int at = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (at < 0)
            continue;
        struct stat found {};
        const bool candidate = ::fstat(at, &found) == 0 && S_ISREG(found.st_mode) && found.st_nlink == 1
                               && ageMs(found.st_mtim, now) >= StaleAfterMs && !heldByIdentity(found);
        if (!candidate) {
            ::close(at);
            continue;
        }
        const int fd = reopen(at, name, O_RDONLY);
        ::close(at);
        struct stat held {}, named {};
        if (fd >= 0 && ::fstat(fd, &held) == 0 && sameFile(held, found) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(name.constData(), &named) == 0 && sameFile(named, held))
            ::unlink(name.constData());
        if (fd >= 0)
            ::close(fd);
    }
    ::closedir(dir);
}

// fchmod where the file system has modes of its own (FAT, a network folder mounted for another owner):
// refused, and what it shows decides who may open the file
bool modesOfItsOwn(int e)
{
    return e == EPERM || e == EOPNOTSUPP;
}

// A lock beside the file (its name and ".lock") that every update of the file takes, in this process or
// another: an exclusive flock on the lock file, which its holder removes before it lets go (a waiter then
// finds the name on another file, or none, and tries again). A holder that dies lets go with it. The
// lock file is made whole before it takes its name (open to every user of the station whatever the
// umask where the file system has modes of ours, else as its own modes have it, and already held), so
// nobody meets it half made; one another user made is locked through a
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
                const int fd = make(deadline);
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
            if (heldByIdentity(found)) {   // never opened: closing it would drop the program's locks on it
                ::close(at);
                fail(0, Held);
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
                fail(e, e == EACCES || e == EPERM ? Unopened : Folder, found.st_uid);
                return;
            }
            struct stat held {};
            if (::fstat(fd, &held) != 0 || held.st_dev != found.st_dev || held.st_ino != found.st_ino) {
                ::close(fd);   // another file took the name meanwhile: looked at again
                continue;
            }
            if (!hold(fd, deadline)) {
                const int e = errno;
                ::close(fd);
                fail(e, Folder);
                return;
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
        // neither is provably left over (a live lock of this program is never either), so neither is
        // offered for deletion
        case Foreign: return u"锁文件 %1 另有链接或存有内容，不是本程序的锁文件（已原样保留）"_s.arg(lock);
        case Unopened:
            return u"锁文件 %1 属于用户 %2，不能打开（%3），挡住了写入（已原样保留）"_s.arg(
                lock, userName(m_owner), SafeFile::readReason(m_error));
        case Held: return u"锁文件 %1 是本程序正在使用的数据库文件（已原样保留）"_s.arg(lock);
        case Folder: break;
        }
        // refused in a folder this user may write: the file system's refusal, not the folder's
        if ((m_error == EACCES || m_error == EPERM) && ::access(m_folder.constData(), W_OK) == 0)
            return u"锁文件 %1 不能建立，文件系统拒绝了这个操作（错误号 %2）"_s.arg(lock).arg(m_error);
        return SafeFile::reason(m_error);
    }

private:
    // what stands in the way: the folder (or the system: a full disk, the lock held too long), or the
    // lock file itself
    enum What { Folder, Link, Dir, NotFile, Foreign, Unopened, Held };
    // the lock held (flock) once whoever holds it lets go, waiting no longer than the deadline; false
    // with errno (EWOULDBLOCK: held too long)
    static bool hold(int fd, const QDeadlineTimer &deadline)
    {
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                if (errno == EINTR)
                    errno = EWOULDBLOCK;
                return false;
            }
            QThread::msleep(2);
        }
        return true;
    }
    // the lock found at the name (`at`, opened as a path), opened as that very file; read-only where this
    // user may not write it
    int openAs(int at) const
    {
        const int fd = reopen(at, m_name, O_RDWR);
        if (fd >= 0 || (errno != EACCES && errno != EPERM))
            return fd;
        return reopen(at, m_name, O_RDONLY);
    }
    // opened to every user of the station whatever the umask (where the file system keeps modes of its
    // own, they decide who may open it)
    static bool openToEveryUser(int fd)
    {
        return changeMode(fd, 0666) == 0 || modesOfItsOwn(errno);
    }
    // a new lock, open to every user and held before it takes the name; -1 with errno (EEXIST: the name
    // was taken meanwhile)
    int make(const QDeadlineTimer &deadline) const
    {
        const auto failed = [](int fd) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        };
        const SafeFile::FileSystemHook &fs = fileSystemHook();
        int fd = -1;
        if (fs.noUnnamedFiles)
            errno = EOPNOTSUPP;
        else
            fd = ::open(m_folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (!openToEveryUser(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                return failed(fd);
            const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(fd);
            if (::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, m_name.constData(), AT_SYMLINK_FOLLOW) == 0)
                return fd;
            if (errno != ENOENT)   // without /proc, a name aside below
                return failed(fd);
            ::close(fd);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return -1;
        }
        // a file system without unnamed files: made under a name aside, moved to the lock's name only
        // while that is free
        QByteArray aside;
        fd = makeAside(m_folder, QFileInfo(m_path).fileName(), 0666, &aside);
        if (fd < 0)
            return -1;
        int moved = -1;
        if (openToEveryUser(fd)) {
            if (fs.asideMade)
                fs.asideMade(SafeFile::Aside::Lock, QFile::decodeName(aside));
            if (fs.noRenameNoReplace)
                errno = EINVAL;
            else
                moved = ::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, m_name.constData(), RENAME_NOREPLACE);
        }
        const int e = errno;
        ::unlink(aside.constData());   // gone already where it was moved
        if (moved == 0)
            return fd;
        ::close(fd);
        if (e == EINVAL)   // no move that keeps a taken name
            return makeAtName(deadline);
        // a name aside taken away meanwhile (by a writer that found it unheld): made again
        errno = e == ENOENT ? EEXIST : e;
        return -1;
    }
    // Where no move keeps a taken name: the lock made at its name (O_EXCL), then held as a lock found
    // there is, since another writer may find it and hold it first. It never has a second name, so no
    // writer meets a live lock it would take for another file; until it is open to every user, another
    // user waits for it as for one held.
    int makeAtName(const QDeadlineTimer &deadline) const
    {
        const int fd = ::open(m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        struct stat made {};
        if (!openToEveryUser(fd) || ::fstat(fd, &made) != 0 || !hold(fd, deadline)) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        if (named(made))
            return fd;
        // held first by another writer, which has let go and removed it: looked at again
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    // the name is still on this file
    bool named(const struct stat &held) const
    {
        struct stat at {};
        return ::lstat(m_name.constData(), &at) == 0 && held.st_dev == at.st_dev && held.st_ino == at.st_ino;
    }
    void fail(int e, What what, uid_t owner = 0)
    {
        m_error = e;
        m_what = what;
        m_owner = owner;
    }
    QString m_path;
    QByteArray m_folder;
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
    What m_what = Folder;
    uid_t m_owner = 0;   // whose the lock file is that could not be opened
};

// What a read found at a file its links lead to: its whole contents, nothing there, or why it was not
// read. It is looked at through a descriptor that opens nothing (O_PATH) and opened as that very file
// only where it is regular and not one the program holds: a pipe never keeps the read waiting, and no
// lock of the program's is dropped.
struct Found {
    enum Kind { Whole, Missing, Unfit, Held, TooLarge, Failed };
    Kind kind = Missing;
    int error = 0;   // Unfit: EISDIR, NotRegular or Changed; Failed: the system error
    QByteArray bytes;
    int fd = -1;     // the file read, still open for reading where the reader kept it
};
constexpr int Changed = -2;   // a link took the name as it was opened

QString foundReason(const Found &f)
{
    switch (f.kind) {
    case Found::Held: return SafeFile::heldReason();
    case Found::TooLarge:
        return u"文件太大（超过 %1 MB），不是设置文件"_s.arg(SafeFile::MaxSettingsBytes / (1024 * 1024));
    case Found::Unfit: return f.error == Changed ? SafeFile::detail::rewrittenMeanwhile() : unfitReason(f.error);
    case Found::Failed: return SafeFile::readReason(f.error);
    case Found::Whole:
    case Found::Missing: break;
    }
    return QString();
}

// (`keep`: the file read whole is left open for reading, in Found::fd)
Found readFile(const QString &file, bool keep = false)
{
    Found f;
    const auto failed = [&](Found::Kind kind, int e) {
        f.kind = kind;
        f.error = e;
        return f;
    };
    const QByteArray name = QFile::encodeName(file);
    if (heldByName(name))
        return failed(Found::Held, 0);
    const int at = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0)
        return errno == ENOENT ? f : failed(Found::Failed, errno);
    struct stat found {};
    if (::fstat(at, &found) != 0) {
        const int e = errno;
        ::close(at);
        return failed(Found::Failed, e);
    }
    if (!S_ISREG(found.st_mode) || heldByIdentity(found)) {
        ::close(at);
        if (S_ISREG(found.st_mode))
            return failed(Found::Held, 0);
        return failed(Found::Unfit, S_ISDIR(found.st_mode) ? EISDIR : S_ISLNK(found.st_mode) ? Changed : NotRegular);
    }
    const int fd = reopen(at, name, O_RDONLY);
    const int e = errno;
    ::close(at);
    if (fd < 0)
        return failed(Found::Failed, e);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !sameFile(opened, found)) {   // another file took the name (without /proc)
        ::close(fd);
        return failed(Found::Unfit, Changed);
    }
    // no further than the bound: a sparse file tells a size no memory holds, a file of /proc none at all
    if (opened.st_size > SafeFile::MaxSettingsBytes) {
        ::close(fd);
        return failed(Found::TooLarge, 0);
    }
    f.bytes.reserve(qsizetype(opened.st_size));
    char buffer[Chunk];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int readError = errno;
            ::close(fd);
            f.bytes.clear();
            return failed(Found::Failed, readError);
        }
        if (n == 0)
            break;
        f.bytes.append(buffer, n);
        if (f.bytes.size() > SafeFile::MaxSettingsBytes) {
            ::close(fd);
            f.bytes.clear();
            return failed(Found::TooLarge, 0);
        }
    }
    if (keep)
        f.fd = fd;
    else
        ::close(fd);
    f.kind = Found::Whole;
    return f;
}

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
    QString file;          // the file replaced: the path with every link followed
    QString shown;         // the name refusals give the file
    int fd = -1;           // the new contents
    QByteArray aside;      // their name aside (none while they have no name)
    QByteArray pending;    // written by the caller, not yet to the file
    qint64 written = 0;    // bytes the file took
    int injected = 0;      // a test's full disk
    QString error;
    bool committed = false;
    std::function<QString()> replaceCheck;
    explicit Private(const QString &p) : path(p) {}
    ~Private() { drop(); }

    // the failure in the manager's words: the system error's meaning, or the program's own reason
    bool fail(int e, const QString &why = QString())
    {
        if (!error.isEmpty())
            return false;
        const QString target = file.isEmpty() ? path : file;
        const QString because = why.isEmpty() ? writeReason(target, e) : why;
        const QString name = shown.isEmpty() ? shownPath(path) : shown;
        // only a regular file is an older file left as it was (a folder or a device of that name is not,
        // nor a file a link not followed leads to)
        error = !file.isEmpty() && QFileInfo(file).isFile() ? u"不能写入文件 %1：%2，原有的文件未改动。"_s.arg(name, because)
                                                            : u"不能写入文件 %1：%2。"_s.arg(name, because);
        drop();
        return false;
    }
    // the new contents removed at once, name aside and all
    void drop()
    {
        if (!aside.isEmpty())
            ::unlink(aside.constData());
        aside.clear();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        pending.clear();
    }
    // a file of its own for the new contents in the folder, held; unnamed where the file system allows it
    // (and /proc gives it a name when it is done)
    bool make(const QByteArray &folder, mode_t mode)
    {
        const SafeFile::FileSystemHook &fs = fileSystemHook();
        if (!fs.noUnnamedFiles && ::access("/proc/self/fd", X_OK) == 0) {
            fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
            if (fd >= 0) {
                while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
                }
                return true;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return fail(errno);
        }
        fd = makeAside(folder, QFileInfo(file).fileName(), mode, &aside);
        if (fd < 0)
            return fail(errno);
        if (fs.asideMade)
            fs.asideMade(SafeFile::Aside::File, QFile::decodeName(aside));
        return true;
    }
    // the unnamed file under a name aside, ready to take the file's name
    bool name(const QByteArray &folder)
    {
        const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(fd);
        for (int tries = 0; tries < 100; ++tries) {
            const QByteArray at = asideName(folder, QFileInfo(file).fileName());
            if (::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, at.constData(), AT_SYMLINK_FOLLOW) == 0) {
                aside = at;
                if (fileSystemHook().asideMade)
                    fileSystemHook().asideMade(SafeFile::Aside::File, QFile::decodeName(aside));
                return true;
            }
            if (errno != EEXIST)
                return fail(errno);
        }
        return fail(EEXIST);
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
                if (n > 0 && ::write(fd, pending.constData() + done, size_t(n)) < 0)
                    return fail(errno);
                return fail(injected);
            }
            n = ::write(fd, pending.constData() + done, size_t(n));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(n < 0 ? errno : EIO);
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
    d->drop();
    d->error.clear();
    d->written = 0;
    d->committed = false;
    d->file.clear();
    d->injected = writeHook() ? writeHook()(d->path) : 0;
    if (d->injected && !isFull(d->injected))
        return d->fail(d->injected);
    // the file where the links lead, as the kernel follows them with its link protection on
    const Reached reached = reach(d->path);
    if (!reached.refused.isEmpty())
        return d->fail(0, reached.refused);
    if (reached.error)
        return d->fail(reached.error);
    d->file = reached.file;
    // the program's own database or its journal: never replaced
    if (holds(d->file))
        return d->fail(0, heldReason());
    // a folder, a device or a pipe of that name, or a name too long: refused in words, never replaced
    if (const int e = unfit(d->file))
        return d->fail(e);
    const QByteArray file = QFile::encodeName(d->file);
    const QString folderName = QFileInfo(d->file).absolutePath();
    const QByteArray folder = QFile::encodeName(folderName);
    struct stat older {};
    const bool exists = ::stat(file.constData(), &older) == 0;
    // the older file read-only: its own refusal where the folder is writable
    if (exists && ::access(file.constData(), W_OK) != 0)
        return ::access(folder.constData(), W_OK) == 0 ? d->fail(0, u"文件不可写"_s) : d->fail(EACCES);
    removeLeftovers(folder);
    // the new file takes the older one's modes (a new one's as the umask gives them)
    if (!d->make(folder, exists ? older.st_mode & 0777 : 0666))
        return false;
    if (exists && changeMode(d->fd, older.st_mode & 0777) != 0 && !modesOfItsOwn(errno))
        return d->fail(errno);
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
    if (::fstat(d->fd, &st) != 0)
        return closed(d->fail(errno));
    if (qint64(st.st_size) != d->written)
        return closed(d->fail(ENOSPC));
    // a full disk may only show when the data reach it
    if (::fsync(d->fd) != 0)
        return closed(d->fail(errno));
    const QByteArray folder = QFile::encodeName(QFileInfo(d->file).absolutePath());
    if (d->aside.isEmpty() && !d->name(folder))
        return closed(false);
    if (d->replaceCheck)
        if (const QString why = d->replaceCheck(); !why.isEmpty())
            return closed(d->fail(0, why));
    if (::rename(d->aside.constData(), QFile::encodeName(d->file).constData()) != 0)
        return closed(d->fail(errno));
    d->aside.clear();   // the file's own name now
    d->drop();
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

void Writer::setReplaceCheck(std::function<QString()> check)
{
    d->replaceCheck = std::move(check);
}

namespace {

bool writeShown(const QString &path, const QString &shown, const QByteArray &bytes, QString *error,
                const std::function<QString()> &replaceCheck = {})
{
    Writer out(path);
    out.setShownName(shown);
    out.setReplaceCheck(replaceCheck);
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

bool update(const QString &given, const std::function<QByteArray(const QByteArray &, bool)> &change, QString *error,
            const std::function<QString(const QByteArray &)> &refuse)
{
    const auto refused = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // the file where the kernel reaches it, through any links: locked beside it, as every other writer
    // through any link locks it
    const Reached reached = reach(given);
    if (!reached.refused.isEmpty())
        return refused(u"不能写入文件 %1：%2。"_s.arg(shownPath(given), reached.refused));
    if (reached.error)
        return refused(u"不能写入文件 %1：%2。"_s.arg(shownPath(given), reason(reached.error)));
    const QString path = reached.file;
    const QString shown = shownAs(given, path);
    if (holds(path))
        return refused(u"不能写入文件 %1：%2%3"_s.arg(shown, heldReason(),
                                                     QFileInfo(path).isFile() ? u"，已原样保留。"_s : u"。"_s));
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
    // Another program rewriting the file in place, without the lock, may be midway (the file emptied and
    // not yet written again): what was read replaces the file only while it is still there as read
    // (SafeFileAsRead.cpp), else it is read and changed again, a few times, before the save is refused.
    constexpr int Tries = 5;
    for (int tried = 1;; ++tried) {
        // what stands there now, read without waiting on it: a pipe or a folder that took the name meanwhile
        // is refused and the lock let go at once
        Found found = readFile(path, true);
        detail::AsRead asRead = found.fd >= 0 ? detail::AsRead(std::exchange(found.fd, -1), found.bytes) : detail::AsRead();
        switch (found.kind) {
        case Found::Whole:
        case Found::Missing: break;
        case Found::Held:
        case Found::TooLarge: return refused(u"不能写入文件 %1：%2，已原样保留。"_s.arg(shown, foundReason(found)));
        case Found::Unfit: return refused(u"不能写入文件 %1：%2。"_s.arg(shown, foundReason(found)));
        // a file that cannot be read whole is never replaced by what little was read of it
        case Found::Failed: return refused(u"不能读取文件 %1：%2，原有的文件未改动。"_s.arg(shown, foundReason(found)));
        }
        const bool exists = found.kind == Found::Whole;
        const QByteArray &old = found.bytes;
        if (const QString why = refuse ? refuse(old) : QString(); !why.isEmpty())
            return refused(u"不能写入文件 %1：%2%3"_s.arg(shown, why, exists ? u"，已原样保留。"_s : u"。"_s));
        // contents no read would take again (a settings file past the bound gives no settings) are not written
        const QByteArray contents = change(old, exists);
        if (contents.size() > MaxSettingsBytes)
            return refused(u"不能写入文件 %1：保存后文件会超过 %2 MB，不再能作为设置文件读取%3"_s.arg(
                shown, QString::number(MaxSettingsBytes / (1024 * 1024)), exists ? u"，已原样保留。"_s : u"。"_s));
        bool changed = false;
        const QByteArray file = QFile::encodeName(path);
        QString failure;
        if (writeShown(path, shown, contents, &failure, [&] {
                const QString why = asRead.changedSince(file);
                changed = !why.isEmpty();
                return why;
            }))
            return true;
        if (!changed || tried == Tries)
            return refused(failure);
        QThread::msleep(10);   // a rewrite in place of a settings file takes less
    }
}

bool read(const QString &path, QByteArray *bytes, bool *exists, QString *why)
{
    *exists = false;
    bytes->clear();
    const Reached reached = reach(path);
    if (!reached.refused.isEmpty()) {
        *why = reached.refused;
        return false;
    }
    if (reached.error)   // the path leads nowhere: no file
        return true;
    Found found = readFile(reached.file);
    if (found.kind == Found::Missing)
        return true;
    if (found.kind != Found::Whole) {
        *why = foundReason(found);
        return false;
    }
    *exists = true;
    *bytes = std::move(found.bytes);
    return true;
}

void setWriteHook(std::function<int(const QString &)> hook)
{
    writeHook() = std::move(hook);
}

void setFileSystemHook(const FileSystemHook &hook)
{
    fileSystemHook() = hook;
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
