#include "OwnPwd.h"

#include "Handshake.h"
#include "core/data/PrivateProfile.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace {

int shiftSetting(const QString &key, int def)
{
    bool ok = false;
    const int v = PrivateProfile::getString(Handshake::IniSection, key, QString::number(def)).toInt(&ok);
    return ok ? v : def;
}

// a code outside the single-byte range cannot come back as the same character
QString fromCode(int code)
{
    return (code >= 0 && code <= 0xFF) ? TextUtil::ansiChar(code) : u"?"_s;
}

QString shifted(const QString &text, const OwnPwdShifts &s, int sign)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out += fromCode((TextUtil::ansiCode(text.at(i)) & 0xFF) + sign * s.at(int(i) + 1));
    return out;
}

}

int OwnPwdShifts::at(int position) const
{
    switch (position) {
    case 1: return first;
    case 2: return second;
    case 3: return third;
    default: return rest;
    }
}

OwnPwdShifts OwnPwdShifts::fromSettings()
{
    OwnPwdShifts s;
    s.first = shiftSetting(u"OwnPwdShift1"_s, s.first);
    s.second = shiftSetting(u"OwnPwdShift2"_s, s.second);
    s.third = shiftSetting(u"OwnPwdShift3"_s, s.third);
    s.rest = shiftSetting(u"OwnPwdShiftRest"_s, s.rest);
    return s;
}

QString EncodeOwnPwd(const QString &text, const OwnPwdShifts &shifts)
{
    return shifted(text.trimmed(), shifts, -1);
}

QString DecodeOwnPwd(const QString &text, const OwnPwdShifts &shifts)
{
    return shifted(text.trimmed(), shifts, +1);
}
