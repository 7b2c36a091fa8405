#include "main/TestMain.h"
// Every way sys.ini meets a writer that could lose or spoil it: two programs writing side by side (as
// two users of the station, beside a lock another user left, through links), a file it cannot read, a
// folder, a device or a pipe of its name or of its lock's, a name too long. No key is lost, and a write
// refused is refused in the manager's words with what stands there left as it was.
#include "core/data/Database.h"
#include "core/data/PrivateProfile.h"
#include "core/data/SafeFile.h"
#include "core/report/PrintPages.h"
#include "support/BytesRead.h"
#include "support/LockHolders.h"
#include "support/NeverEnds.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <pwd.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// the words after the file's name: the reason, with no word of the system's own language
QString reasonOf(const QString &error, const QString &file)
{
    const QString shown = QDir::toNativeSeparators(file);
    const qsizetype at = error.indexOf(shown);
    return at < 0 ? error : error.mid(at + shown.size());
}

// a device node of the name (a character device as /dev/null is), or a pipe where none may be made
QString deviceOrPipe(const QString &file)
{
    const QByteArray at = QFile::encodeName(file);
    if (::mknod(at.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return u"device"_s;
    return ::mkfifo(at.constData(), 0666) == 0 ? u"pipe"_s : QString();
}

bool stillDeviceOrPipe(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

bool setMode(const QString &file, mode_t mode)
{
    return ::chmod(QFile::encodeName(file).constData(), mode) == 0;
}

// the profile writer writing COUNT keys PREFIX0.. into section Keys, as nobody where asked
// (flags: the folder's file system, where the writer is killed; see profilewriter)
void startWriter(QProcess &p, const QString &ini, const QString &prefix, int count, bool asNobody,
                 const QString &umask = u"022"_s, const QStringList &flags = {})
{
    p.start(QStringLiteral(PROFILEWRITER_EXE), (asNobody ? QStringList{u"--as-nobody"_s} : QStringList{})
                                                   + QStringList{u"--umask"_s, umask} + flags
                                                   + QStringList{ini, u"Keys"_s, prefix, QString::number(count)});
}

// one key written by the profile writer in a process of its own: its exit status (77: it could not
// become nobody; -1: it did not end), its refusal in *error
int writeKeyApart(const QString &ini, bool asNobody, QString *error, const QString &umask = u"022"_s)
{
    QProcess writer;
    startWriter(writer, ini, u"Key"_s, 1, asNobody, umask);
    if (!writer.waitForFinished(NeverEnds::ms()))
        return -1;
    *error = QString::fromUtf8(writer.readAllStandardError()).trimmed();
    return writer.exitCode();
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// a station's database: a real SQLite file with `rows` cards
bool makeDatabase(const QString &file, int rows)
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"made"_s);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        made = db.open() && q.exec(u"create table Cards (CardNo varchar(20) primary key, ClientName varchar(50))"_s)
               && db.transaction() && q.prepare(u"insert into Cards values (?, ?)"_s);
        for (int k = 0; made && k < rows; ++k) {
            q.addBindValue(u"V%1"_s.arg(k, 5, 10, QChar(u'0')));
            q.addBindValue(u"会员%1"_s.arg(k));
            made = q.exec();
        }
        made = made && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"made"_s);
    return made;
}

// the cards a database holds, when it reads whole (-1 when it does not)
int cardsIn(const QString &file)
{
    int cards = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"read"_s);
        db.setDatabaseName(file);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        QSqlQuery q(db);
        if (db.open() && q.exec(u"pragma integrity_check"_s) && q.next() && q.value(0).toString() == u"ok"_s
            && q.exec(u"select count(*) from Cards"_s) && q.next())
            cards = q.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"read"_s);
    return cards;
}

// another station, a process of its own, opens the database, runs one statement and closes it again: its
// first value (empty where it failed)
QString touched(const QString &db, const QString &sql)
{
    QProcess other;
    other.start(QStringLiteral(DBTOUCH_EXE), {db, sql});
    return other.waitForFinished(NeverEnds::ms()) && other.exitCode() == 0
               ? QString::fromUtf8(other.readAllStandardOutput()).trimmed()
               : QString();
}

// what a station (dbstation) answers to a line; its first line where no line is given
QString told(QProcess &station, const QString &line = QString())
{
    if (!line.isNull())
        station.write(line.toUtf8() + '\n');
    while (!station.canReadLine())
        if (!station.waitForReadyRead(NeverEnds::ms()))
            return u"(no answer; %1)"_s.arg(QString::fromUtf8(station.readAllStandardError()));
    return QString::fromUtf8(station.readLine()).trimmed();
}

// the user nobody's, as the link another user plants (false where this user may not give it away)
bool giveLinkToNobody(const QString &link)
{
    return ::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0;
}

// A process of its own holding `count` POSIX locks on files of the folder, as another program on the
// station may (the machine's lock table then holds them all); ends with the object
class ManyLocks {
public:
    ManyLocks(const QString &folder, int count)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            // a hundred to a file: the kernel takes each file's locks in a time that grows with the square
            // of their number, the machine's table holds them all the same
            int held = 0;
            for (int file = 0; held == file * 100 && held < count; ++file) {
                const int fd = ::open(QFile::encodeName(folder + u"/locked%1"_s.arg(file)).constData(), O_RDWR | O_CREAT, 0600);
                for (int k = 0; fd >= 0 && k < 100 && held < count; ++k) {
                    struct flock one {};
                    one.l_type = F_WRLCK;
                    one.l_whence = SEEK_SET;
                    one.l_start = 2 * k;   // apart: each its own entry
                    one.l_len = 1;
                    held += ::fcntl(fd, F_SETLK, &one) == 0;
                }
            }
            const char done = held == count ? 'y' : 'n';
            (void)!::write(ready[1], &done, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char done = 'n';
        m_held = m_child > 0 && ::read(ready[0], &done, 1) == 1 && done == 'y';
        ::close(ready[0]);
    }
    ~ManyLocks()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    bool held() const { return m_held; }

private:
    pid_t m_child = -1;
    bool m_held = false;
};

// Another program rewriting sys.ini in place, without the lock, until the object goes (it ends with the
// file whole): the file emptied, a moment later written again, held open to write the while, or opened for
// each rewrite. At each rewrite it first reads the file by its name; misses() are the rewrites that found a
// section of its own gone.
class InPlaceRewriter {
public:
    InPlaceRewriter(const QString &file, const QByteArray &contents, const QList<QByteArray> &sections, bool heldOpen)
    {
        const QByteArray name = QFile::encodeName(file);
        if (::pipe(m_go) != 0 || ::pipe(m_told) != 0)
            return;
        m_child = ::fork();
        if (m_child != 0)
            return;
        // the child: system calls only
        ::close(m_go[1]);
        ::close(m_told[0]);
        int misses = 0;
        int fd = heldOpen ? ::open(name.constData(), O_RDWR) : -1;
        for (bool last = false, first = true; !last; first = false) {
            pollfd told{m_go[0], POLLIN, 0};
            last = ::poll(&told, 1, 0) > 0;   // the test's end of the pipe closed
            char now[4096];
            const int at = ::open(name.constData(), O_RDONLY);
            const ssize_t n = at >= 0 ? ::read(at, now, sizeof now) : -1;
            if (at >= 0)
                ::close(at);
            for (const QByteArray &section : sections)
                if (n < 0 || !QByteArray::fromRawData(now, n).contains(section)) {
                    ++misses;
                    break;
                }
            if (!heldOpen)
                fd = ::open(name.constData(), O_WRONLY | O_TRUNC);
            else
                (void)!::ftruncate(fd, 0);
            if (first)
                (void)!::write(m_told[1], "r", 1);   // rewriting from now on
            ::usleep(1000);   // emptied
            (void)!::pwrite(fd, contents.constData(), size_t(contents.size()), 0);
            if (!heldOpen)
                ::close(fd);
            ::usleep(100);
        }
        (void)!::write(m_told[1], &misses, sizeof misses);
        ::_exit(0);
    }
    ~InPlaceRewriter() { (void)misses(); }
    // once the rewrites have begun
    bool started()
    {
        char r = 0;
        return m_child > 0 && ::read(m_told[0], &r, 1) == 1;
    }
    // the rewrites that found a section gone, once the rewriter has ended with the file whole (-1: it failed)
    int misses()
    {
        if (m_child <= 0)
            return -1;
        ::close(m_go[1]);
        int misses = -1;
        if (::read(m_told[0], &misses, sizeof misses) != sizeof misses)
            misses = -1;
        ::close(m_told[0]);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
        return misses;
    }

private:
    pid_t m_child = -1;
    int m_go[2] = {-1, -1};
    int m_told[2] = {-1, -1};
};

// the bytes a call reads: a read of the file once, and nothing that grows with what else the machine holds
template <typename F>
qint64 bytesReadBy(F call)
{
    const qint64 before = bytesReadByThisThread();
    call();
    return bytesReadByThisThread() - before;
}

} // namespace

class TstSettingsCensus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoWritersSideBySide_data();
    void twoWritersSideBySide();
    void lockOpenToEveryUser();
    void lockFileRefused_data();
    void lockFileRefused();
    void plantedHardLinkKeepsItsFile_data();
    void plantedHardLinkKeepsItsFile();
    void databaseLinkedAsLockKeepsItsLocks();
    void databaseLinkedAsTheFileKeepsItsLocks();
    void lockBeingMadeIsWaitedFor();
    void refusedInWords_data();
    void refusedInWords();
    void printNeverReplacesADevice();
    void linkInSharedFolder_data();
    void linkInSharedFolder();
    void notSettingsTextKept_data();
    void notSettingsTextKept();
    void folderWithModesOfItsOwn_data();
    void folderWithModesOfItsOwn();
    void killedWritersLeaveNothing_data();
    void killedWritersLeaveNothing();
    void databaseAndJournalsNeverOpened_data();
    void databaseAndJournalsNeverOpened();
    void journalsLearntAsTheyAppear();
    void locksKeptWithoutTheSystemsLockTable();
    void sameCostWhateverLocksOthersHold();
    void pipeSwappedInNeverHangsASave();
    void readOfWhatIsNoFileIsTold_data();
    void readOfWhatIsNoFileIsTold();
    void lineEndsReadInOnePass();
    void settingsFileBounded_data();
    void settingsFileBounded();
    void saveKeepsEveryOtherByte_data();
    void saveKeepsEveryOtherByte();
    void saveReadsBackAsSaved_data();
    void saveReadsBackAsSaved();
    void rewrittenInPlaceMeanwhile_data();
    void rewrittenInPlaceMeanwhile();
};

