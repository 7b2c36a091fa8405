#include "Handshake.h"

#include "core/data/PrivateProfile.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>

using namespace Qt::StringLiterals;

namespace Handshake {

QString defaultAlphabet()
{
    return u"Q7M2XK9ZB4RTW1HV5NCJ0YEG8PDL3FUS6AIO"_s;
}

bool isValidAlphabet(const QString &alphabet)
{
    if (alphabet.size() != 36)
        return false;
    QSet<QChar> seen;
    for (QChar c : alphabet) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!ok || seen.contains(c))
            return false;
        seen.insert(c);
    }
    return true;
}

QString alphabetSetting(const QString &iniFile)
{
    const QString a = PrivateProfile::getString(IniSection, IniAlphabetKey, defaultAlphabet(), iniFile);
    return isValidAlphabet(a) ? a : defaultAlphabet();
}

Key newKey()
{
    Key key{};
    for (quint8 &k : key) {
        int v = 0;
        do {
            const QTime now = QTime::currentTime();
            v = int((now.second() + now.minute()) * QRandomGenerator::global()->generateDouble());
        } while (v < 1 || v > 36);
        k = quint8(v);
    }
    return key;
}

QString Codec::encode(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    QStringEncoder enc("GBK");
    QByteArray bytes = enc.encode(text);
    if (enc.hasError() || bytes.isEmpty())
        return QString();
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int b = quint8(bytes.at(i)) ^ m_key[size_t(i % 10)];
        out += m_alphabet.at(b % 36);
        out += m_alphabet.at(b / 36);
    }
    return out;
}

QString Codec::decode(const QString &text) const
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return QString();
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const qsizetype lo = m_alphabet.indexOf(text.at(i));
        const qsizetype hi = m_alphabet.indexOf(text.at(i + 1));
        if (lo < 0 || hi < 0)
            return QString();
        const qsizetype b = 36 * hi + lo;
        if (b > 255)
            return QString();
        bytes += char(quint8(b) ^ m_key[size_t((i / 2) % 10)]);
    }
    QStringDecoder dec("GBK");
    const QString s = dec.decode(bytes);
    return dec.hasError() ? QString() : s;
}

QString Codec::keyText() const
{
    QString s;
    for (quint8 k : m_key)
        s += m_alphabet.at(k - 1);
    return s;
}

QString requestText(const QString &computerName, const QString &version)
{
    return QStringList{QString(), u"ConnectServer"_s, computerName, ModuleWord, ProgramTitle, version}
        .join(FieldSep);
}

QString buildRequest(const Codec &codec, const QString &requestText)
{
    return Tag + codec.encode(requestText) + codec.keyText();
}

bool parseRequest(const QString &alphabet, const QString &wire, Request *out)
{
    if (!wire.startsWith(Tag) || wire.size() < Tag.size() + 10 + 2)
        return false;
    Key key{};
    const QString keyChars = wire.right(10);
    for (int i = 0; i < 10; ++i) {
        const qsizetype p = alphabet.indexOf(keyChars.at(i));
        if (p < 0)
            return false;
        key[size_t(i)] = quint8(p + 1);
    }
    const Codec codec(alphabet, key);
    const QString text = codec.decode(wire.mid(Tag.size(), wire.size() - Tag.size() - 10));
    const QStringList f = text.split(FieldSep);
    if (f.size() != 6 || !f.at(0).isEmpty() || f.at(1) != u"ConnectServer"_s)
        return false;
    out->computerName = f.at(2);
    out->module = f.at(3);
    out->title = f.at(4);
    out->version = f.at(5);
    out->key = key;
    return true;
}

QString buildReply(const Codec &codec, const Reply &r)
{
    return codec.encode(QStringList{Tag, r.status, r.message, r.info, r.dataSource, r.database, r.user, r.password}
                            .join(FieldSep));
}

}
