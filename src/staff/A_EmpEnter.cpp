/*
 * Runs the staff window, which adds, edits, shows or records the leaving of one S_Employee row, as
 * the mode in g().FormParam says. The constructor lays out the boxes, filters the list, fills the
 * combos and lets applyMode load a row or prepare a new one. The boxes are kept in m_fields under
 * their captions, and columnBoxes ties captions to columns, so loadRecord and storeColumns walk
 * the same table. save leads to saveLeaving or saveEntry, which check first and write last. On
 * closing, reply passes a row ID back through the globals.
 */
#include "A_EmpEnter.h"

#include "core/data/NumberRule.h"

#include "StaffRecord.h"
#include "cards/HolderPhoto.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/QueryConditions.h"
#include "core/ui/CardNumberBox.h"
#include "core/ui/FillCombo.h"
#include "core/ui/OptionalDateEdit.h"
#include "core/ui/ShowFileDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString Caption = u"员工信息"_s;

// The boxes that show and write a column: label, column, whether the column is one of the
// personal-data columns (else an address column).
struct ColumnBox {
    // Must equal a caption in m_fields, where loadRecord and storeColumns look up the widget. For
    // a caption that is not there, loadRecord passes over the column and storeColumns writes a
    // null.
    const char *label;
    const char *column;
    // Decides in which storeColumns pass the column is written, not on which tab its box stands:
    // 出生日期 is on the first tab but false, 银行帐号 is on the second but true.
    bool personal;
};
const ColumnBox columnBoxes[] = {
    {"姓名", "Name", true}, {"编号", "CODE", true}, {"曾用名", "LastName", true}, {"性别", "SEX", true},
    {"学历", "Education", true}, {"职称", "Qualification", true}, {"专业", "Special", true},
    {"外语", "For_Lang", true}, {"国籍", "Country", true}, {"民族", "Nation", true},
    {"身高(米)", "Height", true}, {"体重(公斤)", "Weight", true}, {"婚姻状况", "Marriage", true},
    {"银行帐号", "Bank_No", true}, {"身份证号", "IDCARD", true}, {"毕业学校", "School", true},
    {"特长", "Likely", true}, {"职务", "Post", true}, {"部门名称", "DEP_CODE", true}, {"工种", "Kind_Code", true},
    {"考勤密码", "Pwd", true}, {"员工级别", "LevelB", true}, {"入职日期", "InJob_Date", true},
    {"转正日期", "InMove_Date", true}, {"合同终止日期", "Contact_Date", true},
    {"现住址", "Now_Address", false}, {"现住址电话", "Now_Tele", false}, {"手机号码", "MoveTele", false},
    {"呼机号码", "CallTele", false}, {"电子邮件", "Email", false}, {"出生地省份", "Bron_Province", false},
    {"出生地城市", "Bron_City", false}, {"出生日期", "Bron_Date", false}, {"户藉省份", "Home_Province", false},
    {"户藉城市", "Home_City", false}, {"户藉电话", "Home_Tele", false}, {"户藉联系人", "Home_Name", false},
    {"户藉联系人关系", "Home_Relation", false}, {"联系人", "Join_Name", false}, {"联系人地址", "Join_Address", false},
    {"联系人电话", "Join_Tele", false}, {"联系人关系", "Join_Relation", false}, {"介绍人", "Introduce_Name", false},
    {"介绍人地址", "Introduce_Address", false}, {"介绍人电话", "Introduce_Tele", false},
    {"介绍人关系", "Introduce_Relation", false},
};

// the code lists of the boxes, read from their views
const struct {
    // Must name an editable combo in m_fields, since fillLists uses the result of combo untested
    // and ends with setEditText.
    const char *label;
    const char *view;
} codeLists[] = {
    {"国籍", "Vw_C6_Country"}, {"民族", "Vw_C8_Nation"}, {"出生地省份", "Vw_C4_Province"},
    {"户藉省份", "Vw_C4_Province"}, {"专业", "Vw_B2_Special"}, {"学历", "Vw_B8_Education"},
    {"外语", "Vw_C2_For_Lang"}, {"职称", "Vw_B6_Qualification"}, {"职务", "Vw_B4_Post"},
    {"离职原因", "VW_D2_Leave_Reason"},
};

// The tables hold captions as narrow UTF-8 literals while m_fields has QString keys, so they are
// converted before a lookup.
QString label(const char *l) { return QString::fromUtf8(l); }

// Returns the names in whatever order the database gives them, as the statement asks for none. The
// view name is joined into the statement as it stands; the callers pass the fixed names from the
// tables in this code. A DbError from the read is caught in fillLists, list by list.
QStringList namesOf(const QString &view)
{
    QStringList out;
    const Recordset r = DBConn().query(u"select name from "_s + view);
    for (int i = 0; i < r.recordCount(); ++i)
        out << r.valueAt(i, 0).toString();
    return out;
}

// a number box's text as the column takes it: null when blank
QVariant numberOf(const QString &text)
{
    // Keeps blank and zero apart: blank text becomes a null, "0" becomes 0.0 and " 1.75 " becomes
    // 1.75. Text that is not a number would also come out as 0, so saveEntry refuses it before
    // storeColumns gets here.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed().toDouble());
}
}