void TstSettingsCensus::twoWritersSideBySide_data()
{
    QTest::addColumn<bool>("firstAsNobody");
    QTest::addColumn<bool>("secondAsNobody");
    QTest::addColumn<QString>("reach");       // how each reaches the file: "direct", "links" (each through a
                                              // link of its own, the second a link to the first's), "dotdot"
                                              // (the first through a folder link and a link up "..")
    QTest::addColumn<bool>("staleLock");      // a lock file root left, which nobody may not write
    QTest::addColumn<QString>("firstUmask");
    QTest::addColumn<QStringList>("fileSystem");   // the folder's file system as the writers find it
    QTest::addColumn<int>("rounds");
    const QStringList usual, noUnnamed = {u"--no-unnamed"_s}, noModes = {u"--no-unnamed"_s, u"--fixed-modes"_s},
                             noMove = {u"--no-unnamed"_s, u"--no-noreplace"_s};
    QTest::newRow("two programs of one user") << false << false << u"direct"_s << false << u"022"_s << usual << 1;
    QTest::newRow("two OS users") << false << true << u"direct"_s << false << u"022"_s << usual << 1;
    QTest::newRow("two OS users, one with umask 077") << false << true << u"direct"_s << false << u"077"_s << usual << 1;
    QTest::newRow("beside a stale lock of another user") << true << true << u"direct"_s << true << u"022"_s << usual << 1;
    QTest::newRow("through two links") << false << false << u"links"_s << false << u"022"_s << usual << 1;
    QTest::newRow("two OS users through two links") << true << false << u"links"_s << false << u"022"_s << usual << 1;
    QTest::newRow("through a folder link and a link up ..") << false << false << u"dotdot"_s << false << u"022"_s << usual << 1;
    QTest::newRow("two OS users without unnamed files") << false << true << u"direct"_s << false << u"022"_s << noUnnamed << 1;
    QTest::newRow("two programs without unnamed files or modes of their own")
        << false << false << u"direct"_s << false << u"022"_s << noModes << 1;
    // a network or FAT folder: neither unnamed files nor a rename that keeps a taken name
    QTest::newRow("two programs without unnamed files or a move that keeps a name")
        << false << false << u"direct"_s << false << u"022"_s << noMove << 3;
    QTest::newRow("two OS users without unnamed files or a move that keeps a name, one with umask 077")
        << true << false << u"direct"_s << false << u"077"_s << noMove << 1;
}

// Two programs write 300 keys each into one sys.ini at the same time: every key of both is there,
// whichever user of the station each runs as, with whatever umask, whichever link each reaches the file
// through and whatever the folder's file system gives; nothing is left beside it.
void TstSettingsCensus::twoWritersSideBySide()
{
    QFETCH(bool, firstAsNobody);
    QFETCH(bool, secondAsNobody);
    QFETCH(QString, reach);
    QFETCH(bool, staleLock);
    QFETCH(QString, firstUmask);
    QFETCH(QStringList, fileSystem);
    QFETCH(int, rounds);
    for (int round = 0; round < rounds; ++round) {
    QTemporaryDir dir;
    const QString real = dir.filePath(u"program"_s);
    QVERIFY(QDir().mkdir(real));
    QVERIFY(setMode(dir.path(), 0755));
    QVERIFY(setMode(real, 0777));   // a folder both users write
    const QString ini = QDir(real).filePath(u"sys.ini"_s);
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host1"_s, ini));
    QVERIFY(setMode(ini, 0666));
    if (staleLock) {
        QFile lock(ini + u".lock"_s);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QVERIFY(setMode(lock.fileName(), 0644));
    }
    QString paths[2] = {ini, ini};
    QStringList kept = {u"sys.ini"_s};   // what the program folder holds after
    if (reach == u"links"_s) {
        QVERIFY(QDir().mkdir(dir.filePath(u"first"_s)) && QDir().mkdir(dir.filePath(u"second"_s)));
        paths[0] = dir.filePath(u"first/sys.ini"_s);
        paths[1] = dir.filePath(u"second/sys.ini"_s);
        QVERIFY(QFile::link(ini, paths[0]));
        QVERIFY(::symlink("../first/sys.ini", QFile::encodeName(paths[1]).constData()) == 0);
    } else if (reach == u"dotdot"_s) {
        // dl -> program/sub, program/sub/sys.ini -> ../sys.ini: the kernel reaches program/sys.ini, not the
        // sys.ini beside dl that the path folded as text names
        QVERIFY(QDir(real).mkdir(u"sub"_s) && setMode(QDir(real).filePath(u"sub"_s), 0777));
        QVERIFY(::symlink("../sys.ini", QFile::encodeName(QDir(real).filePath(u"sub/sys.ini"_s)).constData()) == 0);
        QVERIFY(QFile::link(QDir(real).filePath(u"sub"_s), dir.filePath(u"dl"_s)));
        paths[0] = dir.filePath(u"dl/sys.ini"_s);
        kept = QStringList{u"sub"_s, u"sys.ini"_s};
    }
    constexpr int Keys = 300;
    QProcess first, second;
    startWriter(first, paths[0], u"A"_s, Keys, firstAsNobody, firstUmask, fileSystem);
    startWriter(second, paths[1], u"B"_s, Keys, secondAsNobody, u"022"_s, fileSystem);
    for (QProcess *p : {&first, &second}) {
        QVERIFY(p->waitForFinished(NeverEnds::ms()));
        if (p->exitCode() == 77)
            QFAIL("not reached: the writer could not become the user nobody");
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    const PrivateProfile::Snapshot read(ini);
    QStringList lost;
    for (const QString &prefix : {u"A"_s, u"B"_s})
        for (int k = 0; k < Keys; ++k)
            if (const QString key = prefix + QString::number(k); read.getString(u"Keys"_s, key, QString()) != key)
                lost << key;
    QVERIFY2(lost.isEmpty(), qPrintable(u"%1 of %2 keys lost: %3"_s.arg(lost.size()).arg(2 * Keys).arg(lost.mid(0, 20).join(u' '))));
    QCOMPARE(read.getString(u"Login"_s, u"Server"_s, QString()), u"host1"_s);
    QCOMPARE(entries(real), kept);   // no lock or name aside left behind, the stale lock gone too
    if (reach == u"links"_s) {
        QCOMPARE(entries(dir.filePath(u"first"_s)), QStringList{u"sys.ini"_s});
        QCOMPARE(entries(dir.filePath(u"second"_s)), QStringList{u"sys.ini"_s});
        QVERIFY(QFileInfo(paths[0]).isSymLink() && QFileInfo(paths[1]).isSymLink());
    } else if (reach == u"dotdot"_s) {
        QCOMPARE(entries(dir.path()), (QStringList{u"dl"_s, u"program"_s}));   // nothing locked or written beside dl
        QCOMPARE(entries(QDir(real).filePath(u"sub"_s)), QStringList{u"sys.ini"_s});
        QVERIFY(QFileInfo(QDir(real).filePath(u"sub/sys.ini"_s)).isSymLink());
    }
    }
}

// The lock file a writer makes may be opened by every user of the station, whatever the writer's umask.
void TstSettingsCensus::lockOpenToEveryUser()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    const mode_t mask = ::umask(077);
    mode_t mode = 0;
    QString error;
    const bool written = SafeFile::update(ini, [&](const QByteArray &, bool) {
        struct stat st {};
        if (::stat(QFile::encodeName(ini + u".lock"_s).constData(), &st) == 0)
            mode = st.st_mode & 0777;
        return QByteArray("[Login]\nKey=1\n");
    }, &error);
    ::umask(mask);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(mode, mode_t(0666));
}

void TstSettingsCensus::lockFileRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");   // %1: the lock file
    QTest::newRow("a link to nowhere") << u"dangling link"_s << u"锁文件 %1 是链接，不是普通文件"_s;
    QTest::newRow("a link to a file") << u"link"_s << u"锁文件 %1 是链接，不是普通文件"_s;
    QTest::newRow("a folder") << u"folder"_s << u"锁文件 %1 是文件夹，不是普通文件"_s;
    QTest::newRow("a pipe") << u"pipe"_s << u"锁文件 %1 是设备或管道，不是普通文件"_s;
    QTest::newRow("another user's lock it may not open")
        << u"closed"_s << u"锁文件 %1 属于用户 root，不能打开（文件不可读），挡住了写入（已原样保留）"_s;
}

