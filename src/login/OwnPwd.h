#pragma once
#include <QString>

// The own password's stored form: each character's low byte shifted down by the shift of its
// position (positions 1, 2 and 3 each their own, every later position one common shift).
// The shifts are sys.ini settings that every station shares.
struct OwnPwdShifts {
    int first = 3;
    int second = 5;
    int third = 2;
    int rest = 4;
    int at(int position) const;   // 1-based
    // sys.ini section "Login", keys OwnPwdShift1, OwnPwdShift2, OwnPwdShift3, OwnPwdShiftRest
    static OwnPwdShifts fromSettings();
};

QString EncodeOwnPwd(const QString &text, const OwnPwdShifts &shifts = OwnPwdShifts::fromSettings());
QString DecodeOwnPwd(const QString &text, const OwnPwdShifts &shifts = OwnPwdShifts::fromSettings());
