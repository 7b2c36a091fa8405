// The settings of the parameter editor's six tabs, as descriptors over their controls.
#include "sysparams/Sys_Setup.h"

#include "sysparams/SetupForms.h"

#include "core/data/Globals.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QDateTimeEdit>

using namespace Qt::StringLiterals;

namespace {

// an option group in a frame: one radio button per (index, caption), left to right
QButtonGroup *tabsOptionGroup(QWidget *owner, QGroupBox *frame, const QString &name,
                              const QList<QPair<int, QString>> &options, bool vertical = false)
{
    // The group belongs to owner, while the buttons get the frame as parent through its layout.
    // Index doubles as button id, so button(code) and checkedId() work directly in stored codes,
    // including gaps such as 3 followed by 99.
    auto *group = new QButtonGroup(owner);
    group->setObjectName(name);
    QBoxLayout *layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(frame))
                                  : static_cast<QBoxLayout *>(new QHBoxLayout(frame));
    for (const auto &[index, caption] : options) {
        auto *b = new QRadioButton(caption);
        b->setObjectName(u"%1(%2)"_s.arg(name).arg(index));
        group->addButton(b, index);
        layout->addWidget(b);
    }
    return group;
}

QDateTimeEdit *tabsTimePicker(const QString &name)
{
    auto *picker = new DateTimeBox(DateTimeBox::Time);
    picker->setObjectName(name);
    return picker;
}

// the rounding and printing groups: a stored code outside the allowed ones reads as 0
double tabsOptionCode(const QString &stored, bool with99, int last)
{
    // The conditional binds looser than ||, so both range tests together decide between n and 0.
    // With with99 set and last 3, "99" gives 99, "3" gives 3, "7" and "-1" give 0. A fraction
    // inside the range, such as 2.4, passes unchanged, and the caller has to turn it into a button
    // id.
    const double n = TextUtil::leadingNumber(stored);
    return (with99 && n == 99) || (n >= 0 && n <= last) ? n : 0.0;
}

// The first entry is index 0. For a yes/no list that is the yes answer; the cashier tab also uses
// this for a list whose two entries are the positions 0 and 1.
QStringList tabsYesNo(const QString &yes, const QString &no)
{
    return {yes, no};
}

// Both limits are allowed values, and an empty result means the check passed, as SysSetting::check
// expects. The box is read when the check runs, so it judges what the operator has typed and not
// the loaded value.
QString tabsRangeMessage(const QLineEdit *box, double low, double high, const QString &message)
{
    const double n = TextUtil::leadingNumber(box->text());
    return n < low || n > high ? message : QString();
}

} // namespace

// ---------------------------------------------------------------- tab 0: business

void Sys_Setup::buildBusinessTab()
{
    m_tabs[0].caption = u" 营业参数设置"_s;
    m_tabs[0].savedMessage = u"营业参数设置已经保存！"_s;
    QGridLayout *grid = newPage(0);

    auto *hours = new QHBoxLayout;
    auto *start = tabsTimePicker(u"DTPicker1"_s);
    auto *end = tabsTimePicker(u"DTPicker2"_s);
    auto *from = new QLabel(u"营业时间从："_s);
    from->setBuddy(start);
    auto *to = new QLabel(u"至次日"_s);
    to->setBuddy(end);
    start->setAccessibleName(u"营业时间从"_s);
    end->setAccessibleName(u"至次日"_s);
    hours->addWidget(from);
    hours->addWidget(start);
    hours->addWidget(to);
    hours->addWidget(end);
    hours->addStretch();
    grid->addLayout(hours, 0, 0);

    auto *numbering = new QGroupBox(u"结帐帐单流水号设置"_s);
    QButtonGroup *numberingMode = tabsOptionGroup(
        this, numbering, u"Option2"_s, {{0, u"每日自动接续上日的单据流水号"_s}, {1, u"每日由                 开始"_s}});
    QLineEdit *startSerial = textBox(u"Text1(3)"_s, false);
    startSerial->setAccessibleName(u"每日由开始"_s);
    QFont bold = startSerial->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    startSerial->setFont(bold);
    // tabsOptionGroup has already given the frame its horizontal layout, so the serial box lands
    // to the right of the two radio buttons. Before that call layout() would be null.
    numbering->layout()->addWidget(startSerial);
    grid->addWidget(numbering, 1, 0);

    // Both rounding groups share these ids. They must agree with the arguments true and 3 passed
    // to optionCode below: a new id 4 without a higher limit there would be read back as 0.
    const QList<QPair<int, QString>> rounding{{0, u"含角加一元"_s}, {1, u"含角舍去尾数至元"_s},
                                              {2, u"四舍五入取至元"_s}, {3, u"四舍五入取至角"_s},
                                              {99, u"不取整"_s}};
    auto *itemFrame = new QGroupBox(u"项目金额取整设置"_s);
    QButtonGroup *itemRounding = tabsOptionGroup(this, itemFrame, u"Option7"_s, rounding);
    grid->addWidget(itemFrame, 2, 0);
    auto *discountFrame = new QGroupBox(u"折扣金额取整设置"_s);
    QButtonGroup *discountRounding = tabsOptionGroup(this, discountFrame, u"Option3"_s, rounding);
    grid->addWidget(discountFrame, 3, 0);
    auto *printFrame = new QGroupBox(u"结帐打印设置"_s);
    QButtonGroup *printMode = tabsOptionGroup(
        this, printFrame, u"Option4"_s,
        {{0, u" 先预览再打印"_s}, {1, u" 不预览直接打印"_s}, {2, u" 不打印单据"_s}});
    grid->addWidget(printFrame, 4, 0);
    grid->setRowStretch(5, 1);

    // Ties a time picker to a setting. The fallback must be written as HH:mm:ss, the form it is
    // parsed with here, and should match the default given to add(). compose writes that same
    // form, so eight o'clock becomes "08:00:00".
    auto picker = [](SysSetting &s, QDateTimeEdit *p, const QString &fallback) {
        s.show = [p, fallback](const QString &v) {
            // a stored text that is no time of day shows the default and counts as changed
            p->setTime(SetupForms::timeOfDay(v).value_or(QTime::fromString(fallback, u"HH:mm:ss"_s)));
            return v;
        };
        s.compose = [p] { return p->time().toString(u"HH:mm:ss"_s); };
    };
    // The lambdas outlive this function, but capturing G by reference binds them to the object g()
    // returned and not to a local. The descriptors add() returns are completed before the next
    // add() on the tab, because the settings sit in a QList and its growth may move them.
    Globals &G = g();
    SysSetting &s0 = add(0, 0, u"WorkTime"_s, u"WorkStart"_s, u"08:00:00"_s, u"营业开始时间"_s, start);
    picker(s0, start, u"08:00:00"_s);
    s0.fromGlobal = [&G] { return G.CfgWorkStart.toString(); };
    s0.setGlobal = [&G](const QString &v) { G.CfgWorkStart = v; };
    SysSetting &s1 = add(0, 1, u"WorkTime"_s, u"WorkEnd"_s, u"07:59:59"_s, u"营业结束时间"_s, end);
    picker(s1, end, u"07:59:59"_s);
    s1.fromGlobal = [&G] { return G.CfgWorkEnd; };
    s1.setGlobal = [&G](const QString &v) { G.CfgWorkEnd = v; };

    // The radio group is no widget, so its first button stands in as the setting's control. The
    // show and compose functions work through the group itself.
    SysSetting &s2 = add(0, 2, u"Ticket"_s, u"TickSele"_s, u"0"_s, u"所有部门流水号模式"_s,
                         numberingMode->button(0));
    s2.fromGlobal = [&G] { return G.CfgTickSele.toString(); };
    // A non-zero number means mode 1. The loaded value becomes the normalized "0" or "1", so a
    // stored "5" loads as "1" and an untouched group composes the same "1" again.
    s2.show = [numberingMode](const QString &v) {
        const int mode = TextUtil::leadingNumber(v) != 0 ? 1 : 0;
        numberingMode->button(mode)->setChecked(true);
        return QString::number(mode);
    };
    s2.compose = [numberingMode] { return numberingMode->button(0)->isChecked() ? u"0"_s : u"1"_s; };
    s2.setGlobal = [&G](const QString &v) { G.CfgTickSele = v; };

    SysSetting &s3 = add(0, 3, u"Ticket"_s, u"TickCode"_s, u"000001"_s, u"所有部门开始流水号"_s, startSerial);
    asText(s3, startSerial, false);
    s3.fromGlobal = [&G] { return G.CfgTickCode.toString(); };
    s3.setGlobal = [&G](const QString &v) { G.CfgTickCode = v; };

    // Ties a radio group of codes to a setting. loadedAsCode decides what counts as loaded: a
    // stored 2.4 checks button 2 either way, but loads as "2" when it is set and as the text of
    // 2.4 when it is not. In the second case the composed "2" differs from the loaded value.
    auto optionCode = [](SysSetting &s, QButtonGroup *group, bool with99, int last, bool loadedAsCode) {
        s.show = [group, with99, last, loadedAsCode](const QString &v) {
            const double n = tabsOptionCode(v, with99, last);
            const int code = SetupForms::roundHalfEven(n);
            if (QAbstractButton *b = group->button(code))
                b->setChecked(true);
            return loadedAsCode ? QString::number(code) : TextUtil::numberText(n);
        };
        // checkedId() is -1 while no button is checked, and qMax turns that into code 0.
        s.compose = [group] { return QString::number(qMax(0, group->checkedId())); };
    };
    optionCode(add(0, 4, u"cz"_s, u"czOrder"_s, u"0"_s, u"项目金额取整设置"_s, itemRounding->button(0)),
               itemRounding, true, 3, true);
    optionCode(add(0, 5, u"cz"_s, u"cz1"_s, u"0"_s, u"折扣金额取整设置"_s, discountRounding->button(0)),
               discountRounding, true, 3, false);
    optionCode(add(0, 6, u"printsys"_s, u"print"_s, u"0"_s, u"结账打印设置"_s, printMode->button(0)),
               printMode, false, 2, false);

    // Loading follows these setting numbers, while saving keeps the order of the add() calls, 0 to
    // 6. A setting added to this tab needs its number in this list too.
    m_tabs[0].loadOrder = {4, 5, 6, 0, 1, 3, 2};
    // Settings 0 to 3 take their values from the globals through fromGlobal, so the parameters are
    // loaded first.
    m_tabs[0].beforeLoad = [] { LoadSysParams(); };
}

