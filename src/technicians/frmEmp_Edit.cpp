/*
 * Edits one technician in a two-tab window: the basic record with its photo, and the registers for
 * assessment, training, medical checks and loans. m_mode, taken from FormParam, decides which
 * groups are open and whether save() adds, edits, records a leaving or records a re-entry.
 * showRecord() carries the navigator's current row into the boxes and storeRecord() carries them
 * back; the text boxes are found by their Chinese label through m_texts. Position, count and row
 * ID are kept in g(), so the values there have to move together with the recordset.
 */
#include "frmEmp_Edit.h"

#include "PersonRegisters.h"
#include "cards/HolderPhoto.h"
#include "TechnicianRecord.h"

#include "core/data/CardReadRequest.h"
#include "core/ui/CardNumberBox.h"
#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Settings.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Refusals.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/TextLimit.h"
#include "core/ui/Windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString Caption = u"技师详细信息"_s;

}

// The order matters: the boxes come first, then the lists, then the mode. g().FormParam has to
// hold "AddNew", "Edit", "InJob" or "Remove" before the window is constructed, because it is read
// once, here.
frmEmp_Edit::frmEmp_Edit(QWidget *parent) : FormWindow(Caption, parent)
{
    setObjectName(u"frmEmp_Edit"_s);
    resize(9735 / 15, 7035 / 15);   // larger when maximised: the register grids show more columns
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(u"技师资料"_s);
    body()->addWidget(m_tabs, 1);
    auto *first = new QWidget;
    auto *firstLayout = new QVBoxLayout(first);
    m_tabs->addTab(first, u" 员工基本资料 "_s);
    m_registers = new PersonRegisters;
    // The registers get two functions rather than two strings, so they read the code and name as
    // they stand in the boxes at the moment of the call, after any move to another technician.
    m_registers->setOwner([this] { return box(u"工号"_s)->text(); }, [this] { return box(u"姓名"_s)->text(); });
    m_tabs->addTab(m_registers, u" 考核、培训、体检、借领 "_s);
    // Connected only after both tabs are in. Adding the first tab makes it current and emits
    // currentChanged, and tabChanged() would then reach for m_position, m_nav and m_save before
    // they exist.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });

    m_record = new QGroupBox(first);
    m_record->setAccessibleName(u"员工基本资料"_s);
    auto *grid = new QGridLayout(m_record);
    QFont big = font();
    big.setFamily(u"Arial"_s);
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    QLineEdit *code = addText(grid, 0, 0, u"工号"_s);
    QLineEdit *name = addText(grid, 0, 2, u"姓名"_s);
    for (QLineEdit *b : {code, name}) {
        b->setFont(big);
        b->setStyleSheet(u"background-color: rgb(192, 255, 192);"_s);
    }
    m_sex = new QComboBox;
    m_sex->addItems({u"女"_s, u"男"_s});
    place(grid, 0, 4, u"性别"_s, m_sex);
    m_job = new QComboBox;
    m_job->setEditable(true);
    place(grid, 1, 0, u"工种"_s, m_job);
    m_roll = new QComboBox;
    place(grid, 1, 2, u"班组"_s, m_roll);
    m_depart = new QComboBox;
    m_depart->setEditable(true);
    place(grid, 1, 4, u"部门"_s, m_depart);
    m_entry = new OptionalDateEdit;
    place(grid, 2, 0, u"入职日期"_s, m_entry);
    m_cardBox = new CardNumberBox(u"技师发卡"_s, {u"Employee"_s, u"EmpCode"_s, u"OutJobDate is null"_s, u"技师"_s},
                                  Caption);
    place(grid, 2, 2, u"卡号"_s, m_cardBox);
    // This box is not made by addText(), so it is entered by hand. Without the entry box(u"卡号")
    // would return null, and showRecord(), storeRecord() and clearEntries() all use it by that
    // label.
    m_texts.insert(u"卡号"_s, m_cardBox);
    QLineEdit *card = m_cardBox;
    card->setStyleSheet(u"color: blue;"_s);
    m_clearCard = new QPushButton(u"清"_s);
    m_clearCard->setAccessibleName(u"清"_s);
    m_clearCard->setAutoDefault(false);
    m_clearCard->setFixedWidth(28);
    grid->addWidget(m_clearCard, 2, 4);
    connect(m_clearCard, &QPushButton::clicked, this, [this] { clearCard(); });
    addText(grid, 3, 0, u"擅长技能"_s, 5);
    addText(grid, 4, 0, u"联系电话"_s);
    addText(grid, 4, 2, u"银行帐号"_s, 3);
    addText(grid, 5, 0, u"地址"_s, 5);
    addText(grid, 6, 0, u"证件号码"_s);
    addText(grid, 6, 2, u"籍贯"_s, 3);
    m_birth = new OptionalDateEdit;
    place(grid, 7, 0, u"出生日期"_s, m_birth);
    QLineEdit *age = addText(grid, 7, 2, u"年龄"_s);
    age->setEnabled(false);
    age->setAlignment(Qt::AlignCenter);
    addText(grid, 7, 4, u"身高"_s);
    addText(grid, 8, 4, u"体重"_s);
    addText(grid, 9, 0, u"备注"_s, 7);
    // the photo at the right of the first rows, its button below
    auto *photoColumn = new QVBoxLayout;
    m_photo = new PhotoView;
    m_photo->setToolTip(u"Double click to view full screen"_s);
    // 1800 / 15 by 1350 / 15 gives 120 by 90 pixels.
    m_photo->setFixedSize(1800 / 15, 1350 / 15);
    m_photo->setAccessibleName(u"照片"_s);
    photoColumn->addWidget(m_photo);
    m_photoButton = new QPushButton(u"更改照片"_s);
    m_photoButton->setAccessibleName(u"更改照片"_s);
    m_photoButton->setAutoDefault(false);
    connect(m_photoButton, &QPushButton::clicked, this, [this] { changePhoto(); });
    photoColumn->addWidget(m_photoButton);
    photoColumn->addStretch();
    grid->addLayout(photoColumn, 0, 6, 5, 2);
    // The labels are found by the object name that place() gives them, "label_" and the text. A
    // label that is renamed there without changing this list just keeps its normal colour.
    for (const char *c : {"工号", "姓名", "性别", "工种", "班组", "卡号"})
        if (QLabel *l = m_record->findChild<QLabel *>(u"label_"_s + QString::fromUtf8(c)))
            l->setStyleSheet(u"color: rgb(128, 0, 0);"_s);
    firstLayout->addWidget(m_record);

    m_leaving = new QGroupBox(first);
    m_leaving->setAccessibleName(u"离职"_s);
    auto *leaveGrid = new QGridLayout(m_leaving);
    m_leave = new QLineEdit;
    place(leaveGrid, 0, 0, u"离职日期"_s, m_leave);
    m_reason = new QComboBox;
    m_reason->setEditable(true);
    place(leaveGrid, 0, 2, u"离职原因"_s, m_reason);
    for (QLabel *l : m_leaving->findChildren<QLabel *>())
        l->setStyleSheet(u"color: rgb(128, 0, 0);"_s);
    m_leaving->setEnabled(false);
    firstLayout->addWidget(m_leaving);
    auto *hint = new QLabel(u"发卡前请先运行读卡程序（读卡器伴侣），否则读不到技师卡号。"_s, first);
    hint->setStyleSheet(u"color: rgb(128, 0, 0);"_s);
    firstLayout->addWidget(hint);

    // the navigation bar with the position box between "Previous" and "Next", then the buttons
    m_nav = new QWidget(this);
    auto *navLayout = new QHBoxLayout(m_nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *key, *text, *tip;
    } navs[] = {{"First", "|<", "移动到第一员工"}, {"Previous", "<", "上一员工"},
                {"Next", ">", "下一员工"}, {"Last", ">|", "移动到最后员工"}};
    // The key serves three times: as the button's object name, as its key in m_navButtons and as
    // the argument of navigate(). The position box is inserted when the loop reaches "Next", which
    // puts it between the second and third buttons.
    for (const auto &n : navs) {
        const QString key = QString::fromLatin1(n.key);
        if (key == u"Next"_s) {
            m_position = new QLineEdit(m_nav);
            m_position->setReadOnly(true);
            m_position->setAlignment(Qt::AlignCenter);
            m_position->setAccessibleName(u"记录位置"_s);
            m_position->setFixedWidth(80);
            navLayout->addWidget(m_position);
        }
        auto *b = new QToolButton(m_nav);
        b->setText(QString::fromLatin1(n.text));
        b->setToolTip(QString::fromUtf8(n.tip));
        b->setAccessibleName(QString::fromUtf8(n.tip));
        b->setObjectName(key);
        connect(b, &QToolButton::clicked, this, [this, key] { navigate(key); });
        navLayout->addWidget(b);
        m_navButtons.insert(key, b);
    }
    buttonRow()->insertWidget(0, m_nav);
    buttonRow()->insertStretch(1);
    m_new = addButton(u"新增(&N)"_s, [this] { startNewRecord(); });
    m_save = addButton(u"保存(&S)"_s, [this] { save(); });
    m_cancel = addButton(u"取消(&Q)"_s, [this] { cancelEdit(); });

    for (QLineEdit *b : m_texts)
        selectAllOnFocus(b);
    // eventFilter() turns Enter into a step to the next box for these and for the boxes in
    // m_texts. m_leave and m_reason are in neither list, so Enter keeps its normal effect there.
    for (QWidget *w : std::initializer_list<QWidget *>{m_sex, m_job, m_roll, m_depart, m_birth, m_entry})
        w->installEventFilter(this);
    for (QLineEdit *b : m_texts)
        b->installEventFilter(this);
    // Keeps the age in step with the birth date. It fires only when the date really changes, so
    // code that clears the age box without touching the date has to work the age out again itself,
    // as startNewRecord() does.
    connect(m_birth, &QDateTimeEdit::dateChanged, this, [this](const QDate &d) {
        box(u"年龄"_s)->setText(m_birth->isEmpty() ? QString()
                                                   : QString::number(TechnicianRecord::age(d, QDate::currentDate())));
    });

    // loading: each step on its own, a failing one leaves its box empty
    navigator(u"ID"_s);
    try {
        const QVariant old = GetSysSetup(u"EmpDefault"_s, u"Old"_s, u"18"_s, QString());
        // A server time that does not parse gives an invalid date, and the workstation's date is
        // then used for the default birth date.
        const QDate server = QDateTime::fromString(GetServerTime(), u"yyyy-MM-dd hh:mm:ss"_s).date();
        m_birth->setDate(TechnicianRecord::editorDefaultBirth(old, server.isValid() ? server : QDate::currentDate()));
    } catch (const DbError &e) {
        errorBox(u"读取默认年龄出错"_s, e.text());
    }
    // The lists have to be filled before applyMode(), because showRecord() picks the job and the
    // group by searching them.
    loadLists();
    m_mode = g().FormParam.toString();
    // Made before applyMode(), since showRecord() ends with a call on m_saving and would otherwise
    // go through a null pointer.
    m_saving = std::make_unique<RecordSave>(this);
    applyMode();
}

