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
// and by the folder it lies in, held open as a path (O_PATH: a path's descriptor opens nothing, so
// closing it drops no lock), with the name it was opened by there. Its journals are looked up in that
// folder by the names SQLite gives them each time the register is asked: a folder renamed while the
// database is open, or a journal made after the open, is still the program's. Each journal found beside
// the database is known from then on by its identity too, held open as a path so that no other file
// takes its inode number: the database and its journals moved or renamed together stay the program's.
namespace {

constexpr const char *HeldSuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr const char *JournalSuffixes[] = {"-wal", "-shm", "-journal"};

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

// a journal once found beside the database, wherever it went since
struct HeldJournal {
    int fd = -1;           // O_PATH
    struct stat id {};
};

struct HeldDatabase {
    quint64 id = 0;
    bool known = false;    // the database's identity as opened
    struct stat file {};
    std::vector<HeldPlace> places;   // by the path it was opened by, and by where that path's links lead
    std::vector<HeldJournal> journals;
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

bool knownJournal(const HeldDatabase &db, const struct stat &st)
{
    return std::any_of(db.journals.begin(), db.journals.end(), [&](const HeldJournal &j) { return sameIdentity(j.id, st); });
}

// The journals beside the database, where it still lies under a name it was opened by, known by their
// identity from now on; those removed since (a rollback journal at the end of its transaction) let go.
// Beside another file of the database's name lie another database's journals, never learnt.
void learn(HeldDatabase &db)
{
    std::erase_if(db.journals, [](const HeldJournal &j) {
        struct stat now {};
        if (::fstat(j.fd, &now) == 0 && now.st_nlink > 0)
            return false;
        ::close(j.fd);
        return true;
    });
    if (!db.known)
        return;
    for (const HeldPlace &place : db.places) {
        struct stat at {};
        if (::fstatat(place.folder, place.base.constData(), &at, 0) != 0 || !sameIdentity(at, db.file))
            continue;
        for (const char *suffix : JournalSuffixes) {
            const QByteArray name = place.base + suffix;
            if (::fstatat(place.folder, name.constData(), &at, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(at.st_mode)
                || knownJournal(db, at))
                continue;
            HeldJournal journal;
            journal.fd = ::openat(place.folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (journal.fd >= 0 && ::fstat(journal.fd, &journal.id) == 0 && sameIdentity(journal.id, at))
                db.journals.push_back(journal);
            else if (journal.fd >= 0)
                ::close(journal.fd);
        }
    }
}

} // namespace

namespace SafeFile {

namespace detail {

bool heldByIdentity(const struct stat &st)
{
    const QMutexLocker lock(&heldMutex());
    for (HeldDatabase &db : heldDatabases()) {
        if (db.known && sameIdentity(db.file, st))
            return true;
        learn(db);
        if (knownJournal(db, st))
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
    learn(held);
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
        for (const HeldJournal &journal : db.journals)
            ::close(journal.fd);
        return true;
    });
}

void Held::learnJournals()
{
    const QMutexLocker lock(&heldMutex());
    for (HeldDatabase &db : heldDatabases())
        if (db.id == m_id)
            learn(db);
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