// ---------------------------------------------------------------- tab 1: defaults

void Sys_Setup::buildDefaultsTab()
{
    m_tabs[1].caption = u" 默认参数设置"_s;
    m_tabs[1].savedMessage = u"默认参数设置已经保存！"_s;
    QGridLayout *grid = newPage(1);
    Globals &G = g();

    auto *staff = new QGroupBox(u"默认新入职员工参数"_s);
    auto *staffGrid = new QGridLayout(staff);
    // Label, control and unit take columns 0 to 2 of a row, so the second entry of the same row
    // starts at column 3.
    QLineEdit *age = place(staffGrid, 0, 0, u"新入职员工默认年龄"_s, textBox(u"Text1(4)"_s, false), u"岁"_s);
    QLineEdit *photos = place(staffGrid, 0, 3, u"技师图片位置"_s, textBox(u"Text1(6)"_s, false));
    staffGrid->setColumnStretch(4, 1);
    grid->addWidget(staff, 0, 0);

    auto *tips = new QGroupBox(u"默认小费分配计算方式"_s);
    auto *tipGrid = new QGridLayout(tips);
    auto plainBox = [](const QString &name) {
        auto *box = new QLineEdit;
        box->setObjectName(name);
        return box;
    };
    QLineEdit *freeTip = place(tipGrid, 0, 0, u"自由小费技师、员工所占百分比"_s, plainBox(u"Text3"_s), u"%"_s);
    // Even entries hold a payment method and odd ones the percentage that goes with it. Row 0
    // fills payment[0] and payment[1], row 1 fills payment[2] and payment[3], and settings 3 to 6
    // take them in that order.
    QLineEdit *payment[4];
    for (int row = 0; row < 2; ++row) {
        payment[row * 2] = place(tipGrid, row + 1, 0, u"当付款方式为"_s, plainBox(u"Text4(%1)"_s.arg(row * 2)));
        payment[row * 2 + 1] = place(tipGrid, row + 1, 3, u"时，技师分得小费"_s,
                                     plainBox(u"Text4(%1)"_s.arg(row * 2 + 1)), u"%"_s);
        payment[row * 2]->setAccessibleName(u"当付款方式为%1"_s.arg(row == 0 ? u"一"_s : u"二"_s));
        payment[row * 2 + 1]->setAccessibleName(u"技师分得小费%1"_s.arg(row == 0 ? u"一"_s : u"二"_s));
    }
    grid->addWidget(tips, 1, 0);

    auto *points = new QGroupBox(u"默认贵宾卡积分计算方式"_s);
    auto *pointsLayout = new QGridLayout(points);
    m_pointsRule = new QButtonGroup(this);
    m_pointsRule->setObjectName(u"Option1"_s);
    auto *byItem = new QRadioButton(u"按消费项目计算"_s);
    byItem->setObjectName(u"Option1(0)"_s);
    auto *byTotal = new QRadioButton(u"按合计金额计算"_s);
    byTotal->setObjectName(u"Option1(1)"_s);
    byTotal->setChecked(true);
    m_pointsRule->addButton(byItem, 0);
    m_pointsRule->addButton(byTotal, 1);
    pointsLayout->addWidget(byItem, 0, 0);
    pointsLayout->addWidget(byTotal, 1, 0);
    auto *unitRow = new QHBoxLayout;
    m_pointUnits = {plainBox(u"Text6(0)"_s), plainBox(u"Text6(1)"_s)};
    m_pointUnits[0]->setAccessibleName(u"合计金额每满元"_s);
    m_pointUnits[1]->setAccessibleName(u"得积分"_s);
    unitRow->addWidget(new QLabel(u"合计金额每满"_s));
    unitRow->addWidget(m_pointUnits[0]);
    unitRow->addWidget(new QLabel(u"元，得积分"_s));
    unitRow->addWidget(m_pointUnits[1]);
    for (QLineEdit *box : std::as_const(m_pointUnits))
        box->setAlignment(Qt::AlignCenter);
    pointsLayout->addLayout(unitRow, 1, 1);
    grid->addWidget(points, 2, 0);
    grid->setRowStretch(3, 1);
    // The two unit boxes matter only when points follow the total amount, which is button id 1.
    // With the other rule they are disabled here and also left out of the save by their saved
    // functions.
    auto enableUnits = [this] {
        for (QLineEdit *box : std::as_const(m_pointUnits))
            box->setEnabled(m_pointsRule->checkedId() == 1);
    };
    // idClicked fires when the operator clicks, not when show calls setChecked. That is why the
    // same function is also the tab's afterLoad; without it the boxes could keep the enabled state
    // of the rule shown before.
    connect(m_pointsRule, &QButtonGroup::idClicked, this, enableUnits);

    SysSetting &s0 = add(1, 0, u"EmpDefault"_s, u"Old"_s, u"18"_s, u"新入职员工默认年龄"_s, age);
    asText(s0, age, false);
    s0.fromGlobal = [&G] { return G.CfgEmpOld.toString(); };
    s0.setGlobal = [&G](const QString &v) { G.CfgEmpOld = v; };
    SysSetting &s1 = add(1, 1, u"EmpLoyee"_s, u"PhotoPath"_s, QString(), u"技师图片位置"_s, photos);
    asText(s1, photos, true);
    s1.fromGlobal = [&G] { return G.CfgPhotoPath; };
    s1.setGlobal = [&G](const QString &v) { G.CfgPhotoPath = v; };

    SysSetting &s2 = add(1, 2, u"XiaoFei"_s, u"XiaoFeiTc"_s, u"90"_s, u"自由小费技师所占百分比"_s, freeTip);
    // The answer is the text the box really holds after setText, not v, so the loaded value is
    // taken from the same source that compose reads later.
    s2.show = [freeTip](const QString &v) {
        freeTip->setText(v);
        return freeTip->text();
    };
    s2.compose = [freeTip] { return TrimNullStr(freeTip->text()); };
    // This check runs at the setting's own place in the save. Settings 0 and 1, the age and the
    // picture path, come before it and have had their turn when a bad percentage ends the save;
    // settings 3 onward have not.
    s2.checkKind = SysSetting::EndsSave;
    s2.checkTitle = u"错误"_s;
    s2.checkIcon = Messages::Warning;
    s2.check = [freeTip] {
        const QString t = freeTip->text();
        if (t.isEmpty())
            return u"提成比例不能为空"_s;
        if (!TextUtil::isNumeric(t) || t.trimmed().toDouble() < 0 || t.trimmed().toDouble() > 100)
            return u"提成比例应为 0 到 100 的数字!"_s;
        return QString();
    };
    s2.setGlobal = [&G](const QString &v) { G.CfgXiaoFeiTc = v; };

    SysSetting &s3 = add(1, 3, u"XiaoFei"_s, u"XFPayMent1"_s, QString(), u"付款方式一"_s, payment[0]);
    asText(s3, payment[0], true);
    s3.setGlobal = [&G](const QString &v) { G.CfgXFPayMent1 = v; };
    SysSetting &s4 = add(1, 4, u"XiaoFei"_s, u"XFRecv1"_s, u"90"_s, u"技师分得小费一"_s, payment[1]);
    asText(s4, payment[1], false);
    // Assigned after asText so that this compose is the one that stays: the percentage is stored
    // as number text. Setting 6 does the same for the second payment method.
    s4.compose = [box = payment[1]] { return SetupForms::numberText(box->text()); };
    s4.setGlobal = [&G](const QString &v) { G.CfgXFRecv1 = TextUtil::leadingNumber(v); };
    SysSetting &s5 = add(1, 5, u"XiaoFei"_s, u"XFPayMent2"_s, QString(), u"付款方式二"_s, payment[2]);
    asText(s5, payment[2], true);
    s5.setGlobal = [&G](const QString &v) { G.CfgXFPayMent2 = v; };
    SysSetting &s6 = add(1, 6, u"XiaoFei"_s, u"XFRecv2"_s, u"90"_s, u"技师分得小费二"_s, payment[3]);
    asText(s6, payment[3], false);
    s6.compose = [box = payment[3]] { return SetupForms::numberText(box->text()); };
    s6.setGlobal = [&G](const QString &v) { G.CfgXFRecv2 = v; };

    SysSetting &s7 = add(1, 7, u"贵宾卡"_s, u"积分计算方式"_s, u"按合计金额"_s, u"默认贵宾卡积分计算方式"_s, byItem);
    // Any stored text other than the by-total one selects the by-item button, yet the text is
    // answered unchanged. A stored wording that compose doesn't produce therefore differs from the
    // composed one even when nobody touched the buttons.
    s7.show = [byItem, byTotal](const QString &v) {
        (v == u"按合计金额"_s ? byTotal : byItem)->setChecked(true);
        return v;
    };
    s7.compose = [byItem] { return byItem->isChecked() ? u"按项目"_s : u"按合计金额"_s; };
    const QString unitSubs[2] = {u"积分计算单位金额"_s, u"积分计算单位积分"_s};
    const QString unitDefaults[2] = {u"170"_s, u"10"_s};
    // k 0 and 1 become setting numbers 8 and 9. The sub item serves as the history label as well,
    // so rewording the label here would also change the key.
    for (int k = 0; k < 2; ++k) {
        QLineEdit *box = m_pointUnits[k];
        SysSetting &s = add(1, 8 + k, u"贵宾卡"_s, unitSubs[k], unitDefaults[k], unitSubs[k], box);
        asNumberBox(s, box);
        // the box shows the number text it is saved as
        s.compose = [box] {
            box->setText(SetupForms::numberText(box->text()));
            return box->text();
        };
        // With points counted by item, both units are skipped and their stored values stay as they
        // are, ready for a later return to the by-total rule.
        s.saved = [byTotal] { return byTotal->isChecked(); };
    }
    // Runs once the settings have been shown, because enableUnits depends on the button that
    // setting 7 checked.
    m_tabs[1].afterLoad = enableUnits;
}

