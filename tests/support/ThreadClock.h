#pragma once
// The time the calling thread has run, in milliseconds: a bound on a piece of work that holds on a busy
// machine too, where the wall's time also counts the turns the thread waits for a CPU.
#include <QtGlobal>
#include <time.h>

class ThreadClock {
public:
    ThreadClock() : m_start(now()) {}
    qint64 elapsed() const { return (now() - m_start) / 1000000; }
    qint64 restart()
    {
        const qint64 n = now(), ms = (n - m_start) / 1000000;
        m_start = n;
        return ms;
    }

private:
    static qint64 now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    qint64 m_start;
};
