// Who holds a lock on a file, as the kernel tells a process other than the holder (a process is never
// told of its own locks): F_GETLK over the bytes SQLite locks, a database's lock bytes or, for a file
// whose name ends in -shm, its lock slots. Prints the pid of each holder found, one a line.
//
//   lockholder FILE
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lockholder FILE\n");
        return 2;
    }
    struct Range {
        off_t start, length;
    };
    constexpr off_t Pending = 0x40000000;   // then the reserved byte and the 510 shared bytes
    Range ranges[9] = {{Pending, 1}, {Pending + 1, 1}, {Pending + 2, 510}};
    int count = 3;
    const size_t length = std::strlen(argv[1]);
    if (length >= 4 && std::strcmp(argv[1] + length - 4, "-shm") == 0) {
        count = 0;
        for (off_t slot = 120; slot <= 128; ++slot)   // eight locks, and the one every connection holds
            ranges[count++] = {slot, 1};
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror("lockholder");
        return 1;
    }
    for (int k = 0; k < count; ++k) {
        struct flock asked {};
        asked.l_type = F_WRLCK;
        asked.l_whence = SEEK_SET;
        asked.l_start = ranges[k].start;
        asked.l_len = ranges[k].length;
        if (::fcntl(fd, F_GETLK, &asked) != 0) {
            std::perror("lockholder");
            return 1;
        }
        if (asked.l_type != F_UNLCK)
            std::printf("%ld\n", long(asked.l_pid));
    }
    return 0;
}