// ---------------------------------------------------------------- tab 2: order entry

void Sys_Setup::buildOrderEntryTab()
{
    m_tabs[2].caption = u"开单子系统设置"_s;
    m_tabs[2].savedMessage = u"开单控制设置已经保存！"_s;
    QGridLayout *grid = newPage(2);
    const QString main = u"开单"_s;
    int row = 0;
    // Each call takes the next grid row, so the order of the left() calls is the order on screen.
    // The eleven calls of this tab fill rows 0 to 10.
    auto left = [&](const QString &label, QWidget *control, const QString &unit = QString()) {
        placeRow(grid, row++, 0, label, control, unit);
    };

    QLineEdit *lock = textBox(u"Text5(0)"_s, true);
    left(u"自动锁定界面时间："_s, lock, u"秒（为0则不锁定）"_s);
    asNumberBox(add(2, 0, main, u"自动锁定界面时间"_s, u"60"_s, u"自动锁定界面时间"_s, lock), lock);

    QLineEdit *reduce = textBox(u"Text5(1)"_s, true);
    left(u"当技师下钟超过："_s, reduce, u"分钟后禁止减钟（为0不控制）"_s);
    asNumberBox(add(2, 1, main, u"当技师下钟超过所设定的分钟时禁止减钟"_s, u"0"_s,
                    u"当技师下钟超过所设定的分钟时禁止减钟"_s, reduce), reduce);

    QComboBox *c0 = optionList(u"Combo2(0)"_s, {u"0:下钟时间"_s, u"1:距下钟的分钟数"_s});
    left(u"下钟时间的显示方式："_s, c0);
    SysSetting &s2 = add(2, 2, main, u"显示房间与技师下钟时间的类别"_s, u"0"_s, u"下钟时间的显示方式"_s, c0);
    asPosition(s2, c0, 1);
    // Replaces the show function after asPosition, and must stay after it to take effect. The
    // loaded value is put into number text, so it compares with a composed position by value and
    // not by how the number was once written.
    s2.show = [c0](const QString &v) {
        c0->setCurrentIndex(SetupForms::positionIn(v, 1));
        return SetupForms::numberText(v);
    };

    QComboBox *c1 = optionList(u"Combo2(1)"_s, tabsYesNo(u"是(显示)"_s, u"否(不显示)"_s));
    left(u"已离职技师，是否显示在列表中？"_s, c1);
    asYesNo(add(2, 3, main, u"在技师状态表中是否显示已离职的技师"_s, u"是"_s, u"已离职技师，是否显示在列表中"_s, c1), c1);

    QComboBox *c2 = optionList(u"Combo2(2)"_s, {u"0(不显示备注)"_s, u"1(显示为“未到”)"_s, u"2(显示为其班组名称)"_s});
    left(u"未到技师之备注信息显示模式："_s, c2);
    SysSetting &s4 = add(2, 4, main, u"是否显示未签到技师的未到信息或班组名称"_s, u"是"_s, u"未到技师之备注信息显示模式"_s, c2);
    s4.show = [c2](const QString &v) {
        c2->setCurrentIndex(SetupForms::notArrivedOption(v));
        return v;
    };
    // Option 0, or no selection, stores "否"; options 1 and 2 store "是,1" and "是,2". The bare "是"
    // used as default is understood when shown but is not a text that any option composes.
    s4.compose = [c2] { return c2->currentIndex() <= 0 ? u"否"_s : u"是,%1"_s.arg(c2->currentIndex()); };

    QComboBox *c3 = optionList(u"Combo2(3)"_s, tabsYesNo(u"是(要检测)"_s, u"否(不检测)"_s));
    left(u"开单前，是否要检测手牌号合法？"_s, c3);
    asYesNo(add(2, 5, main, u"开单前是否要检测手牌号是否合法"_s, u"是"_s, u"开单前，是否要检测手牌号合法"_s, c3), c3);

    // arg() replaces both %1 marks, so 48 gives an entry that starts with "48" and names it again
    // in the brackets. The compose function of setting 6 takes the first two characters as the
    // hours, so every value here must have exactly two digits.
    QStringList hours{u"否(不要求)"_s};
    for (int h : {12, 24, 36, 48, 72, 96})
        hours << u"%1(要求在%1小时内发放)"_s.arg(h);
    QComboBox *c4 = optionList(u"Combo2(4)"_s, hours);
    left(u"开单前，要求手牌的发放时间？"_s, c4);
    SysSetting &s6 = add(2, 6, main, u"开单前是否要检测手牌已发放"_s, u"否"_s, u"开单前，要求手牌的发放时间"_s, c4);
    s6.show = [c4](const QString &v) {
        c4->setCurrentIndex(SetupForms::issueHoursOption(v));
        return v;
    };
    // Option 0 stores "否"; the others store "是," and their hours, for example "是,48".
    s6.compose = [this, c4] {
        // hours beyond the options select none: nothing changes until the operator picks one
        if (c4->currentIndex() < 0)
            return m_loaded[2][6];
        return c4->currentIndex() == 0 ? u"否"_s : u"是,"_s + c4->currentText().left(2);
    };

    QComboBox *c5 = optionList(u"Combo2(5)"_s, tabsYesNo(u"是(允许查手牌发放明细)"_s, u"否(不允许)"_s));
    left(u"开单中，允许查手牌发放明细？"_s, c5);
    asYesNo(add(2, 7, main, u"是否允许查询手牌的收发明细"_s, u"是"_s, u"开单中，允许查手牌发放明细"_s, c5), c5);

    QComboBox *c6 = optionList(u"Combo2(6)"_s, tabsYesNo(u"是(允许综合查单)"_s, u"否(不允许)"_s));
    left(u"开单中，允许综合查单？"_s, c6);
    asYesNo(add(2, 8, main, u"是否允许综合查单"_s, u"是"_s, u"开单中，允许综合查单"_s, c6), c6);

    // For the first four entries the list position is the stored code. The last one is only a
    // pattern for a typed grant, which is why the list is editable.
    const QStringList grants{u"0(不控制)"_s, u"1(只允许登记者本人)"_s, u"2(只允许具备确认下钟权限者)"_s,
                             u"3(同时允许本人及具备权限者)"_s, u"4()指定权限"_s};
    QComboBox *c7 = optionList(u"Combo2(7)"_s, grants, true);
    left(u"修改预约记录之授权："_s, c7);
    SysSetting &s9 = add(2, 9, main, u"预约记录修改与删除权限的控制"_s, u"0"_s, u"开单前，修改预约记录之授权"_s, c7);
    // A typed grant belongs to no entry, so the selection is cleared first and the text set
    // afterwards. The other way round, setCurrentIndex(-1) would wipe the text from the edit
    // field.
    s9.show = [c7](const QString &v) {
        if (SetupForms::isTypedGrant(v)) {
            c7->setCurrentIndex(-1);
            c7->setEditText(v);
        } else {
            c7->setCurrentIndex(SetupForms::positionIn(v, 3));
        }
        return v;
    };
    // A typed grant is stored word for word. Otherwise the text must match an entry exactly, and
    // only positions 1 to 3 are stored as such. Entry 0, unknown text (indexOf gives -1) and the
    // last entry, if it does not count as a typed grant, all become "0".
    s9.compose = [c7, grants] {
        const QString text = c7->currentText();
        if (SetupForms::isTypedGrant(text))
            return text;
        const qsizetype pos = grants.indexOf(text);
        return pos >= 1 && pos <= 3 ? QString::number(pos) : u"0"_s;
    };

    QComboBox *c8 = optionList(u"Combo2(8)"_s, tabsYesNo(u"是(要录入)"_s, u"否(不必)"_s));
    left(u"登记到达，必先录入客人手牌："_s, c8);
    asYesNo(add(2, 10, main, u"登记到达前必先录入客人手牌"_s, u"否"_s, u"登记到达，必先录入客人手牌"_s, c8), c8);

    QListWidget *reduceRoles = checkList(u"List4(0)"_s);
    QListWidget *endRoles = checkList(u"List4(1)"_s);
    m_roleLists << reduceRoles << endRoles;
    auto *roleLabel0 = new QLabel(u"减钟 或减其它数量 须具备以下权限："_s);
    auto *roleLabel1 = new QLabel(u"确认下钟 操作须具备以下权限："_s);
    roleLabel0->setBuddy(reduceRoles);
    roleLabel1->setBuddy(endRoles);
    reduceRoles->setAccessibleName(u"减钟 或减其它数量 须具备以下权限"_s);
    endRoles->setAccessibleName(u"确认下钟 操作须具备以下权限"_s);
    // Column 3 lies beside the label, control and unit columns. Captions in rows 0 and 6 with
    // lists spanning rows 1 to 5 and 7 to 10 cover exactly the eleven rows on the left, so a
    // further left() row needs these spans adjusted.
    grid->addWidget(roleLabel0, 0, 3);
    grid->addWidget(reduceRoles, 1, 3, 5, 1);
    grid->addWidget(roleLabel1, 6, 3);
    grid->addWidget(endRoles, 7, 3, 4, 1);
    asCodeList(add(2, 11, main, u"减钟是否需要权限控制"_s, QString(), u"减钟 或减其它数量 须具备以下权限"_s,
                   reduceRoles), reduceRoles, true);
    asCodeList(add(2, 12, main, u"操作技师提前下钟时是否需要权限控制"_s, QString(), u"确认下钟 操作须具备以下权限"_s,
                   endRoles), endRoles, true);
}

