#include "core/data/PrivateProfile.h"

#include "core/data/SafeFile.h"
#include "core/data/TextUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// a line of the file: its bytes without the line end, and where the next line begins
struct Line {
    qsizetype from = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// The file's lines, found in its bytes before anything is decoded (no character of UTF-8 or GBK holds
// a '\n' byte), so that a save can change one line's bytes and keep every other one as it was
struct ProfileText {
    std::vector<Line> spans;
    QStringList lines;   // each line decoded on its own
    bool gbk = false;
    QByteArray eol = "\r\n";
    bool exists = false;
    QString reason;      // why a file that is there gave no settings
};

// split and decoded in one pass: a CRLF file costs what an LF one does
ProfileText profileOf(const QByteArray &bytes)
{
    ProfileText p;
    bool crlf = false, lf = false;
    qsizetype from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        Line l{from, end < 0 ? bytes.size() : end, end < 0 ? bytes.size() : end + 1};
        if (end >= 0) {
            lf = true;
            if (l.end > from && bytes.at(l.end - 1) == '\r') {
                crlf = true;
                --l.end;
            }
        }
        p.spans.push_back(l);
        from = l.next;
    }
    if (!crlf && lf)
        p.eol = "\n";
    const auto decode = [&](QStringDecoder decoder) {
        p.lines.clear();
        p.lines.reserve(qsizetype(p.spans.size()));
        for (const Line &l : p.spans)
            p.lines << decoder.decode(QByteArrayView(bytes).sliced(l.from, l.end - l.from));
        return !decoder.hasError();
    };
    using F = QStringConverter::Flag;
    if (!decode(QStringDecoder(QStringConverter::Utf8, F::Stateless | F::ConvertInitialBom))) {
        decode(QStringDecoder("GBK", F::Stateless));
        p.gbk = true;
    }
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
        ProfileText p;
        p.exists = true;
        p.reason = reason;
        return p;
    };
    QByteArray bytes;
    bool exists = false;
    QString reason;
    if (!SafeFile::read(file, &bytes, &exists, &reason))
        return none(reason);
    if (const QString notText = notSettings(bytes); !notText.isEmpty())
        return none(notText);
    ProfileText p = profileOf(bytes);
    p.exists = exists;
    return p;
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

// a value as it is read: without the matching quotes that wrap it
QString unquoted(const QString &v)
{
    return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front() ? v.mid(1, v.size() - 2) : v;
}

QString idOf(const QString &section, const QString &key)
{
    return section.toCaseFolded() + u'\n' + key.toCaseFolded();
}

// every key's value as getString finds it: the first one in the file, by case-folded "section\nkey"
QHash<QString, QString> valuesOf(const ProfileText &p)
{
    QHash<QString, QString> values;
    QString section;
    bool hasSection = false;
    for (const QString &line : p.lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            section = s.toCaseFolded();
            hasSection = true;
            continue;
        }
        QString k, v;
        if (!hasSection || !keyLine(line, &k, &v))
            continue;
        const QString id = section + u'\n' + k.toCaseFolded();   // idOf(), the section folded once
        if (!values.contains(id))
            values.insert(id, unquoted(v));
    }
    return values;
}

// the key's value as the file reads it: in the first line of it in a section of that name
std::optional<QString> valueIn(const ProfileText &p, const QString &section, const QString &key)
{
    bool inSection = false;
    for (const QString &line : p.lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = same(s, section);
            continue;
        }
        QString k, v;
        if (inSection && keyLine(line, &k, &v) && same(k, key))
            return unquoted(v);
    }
    return std::nullopt;
}

} // namespace

namespace PrivateProfile {

QString sysIniPath()
{
    return QDir(programFolder()).filePath(u"sys.ini"_s);
}

Snapshot::Snapshot(const QString &file)
{
    const ProfileText p = readProfile(file, &m_error);
    m_exists = p.exists;
    m_reason = p.reason;
    m_values = valuesOf(p);
}

QString Snapshot::getString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_values.value(idOf(section, key), defaultValue);
}

QString getString(const QString &section, const QString &key, const QString &defaultValue,
                  const QString &file, QString *why)
{
    return valueIn(readProfile(file, why), section, key).value_or(defaultValue);
}

