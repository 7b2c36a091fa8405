#pragma once
#include "core/data/PrivateProfile.h"

#include <QString>
#include <QStringList>

// The own password's stored form: each character's low byte shifted down by the shift of its
// position (positions 1, 2 and 3 each their own, every later position one common shift).
// The shifts are sys.ini settings that every station shares.
struct OwnPwdShifts {
    int first = 3;
    int second = 5;
    int third = 2;
    int rest = 4;
    // The shifts that bring every printable character back: 31 down keeps a blank above code 0 (which
    // would end the stored text), 2 up reaches 0x80, the last code of one byte in code page 936.
    static constexpr int MinShift = -2;
    static constexpr int MaxShift = 31;
    int at(int position) const;   // 1-based
    // sys.ini section "Login", keys OwnPwdShift1, OwnPwdShift2, OwnPwdShift3, OwnPwdShiftRest; a value
    // that is no whole number in MinShift..MaxShift gives the default, and a message naming its key
    // in *refused (a file that gives no settings: every default, and why)
    static OwnPwdShifts fromSettings(const QString &iniFile = PrivateProfile::sysIniPath(), QStringList *refused = nullptr);
};

QString EncodeOwnPwd(const QString &text, const OwnPwdShifts &shifts = OwnPwdShifts::fromSettings());
QString DecodeOwnPwd(const QString &text, const OwnPwdShifts &shifts = OwnPwdShifts::fromSettings());