// The layout comes first because the connections, refusal targets and lists further down fetch
// their boxes through m_fields, and a caption not yet added would give a null pointer.
A_EmpEnter::A_EmpEnter(QWidget *parent) : FormWindow(Caption, parent)
{
    setObjectName(u"A_EmpEnter"_s);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint)
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    resize(760, 560);

    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(Caption);
    body()->addWidget(m_tabs, 1);

    // ---- 基本信息
    auto *first = new QWidget;
    auto *firstLayout = new QVBoxLayout(first);
    m_tabs->addTab(first, u"基本信息"_s);
    m_person = new QGroupBox(first);
    m_person->setAccessibleName(u"个人资料"_s);
    auto *grid = new QGridLayout(m_person);
    addBox(grid, 0, 0, u"编号"_s, Text);
    addBox(grid, 0, 2, u"姓名"_s, Text);
    addBox(grid, 0, 4, u"曾用名"_s, Text);
    addBox(grid, 1, 0, u"性别"_s, Choice);
    addBox(grid, 1, 2, u"出生日期"_s, Date);
    m_age = new QLineEdit;
    m_age->setReadOnly(true);
    place(grid, 1, 4, u"年龄"_s, m_age);
    addBox(grid, 2, 0, u"身份证号"_s, Text, 3);
    addBox(grid, 2, 4, u"国籍"_s, Typed);
    addBox(grid, 3, 0, u"民族"_s, Typed);
    addBox(grid, 3, 2, u"身高(米)"_s, Text);
    addBox(grid, 3, 4, u"体重(公斤)"_s, Text);
    addBox(grid, 4, 0, u"婚姻状况"_s, Typed);
    addBox(grid, 4, 2, u"学历"_s, Typed);
    addBox(grid, 4, 4, u"专业"_s, Typed);
    addBox(grid, 5, 0, u"毕业学校"_s, Text, 3);
    addBox(grid, 5, 4, u"职称"_s, Typed);
    addBox(grid, 6, 0, u"外语"_s, Typed);
    addBox(grid, 6, 2, u"特长"_s, Text, 3);
    addBox(grid, 7, 0, u"部门名称"_s, Choice);
    addBox(grid, 7, 2, u"职务"_s, Typed);
    addBox(grid, 7, 4, u"员工级别"_s, Choice);
    addBox(grid, 8, 0, u"工种"_s, Choice);
    m_card = new CardNumberBox(u"技师发卡"_s, {u"S_Employee"_s, u"CODE"_s, StaffRecord::inService(DBConn().dialect()),
                                               u"员工"_s},
                               Caption);
    // The card box can be found by its caption but has no entry in columnBoxes, so loadRecord and
    // storeColumns handle CardNo separately.
    m_fields.insert(u"卡号"_s, m_card);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(m_card, 1);
    auto *clear = m_clearCard = new QPushButton(u"清"_s);
    clear->setAccessibleName(u"清"_s);
    // An auto-default button in a dialog can be pressed by Enter from another box, which would
    // start clearing the card number.
    clear->setAutoDefault(false);
    clear->setFixedWidth(28);
    connect(clear, &QPushButton::clicked, this, [this] { m_card->askClear(); });
    cardRow->addWidget(clear);
    auto *cardLabel = new QLabel(u"卡号:"_s);
    cardLabel->setBuddy(m_card);
    m_card->setAccessibleName(u"卡号"_s);
    grid->addWidget(cardLabel, 8, 2);
    grid->addLayout(cardRow, 8, 3);
    addBox(grid, 9, 0, u"入职日期"_s, Date);
    addBox(grid, 9, 2, u"转正日期"_s, Date);
    addBox(grid, 9, 4, u"合同终止日期"_s, Date);
    m_picture = new PhotoView;
    m_picture->setStretch(true);
    m_picture->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_picture->setLineWidth(1);
    m_picture->setFixedSize(110, 130);
    m_picture->setAccessibleName(u"照片"_s);
    m_picture->setToolTip(u"双击选择照片"_s);
    // The double click on the photo reaches choosePicture through eventFilter.
    m_picture->installEventFilter(this);
    grid->addWidget(m_picture, 0, 6, 5, 1);
    // Hidden holder of the photo's path: loadRecord and takePicture set it, and storeColumns
    // writes it to the photo column.
    m_photoPath = new QLineEdit(m_person);
    m_photoPath->setAccessibleName(u"照片文件"_s);
    m_photoPath->hide();
    // kept for the attendance stations, not shown
    addBox(grid, 10, 0, u"考勤密码"_s, Text);
    m_free = new QCheckBox(u"自由签到"_s, m_person);
    m_free->setAccessibleName(u"自由签到"_s);
    grid->addWidget(m_free, 10, 2);
    m_finger = new QLabel(m_person);
    m_finger->setAccessibleName(u"指纹数"_s);
    grid->addWidget(m_finger, 10, 3);
    // The caption label is found by the object name that place gave it, so box and caption
    // disappear together. The hidden boxes still take part in loading and saving, which keeps the
    // stored values.
    for (QWidget *w : {m_fields.value(u"考勤密码"_s), static_cast<QWidget *>(m_person->findChild<QLabel *>(u"label_考勤密码"_s)),
                       static_cast<QWidget *>(m_free), static_cast<QWidget *>(m_finger)})
        if (w)
            w->hide();
    firstLayout->addWidget(m_person);

    m_leave = new QGroupBox(first);
    m_leave->setAccessibleName(u"离职"_s);
    auto *leaveGrid = new QGridLayout(m_leave);
    // A plain text box: the typed text goes to StaffRecord::leaveCheck, which hands back the day
    // to store. It is not in m_fields, so prepareNew clears it separately.
    m_leaveDate = new QLineEdit;
    place(leaveGrid, 0, 0, u"离职日期"_s, m_leaveDate);
    auto *reason = new QComboBox;
    reason->setEditable(true);
    place(leaveGrid, 0, 2, u"离职原因"_s, reason);
    // This combo is not made by addBox, so it is entered by hand; fillLists, loadRecord and
    // saveLeaving look it up under this caption.
    m_fields.insert(u"离职原因"_s, reason);
    leaveGrid->setColumnStretch(3, 1);
    firstLayout->addWidget(m_leave);
    firstLayout->addStretch();

    // ---- 住址及其它信息
    m_address = new QGroupBox;
    m_address->setAccessibleName(u"住址及其它信息"_s);
    m_tabs->addTab(m_address, u"住址及其它信息"_s);
    auto *ag = new QGridLayout(m_address);
    addBox(ag, 0, 0, u"现住址"_s, Text, 3);
    addBox(ag, 0, 4, u"现住址电话"_s, Text);
    addBox(ag, 1, 0, u"手机号码"_s, Text);
    addBox(ag, 1, 2, u"呼机号码"_s, Text);
    addBox(ag, 1, 4, u"电子邮件"_s, Text);
    addBox(ag, 2, 0, u"银行帐号"_s, Text, 3);
    addBox(ag, 3, 0, u"出生地省份"_s, Typed);
    addBox(ag, 3, 2, u"出生地城市"_s, Text);
    addBox(ag, 4, 0, u"户藉省份"_s, Typed);
    addBox(ag, 4, 2, u"户藉城市"_s, Text);
    addBox(ag, 4, 4, u"户藉电话"_s, Text);
    addBox(ag, 5, 0, u"户藉联系人"_s, Text);
    addBox(ag, 5, 2, u"户藉联系人关系"_s, Text);
    addBox(ag, 6, 0, u"联系人"_s, Text);
    addBox(ag, 6, 2, u"联系人关系"_s, Text);
    addBox(ag, 6, 4, u"联系人电话"_s, Text);
    addBox(ag, 7, 0, u"联系人地址"_s, Text, 5);
    addBox(ag, 8, 0, u"介绍人"_s, Text);
    addBox(ag, 8, 2, u"介绍人关系"_s, Text);
    addBox(ag, 8, 4, u"介绍人电话"_s, Text);
    addBox(ag, 9, 0, u"介绍人地址"_s, Text, 5);
    m_other = new QPlainTextEdit;
    m_other->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(ag, 10, 0, u"备注"_s, m_other, 5);
    ag->setRowStretch(10, 1);

    // The groups start closed and applyMode opens those that the mode needs. An open m_leave also
    // serves as the mark of the leaving mode in save and loadRecord.
    m_person->setEnabled(false);
    m_leave->setEnabled(false);
    m_address->setEnabled(false);
    text(u"身份证号"_s)->setMaxLength(18);
    // Four characters are enough for a height such as 1.75.
    text(u"身高(米)"_s)->setMaxLength(4);
    text(u"体重(公斤)"_s)->setMaxLength(2);
    // eventFilter treats these boxes in two ways: height and weight pass each printable key
    // through NumKeyFilter, the other three refuse a space.
    for (const char *l : {"编号", "姓名", "身份证号", "身高(米)", "体重(公斤)"})
        text(label(l))->installEventFilter(this);
    connect(date(u"出生日期"_s), &QDateTimeEdit::dateChanged, this, [this] { showAge(); });
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this](int i) { tabClicked(i); });

    // the navigation bar and the position box, then the buttons
    m_nav = new QWidget(this);
    auto *navLayout = new QHBoxLayout(m_nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    // The key is the word that navigate hands to the navigator, and also the button's object name;
    // text and tip are what the user sees.
    const struct {
        const char *key, *text, *tip;
    } navs[] = {{"First", "|<", "移动到第一员工"}, {"Previous", "<", "上一员工"}, {"Next", ">", "下一员工"},
                {"Last", ">|", "移动到最后员工"}};
    for (const auto &n : navs) {
        const QString key = QString::fromLatin1(n.key);
        auto *b = new QToolButton(m_nav);
        b->setText(QString::fromLatin1(n.text));
        b->setToolTip(label(n.tip));
        b->setAccessibleName(label(n.tip));
        b->setObjectName(key);
        // The key is captured by value, because the loop's variable is gone by the time the button
        // is clicked.
        connect(b, &QToolButton::clicked, this, [this, key] { navigate(key); });
        navLayout->addWidget(b);
        m_navButtons.insert(key, b);
    }
    m_position = new QLineEdit(this);
    m_position->setReadOnly(true);
    m_position->setAlignment(Qt::AlignCenter);
    m_position->setAccessibleName(u"记录位置"_s);
    m_position->setFixedWidth(90);
    // Inserted at positions 0 and 1 with the stretch after them, so the navigation stays at the
    // left end of the row.
    buttonRow()->insertWidget(0, m_nav);
    buttonRow()->insertWidget(1, m_position);
    buttonRow()->insertStretch(2);
    m_save = addButton(u"保存"_s, [this] { save(); });
    m_cancel = addButton(u"取消"_s, [this] { cancel(); });
    // Links the box names that StaffRecord puts in its refusals to the widgets, so that a refusal
    // can move the focus to the box concerned.
    setRefusalFocus(StaffRecord::LevelBox, combo(u"员工级别"_s));
    setRefusalFocus(StaffRecord::CodeBox, text(u"编号"_s));
    setRefusalFocus(StaffRecord::ReasonBox, reason);
    setRefusalFocus(StaffRecord::LeaveBox, m_leaveDate);

    // ---- opening
    Globals &G = g();
    m_mode = G.FormParam.toString();
    // The text "0" stands for no filter, just as an empty one does.
    m_filter = G.StaffListFilter == u"0"_s ? QString() : G.StaffListFilter;
    EditNavigator &nav = navigator(u"ID"_s);
    Recordset &rs = nav.recordset();
    // Both recordsets get the same filter. A DbError is shown and the window goes on opening.
    try {
        rs.setFilter(m_filter);
        G.EditRecordset.setFilter(m_filter);
    } catch (const DbError &e) {
        errorBox(u"筛选员工出错"_s, e.text());
    }
    // The code of the last row in the filtered list is the starting point from which prepareNew
    // proposes a new one.
    if (!rs.isEmpty()) {
        rs.moveLast();
        m_seed = rs.text(u"CODE"_s);
    }
    // The lists must be filled before applyMode loads a row: the fixed combos pick their value
    // with findText and would find nothing in an empty list.
    fillLists();
    // Has to exist before applyMode, because loadRecord ends with a call on m_record.
    m_record = std::make_unique<RecordSave>(this);
    applyMode();
    writePosition();
}

