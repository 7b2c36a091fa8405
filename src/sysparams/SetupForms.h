#pragma once
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// The stored forms of the parameter editor's settings: how a stored text picks an option or fills
// a box, and how a control's state becomes the text that is stored. No widgets here.
namespace SetupForms {
// number text: the leading number of the text (blanks anywhere ignored, 0 when there is none) in
// plain decimal form, up to 15 significant digits, no trailing zeros
QString numberText(const QString &text);
// a half goes to the even neighbour
int roundHalfEven(double v);
// the option a stored number selects in a list of options 0..last: its rounded position when the
// number lies within 0..last, else the first
int positionIn(const QString &stored, int last);
// "是,n" lists: 是否显示未签到技师的未到信息或班组名称 (options 否, 1, 2)
int notArrivedOption(const QString &stored);
// 开单前是否要检测手牌已发放: the option of the stored hours (0 否, 1..6 = 12..96 hours); -1 when the
// hours lie beyond the options
int issueHoursOption(const QString &stored);
// a typed grant text of 预约记录修改与删除权限的控制: "(" and a digit 1 to 9
bool isTypedGrant(const QString &text);
// 技师提前下钟控制: the box's text for the stored value, and the stored value for the box's number
QString earlyOffBox(const QString &stored);
QString earlyOffValue(const QString &boxNumber);
// a stored time of day ("8:00:00", "08:00"); nothing for any other text
std::optional<QTime> timeOfDay(const QString &text);
// the pieces of a code text as AddCodesToList takes them: "，", "。", "、" read as ",", blanks at the
// ends of the whole text dropped, split at ",", empty pieces left out (the pieces are not trimmed)
QStringList codePieces(const QString &text);
// whether the code is a whole element of a stored code list (commas added at each end)
bool listed(const QString &stored, const QString &code);
// the skill parts of an Employee.Special text: trimmed, split at ",", parts blank once trimmed
// left out (kept untrimmed)
QStringList specialParts(const QString &special);
}
