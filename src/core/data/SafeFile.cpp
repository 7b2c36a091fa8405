#include "core/data/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

std::function<int(const QString &)> &writeHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

QString &movedFolder()
{
    static QString folder;
    return folder;
}

// a full disk refuses bytes; any other error refuses the file itself
bool isFull(int e)
{
    return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

constexpr qint64 Chunk = 64 * 1024;   // bytes gathered before they are written

} // namespace

namespace SafeFile {

QString reason(int e)
{
    if (isFull(e))
        return u"磁盘已满"_s;
    switch (e) {
    case EACCES:
    case EPERM:
    case EROFS: return u"文件夹不可写"_s;
    case ENOENT:
    case ENOTDIR: return u"文件夹不存在"_s;
    case EISDIR: return u"已有同名的文件夹"_s;
    default: return QString::fromLocal8Bit(std::strerror(e ? e : EIO));
    }
}

struct Writer::Private {
    QString path;
    QSaveFile file;
    QByteArray pending;    // written by the caller, not yet to the file
    qint64 written = 0;    // bytes the file took
    int injected = 0;      // a test's full disk
    QString error;
    bool committed = false;
    explicit Private(const QString &p) : path(p), file(p) {}

    bool fail(int e, const QString &systemText = QString())
    {
        if (!error.isEmpty())
            return false;
        const QString why = e ? reason(e) : systemText.isEmpty() ? reason(EIO) : systemText;
        const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        error = QFileInfo::exists(path) ? u"不能写入文件 %1：%2，原有的文件未改动。"_s.arg(shown, why)
                                        : u"不能写入文件 %1：%2。"_s.arg(shown, why);
        drop();
        return false;
    }
    // the file aside removed at once
    void drop()
    {
        if (file.isOpen()) {
            file.cancelWriting();
            file.commit();
        }
        pending.clear();
    }
    // what is gathered, to the file; every byte checked
    bool flush()
    {
        if (!error.isEmpty())
            return false;
        qint64 done = 0;
        while (done < pending.size()) {
            qint64 n = pending.size() - done;
            if (injected) {
                n /= 2;   // part of it reaches the disk, as on a disk that fills meanwhile
                if (n > 0)
                    file.write(pending.constData() + done, n);
                return fail(injected);
            }
            errno = 0;
            n = file.write(pending.constData() + done, n);
            if (n <= 0)
                return fail(errno, file.errorString());
            done += n;
            written += n;
        }
        pending.clear();
        return true;
    }
};

Writer::Writer(const QString &path) : d(std::make_unique<Private>(path)) {}

Writer::~Writer()
{
    if (isOpen() && !d->committed)
        discard();
}

bool Writer::open(OpenMode)
{
    d->error.clear();
    d->pending.clear();
    d->written = 0;
    d->committed = false;
    d->injected = writeHook() ? writeHook()(d->path) : 0;
    if (d->injected && !isFull(d->injected))
        return d->fail(d->injected);
    errno = 0;
    // unbuffered: a failing write is seen at the write, not in a flush that closing would hide
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int e = errno;
        // the older file read-only in a folder that is writable: the file's own refusal
        const QFileInfo older(d->path);
        if (older.isFile() && !older.isWritable())
            return QFileInfo(older.absolutePath()).isWritable() ? d->fail(0, u"文件不可写"_s) : d->fail(e ? e : EACCES);
        return d->fail(e, d->file.errorString());
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 Writer::writeData(const char *data, qint64 len)
{
    if (!d->error.isEmpty())
        return -1;
    d->pending.append(data, len);
    if (d->pending.size() >= Chunk && !d->flush())
        return -1;
    return len;
}

bool Writer::commit()
{
    if (!isOpen())
        return false;
    const auto closed = [this](bool ok) {
        QIODevice::close();
        return ok;
    };
    if (!d->flush())
        return closed(false);
    // every byte written is in the file: nothing of it was lost on the way
    struct stat st {};
    if (::fstat(d->file.handle(), &st) != 0)
        return closed(d->fail(errno));
    if (qint64(st.st_size) != d->written)
        return closed(d->fail(ENOSPC));
    // a full disk may only show when the data reach it
    if (::fsync(d->file.handle()) != 0)
        return closed(d->fail(errno));
    errno = 0;
    if (!d->file.commit())
        return closed(d->fail(errno, d->file.errorString()));
    d->committed = true;
    return closed(true);
}

void Writer::discard()
{
    d->drop();
    QIODevice::close();
}

bool Writer::failed() const
{
    return !d->error.isEmpty();
}

QString Writer::error() const
{
    return d->error;
}

QString Writer::path() const
{
    return d->path;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    Writer out(path);
    const bool done = out.open() && out.write(bytes) == bytes.size() && out.commit();
    if (!done && error)
        *error = out.error();
    return done;
}

void setWriteHook(std::function<int(const QString &)> hook)
{
    writeHook() = std::move(hook);
}

}

QString programFolder()
{
    return movedFolder().isEmpty() ? QCoreApplication::applicationDirPath() : movedFolder();
}

void setProgramFolder(const QString &folder)
{
    movedFolder() = folder;
}
