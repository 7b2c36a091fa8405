#include "LockHolders.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LockHolders {

QList<qint64> of(const QString &file)
{
    // SQLite's lock bytes: a database's pending, reserved and shared bytes; a -shm's eight lock slots and
    // the slot every connection holds while it has the file open
    struct Range {
        off_t start, length;
    };
    constexpr off_t Pending = 0x40000000;
    Range ranges[9] = {{Pending, 1}, {Pending + 1, 1}, {Pending + 2, 510}};
    int count = 3;
    if (file.endsWith(QLatin1String("-shm"))) {
        count = 0;
        for (off_t slot = 120; slot <= 128; ++slot)
            ranges[count++] = {slot, 1};
    }
    const QByteArray name = QFile::encodeName(file);
    int answer[2];
    if (::pipe(answer) != 0)
        return {};
    // the child asks: syscalls only, as after a fork of a process with threads
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        for (int k = 0; fd >= 0 && k < count; ++k) {
            struct flock asked {};
            asked.l_type = F_WRLCK;
            asked.l_whence = SEEK_SET;
            asked.l_start = ranges[k].start;
            asked.l_len = ranges[k].length;
            if (::fcntl(fd, F_GETLK, &asked) == 0 && asked.l_type != F_UNLCK) {
                const qint64 pid = asked.l_pid;
                (void)!::write(answer[1], &pid, sizeof pid);
            }
        }
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ::close(answer[1]);
    QList<qint64> pids;
    qint64 pid = 0;
    while (child > 0 && ::read(answer[0], &pid, sizeof pid) == ssize_t(sizeof pid))
        if (!pids.contains(pid))
            pids.append(pid);
    ::close(answer[0]);
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    return pids;
}

bool heldHere(const QString &file)
{
    return of(file).contains(qint64(::getpid()));
}

}