// A lock file that is no lock (a link, a folder, a pipe) or that cannot be had refuses the write in
// words naming it; sys.ini and what stands at the lock's name stay as they were, and nothing is made
// or removed through them.
void TstSettingsCensus::lockFileRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s), lock = ini + u".lock"_s;
    const QString target = dir.filePath(u"other.txt"_s);
    QVERIFY(PrivateProfile::writeString(u"Older"_s, u"Kept"_s, u"1"_s, ini));
    const QByteArray older = bytesOf(ini);
    QStringList before = {u"sys.ini"_s, u"sys.ini.lock"_s};
    if (what == u"dangling link"_s || what == u"link"_s) {
        if (what == u"link"_s) {
            QVERIFY(SafeFile::write(target, "kept", nullptr));
            before << u"other.txt"_s;
        }
        QVERIFY(QFile::link(target, lock));
    } else if (what == u"folder"_s) {
        QVERIFY(QDir().mkdir(lock));
    } else if (what == u"pipe"_s) {
        QVERIFY(::mkfifo(QFile::encodeName(lock).constData(), 0666) == 0);
    } else {
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(setMode(lock, 0600));
    }
    bool written = true;
    QString error;
    if (what == u"closed"_s) {
        // root opens any file: the writer is another user
        QVERIFY(setMode(dir.path(), 0777) && setMode(ini, 0666));
        const int status = writeKeyApart(ini, true, &error);
        if (status == 77)
            QFAIL("not reached: the writer could not become the user nobody");
        written = status == 0;
    } else {
        written = PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error);
    }
    QVERIFY2(!written, "told as written");
    reason = reason.arg(QDir::toNativeSeparators(lock));
    if (what == u"closed"_s)   // whose it is: the test's user made it
        reason.replace(u"用户 root"_s, u"用户 "_s + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    QCOMPARE(error, u"不能写入文件 %1：%2，原有的文件未改动。"_s.arg(QDir::toNativeSeparators(ini), reason));
    QCOMPARE(bytesOf(ini), older);
    std::sort(before.begin(), before.end());
    QCOMPARE(entries(dir.path()), before);
    const QFileInfo stands(lock);
    if (what == u"dangling link"_s || what == u"link"_s) {
        QCOMPARE(stands.symLinkTarget(), target);
        QCOMPARE(QFileInfo::exists(target), what == u"link"_s);
        if (what == u"link"_s)
            QCOMPARE(bytesOf(target), QByteArray("kept"));
    } else if (what == u"folder"_s) {
        QVERIFY(stands.isDir() && QDir(lock).isEmpty());
    } else if (what == u"pipe"_s) {
        QVERIFY(stillDeviceOrPipe(lock));
    }
}

void TstSettingsCensus::plantedHardLinkKeepsItsFile_data()
{
    QTest::addColumn<QString>("file");      // what is linked as the lock
    QTest::addColumn<bool>("asNobody");     // the writer, whose file it is
    QTest::newRow("the writer's private file") << u"private"_s << false;
    QTest::newRow("another user's private file, written as that user") << u"private"_s << true;
    QTest::newRow("a station's database in a closed folder") << u"database"_s << false;
    QTest::newRow("sys.ini as its own lock") << u"sys.ini"_s << false;
}

// Whoever may write the settings folder links a file of the writer's there as the lock: the write is
// refused in words naming the lock, and the file keeps its mode, its owner, its bytes and its links.
void TstSettingsCensus::plantedHardLinkKeepsItsFile()
{
    QFETCH(QString, file);
    QFETCH(bool, asNobody);
    QTemporaryDir dir;
    QVERIFY(setMode(dir.path(), 0777));
    const QString ini = dir.filePath(u"sys.ini"_s), lock = ini + u".lock"_s;
    QVERIFY(PrivateProfile::writeString(u"Older"_s, u"Kept"_s, u"1"_s, ini));
    QVERIFY(setMode(ini, 0666));
    const QByteArray older = bytesOf(ini);
    QString planted = ini;
    if (file == u"private"_s) {
        planted = dir.filePath(u"private.txt"_s);
        QVERIFY(SafeFile::write(planted, "secret", nullptr));
    } else if (file == u"database"_s) {
        const QString station = dir.filePath(u"station"_s);
        QVERIFY(QDir().mkdir(station) && setMode(station, 0700));
        planted = QDir(station).filePath(u"center.db"_s);
        QVERIFY(SafeFile::write(planted, "SQLite format 3", nullptr));
    }
    if (planted != ini)
        QVERIFY(setMode(planted, 0600));
    if (asNobody)
        QVERIFY(::chown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
    QVERIFY(::link(QFile::encodeName(planted).constData(), QFile::encodeName(lock).constData()) == 0);
    struct stat was {};
    QVERIFY(::stat(QFile::encodeName(planted).constData(), &was) == 0);
    const QByteArray bytes = bytesOf(planted);

    QString error;
    const int status = writeKeyApart(ini, asNobody, &error, u"077"_s);
    if (status == 77)
        QFAIL("not reached: the writer could not become the user nobody");
    QVERIFY2(status > 0, "told as written");
    QCOMPARE(error, u"不能写入文件 %1：锁文件 %2 另有链接或存有内容，不是本程序的锁文件（已原样保留），原有的文件未改动。"_s
                        .arg(QDir::toNativeSeparators(ini), QDir::toNativeSeparators(lock)));
    struct stat now {};
    QVERIFY(::stat(QFile::encodeName(planted).constData(), &now) == 0);
    QCOMPARE(now.st_mode & 07777, was.st_mode & 07777);
    QCOMPARE(now.st_uid, was.st_uid);
    QCOMPARE(now.st_nlink, was.st_nlink);
    QCOMPARE(now.st_ino, was.st_ino);
    QCOMPARE(bytesOf(planted), bytes);
    if (planted != ini)
        QCOMPARE(bytesOf(ini), older);
}

// A station's database linked as the lock while the program holds it in a transaction: the write is
// refused, and the database's locks (which closing any descriptor of the file would drop) still hold.
void TstSettingsCensus::databaseLinkedAsLockKeepsItsLocks()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"center.db"_s), ini = dir.filePath(u"sys.ini"_s);
    {
        QSqlDatabase station = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"station"_s);
        station.setDatabaseName(db);
        QVERIFY(station.open());
        QSqlQuery q(station);
        QVERIFY(q.exec(u"create table t (x int)"_s) && q.exec(u"begin exclusive"_s) && q.exec(u"insert into t values (1)"_s));
        QVERIFY(LockHolders::heldHere(db));
        QVERIFY(::link(QFile::encodeName(db).constData(), QFile::encodeName(ini + u".lock"_s).constData()) == 0);
        QString error;
        QVERIFY(!PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error));
        QVERIFY2(error.contains(u"另有链接"_s), qPrintable(error));
        QVERIFY2(LockHolders::heldHere(db), "the database's locks were dropped");
        QVERIFY(q.exec(u"rollback"_s));
    }
    QSqlDatabase::removeDatabase(u"station"_s);
}

// sys.ini a link of the user's own to the database the program works on, in a transaction: the settings
// read as their defaults and the save is refused, both saying why, and neither opens the database (its
// locks stay)
void TstSettingsCensus::databaseLinkedAsTheFileKeepsItsLocks()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"center.db"_s), ini = dir.filePath(u"sys.ini"_s);
    Database station(u"station"_s);
    station.openSqlite(db);
    station.execScript(u"create table t (x int)"_s);
    station.begin();
    station.exec(u"insert into t values (1)"_s);
    QVERIFY(LockHolders::heldHere(db));
    QVERIFY(QFile::link(db, ini));
    QString why;
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Key"_s, u"none"_s, ini, &why), u"none"_s);
    QVERIFY2(why.contains(u"本程序正在使用"_s), qPrintable(why));
    QVERIFY2(LockHolders::heldHere(db), "the database's locks were dropped by the read");
    QString error;
    QVERIFY(!PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error));
    QVERIFY2(error.contains(u"本程序正在使用"_s) && error.contains(u"已原样保留"_s), qPrintable(error));
    QVERIFY2(LockHolders::heldHere(db), "the database's locks were dropped by the save");
    station.rollback();
}

// A lock another user is still making (not yet readable to this one) is waited for as a held lock is:
// once its maker opens it, the write goes on.
void TstSettingsCensus::lockBeingMadeIsWaitedFor()
{
    QTemporaryDir dir;
    QVERIFY(setMode(dir.path(), 0777));
    const QString ini = dir.filePath(u"sys.ini"_s), lock = ini + u".lock"_s;
    QVERIFY(PrivateProfile::writeString(u"Older"_s, u"Kept"_s, u"1"_s, ini));
    QVERIFY(setMode(ini, 0666));
    {
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(setMode(lock, 0600));
    QProcess writer;
    startWriter(writer, ini, u"Key"_s, 1, true);
    QVERIFY(writer.waitForStarted(NeverEnds::ms()));
    QTest::qWait(1500);
    QVERIFY(setMode(lock, 0666));   // its maker opens it to every user
    QVERIFY(writer.state() == QProcess::NotRunning || writer.waitForFinished(NeverEnds::ms()));
    if (writer.exitCode() == 77)
        QFAIL("not reached: the writer could not become the user nobody");
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    QCOMPARE(PrivateProfile::getString(u"Keys"_s, u"Key0"_s, QString(), ini), u"Key0"_s);
    QCOMPARE(entries(dir.path()), QStringList{u"sys.ini"_s});
}

void TstSettingsCensus::refusedInWords_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file that cannot be read") << u"unreadable"_s << u"：文件不可读，原有的文件未改动。"_s;
    QTest::newRow("a folder of that name") << u"folder"_s << u"：已有同名的文件夹。"_s;
    QTest::newRow("a name too long") << u"long name"_s << u"：文件名太长。"_s;
    QTest::newRow("a device or a pipe of that name") << u"device"_s << u"：已有同名的设备或管道，不是普通文件。"_s;
    QTest::newRow("a link to a device") << u"device link"_s << u"（链接到 %1）：已有同名的设备或管道，不是普通文件。"_s;
    QTest::newRow("another user's file in a sticky folder")
        << u"sticky"_s << u"：文件夹设有粘滞位，不能替换其他用户的文件，原有的文件未改动。"_s;
}