// Makes a text box and registers it under its label, which is from then on the key for box().
// Labels must be unique: a second box with the same label would replace the first in m_texts.
QLineEdit *frmEmp_Edit::addText(QGridLayout *grid, int row, int col, const QString &label, int span)
{
    auto *b = new QLineEdit;
    place(grid, row, col, label, b, span);
    m_texts.insert(label, b);
    return b;
}

// Puts the label in col and the field in the columns after it. With col 0 and span 5 the label
// takes column 0 and the field columns 1 to 5, so the next pair in that row must start at column 6
// or later.
void frmEmp_Edit::place(QGridLayout *grid, int row, int col, const QString &label, QWidget *box, int span)
{
    auto *l = new QLabel(label);
    l->setObjectName(u"label_"_s + label);
    l->setBuddy(box);
    box->setAccessibleName(label);
    grid->addWidget(l, row, col);
    grid->addWidget(box, row, col + 1, 1, span);
}

// Gives null for a label that was never registered. The callers use the result unchecked, so a
// label has to be spelled exactly as in the constructor.
QLineEdit *frmEmp_Edit::box(const QString &label) const
{
    return m_texts.value(label);
}

// The keys are "First", "Previous", "Next" and "Last"; another key gives null.
QToolButton *frmEmp_Edit::navButton(const QString &key) const
{
    return m_navButtons.value(key);
}

