#include "main/TestMain.h"
// Every way sys.ini meets a writer that could lose or spoil it: two programs writing side by side (as
// two users of the station, beside a lock another user left, through links), a file it cannot read, a
// folder, a device or a pipe of its name or of its lock's, a name too long. No key is lost, and a write
// refused is refused in the manager's words with what stands there left as it was.
#include "core/data/PrivateProfile.h"
#include "core/data/SafeFile.h"
#include "core/report/PrintPages.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
void startWriter(QProcess &p, const QString &ini, const QString &prefix, int count, bool asNobody)
{
    p.start(QStringLiteral(PROFILEWRITER_EXE), (asNobody ? QStringList{u"--as-nobody"_s} : QStringList{})
                                                   + QStringList{ini, u"Keys"_s, prefix, QString::number(count)});
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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
    void refusedInWords_data();
    void refusedInWords();
    void printNeverReplacesADevice();
};

void TstSettingsCensus::twoWritersSideBySide_data()
{
    QTest::addColumn<bool>("firstAsNobody");
    QTest::addColumn<bool>("secondAsNobody");
    QTest::addColumn<bool>("throughLinks");   // each through a link of its own (the second a link to the first's)
    QTest::addColumn<bool>("staleLock");      // a lock file root left, which nobody may not write
    QTest::newRow("two programs of one user") << false << false << false << false;
    QTest::newRow("two OS users") << false << true << false << false;
    QTest::newRow("beside a stale lock of another user") << true << true << false << true;
    QTest::newRow("through two links") << false << false << true << false;
    QTest::newRow("two OS users through two links") << true << false << true << false;
}

// Two programs write 300 keys each into one sys.ini at the same time: every key of both is there,
// whichever user of the station each runs as and whichever link each reaches the file through.
void TstSettingsCensus::twoWritersSideBySide()
{
    QFETCH(bool, firstAsNobody);
    QFETCH(bool, secondAsNobody);
    QFETCH(bool, throughLinks);
    QFETCH(bool, staleLock);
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
    if (throughLinks) {
        QVERIFY(QDir().mkdir(dir.filePath(u"first"_s)) && QDir().mkdir(dir.filePath(u"second"_s)));
        paths[0] = dir.filePath(u"first/sys.ini"_s);
        paths[1] = dir.filePath(u"second/sys.ini"_s);
        QVERIFY(QFile::link(ini, paths[0]));
        QVERIFY(::symlink("../first/sys.ini", QFile::encodeName(paths[1]).constData()) == 0);
    }
    constexpr int Keys = 300;
    QProcess first, second;
    startWriter(first, paths[0], u"A"_s, Keys, firstAsNobody);
    startWriter(second, paths[1], u"B"_s, Keys, secondAsNobody);
    for (QProcess *p : {&first, &second}) {
        QVERIFY(p->waitForFinished(120000));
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
    QCOMPARE(entries(real), QStringList{u"sys.ini"_s});   // no lock left behind, the stale one gone too
    if (throughLinks) {
        QCOMPARE(entries(dir.filePath(u"first"_s)), QStringList{u"sys.ini"_s});
        QCOMPARE(entries(dir.filePath(u"second"_s)), QStringList{u"sys.ini"_s});
        QVERIFY(QFileInfo(paths[0]).isSymLink() && QFileInfo(paths[1]).isSymLink());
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
    QTest::newRow("another user's lock it may not open") << u"closed"_s << u"锁文件 %1 不能打开：文件不可读"_s;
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
        QProcess writer;
        writer.start(QStringLiteral(PROFILEWRITER_EXE), {u"--as-nobody"_s, ini, u"Login"_s, u"Key"_s, u"1"_s});
        QVERIFY(writer.waitForFinished(60000));
        if (writer.exitCode() == 77)
            QFAIL("not reached: the writer could not become the user nobody");
        written = writer.exitCode() == 0;
        error = QString::fromUtf8(writer.readAllStandardError()).trimmed();
    } else {
        written = PrivateProfile::writeString(u"Login"_s, u"Key"_s, u"1"_s, ini, &error);
    }
    QVERIFY2(!written, "told as written");
    QCOMPARE(error, u"不能写入文件 %1：%2，原有的文件未改动。"_s.arg(QDir::toNativeSeparators(ini),
                                                              reason.arg(QDir::toNativeSeparators(lock))));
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

void TstSettingsCensus::refusedInWords_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file that cannot be read") << u"unreadable"_s << u"：文件不可读，原有的文件未改动。"_s;
    QTest::newRow("a folder of that name") << u"folder"_s << u"：已有同名的文件夹。"_s;
    QTest::newRow("a name too long") << u"long name"_s << u"：文件名太长。"_s;
    QTest::newRow("a device or a pipe of that name") << u"device"_s << u"：已有同名的设备或管道，不是普通文件。"_s;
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
        QProcess writer;
        writer.start(QStringLiteral(PROFILEWRITER_EXE),
                     (root ? QStringList{u"--as-nobody"_s} : QStringList{}) + QStringList{ini, u"Login"_s, u"Key"_s, u"1"_s});
        QVERIFY(writer.waitForFinished(60000));
        if (writer.exitCode() == 77)
            QFAIL("not reached: the writer could not become another user, and root reads any file");
        written = writer.exitCode() == 0;
        error = QString::fromUtf8(writer.readAllStandardError()).trimmed();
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
    }
    QVERIFY2(!written, qPrintable(u"told as written: "_s + error));
    QVERIFY2(error.startsWith(what == u"unreadable"_s ? u"不能读取文件 "_s : u"不能写入文件 "_s), qPrintable(error));
    QCOMPARE(reasonOf(error, ini), reason);
    QVERIFY2(!reasonOf(error, ini).contains(QRegularExpression(u"[A-Za-z]"_s)), qPrintable(error));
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

QB_TEST_MAIN(TstSettingsCensus)
#include "tst_settingscensus.moc"
