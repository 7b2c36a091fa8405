#pragma once
#include <QString>
#include <QStringList>
#include <vector>
#include "core/data/Literals.h"

// The main window's menu bar as data: every top menu, item, separator and the exit command in
// bar order, with what each item opens, how, and the argument it sets first. The captions are
// also the keys of the operators' menu rights.
namespace MenuTable {

enum class Kind { Top, Item, Separator, Command };
enum class Open { None, NonModal, Modal, ClosedFirst, SecondInstance };
// SalaryPresetsCleared: the output selection window's presets (SalaryParam, PrintSelection) emptied
enum class Arg { None, FormParam, PenaltyMode, ReportKind, SalaryPresetsCleared };

struct Entry {
    Kind kind = Kind::Item;
    const char *control = "";
    QString caption;
    const char *opens = nullptr;   // window class, items only
    Open how = Open::None;
    Arg arg = Arg::None;
    QString argValue;
    bool shownAtStart = true;      // top menus
    bool governed = false;         // top menus whose captions are rights keys
};

// bar order; each top menu is followed by its items and separators
const std::vector<Entry> &entries();

// the ten rights-governed top menus, in the order the rights settle them
QStringList governedTopMenus();
// the item captions of one top menu, separators left out, in menu order
QStringList itemCaptions(const QString &topCaption);
// the entry of a caption (top menu, item or command); nullptr when none
const Entry *find(const QString &caption);
// sets the global argument an item sets before its window opens
void applyArgument(const Entry &e);

inline const QString BgManagerItem = u"后台管理员权限设置"_s;
inline const QString OperatorMenu = u"操作员管理"_s;
inline const QString CardShareMenu = u"贵宾卡共享"_s;
inline const QString CouponMenu = u"优惠券管理"_s;
inline const QString ExitCommand = u"退出(&X)"_s;

}
