#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include "core/data/Literals.h"

// The connection-server handshake as both ends speak it: the scrambling of messages under a
// 10-byte key written in a 36-character alphabet, the request and the reply.
namespace Handshake {

using Key = std::array<quint8, 10>;

inline const QString Tag = u"Brenta"_s;
inline const QString Keepalive = u"KelsoTestConnect"_s;
inline const QString FieldSep = u"///"_s;
inline const QString ProgramTitle = u"后台"_s;
inline const QString ModuleWord = u"HouTai"_s;

// sys.ini section and key of the alphabet both ends share
inline const QString IniSection = u"Login"_s;
inline const QString IniAlphabetKey = u"HandshakeAlphabet"_s;
QString defaultAlphabet();
// the 26 capital letters and 10 digits, each once
bool isValidAlphabet(const QString &alphabet);
// the sys.ini setting; the default when it is missing or not a valid alphabet
QString alphabetSetting(const QString &iniFile);

// each byte 1..36, drawn as (seconds + minutes) x a random fraction until it falls in range
Key newKey();

class Codec {
public:
    Codec(const QString &alphabet, const Key &key) : m_alphabet(alphabet), m_key(key) {}
    // GBK bytes XORed with the key, each byte written as two alphabet characters (low, high);
    // empty on any failure
    QString encode(const QString &text) const;
    QString decode(const QString &text) const;
    // the key as ten alphabet characters (byte k as the alphabet's k-th character)
    QString keyText() const;
    const QString &alphabet() const { return m_alphabet; }
    const Key &key() const { return m_key; }

private:
    QString m_alphabet;
    Key m_key;
};

// "///ConnectServer///<pc>///HouTai///后台///<version>"
QString requestText(const QString &computerName, const QString &version);
// tag in plain + encoded request text + key characters
QString buildRequest(const Codec &codec, const QString &requestText);

struct Request {
    QString computerName;
    QString module;
    QString title;
    QString version;
    Key key{};
};
// Reads a whole request; false when it is not one (wrong tag, bad key, does not decode).
bool parseRequest(const QString &alphabet, const QString &wire, Request *out);

struct Reply {
    QString status;     // "1" go on, "2" stop, anything else a refusal
    QString message;
    QString info;
    QString dataSource; // a SQLite file or a SQL Server host
    QString database;
    QString user;
    QString password;
};
// the whole reply encoded, fields 0..7 ("Brenta" first)
QString buildReply(const Codec &codec, const Reply &reply);

}