// Fills the job, leaving reason, department and group boxes. Each query runs in its own step, so a
// DbError in one is reported and the following lists are still read.
void frmEmp_Edit::loadLists()
{
    Database &db = DBConn();
    auto step = [this](const QString &what, const std::function<void()> &f) {
        try {
            f();
        } catch (const DbError &e) {
            errorBox(what, e.text());
        }
    };
    step(u"读取工种出错"_s, [&] {
        m_job->clear();
        Recordset r = db.query(u"select JobCode,JobName from JobKind order by JobCode"_s);
        // The entry is the code, two blanks and the name. TechnicianRecord::jobCodeOfEntry() takes
        // the code out of it again in showRecord() and storeRecord(), so this layout and that
        // function have to change together.
        for (r.moveFirst(); !r.eof(); r.moveNext())
            if (!r.value(0).isNull())
                m_job->addItem(r.text(u"JobCode"_s) + u"  "_s + r.text(u"JobName"_s));
    });
    step(u"读取离职原因出错"_s, [&] {
        Recordset r = db.query(u"select distinct OutReason from Employee"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext())
            if (!r.value(0).isNull())
                m_reason->addItem(r.value(0).toString());
    });
    step(u"读取部门出错"_s, [&] {
        m_depart->clear();
        Recordset r = db.query(u"select Name from S_Depart where Code<>''"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext())
            if (!r.value(0).isNull())
                m_depart->addItem(r.value(0).toString());
    });
    m_roll->clear();
    m_roll->addItem(QString());
    // m_rollIds runs parallel to the entries of m_roll: the ID at index i belongs to entry i.
    // Entry 0 is the blank "no group" with a null ID, set before the query so that the two still
    // agree when the query fails. Sorting or inserting in one without the other would store the
    // wrong group.
    m_rollIds = {QVariant()};
    step(u"读取班组出错"_s, [&] {
        Recordset r = db.query(u"select RollId,RollName from C_Rolls order by RollId"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            m_roll->addItem(r.text(u"RollName"_s));
            m_rollIds << r.value(u"RollId"_s);
        }
    });
}

// Opens and locks the parts of the window for m_mode and loads the row where there is one.
// "AddNew" has no branch: its boxes are prepared by startNewRecord() when the window is first
// shown.
void frmEmp_Edit::applyMode()
{
    EditNavigator &nav = navigator();
    if (m_mode == u"Edit"_s) {
        m_record->setEnabled(true);
        m_leaving->setEnabled(false);
        // With no row to edit the window turns into one for a new technician. FormParam is changed
        // too, so that it agrees with m_mode.
        if (nav.recordset().isEmpty()) {
            m_mode = u"AddNew"_s;
            g().FormParam = m_mode;
        } else {
            showRecord();
        }
    } else if (m_mode == u"InJob"_s) {
        m_new->setEnabled(false);
        m_registers->grid()->setEnabled(false);
        m_save->setText(u"入职登记"_s);
        m_nav->setEnabled(false);
        m_leaving->setEnabled(false);
        m_record->setEnabled(true);
        // A re-entry keeps the code the technician left with, so only the other entries are open.
        box(u"工号"_s)->setEnabled(false);
        showRecord();
        // Cleared after showRecord(), which has just filled both from the row of the earlier
        // leaving.
        m_leave->clear();
        m_reason->setEditText(QString());
    } else if (m_mode == u"Remove"_s) {
        m_new->setEnabled(false);
        m_registers->grid()->setEnabled(false);
        m_save->setText(u"离职处理"_s);
        m_record->setEnabled(false);
        // Has to come before showRecord(), which offers today as the leaving date only while this
        // group is enabled. save() also looks at this group, not at m_mode, to choose the leaving
        // path.
        m_leaving->setEnabled(true);
        showRecord();
    }
    // a technician not yet saved takes no register rows
    m_registers->setAdding(m_mode != u"AddNew"_s);
    writePosition();
}