// A write that cannot be done is refused naming the file and the reason in Chinese, and what stands at
// the name stays as it was: an unreadable file is never replaced by the one key written.
void TstSettingsCensus::refusedInWords()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString ini = dir.filePath(u"sys.ini"_s);
    QString error;
    bool written = true;
    if (what == u"unreadable"_s) {
        // a file the writer may write but not read: as root, the writer is another user
        QVERIFY(PrivateProfile::writeString(u"Older"_s, u"Kept"_s, u"1"_s, ini));
        const QByteArray older = bytesOf(ini);
        const bool root = ::geteuid() == 0;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(ini).constData(), 0200) == 0);
        if (root)
            QVERIFY(::chown(QFile::encodeName(ini).constData(), 65534, 65534) == 0);
        const int status = writeKeyApart(ini, root, &error);
        if (status == 77)
            QFAIL("not reached: the writer could not become another user, and root reads any file");
        written = status == 0;
        QCOMPARE(bytesOf(ini), older);
    } else if (what == u"folder"_s) {
        QVERIFY(QDir(dir.path()).mkdir(u"sys.ini"_s));
        written = PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error);
        QVERIFY(QFileInfo(ini).isDir());
        QVERIFY(QDir(ini).isEmpty());
    } else if (what == u"long name"_s) {
        ini = dir.filePath(QString(300, u'x') + u".ini"_s);
        written = PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error);
    } else if (what == u"device"_s) {
        QVERIFY2(!deviceOrPipe(ini).isEmpty(), "neither a device nor a pipe could be made");
        written = PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error);
        QVERIFY(stillDeviceOrPipe(ini));
        QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Key"_s, u"none"_s, ini), u"none"_s);   // read as nothing, at once
    } else if (what == u"device link"_s) {
        // named as the manager knows it, with the link's target
        const QString device = QDir(dir.path()).filePath(u"dev"_s);
        QVERIFY2(!deviceOrPipe(device).isEmpty(), "neither a device nor a pipe could be made");
        QVERIFY(QFile::link(device, ini));
        reason = reason.arg(QDir::toNativeSeparators(device));
        written = PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error);
        QVERIFY(stillDeviceOrPipe(device));
        QVERIFY(QFile::remove(device));
    } else if (what == u"sticky"_s) {
        // a shared folder with the sticky bit: the folder may be written, another user's file not replaced
        QVERIFY(PrivateProfile::writeString(u"Older"_s, u"Kept"_s, u"1"_s, ini));
        const QByteArray older = bytesOf(ini);
        QVERIFY(setMode(dir.path(), 01777) && setMode(ini, 0666));
        const int status = writeKeyApart(ini, true, &error);
        if (status == 77)
            QFAIL("not reached: the writer could not become the user nobody");
        written = status == 0;
        QCOMPARE(bytesOf(ini), older);
    }
    QVERIFY2(!written, qPrintable(u"told as written: "_s + error));
    QVERIFY2(error.startsWith(what == u"unreadable"_s ? u"不能读取文件 "_s : u"不能写入文件 "_s), qPrintable(error));
    QCOMPARE(reasonOf(error, ini), reason);
    QVERIFY2(!reasonOf(reasonOf(error, ini), dir.filePath(u"dev"_s)).contains(QRegularExpression(u"[A-Za-z]"_s)),
             qPrintable(error));
    // nothing left beside it
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.removeAll(u"sys.ini"_s);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
}

// A print to a file named as a device is refused in words; the device stays what it was.
void TstSettingsCensus::printNeverReplacesADevice()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"print.pdf"_s);
    QVERIFY2(!deviceOrPipe(file).isEmpty(), "neither a device nor a pipe could be made");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QList<PrintPage> pages(1);
    pages[0].texts << PrintText{};
    QString error;
    QVERIFY(!paintPages(&printer, pages, nullptr, &error));
    QVERIFY(stillDeviceOrPipe(file));
    QCOMPARE(error, u"不能写入文件 %1：已有同名的设备或管道，不是普通文件。"_s.arg(QDir::toNativeSeparators(file)));
}

void TstSettingsCensus::linkInSharedFolder_data()
{
    QTest::addColumn<int>("folderMode");      // the program folder, which other users may write
    QTest::addColumn<QString>("linkOwner");   // whose the sys.ini link is: "another user", "writer", "folder owner";
                                              // "folder link": the writer's, through another user's folder link
    QTest::addColumn<QString>("target");      // what it leads to, in the writer's own closed folder
    QTest::newRow("another user's link to a database, shared folder") << 0777 << u"another user"_s << u"database"_s;
    QTest::newRow("another user's link to a database, sticky folder") << 01777 << u"another user"_s << u"database"_s;
    QTest::newRow("another user's link to a text file, shared folder") << 0777 << u"another user"_s << u"text"_s;
    QTest::newRow("another user's link to a text file, sticky folder") << 01777 << u"another user"_s << u"text"_s;
    QTest::newRow("another user's folder link on the way, shared folder") << 0777 << u"folder link"_s << u"database"_s;
    QTest::newRow("the writer's own link, sticky folder") << 01777 << u"writer"_s << u"text"_s;
    QTest::newRow("the folder owner's link, shared folder") << 0777 << u"folder owner"_s << u"text"_s;
}

// In a program folder other users may write, a link on the way to sys.ini is followed only when it is
// the writer's or the folder owner's: another user's link is refused in words naming it and its owner,
// read as no settings, and what it leads to keeps every byte (a database its cards).
void TstSettingsCensus::linkInSharedFolder()
{
    QFETCH(int, folderMode);
    QFETCH(QString, linkOwner);
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(setMode(dir.path(), 0755));
    const QString station = dir.filePath(u"station"_s), program = dir.filePath(u"program"_s);
    QVERIFY(QDir().mkdir(station) && setMode(station, 0700) && QDir().mkdir(program) && setMode(program, mode_t(folderMode)));
    const QString file = QDir(station).filePath(target == u"database"_s ? u"center.db"_s : u"notes.txt"_s);
    const QByteArray lines = "第一行\r\n第二行\r\n";
    QVERIFY(target == u"database"_s ? makeDatabase(file, 2000) : SafeFile::write(file, lines, nullptr));
    const QByteArray bytes = bytesOf(file);
    const QString ini = QDir(program).filePath(u"sys.ini"_s);
    QString refusedLink = ini;
    if (linkOwner == u"folder link"_s) {
        refusedLink = QDir(program).filePath(u"conf"_s);
        QVERIFY(QFile::link(station, refusedLink));
        QVERIFY(QFile::link(QDir(refusedLink).filePath(QFileInfo(file).fileName()), ini));
    } else {
        QVERIFY(QFile::link(file, ini));
    }
    if (linkOwner != u"writer"_s && !giveLinkToNobody(refusedLink))
        QSKIP("no second user: this user may not give a link to another");
    if ((linkOwner == u"writer"_s || linkOwner == u"folder owner"_s)
        && ::chown(QFile::encodeName(program).constData(), 65534, 65534) != 0)
        QSKIP("no second user: this user may not give a folder to another");

    QString error;
    const bool written = PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host2"_s, ini, &error);
    QString why;
    const QString read = PrivateProfile::getString(u"Login"_s, u"Server"_s, u"none"_s, ini, &why);
    QVERIFY(QFileInfo(ini).isSymLink() && QFileInfo(refusedLink).isSymLink());
    QCOMPARE(QFileInfo(ini).canonicalFilePath(), file);
    if (linkOwner == u"writer"_s || linkOwner == u"folder owner"_s) {
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(read, u"host2"_s);
        QVERIFY(bytesOf(file).startsWith(lines));
        return;
    }
    const passwd *nobody = ::getpwuid(65534);
    const QString shown = QDir::toNativeSeparators(ini);
    const QString because = u"链接 %1 属于用户 %2，它所在的文件夹其他用户也能写入，不跟随这个链接（已原样保留）"_s.arg(
        QDir::toNativeSeparators(refusedLink), nobody ? QString::fromLocal8Bit(nobody->pw_name) : u"65534"_s);
    QVERIFY2(!written, "told as written");
    QCOMPARE(error, u"不能写入文件 %1：%2。"_s.arg(shown, because));
    QCOMPARE(read, u"none"_s);
    QCOMPARE(why, u"不能读取文件 %1：%2，各项设置按默认值处理。"_s.arg(shown, because));
    QCOMPARE(bytesOf(file), bytes);
    if (target == u"database"_s)
        QCOMPARE(cardsIn(file), 2000);
    QCOMPARE(entries(program), linkOwner == u"folder link"_s ? (QStringList{u"conf"_s, u"sys.ini"_s}) : QStringList{u"sys.ini"_s});
    QCOMPARE(entries(station), QStringList{QFileInfo(file).fileName()});
}

void TstSettingsCensus::notSettingsTextKept_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a database behind the writer's own link") << u"database"_s;
    QTest::newRow("a settings file holding a NUL byte") << u"nul"_s;
}

// A file holding a NUL byte (a database, any binary file) is not settings text: it gives no settings,
// saying why, and a write to it is refused in words with every byte kept.
void TstSettingsCensus::notSettingsTextKept()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    QVERIFY(setMode(dir.path(), 0777));
    const QString ini = dir.filePath(u"sys.ini"_s);
    QString file = ini, shown = QDir::toNativeSeparators(ini);
    if (what == u"database"_s) {
        const QString station = dir.filePath(u"station"_s);
        QVERIFY(QDir().mkdir(station) && setMode(station, 0700));
        file = QDir(station).filePath(u"center.db"_s);
        QVERIFY(makeDatabase(file, 2000));
        QVERIFY(QFile::link(file, ini));
        shown = u"%1（链接到 %2）"_s.arg(shown, QDir::toNativeSeparators(file));
    } else {
        QVERIFY(SafeFile::write(file, QByteArray("[Login]\r\nServer=host1\r\n\0\r\n", 25), nullptr));
    }
    const QByteArray bytes = bytesOf(file);
    QString why;
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Server"_s, u"none"_s, ini, &why), u"none"_s);
    QCOMPARE(why, u"不能读取文件 %1：不是设置文件（含有非文本的数据），各项设置按默认值处理。"_s.arg(QDir::toNativeSeparators(ini)));
    QCOMPARE(PrivateProfile::Snapshot(ini).error(), why);
    QString error;
    QVERIFY2(!PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host2"_s, ini, &error), "told as written");
    QCOMPARE(error, u"不能写入文件 %1：不是设置文件（含有非文本的数据），已原样保留。"_s.arg(shown));
    QCOMPARE(bytesOf(file), bytes);
    if (what == u"database"_s) {
        QCOMPARE(cardsIn(file), 2000);
        QCOMPARE(entries(QFileInfo(file).absolutePath()), QStringList{u"center.db"_s});
    }
    const QStringList kept = what == u"database"_s ? QStringList{u"station"_s, u"sys.ini"_s} : QStringList{u"sys.ini"_s};
    QCOMPARE(entries(dir.path()), kept);
}

