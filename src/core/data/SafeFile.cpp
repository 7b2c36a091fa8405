#include "core/data/SafeFile.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace SafeFile {

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    auto fail = [&](QString why) {
        if (why.isEmpty() || why == u"Unknown error"_s)
            why = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        if (error)
            *error = why;
        file.cancelWriting();
        return false;
    };
    // unbuffered: a failing write is seen at the write, not in a flush that closing would hide
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return fail(file.errorString());
        done += n;
    }
    if (!file.flush())
        return fail(file.errorString());
    // a full disk may only show when the data reach it
    if (::fsync(file.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    errno = 0;
    if (!file.commit()) {
        const QString why = file.errorString();
        if (error)
            *error = why.isEmpty() || why == u"Unknown error"_s
                ? QString::fromLocal8Bit(std::strerror(errno ? errno : EIO))
                : why;
        return false;
    }
    return true;
}

}
