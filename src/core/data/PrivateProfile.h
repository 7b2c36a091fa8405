#pragma once
#include <QHash>
#include <QString>

// Reads and writes private profile files (sys.ini beside the program) the way the workstation's
// profile functions do: "[section]" headers and "key=value" lines; section and key names are
// found without regard to case; blanks around names and values are dropped and a value wrapped
// in matching quotes loses them; lines starting with ';' are comments. A missing file, section or
// key reads as the default. Files are read as UTF-8, or as code page 936 (GBK) when they are not
// valid UTF-8, line by line. A save changes the bytes of the key it writes (and of its section's header
// where it is new), written in the encoding the file was read in (UTF-8 for a new file), and keeps
// every other byte as it was; a value that encoding cannot carry is refused. Every save reads back as
// saved, with every other key as before: a value with blanks around it or quotes of its own is written
// in quotes; a section, key or value holding a NUL, CR or LF, a name that would read otherwise, a value
// whose bytes would change how the file is read, and a file that would pass SafeFile::MaxSettingsBytes
// are refused in words, nothing written. A file holding a NUL byte
// (a database, any binary file) or larger than SafeFile::MaxSettingsBytes is no settings text: it gives
// no settings, saying why, and is never written. Links are followed as SafeFile follows them: one that
// is not gives no settings either, saying why.
namespace PrivateProfile {

// sys.ini in the program's folder
QString sysIniPath();

// *why (where given) says why the file gave no settings although it is there, for the window to tell
// (empty: it gave them, or there is none)
QString getString(const QString &section, const QString &key, const QString &defaultValue,
                  const QString &file = sysIniPath(), QString *why = nullptr);
// Read, changed and replaced under a lock that every other writer of the file waits for (another program
// too), so that writers side by side lose no key. Answers false with *error set to the reason, in words,
// when the file cannot be read (it is then not replaced) or written, is no settings text, or the name is a
// folder, a device or too long; the old file then stays as it was.
bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &file = sysIniPath(), QString *error = nullptr);


// The file read once: values found as getString finds them, without reading the file again.
class Snapshot {
public:
    explicit Snapshot(const QString &file = sysIniPath());
    QString getString(const QString &section, const QString &key, const QString &defaultValue) const;
    // why the file gave no settings although it is there (empty: it gave them)
    QString error() const { return m_error; }
    // something stands at the file's name, settings or not
    bool exists() const { return m_exists; }
    // the reason of error() alone, naming no file
    QString reason() const { return m_reason; }

private:
    QHash<QString, QString> m_values;   // case-folded "section\nkey" -> value, the first one in the file
    QString m_error;
    QString m_reason;
    bool m_exists = false;
};
}
