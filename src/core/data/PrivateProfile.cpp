#include "core/data/PrivateProfile.h"

#include "core/data/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct ProfileText {
    QStringList lines;
    bool gbk = false;
    QString eol = u"\r\n"_s;
};

// decoded and split into lines in one pass: a CRLF file costs what an LF one does
ProfileText profileOf(QByteArray bytes)
{
    ProfileText p;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        text = gbk.decode(bytes);
        p.gbk = true;
    }
    bytes = QByteArray();
    bool crlf = false, lf = false;
    const QStringView all(text);
    qsizetype from = 0;
    while (from < all.size()) {
        qsizetype end = all.indexOf(u'\n', from);
        if (end < 0) {
            p.lines << all.sliced(from).toString();
            break;
        }
        lf = true;
        qsizetype lineEnd = end;
        if (lineEnd > from && all.at(lineEnd - 1) == u'\r') {
            crlf = true;
            --lineEnd;
        }
        p.lines << all.sliced(from, lineEnd - from).toString();
        from = end + 1;
    }
    if (!crlf && lf)
        p.eol = u"\n"_s;
    return p;
}

// why bytes are no settings text (empty: they are): a NUL byte is in no settings file, and in every
// database and other binary file
QString notSettings(const QByteArray &bytes)
{
    return bytes.contains('\0') ? u"不是设置文件（含有非文本的数据）"_s : QString();
}

// A file that is not there reads as empty: every key its default. One that is there but gives no
// settings (a folder, a device or a pipe of the name, none of them opened; a file the program holds;
// one reached through a link that is not followed, one that cannot be read, or no settings text) reads
// as empty too, with the reason in *why.
ProfileText readProfile(const QString &file, QString *why)
{
    const auto none = [&](const QString &reason) {
        if (why)
            *why = u"不能读取文件 %1：%2，各项设置按默认值处理。"_s.arg(
                QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), reason);
        return ProfileText();
    };
    QByteArray bytes;
    bool exists = false;
    QString reason;
    if (!SafeFile::read(file, &bytes, &exists, &reason))
        return none(reason);
    if (const QString notText = notSettings(bytes); !notText.isEmpty())
        return none(notText);
    return profileOf(bytes);
}

// the section name of a "[name]" line, or a null text
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return QString();
    const int end = t.indexOf(u']');
    if (end < 0)
        return QString();
    return t.mid(1, end - 1).trimmed();
}

bool keyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    const int eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

namespace PrivateProfile {

QString sysIniPath()
{
    return QDir(programFolder()).filePath(u"sys.ini"_s);
}

Snapshot::Snapshot(const QString &file)
{
    QString section;
    bool hasSection = false;
    for (const QString &line : readProfile(file, &m_error).lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            section = s.toCaseFolded();
            hasSection = true;
            continue;
        }
        QString k, v;
        if (!hasSection || !keyLine(line, &k, &v))
            continue;
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        const QString id = section + u'\n' + k.toCaseFolded();
        if (!m_values.contains(id))
            m_values.insert(id, v);
    }
}

QString Snapshot::getString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_values.value(section.toCaseFolded() + u'\n' + key.toCaseFolded(), defaultValue);
}

QString getString(const QString &section, const QString &key, const QString &defaultValue,
                  const QString &file, QString *why)
{
    const ProfileText p = readProfile(file, why);
    bool inSection = false;
    for (const QString &line : p.lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = same(s, section);
            continue;
        }
        QString k, v;
        if (inSection && keyLine(line, &k, &v) && same(k, key)) {
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return defaultValue;
}

namespace {

QByteArray withString(const QByteArray &bytes, const QString &section, const QString &key, const QString &value)
{
    ProfileText p = profileOf(bytes);
    const QString newLine = key + u'=' + value;
    int sectionStart = -1;   // line index of the section header
    int lastInSection = -1;  // last non-blank line of the section
    bool written = false;
    for (int i = 0; i < p.lines.size() && !written; ++i) {
        const QString s = sectionOf(p.lines.at(i));
        if (!s.isNull()) {
            if (sectionStart >= 0)
                break;
            if (same(s, section))
                sectionStart = lastInSection = i;
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k, v;
        if (keyLine(p.lines.at(i), &k, &v) && same(k, key)) {
            p.lines[i] = k + u'=' + value;
            written = true;
        } else if (!p.lines.at(i).trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (!written) {
        if (sectionStart >= 0) {
            p.lines.insert(lastInSection + 1, newLine);
        } else {
            p.lines << u'[' + section + u']' << newLine;
        }
    }
    const QString text = p.lines.join(p.eol) + p.eol;
    if (p.gbk) {
        QStringEncoder gbk("GBK");
        return gbk.encode(text);
    }
    return text.toUtf8();
}

} // namespace

bool writeString(const QString &section, const QString &key, const QString &value, const QString &file,
                 QString *error)
{
    // read, changed and replaced under the file's lock: a writer beside this one loses no key; a file
    // that is no settings text is left as it is
    return SafeFile::update(file, [&](const QByteArray &old, bool) { return withString(old, section, key, value); },
                            error, notSettings);
}

}