namespace {

// a NUL, CR or LF in a name or the value, which no line of the file carries: why (empty: none)
QString lineBreaking(const QString &section, const QString &key, const QString &value)
{
    const std::pair<QString, const QString &> parts[] = {{u"节名"_s, section}, {u"键名"_s, key}, {u"值"_s, value}};
    for (const auto &[what, text] : parts)
        for (const QChar c : text)
            if (c == u'\0' || c == u'\r' || c == u'\n')
                return u"%1中含有%2，存入设置文件后读不回原样"_s.arg(
                    what, c == u'\0' ? u"空字符"_s : c == u'\r' ? u"回车符"_s : u"换行符"_s);
    return QString();
}

// a value as it is written: wrapped in quotes where blanks around it or quotes of its own would
// otherwise be lost as it is read
QString quoted(const QString &value)
{
    return value.trimmed() != value || unquoted(value) != value ? u'"' + value + u'"' : value;
}

// Whether the file reads after the save as saved (empty) or why not. Only the key's line (and its
// section's header where it is new) changed, none of them broken: the key reads as saved and the others
// as before, unless the file now reads in another encoding (a value whose GBK bytes are UTF-8 too, in
// place of the only bytes that were not), which changes how every line reads.
QString readsBack(const ProfileText &before, const QByteArray &after, const QString &section, const QString &key,
                  const QString &value)
{
    const ProfileText now = profileOf(after);
    const std::optional<QString> read = valueIn(now, section, key);
    if (!read)
        return u"节“%1”中的键“%2”存入设置文件后读不回原样"_s.arg(section, key);
    if (*read != value)
        return u"值“%1”存入这个设置文件后会读成“%2”"_s.arg(value, *read);
    if (now.gbk == before.gbk)
        return QString();
    // another key that would read otherwise, named as the file names it
    const QHash<QString, QString> was = valuesOf(before), is = valuesOf(now);
    QString inSection;
    for (const QString &line : now.lines) {
        if (const QString s = sectionOf(line); !s.isNull()) {
            inSection = s;
            continue;
        }
        QString k, v;
        if (!keyLine(line, &k, &v))
            continue;
        const QString id = idOf(inSection, k);
        if (id != idOf(section, key) && is.value(id) != was.value(id))
            return u"保存后节“%1”中的“%2”会读成“%3”"_s.arg(inSection, k, is.value(id));
    }
    return QString();
}

// The file's bytes with the key written, into *written: the value in the key's line, or the key's line
// at the end of its section, or the section and the line at the end of the file; every other byte as it
// was. The new bytes are in the file's encoding; a character it cannot carry, a line break or NUL, or
// anything that would read otherwise than saved is refused (the answer says why; empty: written).
QString withString(const QByteArray &bytes, const QString &section, const QString &key, const QString &value,
                   QByteArray *written)
{
    if (const QString why = lineBreaking(section, key, value); !why.isEmpty())
        return why;
    const ProfileText p = profileOf(bytes);
    int sectionStart = -1;   // line index of the section header
    int lastInSection = -1;  // last non-blank line of the section
    int keyAt = -1;
    for (int i = 0; i < p.lines.size() && keyAt < 0; ++i) {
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
        if (keyLine(p.lines.at(i), &k, &v) && same(k, key))
            keyAt = i;
        else if (!p.lines.at(i).trimmed().isEmpty())
            lastInSection = i;
    }
    const QString eol = QString::fromLatin1(p.eol);
    qsizetype at = bytes.size(), cut = 0;   // where the new bytes go, and the old bytes they take the place of
    QString text;
    if (keyAt >= 0) {
        // the value only: the key, the blanks around the '=' and the line end stay as they were
        const Line &l = p.spans.at(size_t(keyAt));
        at = bytes.indexOf('=', l.from) + 1;
        while (at < l.end && (bytes.at(at) == ' ' || bytes.at(at) == '\t'))
            ++at;
        cut = l.end - at;
        text = quoted(value);
    } else if (sectionStart >= 0) {
        const Line &l = p.spans.at(size_t(lastInSection));
        at = l.next;
        text = l.next == l.end ? eol + key + u'=' + quoted(value) : key + u'=' + quoted(value) + eol;
    } else {
        text = u'[' + section + u']' + eol + key + u'=' + quoted(value) + eol;
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            text.prepend(eol);
    }
    const QString lacking = p.gbk ? TextUtil::unencodable(text) : QString();
    if (!lacking.isEmpty())
        return u"字符“%1”不能用这个设置文件的编码（GBK）保存"_s.arg(lacking);
    QStringEncoder encoder = p.gbk ? QStringEncoder("GBK") : QStringEncoder(QStringEncoder::Utf8);
    const QByteArray added = encoder.encode(text);
    if (encoder.hasError())   // a lone half of a surrogate pair
        return u"值中有无效的字符"_s;
    *written = bytes;
    written->replace(at, cut, added);
    return readsBack(p, *written, section, key, value);
}

} // namespace

bool writeString(const QString &section, const QString &key, const QString &value, const QString &file,
                 QString *error)
{
    // read, changed and replaced under the file's lock: a writer beside this one loses no key; a file
    // that is no settings text, or a value its encoding cannot carry, leaves it as it is
    QByteArray written;
    return SafeFile::update(
        file, [&](const QByteArray &, bool) { return written; }, error,
        [&](const QByteArray &old) {
            const QString notText = notSettings(old);
            return notText.isEmpty() ? withString(old, section, key, value, &written) : notText;
        });
}

}
