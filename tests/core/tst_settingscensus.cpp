#include "main/TestMain.h"
// Every way sys.ini meets a writer that could lose or spoil it: two programs writing side by side, a
// file it cannot read, a folder, a device or a pipe of its name, a name too long. No key is lost, and a
// write refused is refused in the manager's words with what stands there left as it was.
#include "core/data/PrivateProfile.h"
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

} // namespace

class TstSettingsCensus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoWritersSideBySide();
    void refusedInWords_data();
    void refusedInWords();
    void printNeverReplacesADevice();
};

// Two programs write 300 keys each into one sys.ini at the same time: every key of both is there.
void TstSettingsCensus::twoWritersSideBySide()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"sys.ini"_s);
    QVERIFY(PrivateProfile::writeString(u"Login"_s, u"Server"_s, u"host1"_s, ini));
    constexpr int Keys = 300;
    QProcess first, second;
    first.start(QStringLiteral(PROFILEWRITER_EXE), {ini, u"Keys"_s, u"A"_s, QString::number(Keys)});
    second.start(QStringLiteral(PROFILEWRITER_EXE), {ini, u"Keys"_s, u"B"_s, QString::number(Keys)});
    for (QProcess *p : {&first, &second}) {
        QVERIFY(p->waitForFinished(120000));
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"sys.ini"_s});   // no lock left behind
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