// Each caption takes two grid columns, the label in col and the box in col + 1, which is why the
// callers use even columns. For 编号 the label reads "编号:" and is named label_编号. The grid's widget
// becomes the parent of both.
void A_EmpEnter::place(QGridLayout *grid, int row, int col, const QString &caption, QWidget *box, int span)
{
    auto *l = new QLabel(caption + u':');
    l->setObjectName(u"label_"_s + caption);
    l->setBuddy(box);
    box->setAccessibleName(caption);
    grid->addWidget(l, row, col);
    grid->addWidget(box, row, col + 1, 1, span);
}

// Makes the widget for the kind: Choice is limited to its list, Typed also takes free text, and
// Date may be empty. The caption becomes the key in m_fields and must be unique, since a second
// box under it would replace the first.
QWidget *A_EmpEnter::addBox(QGridLayout *grid, int row, int col, const QString &caption, Kind kind, int span)
{
    QWidget *box = nullptr;
    switch (kind) {
    case Text:
        box = new QLineEdit;
        break;
    case Choice:
    case Typed: {
        auto *c = new QComboBox;
        c->setEditable(kind == Typed);
        box = c;
        break;
    }
    case Date:
        box = new OptionalDateEdit;
        break;
    }
    place(grid, row, col, caption, box, span);
    m_fields.insert(caption, box);
    return box;
}