// The navigation, save and card buttons belong to the first tab and are hidden on the other.
// Entering the registers loads them; coming back writes the grid's current row, but only if its
// recordset was ever opened.
void frmEmp_Edit::tabChanged(int index)
{
    const bool first = index == 0;
    for (QWidget *w : std::initializer_list<QWidget *>{m_position, m_nav, m_new, m_save, m_clearCard})
        w->setVisible(first);
    if (!first)
        m_registers->loadRegister();
    else if (m_registers->grid()->recordset().isOpen())
        m_registers->grid()->writeRow();
}

void frmEmp_Edit::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    // Qt sends a show event each time the window appears again. The flag keeps the reminder and
    // the fresh record to the first time, so that hiding and showing the window does not wipe what
    // was typed.
    if (m_activated)
        return;
    m_activated = true;
    if (m_mode == u"Remove"_s) {
        m_reason->setFocus();
        Messages::info(this, u"离职处理时, 请务必要填写离职原因"_s, u"错误"_s);
    } else if (m_mode == u"AddNew"_s) {
        startNewRecord();
    }
}

// Position 3 of 12 is shown as " 3/ 12". The figures come from g(), so they have to be set before
// this is called.
void frmEmp_Edit::writePosition()
{
    const Globals &G = g();
    m_position->setText(u" %1/ %2"_s.arg(G.EditRecordPos).arg(G.EditRecordCount.toInt()));
}