void TstSettingsCensus::folderWithModesOfItsOwn_data()
{
    QTest::addColumn<bool>("noUnnamedFiles");
    QTest::addColumn<int>("chmodError");
    QTest::addColumn<QString>("refused");   // %1: the lock; empty: written
    QTest::newRow("modes refused") << false << EPERM << QString();
    QTest::newRow("no unnamed files, modes refused") << true << EPERM << QString();
    QTest::newRow("no unnamed files, modes not supported") << true << EOPNOTSUPP << QString();
    QTest::newRow("another refusal of the file system, in a writable folder")
        << true << EACCES << u"锁文件 %1 不能建立，文件系统拒绝了这个操作（错误号 13）"_s;
}

// A folder whose file system keeps modes of its own (FAT, a network folder of another owner: fchmod
// refused) takes sys.ini and its changes as any other; nothing is left beside it. A refusal that is
// the file system's is not told as the folder's.
void TstSettingsCensus::folderWithModesOfItsOwn()
{
    QFETCH(bool, noUnnamedFiles);
    QFETCH(int, chmodError);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    SafeFile::FileSystemHook fs;
    fs.noUnnamedFiles = noUnnamedFiles;
    fs.chmodError = chmodError;
    SafeFile::setFileSystemHook(fs);
    const auto usual = qScopeGuard([] { SafeFile::setFileSystemHook({}); });
    if (!refused.isEmpty()) {
        QString error;
        QVERIFY(!PrivateProfile::writeString(u"Login"_s, u"First"_s, u"First"_s, ini, &error));
        QCOMPARE(error, u"不能写入文件 %1：%2。"_s.arg(QDir::toNativeSeparators(ini),
                                                   refused.arg(QDir::toNativeSeparators(ini + u".lock"_s))));
        QCOMPARE(entries(dir.path()), QStringList{});
        return;
    }
    for (const QString &key : {u"First"_s, u"Second"_s}) {
        QString error;
        QVERIFY2(PrivateProfile::writeString(u"Login"_s, key, key, ini, &error), qPrintable(error));
    }
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"First"_s, QString(), ini), u"First"_s);
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Second"_s, QString(), ini), u"Second"_s);
    QCOMPARE(entries(dir.path()), QStringList{u"sys.ini"_s});
}

void TstSettingsCensus::killedWritersLeaveNothing_data()
{
    QTest::addColumn<QString>("killedAt");   // "lock": as a lock is made; "file": as the file is written; "random"
    QTest::newRow("killed as the lock is made") << u"lock"_s;
    QTest::newRow("killed as the file is written") << u"file"_s;
    QTest::newRow("fifteen writers killed at random") << u"random"_s;
}

// Writers killed (SIGKILL) midway in a folder without unnamed files: sys.ini stays whole, and the next
// write removes what they left; a user's files that merely look alike stay.
void TstSettingsCensus::killedWritersLeaveNothing()
{
    QFETCH(QString, killedAt);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QVERIFY(PrivateProfile::writeString(u"Older"_s, u"Kept"_s, u"1"_s, ini));
    const QStringList alike = {u".lock.UKqW5d"_s, u".sys.ini.backoffice-AbC12"_s, u"sys.ini.IuKkgK"_s, u"sys.ini.lock.bak"_s};
    for (const QString &name : alike)
        QVERIFY(SafeFile::write(dir.filePath(name), "mine", nullptr));
    const QStringList noUnnamed = {u"--no-unnamed"_s};
    const int writers = killedAt == u"random"_s ? 15 : 3;
    for (int w = 0; w < writers; ++w) {
        QProcess writer;
        if (killedAt == u"random"_s) {
            startWriter(writer, ini, u"W%1_"_s.arg(w), 200, false, u"022"_s, noUnnamed);
            QVERIFY(writer.waitForStarted(NeverEnds::ms()));
            QTest::qWait(20 + QRandomGenerator::global()->bounded(200));
            writer.kill();
            // a writer quicker than the wait has ended already
            QVERIFY(writer.state() == QProcess::NotRunning || writer.waitForFinished(NeverEnds::ms()));
        } else {
            startWriter(writer, ini, u"W%1_"_s.arg(w), 1, false, u"022"_s, noUnnamed + QStringList{u"--killed-at"_s, killedAt});
            QVERIFY(writer.waitForFinished(NeverEnds::ms()));
            QVERIFY2(writer.exitStatus() == QProcess::CrashExit, writer.readAllStandardError().constData());
        }
    }
    QStringList left = entries(dir.path());
    left.removeAll(u"sys.ini"_s);
    for (const QString &name : alike)
        left.removeAll(name);
    if (killedAt != u"random"_s)
        QVERIFY2(!left.isEmpty(), "the killed writers left nothing to clean");
    QCOMPARE(PrivateProfile::getString(u"Older"_s, u"Kept"_s, QString(), ini), u"1"_s);   // whole

    QTest::qWait(3100);   // a later write: what the killed writers left is older than any live write
    SafeFile::FileSystemHook noUnnamedFiles;
    noUnnamedFiles.noUnnamedFiles = true;
    SafeFile::setFileSystemHook(noUnnamedFiles);
    const auto usual = qScopeGuard([] { SafeFile::setFileSystemHook({}); });
    QString error;
    QVERIFY2(PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error), qPrintable(error));
    QStringList kept = alike + QStringList{u"sys.ini"_s};
    std::sort(kept.begin(), kept.end());
    QCOMPARE(entries(dir.path()), kept);
    for (const QString &name : alike)
        QCOMPARE(bytesOf(dir.filePath(name)), QByteArray("mine"));
    QCOMPARE(PrivateProfile::getString(u"Older"_s, u"Kept"_s, QString(), ini), u"1"_s);
}

void TstSettingsCensus::databaseAndJournalsNeverOpened_data()
{
    QTest::addColumn<QString>("target");   // what sys.ini leads to, beside the database the program has open
    QTest::addColumn<bool>("hardLink");    // sys.ini another name of it, not a link
    QTest::addColumn<QString>("moved");    // while open: its folder renamed, the database renamed in it, or
                                           // the database with its journals moved into a subfolder or renamed
    QTest::addColumn<int>("rows");         // rows committed before, still in the -wal
    QTest::newRow("the database") << u""_s << false << u""_s << 0;
    QTest::newRow("its empty -wal") << u"-wal"_s << false << u""_s << 0;
    QTest::newRow("its -shm") << u"-shm"_s << false << u""_s << 0;
    QTest::newRow("its -journal, not there yet") << u"-journal"_s << false << u""_s << 0;
    QTest::newRow("another name of its empty -wal") << u"-wal"_s << true << u""_s << 0;
    QTest::newRow("the database, folder renamed") << u""_s << false << u"folder"_s << 0;
    QTest::newRow("its empty -wal, folder renamed") << u"-wal"_s << false << u"folder"_s << 0;
    QTest::newRow("its -wal holding rows, folder renamed") << u"-wal"_s << false << u"folder"_s << 400;
    QTest::newRow("its -shm, folder renamed") << u"-shm"_s << false << u"folder"_s << 0;
    QTest::newRow("its -journal, not there yet, folder renamed") << u"-journal"_s << false << u"folder"_s << 0;
    QTest::newRow("another name of its -wal, folder renamed") << u"-wal"_s << true << u"folder"_s << 400;
    QTest::newRow("the database renamed in its folder") << u""_s << false << u"database"_s << 400;
    QTest::newRow("its -wal, the database renamed") << u"-wal"_s << false << u"database"_s << 400;
    QTest::newRow("its -wal holding rows, the three moved aside") << u"-wal"_s << false << u"aside"_s << 400;
    QTest::newRow("another name of its -wal, the three moved aside") << u"-wal"_s << true << u"aside"_s << 400;
    QTest::newRow("its -shm, the three moved aside") << u"-shm"_s << false << u"aside"_s << 400;
    QTest::newRow("its -wal holding rows, the three renamed") << u"-wal"_s << false << u"all"_s << 400;
    QTest::newRow("its -shm, the three renamed") << u"-shm"_s << false << u"all"_s << 400;
}