// Gives null when the caption is unknown or its box is of another kind: 性别, for example, is a
// combo and not a line edit. Callers use the result directly, so they must name a box of the right
// kind; the same holds for combo and date.
QLineEdit *A_EmpEnter::text(const QString &l) const
{
    return qobject_cast<QLineEdit *>(m_fields.value(l));
}

QComboBox *A_EmpEnter::combo(const QString &l) const
{
    return qobject_cast<QComboBox *>(m_fields.value(l));
}

OptionalDateEdit *A_EmpEnter::date(const QString &l) const
{
    return qobject_cast<OptionalDateEdit *>(m_fields.value(l));
}

// A department is required, and without one the window closes as soon as it is shown. An empty 工种
// or 员工级别 list is reported but keeps the window open. Reads are caught one by one, so a list that
// fails does not stop the next.
void A_EmpEnter::fillLists()
{
    combo(u"性别"_s)->addItems({u"男"_s, u"女"_s});
    combo(u"婚姻状况"_s)->addItems({u"未婚"_s, u"已婚"_s});
    QComboBox *dept = combo(u"部门名称"_s);
    if (!FillDeptCombo(dept, 1)) {
        Messages::info(this, u"没有部门信息！"_s, u"错误"_s);
        // The constructor is still running and the window is not yet shown, so the closing is left
        // to showEvent.
        m_closeOnShow = true;
    }
    dept->setCurrentIndex(-1);
    const struct {
        const char *label, *view, *missing;
    } required[] = {{"工种", "Vw_B0_Kind", "没有工种代码！"}, {"员工级别", "Vw_B1_Rank", "没有员工级别代码！"}};
    for (const auto &r : required) {
        QComboBox *c = combo(label(r.label));
        c->clear();
        try {
            c->addItems(namesOf(QString::fromLatin1(r.view)));
        } catch (const DbError &e) {
            errorBox(u"读取代码出错"_s, e.text());
        }
        // Filling an empty combo can select its first entry; this removes the selection, so that a
        // value not chosen is not taken for one.
        c->setCurrentIndex(-1);
        if (c->count() == 0)
            Messages::info(this, label(r.missing), u"错误"_s);
    }
    for (const auto &l : codeLists) {
        QComboBox *c = combo(label(l.label));
        c->clear();
        try {
            c->addItems(namesOf(QString::fromLatin1(l.view)));
        } catch (const DbError &e) {
            errorBox(u"读取代码出错"_s, e.text());
        }
        // Blanks the text that filling the list may have put in the box.
        c->setEditText(QString());
    }
}