// Fills the boxes from the navigator's current row, replacing whatever they held, and does nothing
// while that row is a new one.
void frmEmp_Edit::showRecord()
{
    EditNavigator &nav = navigator();
    if (nav.isNewRecord())
        return;
    auto text = [&](const char *field) { return nav.value(QString::fromLatin1(field)).toString(); };
    box(u"工号"_s)->setText(text("EmpCode"));
    box(u"姓名"_s)->setText(text("EmpName"));
    // Kept apart from the box because saveReEntry() compares the two: the same name means the
    // leaving is withdrawn, a different one means a new person takes over the code.
    m_loadedName = text("EmpName");
    m_sex->setCurrentIndex(nav.value(u"Sex"_s).toInt() != 0 ? 1 : 0);
    m_depart->setEditText(text("Depart_Name"));
    m_birth->setValue(nav.value(u"BirthDay"_s));
    // Set after the birth date on purpose. Changing the date makes the connected handler write a
    // calculated age, and the value stored in EmpOld then replaces it.
    box(u"年龄"_s)->setText(text("EmpOld"));
    // Emptied first, so that a job code missing from the list leaves the box blank instead of
    // showing the previous technician's job. Only the codes are compared, so a job whose name has
    // changed is still found.
    m_job->setCurrentIndex(-1);
    m_job->setEditText(QString());
    const QString job = text("JobCode");
    for (int i = 0; i < m_job->count(); ++i)
        if (TechnicianRecord::jobCodeOfEntry(m_job->itemText(i)) == job) {
            m_job->setCurrentIndex(i);
            break;
        }
    m_roll->setCurrentIndex(0);
    const QVariant roll = nav.value(u"RollId"_s);
    // Starts at 1 because entry 0 is the blank one. A null group is tested separately, since its
    // toInt() is 0 and would match a group with ID 0. Without a match the box stays on the blank
    // entry.
    for (int i = 1; i < m_rollIds.size(); ++i)
        if (!roll.isNull() && m_rollIds.at(i).toInt() == roll.toInt()) {
            m_roll->setCurrentIndex(i);
            break;
        }
    const struct {
        const char *label, *field;
    } texts[] = {{"籍贯", "FromPlace"}, {"证件号码", "IdCode"}, {"银行帐号", "BankCode"}, {"身高", "EmpStature"},
                 {"体重", "EmpAvoi"}, {"联系电话", "Tele"}, {"地址", "Addr"}, {"擅长技能", "Special"},
                 {"备注", "Explain"}, {"卡号", "CardNo"}};
    for (const auto &t : texts)
        box(QString::fromUtf8(t.label))->setText(text(t.field));
    m_entry->setValue(nav.value(u"InJobDate"_s));
    const QDate out = OptionalDateEdit::dateOf(nav.value(u"OutJobDate"_s));
    m_leave->setText(out.isValid() ? out.toString(u"yyyy-MM-dd"_s) : QString());
    // A leaving date already in the row is kept; only an empty one is filled with today.
    if (m_leaving->isEnabled() && m_leave->text().isEmpty())
        m_leave->setText(QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    m_reason->setEditText(text("OutReason"));
    showPhoto(box(u"工号"_s)->text());
    m_saving->shown();
}

// Writes the boxes into the recordset's current row without sending it: the caller positions the
// row or calls addNew() before, and calls update() after. The age is not written back. Call it
// inside a transaction, since it may also change the Photos table directly.
void frmEmp_Edit::storeRecord()
{
    Recordset &rs = navigator().recordset();
    const QString code = box(u"工号"_s)->text();
    const QString old = rs.value(u"EmpCode"_s).toString();
    // Photos are filed under the technician code, so they have to follow a change of it: from "08"
    // to "18" the rows of "08" are renamed to "18". A new row has no old code and skips this.
    if (code != old && !old.isEmpty())
        DBConn().exec(u"update Photos set ItemCode=? where ItemType='Employee' and ItemCode=?"_s, {code, old});
    rs.setValue(u"EmpCode"_s, code);
    rs.setValue(u"EmpName"_s, box(u"姓名"_s)->text());
    // The mnemonic is made from the code, not the name, so it is renewed with each save.
    rs.setValue(u"HelpTxt"_s, TechnicianRecord::mnemonic(code));
    rs.setValue(u"DearName"_s, QString());
    rs.setValue(u"Depart_Name"_s, m_depart->currentText());
    rs.setValue(u"Sex"_s, m_sex->currentIndex() == 1 ? 1 : 0);
    rs.setValue(u"BirthDay"_s, m_birth->value());
    // The code is taken only while a list entry is current; at index -1 an empty job code is
    // stored.
    rs.setValue(u"JobCode"_s, m_job->currentIndex() >= 0 ? TechnicianRecord::jobCodeOfEntry(m_job->currentText()) : QString());
    // The blank entry at index 0 is stored as null, which showRecord() turns back into the blank
    // entry.
    rs.setValue(u"RollId"_s, m_roll->currentIndex() > 0 ? m_rollIds.value(m_roll->currentIndex()) : QVariant());
    const struct {
        const char *label, *field;
    } texts[] = {{"卡号", "CardNo"}, {"籍贯", "FromPlace"}, {"证件号码", "IdCode"}, {"银行帐号", "BankCode"},
                 {"联系电话", "Tele"}, {"地址", "Addr"}, {"擅长技能", "Special"}, {"备注", "Explain"},
                 {"身高", "EmpStature"}, {"体重", "EmpAvoi"}};
    for (const auto &t : texts)
        rs.setValue(QString::fromLatin1(t.field), box(QString::fromUtf8(t.label))->text());
    rs.setValue(u"InJobDate"_s, m_entry->value());
    rs.setValue(u"ModiDate"_s, QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
    rs.setValue(u"UserCode"_s, loginUser());
    // Taking someone in again ends the leaving, so its date and reason go in the same update as
    // the rest.
    if (m_mode == u"InJob"_s) {
        rs.setValue(u"OutJobDate"_s, QVariant());
        rs.setValue(u"OutReason"_s, QString());
    }
}

// Returns false both for a blank in the code and for a missing code, name or job, but shows a
// message only for the blank. The callers test for the blank again, so that they add their own
// message only in the other case.
bool frmEmp_Edit::checkRequiredEntries()
{
    const QString code = box(u"工号"_s)->text();
    if (code.contains(u' ')) {
        Messages::warning(this, TechnicianRecord::BlankInCode, Caption);
        return false;
    }
    return !code.isEmpty() && !box(u"姓名"_s)->text().isEmpty() && !m_job->currentText().isEmpty();
}

// Sex, birth date, department, group and entry date are not touched, so the first four carry over
// from the technician shown before; startNewRecord() sets the entry date itself.
void frmEmp_Edit::clearEntries(const QString &code)
{
    for (const char *label : {"姓名", "年龄", "籍贯", "证件号码", "联系电话", "地址", "擅长技能", "备注", "银行帐号",
                              "身高", "体重", "卡号"})
        box(QString::fromUtf8(label))->clear();
    box(u"工号"_s)->setText(code);
    m_leave->clear();
    m_reason->setEditText(QString());
    m_job->setEditText(QString());
    m_photo->clear();
}

// Only prepares the window. The row is not added to the recordset until saveRecord(), so leaving
// without saving needs no undoing. If the next code cannot be read, the code box stays empty and
// one can be typed.
void frmEmp_Edit::startNewRecord()
{
    m_mode = u"AddNew"_s;
    g().FormParam = m_mode;
    m_registers->setAdding(false);
    QString code;
    try {
        code = GetNextCode(u"Employee"_s, u"EmpCode"_s);
    } catch (const DbError &e) {
        errorBox(u"读取新工号出错"_s, e.text());
    }
    clearEntries(code);
    m_record->setEnabled(true);
    m_leaving->setEnabled(false);
    m_position->hide();
    m_nav->hide();
    if (m_job->count() > 0)
        m_job->setCurrentIndex(0);
    // clearEntries() has emptied the age but left the birth date, and an unchanged date sends no
    // signal, so the age is worked out here.
    if (!m_birth->isEmpty())
        box(u"年龄"_s)->setText(QString::number(TechnicianRecord::age(m_birth->date(), QDate::currentDate())));
    m_entry->setDate(QDate::currentDate());
}

// Moves the recordset and EditRecordPos together; the position counts from 1 to EditRecordCount.
// From 3 of 5, "Next" gives 4. From 5 of 5 it runs past the end, is put back on the last row and
// stops there.
void frmEmp_Edit::navigate(const QString &key)
{
    Globals &G = g();
    EditNavigator &nav = navigator();
    Recordset &rs = nav.recordset();
    if (rs.isEmpty())
        return;
    const int count = G.EditRecordCount.toInt();
    bool stopped = false;
    if (key == u"First"_s) {
        if (rs.bof())
            return;
        rs.moveFirst();
        G.EditRecordPos = 1;
    } else if (key == u"Last"_s) {
        if (rs.eof())
            return;
        rs.moveLast();
        G.EditRecordPos = count;
    } else if (key == u"Previous"_s) {
        if (rs.bof())
            return;
        rs.movePrevious();
        if (rs.bof()) {
            rs.moveFirst();
            G.EditRecordPos = 1;
            stopped = true;
        } else {
            G.EditRecordPos = std::max(1, G.EditRecordPos - 1);
        }
    } else if (key == u"Next"_s) {
        if (rs.eof())
            return;
        rs.moveNext();
        if (rs.eof()) {
            rs.moveLast();
            G.EditRecordPos = count;
            stopped = true;
        } else {
            G.EditRecordPos = std::min(count, G.EditRecordPos + 1);
        }
    } else {
        return;
    }
    G.EditRecordID = rs.value(u"ID"_s).toInt();
    // The row is the one already on screen, so the boxes are not reloaded and entries typed so far
    // stay.
    if (stopped)
        return;
    writePosition();
    showRecord();
}

void frmEmp_Edit::clearCard()
{
    m_cardBox->askClear();
}

// The old picture goes first, so that a technician without a photo, or a failed read, does not
// show the previous one's. Returns false when reading fails.
bool frmEmp_Edit::showPhoto(const QString &code)
{
    m_photo->clear();
    QString error;
    // Runs as the function returns, so a text that showStored() leaves in error is told once the
    // read is over, whatever the return path.
    const auto told = qScopeGuard([&] {
        if (!error.isEmpty())
            Messages::warning(this, error, Caption);
    });
    try {
        return m_photo->showStored(u"Employee"_s, code, &error);
    } catch (const DbError &e) {
        errorBox(u"读取照片出错"_s, e.text());
    }
    return false;
}

// The photo is filed under the code, so the row has to be saved and the code in the box has to
// equal the stored one; otherwise the picture would go to a code the record does not have.
void frmEmp_Edit::changePhoto()
{
    if (m_mode == u"AddNew"_s) {
        info(u"新增时选保存再更改照片"_s);
        return;
    }
    EditNavigator &nav = navigator();
    if (nav.isNewRecord())
        return;
    const QString code = box(u"工号"_s)->text();
    if (code != nav.value(u"EmpCode"_s).toString()) {
        info(u"技师工号已更改请保存后再更改照片"_s);
        return;
    }
    Globals &G = g();
    // The photo window is told its subject through these globals, so they must be set before it is
    // opened.
    G.PhotoItemType = u"Employee"_s;
    G.PhotoItemCode = code;
    Windows::open(u"frmCard_Edit_Photo"_s, Windows::NewInstance, this);
    showPhoto(code);
}

void frmEmp_Edit::acceptCardNumber(const QString &card)
{
    m_cardBox->takeRead(card);
}

// The list is the order in which Enter goes through the boxes and ends at the save button. A
// widget not in it, or null, does nothing, and if the next one is disabled or hidden the focus
// stays where it is rather than skipping ahead.
void frmEmp_Edit::moveOn(QWidget *from)
{
    const QList<QWidget *> order = {box(u"工号"_s), box(u"姓名"_s), m_sex, m_birth, box(u"身高"_s), box(u"体重"_s),
                                    box(u"卡号"_s), m_depart, m_job, m_roll, box(u"籍贯"_s), box(u"证件号码"_s),
                                    box(u"银行帐号"_s), box(u"联系电话"_s), box(u"地址"_s), m_entry,
                                    box(u"擅长技能"_s), box(u"备注"_s), m_save};
    const qsizetype i = order.indexOf(from);
    if (i < 0 || i + 1 >= order.size())
        return;
    QWidget *next = order.at(i + 1);
    if (next->isEnabled() && next->isVisible())
        next->setFocus();
}

bool frmEmp_Edit::eventFilter(QObject *o, QEvent *e)
{
    QWidget *w = qobject_cast<QWidget *>(o);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // a combo box's or a date's own editor passes the key to its box
            QWidget *target = w;
            while (target && !qobject_cast<QComboBox *>(target) && !qobject_cast<QDateTimeEdit *>(target)
                   && !qobject_cast<QLineEdit *>(target))
                target = target->parentWidget();
            moveOn(target);
            // The key ends here, so Enter in a box only moves the focus.
            return true;
        }
    }
    return FormWindow::eventFilter(o, e);
}