// ---------------------------------------------------------------- tab 3: clock room

void Sys_Setup::buildClockRoomTab()
{
    m_tabs[3].caption = u"钟房子系统设置"_s;
    m_tabs[3].savedMessage = u"钟房控制设置已经保存！"_s;
    QGridLayout *grid = newPage(3);
    const QString main = u"钟房"_s;

    QComboBox *order = optionList(u"Combo3(0)"_s, {u"0:按上钟点排数"_s, u"1:按大轮排"_s});
    QComboBox *pass = optionList(u"Combo3(1)"_s, tabsYesNo(u"是(过牌)"_s, u"否(不过牌)"_s));
    QComboBox *daily = optionList(u"Combo3(3)"_s, {u"0:手动重建排班"_s, u"1:刷卡进入排钟表"_s});
    // The first character of each entry is the stored code, and the codes 0, 1, 3, 9 have gaps.
    // Setting 2 therefore matches by that character and not by position, and every entry has to
    // begin with a one-character code.
    QComboBox *merged = optionList(u"Combo3(4)"_s, {u"0.班组升序且(上钟为零在前)"_s, u"1.按班组升序"_s,
                                                     u"3.按班组降序"_s, u"9.不重新排序"_s});
    QComboBox *cancel = optionList(u"Combo3(5)"_s, {u"0(不取消)"_s, u"1(取消上日合并)"_s});
    placeRow(grid, 0, 0, u"技师排钟顺序规则："_s, order, QString());
    placeRow(grid, 1, 0, u"点钟技师是否过牌："_s, pass, QString());
    auto *rules = new QPushButton(u"规则设置"_s);
    rules->setObjectName(u"Command3"_s);
    placeRow(grid, 2, 0, u"点排数合并班次规则："_s, rules, QString());
    rules->setAccessibleName(u"规则设置"_s);
    placeRow(grid, 3, 0, u"大轮排合并班次规则："_s, merged, QString());
    placeRow(grid, 4, 0, u"重建时取消合并班次："_s, cancel, QString());
    placeRow(grid, 5, 0, u"每日初始排钟规则："_s, daily, QString());
    // Kept as a member because the show function of setting 7 also reads and fills this box.
    m_extraKinds = textBox(u"Text7"_s, false);
    placeRow(grid, 6, 0, u"附加的排钟请求类别："_s, m_extraKinds, QString());
    grid->addWidget(new QLabel(u"(两个以上可用逗号隔开)"_s), 7, 1);
    auto *paiType = new QPushButton(u"设置上钟附加牌类别"_s);
    paiType->setObjectName(u"CmdPaiType"_s);
    paiType->setAccessibleName(u"设置上钟附加牌类别"_s);
    grid->addWidget(paiType, 8, 1);
    // Both buttons open windows of their own. No setting is added for them in this tab, so saving
    // the tab doesn't cover what is edited there.
    connect(rules, &QPushButton::clicked, this, [this] { Windows::open(u"Sys_Setup_DPSHBSet"_s, Windows::Modal, this); });
    connect(paiType, &QPushButton::clicked, this, [this] { Windows::open(u"Sys_Setup_PaiType"_s, Windows::Modal, this); });

    QListWidget *jobKinds = checkList(u"List3(0)"_s);
    m_skills = checkList(u"List3(2)"_s);
    m_requestKinds = checkList(u"List3(3)"_s);
    m_uncountedKinds = checkList(u"List3(4)"_s);
    // Only this list belongs to the job kind lists. The other three on this tab get their lines
    // from fillClockRoomSkills.
    m_jobKindLists << jobKinds;
    // Places a caption at row, its list over the next three rows and a note at row + 4. Starting
    // at row 0 the note lands in row 4, so the next block can begin at row 5. chop(1) drops the
    // closing colon for the accessible name, so each label must end in one.
    auto listAt = [&](int row, int col, const QString &label, QListWidget *list, const QString &note = QString()) {
        auto *caption = new QLabel(label);
        caption->setBuddy(list);
        QString name = label;
        name.chop(1);
        list->setAccessibleName(name);
        grid->addWidget(caption, row, col);
        grid->addWidget(list, row + 1, col, 3, 1);
        if (!note.isEmpty())
            grid->addWidget(new QLabel(note), row + 4, col);
    };
    listAt(0, 3, u"其它技师上钟表(技能类别)："_s, m_skills, u"(注：全不选,则显示为盲技师)"_s);
    listAt(5, 3, u"不参与重建排班的技师工种："_s, jobKinds);
    listAt(0, 4, u"请求排钟的技师类别："_s, m_requestKinds);
    listAt(5, 4, u"不计正常轮排数的请求类别："_s, m_uncountedKinds);

    // in the order the tab loads and saves them
    SysSetting &s0 = add(3, 0, main, u"技师排钟顺序规则"_s, u"否"_s, u"技师排钟顺序规则"_s, order,
                         u"0.按上钟点排数,1.按大轮排"_s);
    asPosition(s0, order, 1);
    asYesNo(add(3, 1, main, u"技师点钟是否过牌"_s, u"否"_s, u"技师点钟是否过牌"_s, pass,
                u"如选择“是”即排列顺序按排钟数与点钟数相加来决定"_s), pass);
    SysSetting &s4 = add(3, 4, main, u"每日初始排钟规则"_s, u"0"_s, u"每日初始排钟规则"_s, daily,
                         u"0:手动重建排班;1:刷卡进入排钟表"_s);
    asPosition(s4, daily, 1);
    // Any non-zero number selects the card option, so a stored "2" shows as 1 while the loaded
    // value stays "2".
    s4.show = [daily](const QString &v) {
        daily->setCurrentIndex(TextUtil::leadingNumber(v) != 0 ? 1 : 0);
        return v;
    };
    SysSetting &s2 = add(3, 2, main, u"合并班次排钟规则(按大轮排规则排钟)"_s, u"0"_s, u"大轮排合并班次规则"_s, merged,
                         u"0.按班组升序(点排数为零排在前面),1.按班组升序"_s);
    // Entry 0 is selected first as the fallback for a code without an entry. A stored "3" selects
    // the third entry, while a stored "2" matches none, shows entry 0 and composes "0", which then
    // differs from the loaded value.
    s2.show = [merged](const QString &v) {
        merged->setCurrentIndex(0);
        for (int i = 0; i < merged->count(); ++i)
            if (merged->itemText(i).left(1) == v) {
                merged->setCurrentIndex(i);
                break;
            }
        return v;
    };
    s2.compose = [merged] { return merged->currentIndex() < 0 ? u"0"_s : merged->currentText().left(1); };
    SysSetting &s3 = add(3, 3, main, u"重建时取消合并班次"_s, u"1"_s, u"重建时取消合并班次"_s, cancel,
                         u"如选择“是”重建时取消上日的合并班次"_s);
    asPosition(s3, cancel, 1);
    // Both spellings are understood: the text "是" and a non-zero number select the cancel option,
    // anything else the first one.
    s3.show = [cancel](const QString &v) {
        cancel->setCurrentIndex(v == u"是"_s || TextUtil::leadingNumber(v) != 0 ? 1 : 0);
        return v;
    };
    asCodeList(add(3, 8, u"ZhongFang_Control"_s, u"UnShow_JobKind"_s, QString(), u"不参与重建排班的技师工种"_s,
                   jobKinds), jobKinds);
    asCodeList(add(3, 6, main, u"显示其它技师类别"_s, QString(), u"其它技师上钟表(技能类别)"_s, m_skills), m_skills);

    // Has to come before setting 7. Its show function fills the box that setting 7 tests for being
    // empty, and it passes the extra kinds on to the request list.
    SysSetting &s5 = add(3, 5, main, u"附加的请求排钟类别"_s, QString(), u"附加的排钟请求类别"_s, m_extraKinds);
    asText(s5, m_extraKinds, false);
    s5.show = [this](const QString &v) {
        m_extraKinds->setText(v);
        AddCodesToList(v, m_requestKinds, true);
        return v;
    };
    SysSetting &s7 = add(3, 7, main, u"排钟请求技师类别"_s, QString(), u"排钟请求技师类别"_s, m_requestKinds);
    asCodeList(s7, m_requestKinds);
    // The stored text goes to tickListed for the lines already present and then to AddCodesToList.
    // The saved value is built from ticked lines, so a stored kind without a line would otherwise
    // be lost at the next save.
    s7.show = [this](const QString &v) {
        tickListed(m_requestKinds, v);
        AddCodesToList(v, m_requestKinds, true);
        // When no extra kinds are stored, the box takes over the request kinds. Setting 5 has
        // already answered its loaded value by then, so that value does not follow the new text in
        // the box.
        if (m_extraKinds->text().isEmpty() && !v.isEmpty())
            m_extraKinds->setText(v);
        return v;
    };
    SysSetting &s9 = add(3, 9, main, u"排钟不计正常轮数请求类别"_s, QString(), u"排钟不计正常轮数请求类别"_s,
                         m_uncountedKinds);
    asCodeList(s9, m_uncountedKinds);
    s9.show = [this](const QString &v) {
        tickListed(m_uncountedKinds, v);
        AddCodesToList(v, m_uncountedKinds, true);
        // The two general kinds are not offered here, but a stored text may have brought them back
        // just above, so they go last. Counting down keeps the remaining indexes valid while lines
        // disappear, and takeItem hands the item over, so it must be deleted here.
        for (int i = m_uncountedKinds->count() - 1; i >= 0; --i) {
            const QString text = m_uncountedKinds->item(i)->text();
            if (text == u"女技师"_s || text == u"男技师"_s)
                delete m_uncountedKinds->takeItem(i);
        }
        return v;
    };
}

