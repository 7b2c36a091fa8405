#include "core/ui/Messages.h"

#include "core/data/Notify.h"
#include "core/ui/OwnBoxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

using namespace Qt::StringLiterals;

namespace {
struct State {
    bool scripted = false;
    QList<Messages::Answer> queue;
    QList<Messages::Shown> shown;
    QList<std::optional<QString>> typed;
    QString lastPrompt, lastAnswer;   // the last input box answered
};
State &st()
{
    static State s;
    return s;
}

QString iconKind(Messages::Icon icon)
{
    switch (icon) {
    case Messages::Information: return u"信息"_s;
    case Messages::Warning: return u"警告"_s;
    case Messages::Critical: return u"错误"_s;
    case Messages::Question: return u"询问"_s;
    case Messages::NoIcon: return QString();
    }
    return QString();
}

// The width a box's title bar needs for the whole title: the window manager draws it in bold beside the
// box's icon and its buttons. Qt sizes a message box by its text (and the title in a plain font with
// little room), so the manager cut a long title short ("结帐情… 管理)").
int titleBarWidth(const QWidget &box, const QString &title)
{
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics m(bold);
    // the title as the desktop names the window: Qt adds the program's name after it
    QString shown = title;
    if (const QString program = QApplication::applicationDisplayName(); !program.isEmpty() && !title.endsWith(program))
        shown += (title.isEmpty() ? QString() : u" — "_s) + program;
    // the icon, three buttons and the margins: about seven squares of the title's height
    const int width = m.horizontalAdvance(shown) + 7 * m.height();
    return box.screen() ? qMin(width, box.screen()->availableGeometry().width()) : width;
}

// the box sets its own size from its layout as it shows: a spacer across the layout holds it to the width
// its title needs
void holdToTitle(QWidget &box, const QString &title)
{
    auto *spacer = new QSpacerItem(titleBarWidth(box, title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    else if (box.layout())
        box.layout()->addItem(spacer);
    else
        delete spacer;
}

QString defaultTitle(QWidget *parent, const QString &title)
{
    if (!title.isNull())
        return title;
    if (parent)
        return parent->window()->windowTitle();
    return QApplication::applicationDisplayName();
}
}

Messages::Answer Messages::show(QWidget *parent, const QString &text, const QString &title, Icon icon,
                                Buttons buttons, Answer defaultAnswer)
{
    const QString t = defaultTitle(parent, title);
    if (st().scripted) {
        st().shown.append({icon, t, text});
        if (!st().queue.isEmpty())
            return st().queue.takeFirst();
        return defaultAnswer;
    }
    QMessageBox box(parent);
    box.setWindowTitle(t);
    box.setText(text);
    switch (icon) {
    case Information: box.setIcon(QMessageBox::Information); break;
    case Warning: box.setIcon(QMessageBox::Warning); break;
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case NoIcon: box.setIcon(QMessageBox::NoIcon); break;
    }
    // the icon is a picture: screen readers are told its kind
    box.setAccessibleName(t);
    box.setAccessibleDescription(iconKind(icon));
    QMessageBox::StandardButtons sb;
    switch (buttons) {
    case Ok: sb = QMessageBox::Ok; break;
    case OkCancel: sb = QMessageBox::Ok | QMessageBox::Cancel; break;
    case YesNo: sb = QMessageBox::Yes | QMessageBox::No; break;
    case YesNoCancel: sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case RetryCancel: sb = QMessageBox::Retry | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(sb);
    const QMessageBox::StandardButton def = defaultAnswer == AnsYes ? QMessageBox::Yes
        : defaultAnswer == AnsNo                                   ? QMessageBox::No
        : defaultAnswer == AnsCancel                               ? QMessageBox::Cancel
        : defaultAnswer == AnsRetry                                ? QMessageBox::Retry
                                                                   : QMessageBox::Ok;
    if (sb & def)
        box.setDefaultButton(def);
    holdToTitle(box, t);
    switch (OwnBoxes::exec(box)) {
    case QMessageBox::Yes: return AnsYes;
    case QMessageBox::No: return AnsNo;
    case QMessageBox::Cancel: return AnsCancel;
    case QMessageBox::Retry: return AnsRetry;
    default: return AnsOk;
    }
}

void Messages::info(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, title, Information);
}

void Messages::warning(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, title, Warning);
}

void Messages::critical(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, title, Critical);
}

bool Messages::question(QWidget *parent, const QString &text, const QString &title, bool defaultNo)
{
    return show(parent, text, title, Question, YesNo, defaultNo ? AnsNo : AnsYes) == AnsYes;
}

void Messages::error(QWidget *parent, const QString &fixedText, const QString &description, const QString &title)
{
    show(parent, fixedText + u'\n' + description, title, Critical);
}

void Messages::setScripted(bool on) { st().scripted = on; }
bool Messages::isScripted() { return st().scripted; }
void Messages::script(const QList<Answer> &answers) { st().queue += answers; }
QList<Messages::Shown> Messages::shown() { return st().shown; }
QString Messages::lastText() { return st().shown.isEmpty() ? QString() : st().shown.last().text; }

void Messages::clear()
{
    st().queue.clear();
    st().shown.clear();
    st().typed.clear();
}

void Messages::takeNotifications()
{
    // a notice without a title of its own is shown over the window the manager works in, titled with it
    Notify::setHandler([](const QString &text, const QString &title) {
        show(title.isNull() ? QApplication::activeWindow() : nullptr, text, title, Information, Ok);
    });
}

std::optional<QString> Messages::input(QWidget *parent, const QString &prompt, const QString &title,
                                       const QString &initial)
{
    const QString t = defaultTitle(parent, title);
    std::optional<QString> answer;
    if (st().scripted) {
        st().shown.append({Question, t, prompt});
        answer = st().typed.isEmpty() ? std::optional<QString>(initial) : st().typed.takeFirst();
    } else {
        QInputDialog box(parent);
        box.setWindowTitle(t);
        box.setLabelText(prompt);
        box.setTextValue(initial);
        box.setOkButtonText(u"确定"_s);
        box.setCancelButtonText(u"取消"_s);
        box.setAccessibleName(t);
        if (QLineEdit *edit = box.findChild<QLineEdit *>())
            edit->setAccessibleName(prompt);
        holdToTitle(box, t);
        if (OwnBoxes::exec(box) == QDialog::Accepted)
            answer = box.textValue();
    }
    if (answer) {
        st().lastPrompt = prompt;
        st().lastAnswer = *answer;
    }
    return answer;
}

QString Messages::promptAnswered(const QString &value)
{
    if (value.isEmpty() || st().lastAnswer != value)
        return QString();
    // "请输入新增的提成表名称：" names the box "新增的提成表名称"
    QString name = st().lastPrompt.trimmed();
    if (name.startsWith(u"请输入"_s))
        name = name.mid(3);
    while (name.endsWith(u'：') || name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

void Messages::scriptInput(const std::optional<QString> &typed) { st().typed.append(typed); }