// Opens the groups before it loads the row, because loadRecord reads the enabled state of m_leave
// and m_save to decide about the leaving data. AddNew returns early and looks for no row.
void A_EmpEnter::applyMode()
{
    EditNavigator &nav = navigator();
    Recordset &rs = nav.recordset();
    auto findRow = [&] {
        try {
            return rs.find(u"ID=%1"_s.arg(g().EditRecordID));
        } catch (const DbError &) {
            return false;   // the list has no ID column: nothing to show
        }
    };
    if (m_mode == u"AddNew"_s) {
        m_person->setEnabled(true);
        m_address->setEnabled(true);
        m_position->hide();
        m_nav->hide();
        prepareNew(m_seed);
        // With a filter set, the last row's department, kind and level replace the defaults, so
        // this must run after prepareNew. A null clears the combo, while a value that is not in
        // the list leaves the default standing.
        if (!m_filter.isEmpty() && !rs.isEmpty()) {
            rs.moveLast();
            for (const auto &[l, column] : {std::pair{u"部门名称"_s, u"DEP_CODE"_s}, std::pair{u"工种"_s, u"Kind_Code"_s},
                                            std::pair{u"员工级别"_s, u"LevelB"_s}}) {
                QComboBox *c = combo(l);
                const QVariant v = rs.value(column);
                if (v.isNull()) {
                    c->setCurrentIndex(-1);
                    continue;
                }
                const int i = c->findText(v.toString());
                if (i >= 0)
                    c->setCurrentIndex(i);
            }
        }
        return;
    }
    if (m_mode == u"Edit"_s) {
        m_person->setEnabled(true);
        m_address->setEnabled(true);
    } else if (m_mode == u"Remove"_s) {
        m_save->setText(u"离职处理"_s);
        m_leave->setEnabled(true);
    } else if (m_mode == u"View"_s) {
        m_save->setEnabled(false);
    }
    // When the row is not found, loadRecord is not called and the boxes stay unfilled.
    const bool found = findRow();
    if (m_mode == u"Remove"_s)
        Messages::info(this, u"离职处理时, 请务必填写离职原因!"_s, u"错误"_s);
    if (found)
        loadRecord();
}

// Row 3 of 12 is shown as "3/12". The numbers come from the globals, so this is called again after
// each move.
void A_EmpEnter::writePosition()
{
    const Globals &G = g();
    m_position->setText(u"%1/%2"_s.arg(G.EditRecordPos).arg(G.EditRecordCount.toInt()));
}

// An empty birth date gives an empty age, which saveEntry then reads as 0.
void A_EmpEnter::showAge()
{
    OptionalDateEdit *birth = date(u"出生日期"_s);
    m_age->setText(birth->isEmpty() ? QString()
                                    : QString::number(StaffRecord::age(birth->date(), QDate::currentDate())));
}

void A_EmpEnter::loadRecord()
{
    Recordset &rs = navigator().recordset();
    // Before the first or after the last row there is nothing to read, and the boxes keep what
    // they show.
    if (rs.bof() || rs.eof())
        return;
    g().StaffListRowID = rs.value(u"ID"_s).toInt();
    // Opened again for each row, because the FINGER_NUM test further down may have closed it for
    // the row shown before.
    text(u"编号"_s)->setEnabled(true);
    for (const ColumnBox &c : columnBoxes) {
        QWidget *w = m_fields.value(label(c.label));
        const QVariant v = rs.value(QString::fromLatin1(c.column));
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(v.toString());
        } else if (auto *d = qobject_cast<OptionalDateEdit *>(w)) {
            d->setValue(v);
        } else if (auto *b = qobject_cast<QComboBox *>(w)) {
            // An editable combo shows a value even if it is not in its list. A fixed one can show
            // listed values only: findText returns -1 for others, which leaves it blank.
            if (b->isEditable())
                b->setEditText(v.toString());
            else
                b->setCurrentIndex(v.isNull() || v.toString().isEmpty() ? -1 : b->findText(v.toString()));
        }
    }
    m_other->setPlainText(rs.text(u"Other"_s));
    showAge();
    m_finger->setText(rs.text(u"FINGER_NUM"_s));
    m_free->setChecked(rs.value(u"FREE_ARR"_s).toInt() != 0);
    m_card->setText(rs.text(u"CardNo"_s));
    m_photoPath->setText(rs.text(u"photo"_s));
    m_picture->showFile(m_photoPath->text());
    QComboBox *reason = combo(u"离职原因"_s);
    // The leaving data is filled when a leaving is being recorded, with m_leave open, or when the
    // row is only viewed, with m_save closed. In Edit neither holds and the boxes are left alone.
    if (m_leave->isEnabled() || !m_save->isEnabled()) {
        const QDate left = OptionalDateEdit::dateOf(rs.value(u"Leave_Date"_s));
        m_leaveDate->setText(left.isValid() ? left.toString(u"yyyy-MM-dd"_s) : QString());
        // Today is proposed only while a leaving is being recorded; a viewed row without a date
        // stays blank.
        if (m_leave->isEnabled() && m_leaveDate->text().isEmpty())
            m_leaveDate->setText(QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        reason->setEditText(rs.text(u"Leave_Reason"_s));
    }
    // The code of a row with FINGER_NUM above 0 must not be changed here, so its box is closed.
    if (rs.value(u"FINGER_NUM"_s).toInt() > 0)
        text(u"编号"_s)->setEnabled(false);
    m_person->setEnabled(!(combo(u"部门名称"_s)->currentText().isEmpty()
                           && !text(u"姓名"_s)->text().trimmed().isEmpty()));    m_record->shown();
}