// Rebuilds the three lists from the fixed request kinds plus the skills found in the employee
// records. Clearing the lists also drops their ticks, so the stored values have to be shown again
// afterwards, not before.
void Sys_Setup::fillClockRoomSkills()
{
    // The order counts: mid(3) below leaves the first three kinds out of the uncounted list, which
    // therefore starts with the fourth. A new general kind belongs among the first three and needs
    // that number raised.
    const QStringList requestKinds{u"女技师"_s, u"男技师"_s, u"随意"_s, u"盲女"_s, u"盲男"_s,
                                   u"专家男"_s, u"专家女"_s, u"香薰师"_s, u"美容师"_s};
    for (QListWidget *list : {m_skills, m_requestKinds, m_uncountedKinds})
        list->clear();
    AddCodesToList(requestKinds.join(u','), m_requestKinds, false);
    AddCodesToList(requestKinds.mid(3).join(u','), m_uncountedKinds, false);
    // The fixed kinds are in place before the query, so a database error costs only the skills not
    // yet read. The error is shown and the lists remain usable with what they hold.
    try {
        Recordset r = DBConn().query(
            u"select distinct Special from Employee where Special is not null and Special<>'' order by Special"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            // One record may name several skills, so its text is split. The distinct in the query
            // compares whole texts, which means the same part can turn up again from another row.
            for (const QString &part : SetupForms::specialParts(r.text(u"Special"_s))) {
                // A fixed kind is skipped for all three lists, so the skills list holds only
                // skills outside the nine above.
                if (requestKinds.contains(part))
                    continue;
                AddCodesToList(part, m_skills, false);
                AddCodesToList(part, m_requestKinds, false);
                AddCodesToList(part, m_uncountedKinds, false);
            }
        }
    } catch (const DbError &e) {
        errorBox(u"技师技能读取失败："_s, e.text());
    }
}

