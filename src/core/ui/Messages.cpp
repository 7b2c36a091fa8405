#include "core/ui/Messages.h"

#include "core/data/DbWords.h"

#include "core/data/Notify.h"
#include "core/ui/OwnBoxes.h"
#include "core/ui/Placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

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

// The size a box may take: the free area of its screen less the frame the window manager puts round it
// (before any window was framed, a title bar and thin borders)
QSize boxRoom(const QWidget &box)
{
    const QSize area = Placement::windowArea(&box).size();
    const QSize room = Placement::room(&box);
    if (room != area)
        return room;
    const int bar = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).height() + 16;
    return area - QSize(16, bar + 16);
}

// A box is sized to its text as Qt sizes every message box; one that comes out larger than the room its
// screen gives, or with a word too long for a line cut short, shows its text in a read-only view that
// scrolls, as wide as the text was, its buttons below as ever. A short text shows as in any box.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *e) override
    {
        QMessageBox::showEvent(e);   // sized to its text and placed
        if (e->spontaneous() || m_view)
            return;
        if (auto *label = findChild<QLabel *>(u"qt_msgbox_label"_s); label && !fits(*label))
            scrollText(*label);
    }

private:
    // the height the label's text takes broken anywhere, as Qt breaks a word too long for the widest box
    int labelTextHeight(const QLabel &label) const
    {
        const QRect lines(0, 0, label.contentsRect().width(), QWIDGETSIZE_MAX);
        return label.fontMetrics().boundingRect(lines, Qt::TextWrapAnywhere, text()).height();
    }

    // the height the text takes in the view, its lines `width` wide, laid out as the view lays out its lines
    int viewTextHeight(int width) const
    {
        QTextOption wrap;
        wrap.setWrapMode(m_view->wordWrapMode());
        qreal height = 0;
        for (const QString &paragraph : text().split(u'\n')) {
            QTextLayout lines(paragraph, m_view->font());
            lines.setTextOption(wrap);
            lines.beginLayout();
            for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(width);
                height += line.height();
            }
            lines.endLayout();
        }
        return qCeil(height) + 1;   // the view leaves a pixel below its last line
    }

    bool fits(const QLabel &label) const
    {
        const QSize room = boxRoom(*this);
        if (width() > room.width() || height() > room.height())
            return false;
        // Qt breaks a word wider than the widest box anywhere but sizes the label as if it did not
        return !label.wordWrap() || Qt::mightBeRichText(text())
               || labelTextHeight(label) <= label.contentsRect().height();
    }

    void scrollText(QLabel &label)
    {
        auto *grid = qobject_cast<QGridLayout *>(layout());
        if (!grid)
            return;
        m_view = new QPlainTextEdit(this);
        m_view->setObjectName(u"messageText"_s);
        m_view->setAccessibleName(u"消息内容"_s);
        m_view->setFont(label.font());
        m_view->setPlainText(text());
        m_view->setReadOnly(true);
        // a caret for keys and screen readers; Tab leaves it (read-only), Enter and Escape answer the box
        m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // as wide as the label was (its lines broken alike) and as high as the text, within the room
        const QSize room = boxRoom(*this);
        const QSize around(width() - label.width(), height() - label.height());
        const int edges = 2 * m_view->frameWidth() + 2 * qCeil(m_view->document()->documentMargin());
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int wide = qMax(100, qMin(label.contentsRect().width() + edges + bar, room.width() - around.width()));
        const int high = viewTextHeight(wide - edges - bar);
        m_view->setMinimumSize(wide, qMax(60, qMin(high + edges, room.height() - around.height())));
        delete grid->replaceWidget(&label, m_view);
        label.hide();
        m_view->show();
        // the text comes before the buttons in Tab's round, as it reads
        if (auto *row = findChild<QDialogButtonBox *>(); row && row->layout())
            for (int i = 0; i < row->layout()->count(); ++i)
                if (auto *first = qobject_cast<QAbstractButton *>(row->layout()->itemAt(i)->widget())) {
                    setTabOrder(m_view, first);
                    break;
                }
        // sized again by the box's own rule (its layout's minimum, the view's now), then placed again
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
        adjustPosition(parentWidget());
    }

    QPlainTextEdit *m_view = nullptr;
};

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
    return qMin(width, boxRoom(box).width());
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

Messages::Answer Messages::show(QWidget *parent, const QString &said, const QString &title, Icon icon,
                                Buttons buttons, Answer defaultAnswer)
{
    const QString text = DbWords::said(said);   // the database's own sentences in the manager's words
    const QString t = defaultTitle(parent, title);
    if (st().scripted) {
        st().shown.append({icon, t, text});
        if (!st().queue.isEmpty())
            return st().queue.takeFirst();
        return defaultAnswer;
    }
    MessageBox box(parent);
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