// Blanks the boxes and sets the defaults of a new employee. applyMode passes the last row's code
// as the seed, and saveEntry passes the code just stored, so that the next proposal starts from
// it.
void A_EmpEnter::prepareNew(const QString &seed)
{
    // The loop covers line edits and editable combos. Fixed combos and dates fall through it and
    // get their values below.
    for (QWidget *w : std::as_const(m_fields)) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *b = qobject_cast<QComboBox *>(w); b && b->isEditable())
            b->setEditText(QString());
    }
    m_other->clear();
    m_photoPath->clear();
    m_picture->clear();
    m_leaveDate->clear();
    m_free->setChecked(false);
    m_finger->clear();
    combo(u"性别"_s)->setCurrentIndex(0);
    combo(u"工种"_s)->setCurrentIndex(-1);
    combo(u"员工级别"_s)->setCurrentIndex(-1);
    QComboBox *dept = combo(u"部门名称"_s);
    dept->setCurrentIndex(dept->count() > 0 ? 0 : -1);
    // addMonths and addYears keep to valid days: from 31 January in a common year, one month on is
    // 28 February.
    const QDate today = QDate::currentDate();
    date(u"入职日期"_s)->setDate(today);
    date(u"转正日期"_s)->setDate(today.addMonths(1));
    date(u"合同终止日期"_s)->setDate(today.addYears(1));
    date(u"出生日期"_s)->setDate(today.addYears(-18));
    // Needed besides the dateChanged connection, which stays silent when the date set equals the
    // one already there.
    showAge();
    text(u"编号"_s)->setEnabled(true);
    text(u"编号"_s)->setText(StaffRecord::proposedCode(seed));
    text(u"姓名"_s)->setFocus();
}

// Moves to another row and reloads the boxes from it. When the navigator returns false, position
// and boxes are left as they are.
void A_EmpEnter::navigate(const QString &key)
{
    EditNavigator &nav = navigator();
    Recordset &rs = nav.recordset();
    // The ID is noted before the move to tell a real move from one that stopped at an end of the
    // list. Without a real move nothing is reloaded, so text typed in the boxes is kept. It is
    // null when there is no current row.
    const QVariant before = rs.bof() || rs.eof() ? QVariant() : rs.value(u"ID"_s);
    if (!nav.navigate(key))
        return;
    // "Previous" on the first row and "Next" on the last one stay where they are
    if ((key == u"Previous"_s || key == u"Next"_s) && rs.value(u"ID"_s) == before)
        return;
    writePosition();
    loadRecord();
}

// Index 0 is the first tab; any other index is taken as the address tab.
void A_EmpEnter::tabClicked(int index)
{
    QWidget *target = index == 0 ? static_cast<QWidget *>(text(u"编号"_s)) : text(u"现住址"_s);
    // The zero timer sets the focus after the click has been handled, when the new page is
    // showing. A box in a closed group is passed over.
    if (target->isEnabled())
        QTimer::singleShot(0, target, [target] { target->setFocus(); });
}

// Shows every refusal of this window's checks in the same style. It returns nothing, so a check
// can end the save with "return refused(...)".
void A_EmpEnter::refused(const Refusal &r)
{
    refuse(r, Messages::Information, u"错误"_s);
}

// applyMode opens m_leave in the Remove mode alone, so its state selects the path.
void A_EmpEnter::save()
{
    if (m_leave->isEnabled())
        saveLeaving();
    else
        saveEntry();
}