// ---------------------------------------------------------------- tab 4: room controllers

void Sys_Setup::buildControllerTab()
{
    m_tabs[4].caption = u" 智能控制器设置"_s;
    m_tabs[4].savedMessage = u"智能控制器参数设置已经保存！"_s;
    QGridLayout *grid = newPage(4);
    const QString main = u"控制器"_s;
    int row = 0;
    auto left = [&](const QString &label, QWidget *control, const QString &unit = QString()) {
        placeRow(grid, row++, 0, label, control, unit);
    };
    // Adds a range check of the Warns kind: it runs before anything is written, and an
    // out-of-range value brings a message but does not keep the tab from being saved.
    auto warnRange = [](SysSetting &s, QLineEdit *box, double low, double high, const QString &message) {
        s.checkKind = SysSetting::Warns;
        s.checkTitle = u"提示"_s;
        s.checkIcon = Messages::Information;
        s.check = [box, low, high, message] { return tabsRangeMessage(box, low, high, message); };
    };

    QLineEdit *early = textBox(u"Text8(0)"_s, true);
    left(u"允许技师提前下钟时间："_s, early, u"分钟（为0则允许提前下钟）"_s);
    SysSetting &s0 = add(4, 0, main, u"技师提前下钟控制"_s, u"否"_s, u"允许技师提前下钟时间"_s, early);
    // The box shows another form than the one stored, so the loaded value is the box's text. The
    // compose function below compares against exactly that.
    s0.show = [early](const QString &v) {
        early->setText(SetupForms::earlyOffBox(v));
        return early->text();
    };
    // An unchanged number is answered as it was loaded, so it counts as no change. Only a new
    // number is converted to its stored form; converting every time could make an untouched box
    // look edited, because the loaded value is in box form.
    s0.compose = [this, early] {
        const QString n = SetupForms::numberText(early->text());
        return n == m_loaded[4][0] ? n : SetupForms::earlyOffValue(n);
    };
    warnRange(s0, early, 0, 20, u"技师提前下钟时间必须控制在0至20之间！"_s);

    QLineEdit *announce = textBox(u"Text8(1)"_s, true);
    left(u"提前播放技师到钟时间："_s, announce, u"分钟（为0则不提前播,必须<10）"_s);
    SysSetting &s1 = add(4, 1, main, u"提前播放技师到钟语音的分钟数"_s, u"0"_s, u"提前播放技师到钟时"_s, announce,
                         u"设置值不能大于10"_s);
    asNumberBox(s1, announce);
    warnRange(s1, announce, 0, 20, u"提前播放技师到钟时间必须控制在0至20之间！"_s);

    QLineEdit *voice = textBox(u"Text8(2)"_s, true);
    left(u"“分钟”二字在芯片中位置："_s, voice, u"（为0则不播）"_s);
    SysSetting &s2 = add(4, 2, main, u"提前播放技师到钟的分钟语音位数"_s, u"0"_s, u"分钟二字在芯片中位置"_s, voice,
                         u"即控制器语音芯片的语音位数,为零即不播"_s);
    asNumberBox(s2, voice);
    warnRange(s2, voice, 0, 255, u"分钟语音位数必须控制在0至255之间！"_s);

    QComboBox *c0 = optionList(u"Combo4(0)"_s, {u"0: 当前时间"_s, u"1: 技师刷卡上钟签到时间"_s});
    left(u"技师首钟开单上钟开始时间标准："_s, c0);
    asPosition(add(4, 3, main, u"技师首钟开单上钟开始时间标准"_s, u"0"_s, u"技师首钟开单上钟开始时间标准"_s, c0,
                   u"0.当前时间,1.技师刷卡上钟签到时间"_s), c0, 1);
    QComboBox *c1 = optionList(u"Combo4(1)"_s, {u"0: 正常开单模式"_s, u"1: 房间未锁定技师时为请求服务"_s,
                                                 u"2: 直接为请求服务"_s});
    left(u"在房间刷客人手牌时操作模式："_s, c1);
    asPosition(add(4, 4, main, u"客人手牌刷卡时操作模式"_s, u"0"_s, u"在房间刷客人手牌时操作模式"_s, c1,
                   u"1:当该房间没有锁定技师时示为请求服务 2:直接示为请求服务 其它值:正常开单模式"_s), c1, 2);
    // sub is the key the value is stored under, while label and history are only shown or logged.
    // Rewording a sub would point the setting at another row, so it stays as written even where it
    // differs from the label.
    struct YesNoRow {
        const char *label, *sub, *history, *yes;
    };
    const YesNoRow yesNo[] = {
        {"开单前是否要刷客人的手牌：", "开单前是否要刷客人的手牌", "开单前是否要刷客人的手牌", "是(必须刷客人手牌)"},
        {"是否允许技师减钟操作：", "是否允许技师减钟操作", "是否允许技师减钟操作", "是(允许技师用遥控器减钟)"},
        {"是否允许技师刷客人手牌 + 技师卡 直接转房：", "是否允许技师刷客人手牌后再刷技师卡时直接转房",
         "是否允许技师刷客人手牌 + 技师卡 直接转房", "是(允许技师转房)"},
        {"部长在房间刷卡时是否可以确认请求服务：", "部长在房间刷卡时是否可以确认请求服务",
         "部长在房间刷卡时是否可以确认请求服务", "是(确认请求)"},
    };
    // k shifts into two numberings: k 0 is Combo4(2) and setting 5, k 3 is Combo4(5) and setting
    // 8. The first row alone has its own wording for no.
    for (int k = 0; k < 4; ++k) {
        const YesNoRow &y = yesNo[k];
        QComboBox *list = optionList(u"Combo4(%1)"_s.arg(k + 2),
                                     tabsYesNo(QString::fromUtf8(y.yes), k == 0 ? u"否(可不刷)"_s : u"否(不允许)"_s));
        left(QString::fromUtf8(y.label), list);
        asYesNo(add(4, 5 + k, main, QString::fromUtf8(y.sub), u"否"_s, QString::fromUtf8(y.history), list), list);
    }

    QListWidget *jobKinds = checkList(u"List2(0)"_s);
    QListWidget *roles = checkList(u"List2(1)"_s);
    m_jobKindLists << jobKinds;
    m_roleLists << roles;
    auto *jobLabel = new QLabel(u"不需要锁定，直接开单的工种："_s);
    jobLabel->setBuddy(jobKinds);
    jobKinds->setAccessibleName(u"不需要锁定，直接开单的工种"_s);
    auto *roleLabel = new QLabel(u"房间取消暂停及脏房的权限："_s);
    roleLabel->setBuddy(roles);
    roles->setAccessibleName(u"房间取消暂停及脏房的权限"_s);
    grid->addWidget(jobLabel, 0, 3);
    grid->addWidget(jobKinds, 1, 3, 4, 1);
    grid->addWidget(roleLabel, 5, 3);
    grid->addWidget(roles, 6, 3, 3, 1);
    asCodeList(add(4, 9, main, u"直接开单工种"_s, QString(), u"不需要锁定，直接开单的工种"_s, jobKinds), jobKinds);
    asCodeList(add(4, 10, main, u"房间刷卡取消暂停的权限"_s, QString(), u"房间取消暂停的权限"_s, roles), roles);
}

