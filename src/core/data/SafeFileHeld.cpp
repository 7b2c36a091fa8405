#include "core/data/SafeFile.h"
#include "core/data/SafeFileHeld_p.h"

#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

// The register of the files the program holds. A database is known by its identity (device and inode)
// and by the folder it lies in, held open as a path (O_PATH: a folder's descriptor opens none of the
// files in it, so it drops no lock on them), with the name it was opened by there. Its journals are
// looked up in that folder by the names SQLite gives them each time the register is asked: a folder
// renamed while the database is open, or a journal made after the open, is still the program's.
namespace {

constexpr const char *HeldSuffixes[] = {"", "-wal", "-shm", "-journal"};

bool sameIdentity(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// a folder the database lies in, and the name it goes by there
struct HeldPlace {
    int folder = -1;       // O_PATH | O_DIRECTORY
    struct stat id {};     // the folder's identity
    QByteArray base;       // the database's name in it, as opened
};

struct HeldDatabase {
    quint64 id = 0;
    bool known = false;    // the database's identity as opened
    struct stat file {};
    std::vector<HeldPlace> places;   // by the path it was opened by, and by where that path's links lead
};

// never destroyed: the program's connection lets go of its file as the process ends, after other statics
QMutex &heldMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

std::vector<HeldDatabase> &heldDatabases()
{
    static auto *held = new std::vector<HeldDatabase>;
    return *held;
}

QByteArray folderOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : name.left(slash);
}

QByteArray baseOf(const QByteArray &name)
{
    return name.mid(name.lastIndexOf('/') + 1);
}

} // namespace

namespace SafeFile {

namespace detail {

bool heldByIdentity(const struct stat &st)
{
    const QMutexLocker lock(&heldMutex());
    for (const HeldDatabase &db : heldDatabases()) {
        if (db.known && sameIdentity(db.file, st))
            return true;
        // the journals as they are now, wherever their folder went
        for (const HeldPlace &place : db.places) {
            for (const char *suffix : HeldSuffixes) {
                struct stat at {};
                if (::fstatat(place.folder, (place.base + suffix).constData(), &at, 0) == 0 && sameIdentity(at, st))
                    return true;
            }
        }
    }
    return false;
}

bool heldByName(const QByteArray &file)
{
    struct stat folder {};
    if (::stat(folderOf(file).constData(), &folder) != 0)
        return false;
    const QByteArray base = baseOf(file);
    const QMutexLocker lock(&heldMutex());
    for (const HeldDatabase &db : heldDatabases())
        for (const HeldPlace &place : db.places)
            if (sameIdentity(place.id, folder))
                for (const char *suffix : HeldSuffixes)
                    if (base == place.base + suffix)
                        return true;
    return false;
}

} // namespace detail

Held::Held(const QString &database)
{
    static quint64 last = 0;
    HeldDatabase held;
    const QFileInfo info(database);
    QStringList paths = {info.absoluteFilePath()};
    if (const QString real = info.canonicalFilePath(); !real.isEmpty() && real != paths.first())
        paths << real;
    for (const QString &path : paths) {
        const QByteArray name = QFile::encodeName(path);
        HeldPlace place;
        place.folder = ::open(folderOf(name).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        place.base = baseOf(name);
        const auto twice = [&] {
            return std::any_of(held.places.begin(), held.places.end(),
                               [&](const HeldPlace &p) { return sameIdentity(p.id, place.id) && p.base == place.base; });
        };
        if (place.folder < 0 || ::fstat(place.folder, &place.id) != 0 || twice()) {
            if (place.folder >= 0)
                ::close(place.folder);
            continue;
        }
        held.places.push_back(place);
    }
    held.known = ::stat(QFile::encodeName(paths.first()).constData(), &held.file) == 0;
    const QMutexLocker lock(&heldMutex());
    m_id = held.id = ++last;
    heldDatabases().push_back(std::move(held));
}

Held::~Held()
{
    const QMutexLocker lock(&heldMutex());
    std::erase_if(heldDatabases(), [this](const HeldDatabase &db) {
        if (db.id != m_id)
            return false;
        for (const HeldPlace &place : db.places)
            ::close(place.folder);
        return true;
    });
}

bool holds(const QString &file)
{
    const QByteArray name = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    struct stat st {};
    return detail::heldByName(name) || (::stat(name.constData(), &st) == 0 && detail::heldByIdentity(st));
}

QString heldReason()
{
    return u"这是本程序正在使用的数据库文件"_s;
}

}