// ---------------------------------------------------------------- saving

void frmEmp_Edit::saveFailed(const DbError &e)
{
    // a text or number a box holds that its column cannot: told in the box's name
    if (const auto *text = dynamic_cast<const TextRefused *>(&e))
        showTextRefused(this, *text);
    else if (const auto *number = dynamic_cast<const NumberRefused *>(&e))
        showNumberRefused(this, *number);
    else
        Messages::warning(this, u"操作未能完成!请检查每一项的值是否合法。\n原因:"_s + e.text(), Caption);
}

// The refusal names the entry to correct by its label; with any other name the focus stays where
// it is.
void frmEmp_Edit::refused(const Refusal &r)
{
    Messages::info(this, r.message, u"错误"_s);
    if (r.focus == u"离职原因"_s)
        m_reason->setFocus();
    else if (r.focus == u"离职日期"_s)
        m_leave->setFocus();
}

// The leaving path goes first, as it leaves the code unchanged and needs no check for duplicates.
// The other modes share that check and then part ways.
void frmEmp_Edit::save()
{
    if (m_leaving->isEnabled())
        return saveLeaving();
    const QString code =
        typedCode(box(u"工号"_s), m_mode == u"AddNew"_s ? QString() : navigator().value(u"EmpCode"_s).toString());
    // A new technician has no row yet, so 0 stands in for the ID; otherwise the ID tells
    // codeTaken() which row is the technician's own.
    const int id = m_mode == u"AddNew"_s ? 0 : g().EditRecordID;
    bool taken = false;
    try {
        taken = TechnicianRecord::codeTaken(code, id);
    } catch (const DbError &e) {
        return saveFailed(e);
    }
    if (taken) {
        Messages::info(this, u"技师编号:"_s + code + u" 已经存在，不能重复！请重新输入。"_s, u"错误"_s);
        return;
    }
    if (m_mode == u"AddNew"_s)
        saveRecord(true);
    else if (m_mode == u"Edit"_s)
        saveRecord(false);
    else if (m_mode == u"InJob"_s)
        saveReEntry();
}

