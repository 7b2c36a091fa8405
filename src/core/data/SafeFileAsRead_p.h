#pragma once
// What an update read of the file it replaces (SafeFile::update), as the other parts of SafeFile keep it.
#include <QByteArray>
#include <QString>

namespace SafeFile::detail {

// why a file is not replaced, or not read, while another program changes it
QString rewrittenMeanwhile();

class AsRead {
public:
    // nothing was there
    AsRead() = default;
    // the file read, open for reading as that very file (the descriptor is the object's from now on), and
    // what it held
    AsRead(int fd, const QByteArray &bytes);
    ~AsRead();
    AsRead(const AsRead &) = delete;
    AsRead &operator=(const AsRead &) = delete;
    // Just before the new contents take the file's name (`file`, its links followed): why the file there is
    // no longer what was read (empty: it is the same file, with the same contents, and no program has it open
    // to write). While the object lives after that, another program's open of it to write waits.
    QString changedSince(const QByteArray &file);

private:
    int m_fd = -1;
    QByteArray m_bytes;
};

}