// Writes the leaving date and reason and no other column. Both questions must be answered yes; a
// no puts the focus on the date and writes nothing. A failed write keeps the window open.
void A_EmpEnter::saveLeaving()
{
    const QString name = text(u"姓名"_s)->text();
    const QString typed = m_leaveDate->text();
    const QString reason = combo(u"离职原因"_s)->currentText();
    OptionalDateEdit *hired = date(u"入职日期"_s);
    // Filled by leaveCheck. The question shows the text as typed, but this is what goes into
    // Leave_Date.
    QString day;
    if (const Check c = StaffRecord::leaveCheck(combo(u"部门名称"_s)->currentText(), reason, typed,
                                                hired->isEmpty() ? QDate() : hired->date(), &day))
        return refused(*c);
    for (const QString &q : {u"请确认，"_s + name + u" 是否立即要作离职处理？"_s,
                             u"请确认，"_s + name + u" 是否于"_s + typed + u"日离职？"_s}) {
        if (!Messages::question(this, q, u"保存"_s)) {
            m_leaveDate->setFocus();
            return;
        }
    }
    Recordset &rs = navigator().recordset();
    const bool written = attempt(u"保存离职信息出错"_s, [&] {
        // Gets the change and the reloading of the boxes as two functions. update ends the change,
        // so date and reason are written together.
        m_record->write(
            rs,
            [&] {
                if (!rs.isEditable())
                    rs.setEditable(u"S_Employee"_s, u"ID"_s);
                rs.setValue(u"Leave_Date"_s, day);
                rs.setValue(u"Leave_Reason"_s, reason.isEmpty() ? QVariant() : QVariant(reason));
                rs.update();
            },
            [this] { loadRecord(); });
    });
    if (!written)
        return;
    // Set before close, because closing runs reply, which copies it to StaffListRowID.
    g().EditRecordID = rs.value(u"ID"_s).toInt();
    close();
}

// Puts the boxes of one group into the current row but leaves update to the caller. saveEntry
// calls it once for each group and then updates once, so both groups are written together.
void A_EmpEnter::storeColumns(bool personal, bool adding)
{
    Recordset &rs = navigator().recordset();
    for (const ColumnBox &c : columnBoxes) {
        if (c.personal != personal)
            continue;
        const QString column = QString::fromLatin1(c.column);
        QWidget *w = m_fields.value(label(c.label));
        // Stays null when the widget is none of the three kinds below.
        QVariant v;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            v = e->text();
        else if (auto *d = qobject_cast<OptionalDateEdit *>(w))
            v = d->value();
        else if (auto *b = qobject_cast<QComboBox *>(w))
            v = b->currentText();
        // Height and weight go in as numbers or null, not as text. An emptied Home_Relation
        // becomes a null on an existing row, but an empty text on a new one.
        if (column == u"Height"_s || column == u"Weight"_s)
            v = numberOf(v.toString());
        else if (column == u"Home_Relation"_s && !adding && v.toString().isEmpty())
            v = QVariant();
        rs.setValue(column, v);
    }
    if (personal) {
        rs.setValue(u"photo"_s, m_photoPath->text());
        rs.setValue(u"CardNo"_s, m_card->text());
        // a flag not ticked shows a Null as read: written only when ticked or cleared
        if (adding || m_free->isChecked() != (rs.value(u"FREE_ARR"_s).toInt() != 0))
            rs.setValue(u"FREE_ARR"_s, m_free->isChecked() ? 1 : 0);
    } else {
        rs.setValue(u"Other"_s, m_other->toPlainText());
    }
}

// The checks on the boxes come first, then the question about the age, then the code and the card.
// Nothing is put into the recordset until all have passed, so stopping at any of them leaves the
// row as it was.
void A_EmpEnter::saveEntry()
{
    const QString code = text(u"编号"_s)->text();
    if (const Check c = StaffRecord::entryCheck(combo(u"员工级别"_s)->currentText(), code, text(u"姓名"_s)->text(),
                                                combo(u"部门名称"_s)->currentText(), combo(u"工种"_s)->currentText()))
        return refused(*c);
    // Blank text passes the tests for number and sign and is later stored as null. "abc" fails the
    // parse, while "0" is a number but is refused by the last test.
    for (const char *l : {"身高(米)", "体重(公斤)"}) {
        const QString t = text(label(l))->text().trimmed();
        bool ok = true;
        if (!t.isEmpty())
            t.toDouble(&ok);
        if (!ok)
            return refused({label(l) + u" 不是有效的数字，请重新输入！"_s, {}});
        // a height and a weight are measures above zero, held by their decimal(18,2) columns
        const QString field = QString::fromUtf8(l);
        if (const NumberRule::Fit f = NumberRule::typed(u"decimal(18,2)"_s, t); !f) {
            text(label(l))->setFocus();
            return refused({NumberRule::message(field, f), {}});
        }
        if (!t.isEmpty() && t.toDouble() <= 0) {
            text(label(l))->setFocus();
            return refused({field + u"应为大于零的数字，请重输！"_s, {}});
        }
    }
    // A blank age counts as 0 here. Answering no ends the save with nothing written.
    if (StaffRecord::ageAsks(m_age->text().toInt())
        && !Messages::question(this, u"该员工小于16岁或大于等于65岁，是否一定要保存该员工信息？"_s, u"保存"_s))
        return;
    const bool adding = m_mode == u"AddNew"_s;
    Globals &G = g();
    // The code and card checks both get the ID of the row being edited, or 0 for a new employee,
    // who has none yet.
    const int id = adding ? 0 : G.EditRecordID;
    bool taken = false;
    // The answer arrives in taken; attempt returns false when the check itself failed, and then
    // nothing is saved.
    if (!attempt(u"检查员工编号出错"_s, [&] { taken = StaffRecord::codeTaken(code, id); }))
        return;
    if (taken) {
        text(u"编号"_s)->setFocus();
        return refused({u"员工编号:"_s + code + u" 已经存在，不能重复！请重新输入。"_s, StaffRecord::CodeBox});
    }
    // The reason comes back as text, and an empty one means there is no objection to the card
    // number.
    if (const QString held = m_card->saveRefusal(id); !held.isEmpty()) {
        m_card->setFocus();
        info(held);
        return;
    }
    Recordset &rs = navigator().recordset();
    const bool written = attempt(u"保存员工信息出错"_s, [&] {
        if (!rs.isEditable())
            rs.setEditable(u"S_Employee"_s, u"ID"_s);
        if (adding) {
            // A failed insert has to be cancelled, or the half-filled row would stay pending in
            // the recordset. Throwing again lets attempt report the error and return false.
            try {
                rs.addNew();
                storeColumns(true, adding);
                storeColumns(false, adding);
                rs.update();
            } catch (const DbError &) {
                rs.cancelUpdate();
                throw;
            }
            // Leaves the lambda only; the steps after the save still follow.
            return;
        }
        // one write of the row: a refusal leaves it wholly as read
        m_record->write(
            rs,
            [&] {
                storeColumns(true, adding);
                storeColumns(false, adding);
                rs.update();
            },
            [this] { loadRecord(); });
    });
    if (!written)
        return;
    // Read at once, because requery and moveLast below change the current row.
    const int savedId = rs.value(u"ID"_s).toInt();
    if (adding) {
        attempt(u"刷新员工信息出错"_s, [&] {
            rs.requery();
            rs.moveLast();
        });
        // Yes keeps the window open for another entry, with the code just saved as the seed.
        if (Messages::question(this, u"员工信息保存完毕，是否继续输入其它员工信息？"_s, u"保存"_s)) {
            prepareNew(code);
            return;
        }
        // the row just added, wherever the list's order puts it
        G.EditRecordID = savedId;
        close();
        return;
    }
    if (Messages::question(this, u"员工信息保存完毕，是否继续编辑？"_s, u"保存"_s))
        return;
    G.EditRecordID = savedId;
    close();
}