// sys.ini leads to the database the program has open or to a journal beside it (there or not yet), also
// after the database's folder or the database itself was renamed while open, or the database and its
// journals were put aside together (moved into a subfolder, or renamed in place): the settings read as their
// defaults and the save is refused, both saying why, as is any other file written there; nothing of it
// is opened or replaced, so the station keeps its locks and the rows it commits reach every other
// station whole.
void TstSettingsCensus::databaseAndJournalsNeverOpened()
{
    QFETCH(QString, target);
    QFETCH(bool, hardLink);
    QFETCH(QString, moved);
    QFETCH(int, rows);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"data"_s));
    const QString ini = dir.filePath(u"sys.ini"_s);
    QString db = dir.filePath(u"data/center.db"_s);
    QVERIFY(makeDatabase(db, 0));
    Database station(u"station"_s);
    station.openSqlite(db);
    const auto insert = [&](int from, int count) {
        station.begin();
        for (int k = from; k < from + count; ++k)
            station.exec(u"insert into Cards values (?, ?)"_s, {u"C%1"_s.arg(k), u"会员%1"_s.arg(k)});
        station.commit();
    };
    insert(0, rows);
    // read, or written and not yet copied into the database: its -wal is there, empty or holding the rows
    QCOMPARE(station.scalar(u"select count(*) from Cards"_s).toInt(), rows);
    QString journals = db;   // the names SQLite gives the journals, wherever they now are
    if (moved == u"folder"_s) {
        QVERIFY(QDir(dir.path()).rename(u"data"_s, u"data2"_s));
        db = journals = dir.filePath(u"data2/center.db"_s);
    } else if (moved == u"database"_s) {
        QVERIFY(QFile::rename(db, dir.filePath(u"data/renamed.db"_s)));
        db = dir.filePath(u"data/renamed.db"_s);
    } else if (!moved.isEmpty()) {
        // the three files as an administrator puts an old database aside: other stations follow them there
        const QString to = moved == u"aside"_s ? dir.filePath(u"data/aside/center.db"_s) : dir.filePath(u"data/old.db"_s);
        QVERIFY(QDir(dir.path()).mkpath(u"data/aside"_s));
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QVERIFY(QFile::rename(db + suffix, to + suffix));
        db = journals = to;
    }
    const QString file = target.isEmpty() ? db : journals + target;
    if (target == u"-wal"_s)
        QCOMPARE(QFileInfo(file).size() > 0, rows > 0);
    QCOMPARE(QFileInfo::exists(file), target != u"-journal"_s);
    struct stat was {};
    const bool there = ::stat(QFile::encodeName(file).constData(), &was) == 0;
    QVERIFY(hardLink ? ::link(QFile::encodeName(file).constData(), QFile::encodeName(ini).constData()) == 0
                     : QFile::link(file, ini));

    QString why, error;
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Server"_s, u"none"_s, ini, &why), u"none"_s);
    QVERIFY2(why.contains(SafeFile::heldReason()), qPrintable(why));
    QVERIFY2(!PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host2"_s, ini, &error), "told as written");
    QVERIFY2(error.startsWith(u"不能写入文件 "_s) && error.contains(SafeFile::heldReason()), qPrintable(error));
    QVERIFY2(!SafeFile::write(ini, "%PDF-1.4", &error), "a print to a file written over it");   // any file written
    QVERIFY2(error.contains(SafeFile::heldReason()), qPrintable(error));
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &now) == 0, there);
    if (there)
        QVERIFY2(now.st_ino == was.st_ino, "the file was replaced");
    QVERIFY2(LockHolders::heldHere(db), "the station's lock on the database was dropped");
    QVERIFY2(LockHolders::heldHere(journals + u"-shm"_s), "the station's lock on its -shm was dropped");

    // another station, a process of its own, opens the database and closes it again
    const auto counted = [&] {
        const QString n = touched(db, u"select count(*) from Cards"_s);
        return n.isEmpty() ? -1 : n.toInt();
    };
    // (a database renamed while open shows other stations none of its -wal: SQLite's own journal names)
    if (moved != u"database"_s)
        QCOMPARE(counted(), rows);
    insert(rows, 200);
    if (moved != u"database"_s) {
        QCOMPARE(counted(), rows + 200);   // every committed row
        QCOMPARE(cardsIn(db), rows + 200);
    }
    station.close();
    // SQLite leaves the -wal of a database renamed while open where it was, under its old name
    if (moved == u"database"_s)
        QVERIFY(QFile::rename(db, journals));
    QCOMPARE(cardsIn(journals), rows + 200);
}

// A database in a rollback journal (a copy put back from a backup) that another program reads for longer
// than the station waits for it as it opens: the station goes on, and once another station has switched
// the file to WAL, the station's -wal and -shm are its own from its next statement on. Moved aside with the
// database while the -wal is still empty, a settings save through a link to it is refused, and with the
// station killed every row it committed after is there.
void TstSettingsCensus::journalsLearntAsTheyAppear()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"data/aside"_s));
    const QString db = dir.filePath(u"data/center.db"_s), aside = dir.filePath(u"data/aside/center.db"_s);
    const QString ini = dir.filePath(u"sys.ini"_s);
    QVERIFY(makeDatabase(db, 0));
    QProcess station;
    const auto killed = qScopeGuard([&] {
        station.kill();
        station.waitForFinished(NeverEnds::ms());
    });
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reader"_s);
        reader.setDatabaseName(db);
        QSqlQuery q(reader);
        QVERIFY(reader.open() && q.exec(u"begin"_s) && q.exec(u"select count(*) from Cards"_s) && q.next());
        station.start(QStringLiteral(DBSTATION_EXE), {u"300"_s, db});   // waits 300 ms for a lock
        QCOMPARE(told(station), u"opened delete"_s);
        q.finish();
        QVERIFY(reader.commit());
        reader.close();
    }
    QSqlDatabase::removeDatabase(u"reader"_s);
    QCOMPARE(touched(db, u"PRAGMA journal_mode=WAL"_s), u"wal"_s);
    QCOMPARE(told(station, u"count"_s), u"counted 0 wal"_s);
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QVERIFY(QFile::rename(db + suffix, aside + suffix));
    QCOMPARE(QFileInfo(aside + u"-wal"_s).size(), 0);
    QVERIFY(QFile::link(aside + u"-wal"_s, ini));
    const QString said = told(station, u"save "_s + ini);
    QVERIFY2(said.startsWith(u"refused 不能写入文件 "_s) && said.contains(SafeFile::heldReason()), qPrintable(said));
    QCOMPARE(told(station, u"add 100"_s), u"added 100 wal"_s);
    station.kill();
    QVERIFY(station.waitForFinished(NeverEnds::ms()));
    QCOMPARE(cardsIn(aside), 100);
}

// Where the system's lock table cannot be read (here: an empty file bound over /proc/locks in a mount
// namespace of the test's own), a settings read and save through a link to the open database still never
// open it: the station keeps its lock.
void TstSettingsCensus::locksKeptWithoutTheSystemsLockTable()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"center.db"_s), ini = dir.filePath(u"sys.ini"_s), empty = dir.filePath(u"empty"_s);
    QVERIFY(makeDatabase(db, 10) && SafeFile::write(empty, QByteArray(), nullptr));
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(QFile::encodeName(empty).constData(), "/proc/locks", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        QFile locks(u"/proc/locks"_s);
        if (!locks.open(QIODevice::ReadOnly) || !locks.readAll().isEmpty())
            ::_exit(78);
        int status = 1;
        try {
            Database station(u"namespace"_s);
            station.openSqlite(db);
            station.begin();
            station.exec(u"insert into Cards values ('N1', 'x')"_s);
            const bool before = LockHolders::heldHere(db);
            QString why, error;
            const bool linked = QFile::link(db, ini);
            PrivateProfile::getString(u"Login"_s, u"Server"_s, u"none"_s, ini, &why);
            PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host2"_s, ini, &error);
            status = before && linked && LockHolders::heldHere(db) ? 0 : 1;
            station.rollback();
        } catch (const std::exception &) {
            status = 3;
        }
        ::_exit(status);
    }
    int status = 0;
    QVERIFY(child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        QSKIP("no mount namespace of the test's own here");
    QVERIFY2(WEXITSTATUS(status) != 1, "the station's lock was dropped");
    QCOMPARE(WEXITSTATUS(status), 0);
}

// Another program holding 30,000 locks (the machine's lock table full of them) costs a settings read and
// save nothing: neither reads more than it does without them (the system's table of them runs to MBs).
void TstSettingsCensus::sameCostWhateverLocksOthersHold()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host1"_s, ini));
    int k = 0;
    const auto read = [&] { QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Server"_s, QString(), ini), u"host1"_s); };
    const auto save = [&] { QVERIFY(PrivateProfile::writeString(u"Keys"_s, u"K"_s, QString::number(++k), ini)); };
    const qint64 readAlone = bytesReadBy(read), saveAlone = bytesReadBy(save);
    QVERIFY(readAlone > 0 && saveAlone > 0);
    const ManyLocks others(dir.path(), 30000);
    QVERIFY2(others.held(), "the other program could not take its locks");
    const qint64 reads = bytesReadBy(read), saves = bytesReadBy(save);
    qInfo("with 30,000 locks held elsewhere: a read reads %lld bytes, a save %lld (%lld and %lld without them)", reads,
          saves, readAlone, saveAlone);
    QVERIFY2(reads <= readAlone + 1024, qPrintable(u"a read read %1 bytes, %2 without the locks"_s.arg(reads).arg(readAlone)));
    QVERIFY2(saves <= saveAlone + 1024, qPrintable(u"a save read %1 bytes, %2 without the locks"_s.arg(saves).arg(saveAlone)));
}

// In a shared folder without the sticky bit, another user swaps a named pipe and a plain file over sys.ini
// in turn: every save and read returns (written, or refused in words), none waits on the pipe, and the
// lock is let go each time.
void TstSettingsCensus::pipeSwappedInNeverHangsASave()
{
    QTemporaryDir dir;
    QVERIFY(setMode(dir.path(), 0777));
    const QString ini = dir.filePath(u"sys.ini"_s);
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host1"_s, ini));
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        const QByteArray to = QFile::encodeName(ini), pipe = QFile::encodeName(dir.filePath(u"p"_s)),
                         plain = QFile::encodeName(dir.filePath(u"f"_s));
        while (!stop) {
            if (::mkfifo(pipe.constData(), 0666) == 0)
                ::rename(pipe.constData(), to.constData());
            const int fd = ::open(plain.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd >= 0) {
                (void)!::write(fd, "[Login]\nServer=host1\n", 21);
                ::close(fd);
                ::rename(plain.constData(), to.constData());
            }
        }
    });
    int written = 0;
    QStringList refusals;
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < 300; ++k) {
        QString error, why;
        if (PrivateProfile::writeString(u"Keys"_s, u"K"_s, QString::number(k), ini, &error))
            ++written;
        else
            refusals << error;
        PrivateProfile::getString(u"Login"_s, u"Server"_s, u"none"_s, ini, &why);
    }
    stop = true;
    swapper.join();
    qInfo("300 saves in %lld ms: %d written, %lld refused", t.elapsed(), written, qlonglong(refusals.size()));
    for (const QString &refusal : std::as_const(refusals))
        QVERIFY2(refusal.startsWith(u"不能"_s) && !reasonOf(refusal, ini).contains(QRegularExpression(u"[A-Za-z]"_s)),
                 qPrintable(refusal));
    QVERIFY(!QFileInfo::exists(ini + u".lock"_s));
    QFile::remove(ini);
    QString error;
    QVERIFY2(PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host3"_s, ini, &error), qPrintable(error));
    QCOMPARE(entries(dir.path()), QStringList{u"sys.ini"_s});
}