// Checks the reason and date, asks twice, then updates the row by its ID without going through the
// recordset. A "no" to either question returns to the date with nothing written.
void frmEmp_Edit::saveLeaving()
{
    const QString code = box(u"工号"_s)->text();
    const QString typed = m_leave->text();
    QString day;
    // A true result is a refusal. The check also receives the address of day, and that value is
    // stored, while the text as typed appears only in the question.
    if (const Check c = TechnicianRecord::leavingCheck(m_reason->currentText(), typed, m_entry->isEmpty() ? QDate() : m_entry->date(), &day))
        return refused(*c);
    for (const QString &q : {u"请确认，"_s + code + u" 是否立即要作离职处理？"_s,
                             u"请确认，"_s + code + u" 是否于"_s + typed + u"日离职？"_s}) {
        if (Messages::show(this, q, u"保存"_s, Messages::Information, Messages::YesNo, Messages::AnsYes) != Messages::AnsYes) {
            m_leave->setFocus();
            return;
        }
    }
    try {
        DBConn().exec(u"update Employee set OutJobDate=?,OutReason=?,ModiDate=?,UserCode=? where ID=?"_s,
                      {day, m_reason->currentText(), QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s),
                       loginUser(), g().EditRecordID});
    } catch (const DbError &e) {
        return saveFailed(e);
    }
    m_cardBox->request()->stop();
    close();
}

// Saves the boxes as a new row or over the current one. A failure leaves the window open with the
// entries as typed. Afterwards the user goes on or the card request is stopped and the window
// closes.
void frmEmp_Edit::saveRecord(bool adding)
{
    if (!checkRequiredEntries()) {
        // A blank in the code has already been reported by checkRequiredEntries(); a second
        // message would name the wrong cause.
        if (!box(u"工号"_s)->text().contains(u' '))
            Messages::info(this, u"必须输入技师编号、技师姓名、工种名称！"_s, u"错误"_s);
        return;
    }
    if (const QString held = m_cardBox->saveRefusal(adding ? 0 : g().EditRecordID); !held.isEmpty()) {
        info(held);
        return;
    }
    Recordset &rs = navigator().recordset();
    try {
        if (!rs.isEditable())
            rs.setEditable(u"Employee"_s, u"ID"_s);
        // the photo follows a changed code in the same transaction as the row
        const auto write = [&] {
            Transaction tx;
            if (adding)
                rs.addNew();
            storeRecord();
            rs.update();
            // Comes last, so an exception from storeRecord() or update() leaves with the
            // transaction uncommitted, and neither the renamed photo nor the row is kept alone.
            tx.commit();
        };
        if (adding)
            write();
        else
            m_saving->write(rs, write, [this] { showRecord(); });
    } catch (const DbError &e) {
        // Takes back the row that addNew() began, so the next attempt can begin a new one.
        if (adding)
            rs.cancelUpdate();
        return saveFailed(e);
    }
    Globals &G = g();
    // Read after the update, when a new row has its ID; later saves and checks find the row by it.
    G.EditRecordID = rs.value(u"ID"_s).toInt();
    if (adding) {
        G.EditRecordCount = rs.recordCount();
        if (Messages::show(this, u"技师信息保存完毕，是否继续新增其它技师信息？"_s, u"保存"_s, Messages::Information,
                           Messages::YesNo, Messages::AnsYes) == Messages::AnsYes) {
            startNewRecord();
            return;
        }
    } else {
        // The saved name is now the stored one, so the copy has to follow for the window that
        // stays open.
        m_loadedName = box(u"姓名"_s)->text();
        if (Messages::show(this, u"技师信息保存完毕，是否继续编辑？"_s, u"保存"_s, Messages::Information,
                           Messages::YesNo, Messages::AnsYes) == Messages::AnsYes)
            return;
    }
    m_cardBox->request()->stop();
    close();
}

