#include "LockHolders.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace LockHolders {

QList<qint64> of(const QString &file)
{
    // a small process of its own (spawned, not forked: a copy of a large test process costs more than
    // the question), which needs nothing but system calls here, even in a forked child of a test
    const QByteArray exe = LOCKHOLDER_EXE, name = QFile::encodeName(file);
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
    char *const argv[] = {const_cast<char *>(exe.constData()), const_cast<char *>(name.constData()), nullptr};
    pid_t child = -1;
    const bool spawned = ::posix_spawn(&child, exe.constData(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(answer[1]);
    QByteArray out;
    char buffer[256];
    for (ssize_t n; spawned && (n = ::read(answer[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            out.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(answer[0]);
    int status = 0;
    if (spawned)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    QList<qint64> pids;
    if (!spawned || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return pids;
    for (const QByteArray &line : out.split('\n'))
        if (const qint64 pid = line.toLongLong(); pid != 0 && !pids.contains(pid))
            pids.append(pid);
    return pids;
}

bool heldHere(const QString &file)
{
    return of(file).contains(qint64(::getpid()));
}

}
