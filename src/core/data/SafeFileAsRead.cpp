#include "core/data/SafeFileAsRead_p.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The file an update read, kept open as read until its replacement takes its name. Another program may
// rewrite the file in place, not through the lock every update takes: emptied first and written again, or
// changed line by line. A replacement made of what was read midway would drop what that program had not
// written back yet, so the file is replaced only while it is still the file read, holds the same bytes, and
// no program has it open to write. The last is the kernel's to tell: a read lease on the file is granted only
// while no descriptor of it is open for writing, and until it is let go, another program's open of the file
// for writing waits (lease-break-time at most; the replacement takes far less). A file this user does not
// own, or a file system without leases, is compared by its identity and bytes alone.
namespace {

bool sameFileAsRead(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// the file's bytes from its start are `bytes`, no more and no fewer
bool holdsAsRead(int fd, const QByteArray &bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || qint64(st.st_size) != bytes.size())
        return false;
    char buffer[64 * 1024];
    qint64 at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || at + n > bytes.size() || QByteArrayView(buffer, n) != QByteArrayView(bytes).sliced(at, n))
            return false;
        if (n == 0)
            return at == bytes.size();
        at += n;
    }
}

} // namespace

namespace SafeFile::detail {

QString rewrittenMeanwhile()
{
    return u"文件正被其他程序改动，请稍后再试"_s;
}

AsRead::AsRead(int fd, const QByteArray &bytes) : m_fd(fd), m_bytes(bytes) {}

AsRead::~AsRead()
{
    if (m_fd >= 0)
        ::close(m_fd);   // the lease goes with it
}

QString AsRead::changedSince(const QByteArray &file)
{
    struct stat now {};
    const bool there = ::lstat(file.constData(), &now) == 0;
    if (m_fd < 0)
        return there || errno != ENOENT ? rewrittenMeanwhile() : QString();
    struct stat read {};
    if (!there || ::fstat(m_fd, &read) != 0 || !sameFileAsRead(now, read))
        return rewrittenMeanwhile();
    // the lease's notice to its holder as an open waits: a signal the program leaves ignored (SIGIO's
    // default would end it)
    if (::fcntl(m_fd, F_SETSIG, SIGURG) == 0 && ::fcntl(m_fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN)
        return rewrittenMeanwhile();   // open to write now: midway through a rewrite
    return holdsAsRead(m_fd, m_bytes) ? QString() : rewrittenMeanwhile();
}

}
