#pragma once
// The bytes read by now through read calls, of files and of the system's tables alike (rchar of the
// system's account of the thread or the process): work counted, which a busy machine does not swell as it
// swells time. -1 where the system does not tell.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

inline long long bytesReadBy(const char *account)
{
    const int fd = ::open(account, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[512] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    long long bytes = -1;
    const char *at = n > 0 ? std::strstr(text, "rchar:") : nullptr;
    return at && std::sscanf(at, "rchar: %lld", &bytes) == 1 ? bytes : -1;
}

inline long long bytesReadByThisThread()
{
    return bytesReadBy("/proc/thread-self/io");
}

inline long long bytesReadByThisProcess()
{
    return bytesReadBy("/proc/self/io");
}
