// A second program writing sys.ini beside the test's, in a process of its own: writes COUNT keys
// PREFIX0, PREFIX1, ... (each its own name as value) into SECTION of FILE, one write each; --as-nobody
// writes as the user nobody (root reads a file whatever its mode). Status 1 and the refusal on standard
// error at the first key not written, 77 when it cannot become nobody. --umask sets the writer's umask
// (octal) before it writes. The folder's file system as one without unnamed files (--no-unnamed),
// without a rename that keeps a taken name (--no-noreplace) or with modes of its own (--fixed-modes:
// fchmod refused); --killed-at lock|file kills the writer (SIGKILL)
// as soon as a lock's or the file's name aside is made. --read reads one key instead: its value (or
// "(default)") on standard output, why the file gave no settings on standard error, status 0.
// --count-reads, given first, ends standard output with "read N": the bytes the writer read in all.
//
//   profilewriter [--count-reads] [--as-nobody] [--umask MASK] [--no-unnamed] [--no-noreplace] [--fixed-modes]
//                 [--killed-at lock|file] FILE SECTION PREFIX COUNT
//   profilewriter [--count-reads] --read FILE SECTION KEY
#include "core/data/PrivateProfile.h"
#include "core/data/SafeFile.h"
#include "support/BytesRead.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // told as the writer ends, whichever way it ends
    struct CountedReads {
        bool told = false;
        ~CountedReads()
        {
            if (told)
                std::printf("read %lld\n", bytesReadByThisProcess());
        }
    } counted;
    if (!args.isEmpty() && args.first() == QStringLiteral("--count-reads")) {
        counted.told = true;
        args.removeFirst();
    }
    if (args.size() == 4 && args.first() == QStringLiteral("--read")) {
        QString why;
        const QString value = PrivateProfile::getString(args.at(2), args.at(3), QStringLiteral("(default)"), args.at(1), &why);
        QTextStream(stdout) << value << '\n';
        if (!why.isEmpty())
            QTextStream(stderr) << why << '\n';
        return 0;
    }
    if (!args.isEmpty() && args.first() == QStringLiteral("--as-nobody")) {
        args.removeFirst();
        // root's groups dropped too: nobody reaches no file through them
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 77;
    }
    if (args.size() > 1 && args.first() == QStringLiteral("--umask")) {
        ::umask(mode_t(args.at(1).toUInt(nullptr, 8)));
        args.remove(0, 2);
    }
    SafeFile::FileSystemHook fs;
    for (;;) {
        if (!args.isEmpty() && args.first() == QStringLiteral("--no-unnamed")) {
            fs.noUnnamedFiles = true;
            args.removeFirst();
        } else if (!args.isEmpty() && args.first() == QStringLiteral("--no-noreplace")) {
            fs.noRenameNoReplace = true;
            args.removeFirst();
        } else if (!args.isEmpty() && args.first() == QStringLiteral("--fixed-modes")) {
            fs.chmodError = EPERM;
            args.removeFirst();
        } else if (args.size() > 1 && args.first() == QStringLiteral("--killed-at")) {
            const SafeFile::Aside at = args.at(1) == QStringLiteral("lock") ? SafeFile::Aside::Lock : SafeFile::Aside::File;
            fs.asideMade = [at](SafeFile::Aside made, const QString &) {
                if (made == at)
                    ::kill(::getpid(), SIGKILL);
            };
            args.remove(0, 2);
        } else {
            break;
        }
    }
    SafeFile::setFileSystemHook(fs);
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: profilewriter [--as-nobody] [--umask MASK] [--no-unnamed] [--no-noreplace] [--fixed-modes] "
                               "[--killed-at lock|file] FILE SECTION PREFIX COUNT\n";
        return 2;
    }
    for (int k = 0; k < args.at(3).toInt(); ++k) {
        const QString key = args.at(2) + QString::number(k);
        QString error;
        if (!PrivateProfile::writeString(args.at(1), key, key, args.at(0), &error)) {
            QTextStream(stderr) << error << '\n';
            return 1;
        }
    }
    return 0;
}