void TstSettingsCensus::readOfWhatIsNoFileIsTold_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a pipe") << u"pipe"_s << u"已有同名的设备或管道，不是普通文件"_s;
    QTest::newRow("a device") << u"device"_s << u"已有同名的设备或管道，不是普通文件"_s;
    QTest::newRow("a folder") << u"folder"_s << u"已有同名的文件夹"_s;
}

// A pipe, a device or a folder at sys.ini is read as no settings at once, and the read says why.
void TstSettingsCensus::readOfWhatIsNoFileIsTold()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    const QByteArray at = QFile::encodeName(ini);
    if (what == u"pipe"_s)
        QVERIFY(::mkfifo(at.constData(), 0666) == 0);
    else if (what == u"folder"_s)
        QVERIFY(QDir().mkdir(ini));
    else if (deviceOrPipe(ini) != u"device"_s)
        QSKIP("no device may be made here");
    QString why;
    // (a read that waited on the pipe would never end: the test's watchdog names it)
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Server"_s, u"none"_s, ini, &why), u"none"_s);
    QCOMPARE(why, u"不能读取文件 %1：%2，各项设置按默认值处理。"_s.arg(QDir::toNativeSeparators(ini), reason));
    QCOMPARE(PrivateProfile::Snapshot(ini).error(), why);
}

// A large sys.ini is read once whatever its line ends (CRLF ones as LF ones), and keeps its line ends
// when written.
void TstSettingsCensus::lineEndsReadInOnePass()
{
    QTemporaryDir dir;
    QByteArray lf = "[Login]\nServer=host1\n[Big]\n";
    while (lf.size() < SafeFile::MaxSettingsBytes * 7 / 8)   // with CR too, within the bound
        lf += "Key" + QByteArray::number(lf.size()) + "=Value\n";
    lf += "Last=end\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    const QString lfIni = dir.filePath(u"lf.ini"_s), crlfIni = dir.filePath(u"crlf.ini"_s);
    QVERIFY(SafeFile::write(lfIni, lf, nullptr) && SafeFile::write(crlfIni, crlf, nullptr));
    for (const QString &ini : {lfIni, crlfIni})
        QCOMPARE(PrivateProfile::getString(u"Big"_s, u"Last"_s, QString(), ini), u"end"_s);
    for (const auto &file : {std::pair{lfIni, lf.size()}, std::pair{crlfIni, crlf.size()}}) {
        const qint64 read = bytesReadBy([&] { PrivateProfile::getString(u"Big"_s, u"None"_s, QString(), file.first); });
        QVERIFY2(read >= file.second && read < file.second + 4096,
                 qPrintable(u"%1 bytes read of %2"_s.arg(read).arg(file.second)));
    }
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host2"_s, crlfIni));
    const QByteArray after = bytesOf(crlfIni);
    QVERIFY(after.startsWith("[Login]\r\nServer=host2\r\n[Big]\r\n") && after.endsWith("Last=end\r\n"));
    QCOMPARE(after.count('\n'), after.count("\r\n"));
}

void TstSettingsCensus::settingsFileBounded_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a sparse file of 40 GB") << u"sparse"_s;
    QTest::newRow("a file of 5 MB") << u"large"_s;
    QTest::newRow("a link to /proc/self/pagemap") << u"pagemap"_s;
}

// A settings file larger than any real one (a sparse one of tens of GB, a file of the system's that tells
// no size) is read no further than the bound by a program held to 1 GB of memory: the read and the save
// are told in words, never a crash, and the file is kept.
void TstSettingsCensus::settingsFileBounded()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QByteArray bytes = "[Login]\r\nServer=host1\r\n";
    if (what == u"sparse"_s) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.resize(40LL << 30));
    } else if (what == u"large"_s) {
        while (bytes.size() < 5 * 1024 * 1024)
            bytes += "Key" + QByteArray::number(bytes.size()) + "=Value\r\n";
        QVERIFY(SafeFile::write(ini, bytes, nullptr));
    } else {
        QVERIFY(QFile::link(u"/proc/self/pagemap"_s, ini));
    }
    const auto run = [](const QStringList &args, QString *out, QString *err) {
        QProcess p;
        p.setChildProcessModifier([] {
            const rlimit cap{rlim_t(1) << 30, rlim_t(1) << 30};
            ::setrlimit(RLIMIT_AS, &cap);
        });
        p.start(QStringLiteral(PROFILEWRITER_EXE), QStringList{u"--count-reads"_s} + args);
        const bool ended = p.waitForFinished(NeverEnds::ms());
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        QStringList said = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
        *err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        QVERIFY2(ended && p.exitStatus() == QProcess::NormalExit, qPrintable(u"ended by signal %1: "_s.arg(p.exitCode()) + *err));
        // no further than the bound: the file's 40 GB, or the system's endless table, are never read through
        const qint64 read = said.takeLast().section(u' ', 1).toLongLong();
        QVERIFY2(read > 0 && read < 2 * SafeFile::MaxSettingsBytes, qPrintable(u"%1 bytes read"_s.arg(read)));
        *out = said.join(u'\n');
        *err += u"\nstatus %1"_s.arg(p.exitCode());
    };
    const QString shown = QDir::toNativeSeparators(ini);
    QString out, err;
    run({u"--read"_s, ini, u"Login"_s, u"Server"_s}, &out, &err);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(out, u"(default)"_s);
    QCOMPARE(err, u"不能读取文件 %1：文件太大（超过 4 MB），不是设置文件，各项设置按默认值处理。\nstatus 0"_s.arg(shown));
    run({ini, u"Login"_s, u"Key"_s, u"1"_s}, &out, &err);
    if (QTest::currentTestFailed())
        return;
    if (what == u"pagemap"_s) {
        QVERIFY2(err.startsWith(u"不能写入文件 %1"_s.arg(shown)) && err.endsWith(u"\nstatus 1"_s), qPrintable(err));
        return;
    }
    QCOMPARE(err, u"不能写入文件 %1：文件太大（超过 4 MB），不是设置文件，已原样保留。\nstatus 1"_s.arg(shown));
    if (what == u"sparse"_s) {
        QCOMPARE(QFileInfo(ini).size(), 40LL << 30);
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(bytes.size() + 1), bytes + '\0');
    } else {
        QCOMPARE(bytesOf(ini), bytes);
    }
    QCOMPARE(entries(dir.path()), QStringList{u"sys.ini"_s});
}

void TstSettingsCensus::saveKeepsEveryOtherByte_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QStringEncoder gbk("GBK");
    const QByteArray chinese = gbk.encode(u"[提成项目列表]\r\n提成项目列表=足浴\r\n"_s);
    QTest::newRow("bytes GBK cannot decode, in lines not saved")
        << QByteArray("[Other]\r\nName=caf\xe9\r\nCut=\xe4\xb8\xad\xe6\x96\r\n[Login]\r\nServer=host1\r\n") << u"Login"_s
        << u"Server"_s << u"host2"_s
        << QByteArray("[Other]\r\nName=caf\xe9\r\nCut=\xe4\xb8\xad\xe6\x96\r\n[Login]\r\nServer=host2\r\n");
    QTest::newRow("a Chinese value in a GBK file beside bytes it cannot decode")
        << chinese + "; caf\xe9\r\n" << u"提成项目列表"_s << u"提成项目列表"_s << u"足浴,按摩"_s
        << gbk.encode(u"[提成项目列表]\r\n提成项目列表=足浴,按摩\r\n"_s) + "; caf\xe9\r\n";
    QTest::newRow("a key added to its section, the line ends as they were")
        << QByteArray("[Login]\nServer=host1\r\n\r\n[Other]\nName=caf\xe9") << u"login"_s << u"Port"_s << u"6000"_s
        << QByteArray("[Login]\nServer=host1\r\nPort=6000\r\n\r\n[Other]\nName=caf\xe9");
    QTest::newRow("a section added to a file that ends without a line end")
        << QByteArray("[Login]\r\nServer=h\xe9") << u"New"_s << u"K"_s << u"v"_s
        << QByteArray("[Login]\r\nServer=h\xe9\r\n[New]\r\nK=v\r\n");
    QTest::newRow("the mark of UTF-8, comments and blanks around the key")
        << QByteArray("\xEF\xBB\xBF; 设置\r\n[Login]\r\n  Server =  host1  \r\n;end") << u"Login"_s << u"server"_s << u"主机"_s
        << QByteArray("\xEF\xBB\xBF; 设置\r\n[Login]\r\n  Server =  主机\r\n;end");
    QTest::newRow("the last line without a line end")
        << QByteArray("[Login]\r\nServer=host1") << u"Login"_s << u"Server"_s << u"host2"_s
        << QByteArray("[Login]\r\nServer=host2");
    QTest::newRow("a key after the header that ends the file")
        << QByteArray("[Other]\nA=1\n[Login]") << u"Login"_s << u"B"_s << u"2"_s
        << QByteArray("[Other]\nA=1\n[Login]\nB=2");
}