// ---------------------------------------------------------------- tab 5: cashier

void Sys_Setup::buildCashierTab()
{
    m_tabs[5].caption = u"收银子系统设置"_s;
    m_tabs[5].savedMessage = u"收银子系统参数设置已经保存！"_s;
    QGridLayout *grid = newPage(5);
    const QString main = u"收银"_s;

    QLineEdit *cancelHours = textBox(u"Text8(3)"_s, true);
    placeRow(grid, 0, 0, u"允许撤消结帐单的时间范围："_s, cancelHours, u"小时（为0则不允许撤消）"_s);
    SysSetting &s0 = add(5, 0, main, u"允许撤消设定小时数之内的结帐单"_s, QString(), u"允许撤消结帐单的时间范围"_s,
                         cancelHours);
    asNumberBox(s0, cancelHours);
    s0.checkKind = SysSetting::Warns;
    s0.checkTitle = u"提示"_s;
    // Allows 0.5 to 120 hours, limits included. The kind is Warns, so a 0, which the unit text
    // describes as no cancelling, brings the message but can still be saved.
    s0.check = [cancelHours] {
        return tabsRangeMessage(cancelHours, 0.5, 120, u"允许撤消结帐单的时间范围必须控制在0.5至120之间！"_s);
    };

    // number is the setting number, and the list's name uses number - 1. sub is the storage key
    // and has to keep its exact characters, including where its wording departs from label and
    // history.
    struct ListRow {
        int number;
        const char *label, *sub, *history, *yes, *no, *def;
    };
    const char *allowPrint = "是(允许打印)";
    const ListRow rows[] = {
        {1, "结帐完是否自动回收手牌：", "结帐完是否自动回收手牌", "结帐完是否自动回收手牌", "是(立即回收)", "否(不回收)", "是"},
        {2, "是否允许贵宾卡在房间内刷卡结帐：", "是否允许远程序贵宾卡刷卡", "是否允许贵宾卡在房间内刷卡结帐",
         "是(允许房间刷贵宾卡)", "否(不允许)", "否"},
        {3, "是否允许在待选单中选择部分记录结帐：", "是否允许在待选结帐单表格中选择开单记录结帐",
         "是否允许在待选单中选择部分记录结帐", "是(允许选择)", "否(不允许)", "否"},
        {4, "是否允许在已选单中取消部分已选记录：", "是否允许在已选结帐单表格中取消已选的结帐单记录",
         "是否允许在已选单中取消部分已选记录", "是(允许选择)", "否(不允许)", "否"},
        {5, "在待选单中是否显示上钟的最后房间：", "在待选结帐单表格钟是否显示技师上钟的最后房间",
         "在待选单中是否显示上钟的最后房间", "是(允许取消)", "否(不允许)", "是"},
        {6, "待选单中显示同批客人开单记录的模式：", "在待选结帐单表格中显示同批客人开单记录的模式",
         "待选单中显示同批客人开单记录的模式", "0: 按手牌发放为标准", "1: 按开单的到达记录为标准", "0"},
        {7, "是否允许打印收银结算单：", "是否允许打印收银结算单", "是否允许打印收银结算单", allowPrint, "否(不允许)", "是"},
        {8, "收银单上是否打印数量为零的记录：", "打印收银单时是否打印数量为零记录", "收银单上是否打印数量为零的记录",
         allowPrint, "否(不允许)", "是"},
        {9, "收银单上是否要打印手牌的类型名称：", "打印收银单时是否打印手牌的类型名称", "收银单上是否要打印手牌的类型名称",
         allowPrint, "否(不允许)", "是"},
        {10, "是否允许打印其它子系统的开单明细：", "打印收银单时是否打印其它子系统的开单明细",
         "是否允许打印其它子系统的开单明细", allowPrint, "否(不允许)", "是"},
        {11, "是否允许打印其它子系统金额为零的记录：", "打印收银单时是否打印其它子系统金额为零的记录",
         "是否允许打印其它子系统金额为零的记录", allowPrint, "否(不允许)", "是"},
    };
    int row = 1;
    for (const ListRow &r : rows) {
        const int combo = r.number - 1;
        QComboBox *list = optionList(u"Combo5(%1)"_s.arg(combo),
                                     tabsYesNo(QString::fromUtf8(r.yes), QString::fromUtf8(r.no)));
        // Rows 1 to 7 go to the left half. Rows 8 to 11 go to column 3 at grid rows 1 to 4, which
        // leaves rows 5 and 6 there for the two lists placed after the loop and row 7 for the
        // caption of the role list.
        const int gridRow = row <= 7 ? row : row - 7;
        placeRow(grid, gridRow, row <= 7 ? 0 : 3, QString::fromUtf8(r.label), list, QString());
        ++row;
        SysSetting &s = add(5, r.number, main, QString::fromUtf8(r.sub), QString::fromUtf8(r.def),
                            QString::fromUtf8(r.history), list);
        // List 5, setting number 6, is a choice between two codes and not yes or no. Its yes and
        // no texts are really the entries for 0 and 1, so it is stored by position and gets a
        // remark that explains the codes.
        if (combo == 5) {
            s.remark = u"0:按手牌发放为标准,1:按开单的到达记录为标准"_s;
            asPosition(s, list, 1);
        } else {
            asYesNo(s, list);
        }
    }

    QComboBox *band = optionList(u"Combo5(11)"_s, {u"0(多个钟时，按首开单时间)"_s, u"1(按每钟的开始时间)"_s,
                                                    u"2(按结帐时间)"_s, u"3(按客人发放手牌的时间)"_s});
    placeRow(grid, 5, 3, u"分时段优惠标准时间："_s, band, QString());
    // Number 13 is added before 12, so it also comes first when saving. The numbers only pick the
    // column of the loaded values and need not rise.
    asPosition(add(5, 13, main, u"分时段优惠标准时间"_s, u"0"_s, u"分时段优惠标准时间"_s, band), band, 3);

    QListWidget *roles = checkList(u"List5"_s);
    m_roleLists << roles;
    auto *roleLabel = new QLabel(u"确认撤消结帐 须具备以下权限："_s);
    roleLabel->setBuddy(roles);
    roles->setAccessibleName(u"确认撤消结帐 须具备以下权限"_s);
    grid->addWidget(roleLabel, 7, 3, 1, 2);
    grid->addWidget(roles, 8, 3, 3, 2);
    asCodeList(add(5, 12, main, u"确认撤消结帐的权限ID"_s, QString(), u"确认撤消结帐 须具备以下权限"_s, roles), roles);

    QComboBox *printAll = optionList(u"Combo5(12)"_s, tabsYesNo(u"是(允许打印全部收银)"_s, u"否(不允许)"_s));
    placeRow(grid, 6, 3, u"是否允许打印全部收银结算单："_s, printAll, QString());
    asYesNo(add(5, 14, main, u"是否允许打印全部收银结算单"_s, u"否"_s, u"是否允许打印全部收银结算单"_s, printAll), printAll);
}