// View has no edits to give up, so it closes without asking. In the other modes any answer but yes
// keeps the window open.
void A_EmpEnter::cancel()
{
    if (m_mode == u"View"_s) {
        close();
        return;
    }
    if (Messages::show(this, u"是否立即取消本次编辑？"_s, u"取消"_s, Messages::Warning, Messages::YesNo,
                       Messages::AnsYes)
        != Messages::AnsYes)
        return;
    // Notes the row on show, so that reply hands this one back. Without a current row EditRecordID
    // is left alone.
    Recordset &rs = navigator().recordset();
    if (!rs.bof() && !rs.eof())
        g().EditRecordID = rs.value(u"ID"_s).toInt();
    close();
}

// Starts in the maps folder beside the program. An empty path means that nothing was picked, and
// the present photo stays.
void A_EmpEnter::choosePicture()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(u"maps"_s);
    const QString path = ShowFileDialog(this, false, u"查找平面图文件"_s,
                                        u"(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.wmf)|*.wmf|(*.*)|*.*"_s, QString(), QString(),
                                        folder);
    if (path.isEmpty())
        return;
    takePicture(path);
}

// Picture and path change together: a file that cannot be shown clears both, so that a path
// without a visible picture is not saved.
void A_EmpEnter::takePicture(const QString &path)
{
    if (m_picture->showFile(path)) {
        m_photoPath->setText(path);
    } else {
        m_picture->clear();
        m_photoPath->clear();
    }
}

void A_EmpEnter::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    // The zero timer lets the showing finish before the window is closed.
    if (m_closeOnShow) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (m_mode == u"AddNew"_s)
        text(u"姓名"_s)->setFocus();
}

// closeEvent and done both call this, and one closing can pass through both, so the flag lets it
// act once. It stops the card request and hands EditRecordID to the list, so that value must be
// final before the window closes.
void A_EmpEnter::reply()
{
    if (m_replied)
        return;
    m_replied = true;
    m_card->request()->stop();
    g().StaffListRowID = g().EditRecordID;
}

void A_EmpEnter::closeEvent(QCloseEvent *e)
{
    reply();
    FormWindow::closeEvent(e);
}

// Covers endings that do not begin with closeEvent, such as a dialog rejected with Escape.
void A_EmpEnter::done(int r)
{
    reply();
    FormWindow::done(r);
}

// Returning true swallows the event, so the box or picture does not get it; whatever is not
// handled here goes on to FormWindow.
bool A_EmpEnter::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_picture && e->type() == QEvent::MouseButtonDblClick) {
        choosePicture();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto *box = qobject_cast<QLineEdit *>(o);
        const QString typed = static_cast<QKeyEvent *>(e)->text();
        // Keys without printable text, such as Backspace or the arrows, are let through. A space
        // does count as printable, so it reaches the test below.
        if (box && !typed.isEmpty() && typed.at(0).isPrint()) {
            if (box == text(u"身高(米)"_s) || box == text(u"体重(公斤)"_s)) {
                int key = typed.at(0).unicode();
                // A result of 0 means the key is dropped, judged together with the text already in
                // the box. Text that arrives without key presses, as by pasting with the mouse, is
                // tested in saveEntry.
                if (NumKeyFilter(key, box->text()) == 0)
                    return true;
            } else if (typed.contains(u' ')) {
                return true;
            }
        }
    }
    return FormWindow::eventFilter(o, e);
}