// A save changes the bytes of the key it writes (and its section's header where it is new) and no other:
// every other line keeps its bytes, whatever its encoding, its line end or bytes no encoding decodes.
void TstSettingsCensus::saveKeepsEveryOtherByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QVERIFY(SafeFile::write(ini, before, nullptr));
    QString error;
    QVERIFY2(PrivateProfile::writeString(section, key, value, ini, &error), qPrintable(error));
    QCOMPARE(bytesOf(ini), after);
    QCOMPARE(PrivateProfile::getString(section, key, QString(), ini), value);
}

void TstSettingsCensus::saveReadsBackAsSaved_data()
{
    QTest::addColumn<QByteArray>("before");   // a null one: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refused");     // the reason; empty: written
    const QByteArray utf8 = "[Other]\r\nName=x\r\n[Login]\r\nServer=host1\r\nOwnPwdShift1=3\r\n";
    QStringEncoder gbk("GBK");
    const QByteArray gbkFile = gbk.encode(u"[Other]\r\nName=名\r\n[Login]\r\nServer=host1\r\nOwnPwdShift1=3\r\n"_s);
    // GBK bytes that are UTF-8 too (涓丂 is E4 B8 81 40, UTF-8's 丁@)
    const QByteArray gbkAlsoUtf8 = gbk.encode(u"[Other]\r\nName=名\r\nOld=涓丂\r\n[Login]\r\nServer=host1\r\nOwnPwdShift1=3\r\n"_s);
    // a file that a key of `value` bytes (K=value and its line end) takes to the bound exactly
    QByteArray large = utf8 + "[Big]\r\n";
    while (large.size() < SafeFile::MaxSettingsBytes - 100)
        large += "Key" + QByteArray::number(large.size()) + "=Value\r\n";
    const qsizetype fits = SafeFile::MaxSettingsBytes - large.size() - 4;
    const QString unreadable = u"，存入设置文件后读不回原样"_s;
    // GBK carries no emoji, and the stations that read sys.ini read it as GBK: neither another form of the
    // value nor the file turned into UTF-8 would read right there
    const QString noEmoji = u"字符“\U0001F600”不能用这个设置文件的编码（GBK）保存"_s;
    QTest::newRow("an emoji in a GBK file") << gbkFile << u"Login"_s << u"Server"_s << u"host\U0001F600"_s << noEmoji;
    QTest::newRow("an emoji in a new section of a GBK file") << gbkFile << u"新\U0001F600"_s << u"Server"_s << u"1"_s << noEmoji;
    QTest::newRow("an emoji in a UTF-8 file") << utf8 << u"Login"_s << u"Server"_s << u"host\U0001F600"_s << QString();
    QTest::newRow("an emoji in a new file") << QByteArray() << u"Login"_s << u"Server"_s << u"host\U0001F600"_s << QString();
    QTest::newRow("a NUL in a value") << utf8 << u"Other"_s << u"Name"_s << u"a\0b"_s << u"值中含有空字符"_s + unreadable;
    QTest::newRow("CR/LF in a value, a key of another section after it")
        << utf8 << u"Other"_s << u"Name"_s << u"y\r\n[Login]\r\nOwnPwdShift1=9"_s << u"值中含有回车符"_s + unreadable;
    QTest::newRow("a LF in a value") << utf8 << u"Login"_s << u"Server"_s << u"y\nOwnPwdShift1=9"_s << u"值中含有换行符"_s + unreadable;
    QTest::newRow("a CR in a key") << utf8 << u"Login"_s << u"Own\rPwd"_s << u"1"_s << u"键名中含有回车符"_s + unreadable;
    QTest::newRow("a LF in a section") << utf8 << u"Other\n[Login]"_s << u"OwnPwdShift1"_s << u"9"_s << u"节名中含有换行符"_s + unreadable;
    QTest::newRow("a NUL in a key, no file yet") << QByteArray() << u"Login"_s << u"K\0"_s << u"1"_s << u"键名中含有空字符"_s + unreadable;
    QTest::newRow("a key holding =") << utf8 << u"Login"_s << u"OwnPwdShift1=9;x"_s << u"1"_s
                                     << u"节“Login”中的键“OwnPwdShift1=9;x”存入设置文件后读不回原样"_s;
    QTest::newRow("a section holding ]") << utf8 << u"Login]x"_s << u"K"_s << u"1"_s
                                         << u"节“Login]x”中的键“K”存入设置文件后读不回原样"_s;
    QTest::newRow("to the bound exactly") << large << u"Big"_s << u"K"_s << QString(fits, u'v') << QString();
    QTest::newRow("one byte past the bound") << large << u"Big"_s << u"K"_s << QString(fits + 1, u'v')
                                             << u"保存后文件会超过 4 MB，不再能作为设置文件读取"_s;
    QTest::newRow("GBK bytes that are UTF-8 too, in place of the file's only other GBK bytes")
        << gbkFile << u"Other"_s << u"Name"_s << u"涓丂"_s << u"值“涓丂”存入这个设置文件后会读成“丁@”"_s;
    QTest::newRow("the file's only GBK bytes that are no UTF-8 saved over")
        << gbkAlsoUtf8 << u"Other"_s << u"Name"_s << u"x"_s << u"保存后节“Other”中的“Old”会读成“丁@”"_s;
    QTest::newRow("GBK bytes that are UTF-8 too, beside other GBK bytes")
        << gbkFile << u"Login"_s << u"Server"_s << u"涓丂"_s << QString();
    QTest::newRow("blanks around a value") << utf8 << u"Login"_s << u"Server"_s << u"  host2\t"_s << QString();
    QTest::newRow("a value in quotes of its own") << utf8 << u"Login"_s << u"Server"_s << u"'host2'"_s << QString();
    QTest::newRow("a new key in quotes of its own") << utf8 << u"Login"_s << u"Port"_s << u"\"\""_s << QString();
}

// A save reads back as saved, every other key as before, or it is refused in words and nothing is
// written: a character the file's encoding cannot carry; a NUL, CR or LF in a name or the value; a name
// the file would read otherwise; a file past the bound, which would give no settings at all; a value
// whose bytes would turn the file into UTF-8.
void TstSettingsCensus::saveReadsBackAsSaved()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    if (!before.isNull())
        QVERIFY(SafeFile::write(ini, before, nullptr));
    const QString otherWas = PrivateProfile::getString(u"Other"_s, u"Name"_s, u"(default)"_s, ini);
    const QString keyWas = PrivateProfile::getString(section, key, u"(default)"_s, ini);
    QString error;
    const bool written = PrivateProfile::writeString(section, key, value, ini, &error);
    QString why;
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"OwnPwdShift1"_s, u"(default)"_s, ini, &why),
             before.isNull() ? u"(default)"_s : u"3"_s);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(PrivateProfile::getString(u"Login"_s, u"Server"_s, u"(default)"_s, ini),
             written && section == u"Login"_s && key == u"Server"_s ? value
             : before.isNull()                                       ? u"(default)"_s
                                                                     : u"host1"_s);
    if (refused.isEmpty()) {
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(PrivateProfile::getString(section, key, u"(default)"_s, ini), value);
        if (section != u"Other"_s)
            QCOMPARE(PrivateProfile::getString(u"Other"_s, u"Name"_s, u"(default)"_s, ini), otherWas);
        // a later save goes on as before
        QVERIFY2(PrivateProfile::writeString(u"Login"_s, u"OwnPwdShift1"_s, u"4"_s, ini, &error), qPrintable(error));
        QCOMPARE(PrivateProfile::getString(section, key, u"(default)"_s, ini), value);
        return;
    }
    QVERIFY2(!written, "told as written");
    QCOMPARE(error, u"不能写入文件 %1：%2%3"_s.arg(QDir::toNativeSeparators(ini), refused,
                                                  before.isNull() ? u"。"_s : u"，已原样保留。"_s));
    QCOMPARE(entries(dir.path()), before.isNull() ? QStringList() : QStringList{u"sys.ini"_s});
    if (!before.isNull())
        QCOMPARE(bytesOf(ini), before);
    QCOMPARE(PrivateProfile::getString(section, key, u"(default)"_s, ini), keyWas);
    QCOMPARE(PrivateProfile::getString(u"Other"_s, u"Name"_s, u"(default)"_s, ini), otherWas);
}

void TstSettingsCensus::rewrittenInPlaceMeanwhile_data()
{
    QTest::addColumn<bool>("heldOpen");
    QTest::newRow("held open to write") << true;
    QTest::newRow("opened for each rewrite") << false;
}

// Another program rewrites sys.ini in place, over and over, without the lock: emptied, then written again.
// Saves go on meanwhile: each is written or refused in words, and none replaces the file with what it read
// while the other program had emptied it: no section of the other program's is lost, then or at the end.
void TstSettingsCensus::rewrittenInPlaceMeanwhile()
{
    QFETCH(bool, heldOpen);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    const QList<QByteArray> sections{"[Login]", "[Dept]", "[Printer]"};
    const QByteArray whole = "[Login]\r\nServer=host1\r\nPort=6000\r\n[Dept]\r\nName=前台\r\n[Printer]\r\nPaper=A4\r\n";
    QVERIFY(SafeFile::write(ini, whole, nullptr));
    InPlaceRewriter other(ini, whole, sections, heldOpen);
    QVERIFY(other.started());
    int written = 0;
    for (int k = 0; k < 40; ++k) {
        QString error;
        if (PrivateProfile::writeString(u"Keys"_s, u"K%1"_s.arg(k), u"1"_s, ini, &error))
            ++written;
        else
            QCOMPARE(error, u"不能写入文件 %1：文件正被其他程序改动，请稍后再试，原有的文件未改动。"_s.arg(QDir::toNativeSeparators(ini)));
    }
    qInfo("40 saves: %d written", written);
    QCOMPARE(other.misses(), 0);
    const QByteArray after = bytesOf(ini);
    for (const QByteArray &section : sections)
        QVERIFY2(after.contains(section), after.constData());
}

QB_TEST_MAIN(TstSettingsCensus)
#include "tst_settingscensus.moc"