// The name decides. Unchanged, only the leaving date and reason are cleared and other edits in the
// boxes are not stored. Changed, a new person takes the code: the old record goes to the archive
// under an archive code, the boxes overwrite the row, and the earlier orders and penalties move to
// the archive code.
void frmEmp_Edit::saveReEntry()
{
    const QString code = box(u"工号"_s)->text();
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    const int id = g().EditRecordID;
    if (box(u"姓名"_s)->text() == m_loadedName) {
        if (!ask(u"你没有改变此技师姓名，此操作代表撤消此技师的离职登记，是否继续？"_s))
            return;
        try {
            DBConn().exec(u"update Employee set OutJobDate=NULL,OutReason='',ModiDate=?,UserCode=? where ID=?"_s,
                          {now, loginUser(), id});
        } catch (const DbError &e) {
            return saveFailed(e);
        }
        Messages::warning(this, u"撤消离职成功！"_s, Caption);
        m_cardBox->request()->stop();
        close();
        return;
    }
    // a new person under the code: the required entries count here too
    if (!checkRequiredEntries()) {
        if (!code.contains(u' '))
            Messages::info(this, u"必须输入技师编号、技师姓名、工种名称！"_s, u"错误"_s);
        return;
    }
    QString archive;
    try {
        // Asked before anything is written, since a changed name hands the code's history to the
        // archive while open orders would still be waiting under it.
        if (TechnicianRecord::hasOpenOrders(code, QDateTime::currentDateTime())) {
            info(u"该技师48小时内开的单有未结帐记录，但由于你更改的技师姓名，所以不可以入职处理！"_s);
            return;
        }
        archive = TechnicianRecord::nextArchiveCode(code);
    } catch (const DbError &e) {
        return saveFailed(e);
    }
    if (!ask(u"你改变了技师姓名，此操作代表新技师的入职登记，本工号之前的开单记录将会用“"_s + archive + u"”代替，是否继续？"_s))
        return;
    Recordset &rs = navigator().recordset();
    try {
        Database &db = DBConn();
        Transaction tx;
        // Read from the table, not from the boxes, and before storeRecord() overwrites the row:
        // the archive must hold the person who left, while the boxes already describe the new one.
        const Recordset before = db.query(u"select * from Employee where ID=?"_s, {id});
        if (before.isEmpty())
            throw DbError(u"技师记录已不存在"_s);
        static const char *const copied[] = {"Depart_Name", "Sex", "BlindMan", "BirthDay", "PhotoFile", "JobCode",
                                             "FromPlace", "IdCode", "BankCode", "Tele", "Addr", "Special", "Explain",
                                             "EmpStature", "EmpAvoi", "InJobDate", "OutJobDate", "OutReason"};
        // Columns and values are built side by side and must keep the same order. Six are set here
        // and 18 copied below, so the insert gets 24 placeholders.
        QStringList columns{u"Source_EmpCode"_s, u"EmpCode"_s, u"EmpName"_s, u"DearName"_s, u"ModiDate"_s, u"UserCode"_s};
        QVariantList values{before.value(u"EmpCode"_s), archive, m_loadedName, m_loadedName, GetServerTime(), loginUser()};
        for (const char *c : copied) {
            columns << QString::fromLatin1(c);
            values << before.value(QString::fromLatin1(c));
        }
        db.exec(u"insert into EmpLoyee_OutJob_List ("_s + columns.join(u',') + u") values ("_s
                    + QStringList(columns.size(), u"?"_s).join(u',') + u")"_s,
                values);
        if (!rs.isEditable())
            rs.setEditable(u"Employee"_s, u"ID"_s);
        m_saving->write(
            rs,
            [&] {
                storeRecord();
                rs.update();
            },
            [this] {
                showRecord();
                m_leave->clear();
                m_reason->setEditText(QString());
            });
        // Moves the old person's history to the archive code. In Orders and XiaoFei only rows with
        // a RecvTime move; those without stay under the code. Center_Orders and Emp_Penalty move
        // whole. All of it is in the transaction of the archive row, so history never points to an
        // archive code that was not saved.
        db.exec(u"update Orders set EmpCode=?,Empname=? where EmpCode=? and RecvTime is not null"_s, {archive, m_loadedName, code});
        db.exec(u"update XiaoFei set EmpCode=? where EmpCode=? and RecvTime is not null"_s, {archive, code});
        db.exec(u"update Center_Orders set EmpCode=? where EmpCode=?"_s, {archive, code});
        db.exec(u"update Emp_Penalty set EmpCode=? where EmpCode=?"_s, {archive, code});
        tx.commit();
    } catch (const DbError &e) {
        rs.discardChanges();   // what the row held before the transaction
        return saveFailed(e);
    }
    Messages::warning(this, u"技师入职成功！"_s, Caption);
    m_cardBox->request()->stop();
    close();
}

// The card request is stopped before the question, so it ends whichever answer is given.
void frmEmp_Edit::cancelEdit()
{
    m_cardBox->request()->stop();
    if (Messages::show(this, u"是否立即取消本次编辑？"_s, u"取消"_s, Messages::Information, Messages::YesNo,
                       Messages::AnsYes) == Messages::AnsYes)
        close();
}

CardReadRequest *frmEmp_Edit::cardRequest() const
{
    return m_cardBox->request();
}
