#include "OwnPwd.h"

#include "Handshake.h"
#include "core/data/PrivateProfile.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace {

int shiftSetting(const PrivateProfile::Snapshot &ini, const QString &key, int def, QStringList *refused)
{
    const QString text = ini.getString(Handshake::IniSection, key, QString::number(def));
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok && v >= OwnPwdShifts::MinShift && v <= OwnPwdShifts::MaxShift)
        return v;
    if (refused)
        *refused << u"sys.ini 中 [%1] %2=%3 不可用：自设密码的移位必须是 %4 至 %5 的整数，现按默认值 %6 处理。"_s
                        .arg(Handshake::IniSection, key, text)
                        .arg(OwnPwdShifts::MinShift)
                        .arg(OwnPwdShifts::MaxShift)
                        .arg(def);
    return def;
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

OwnPwdShifts OwnPwdShifts::fromSettings(const QString &iniFile, QStringList *refused)
{
    OwnPwdShifts s;
    const PrivateProfile::Snapshot ini(iniFile);
    if (refused && !ini.error().isEmpty())
        *refused << ini.error();
    s.first = shiftSetting(ini, u"OwnPwdShift1"_s, s.first, refused);
    s.second = shiftSetting(ini, u"OwnPwdShift2"_s, s.second, refused);
    s.third = shiftSetting(ini, u"OwnPwdShift3"_s, s.third, refused);
    s.rest = shiftSetting(ini, u"OwnPwdShiftRest"_s, s.rest, refused);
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
