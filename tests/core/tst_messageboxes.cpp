#include "main/TestMain.h"
#include "Keystrokes.h"
#include "core/ui/Messages.h"
#include "core/ui/QtTranslation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// runs fn on the next modal dialog once it is up
void whenModalOpens(const std::function<void(QWidget *)> &fn)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            timer->deleteLater();
            timer->stop();
            fn(m);
        }
    });
    timer->start(10);
}

QStringList buttonTexts(QWidget *box)
{
    QStringList out;
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
        out << b->text();
    return out;
}

// a list of 62 deleted items, one a line
QString sixtyTwoLines()
{
    QStringList lines{u"以下项目已被删除，其记录按原名称计算："_s};
    for (int i = 1; i <= 62; ++i)
        lines << u"项目 %1 精选汗蒸门票%2 已被删除，其 %3 条记录按原名称计算"_s.arg(i, 3, 10, QChar(u'0')).arg(i).arg(i * 3);
    return lines.join(u'\n');
}

// a file's path of one word, too long for any line
QString oneLongLine(int parts = 300)
{
    return u"导出成功至 D:\\exports\\"_s + u"centre_monthly_export_"_s.repeated(parts) + u".xls"_s;
}

// what a shown box holds, read while it shows
struct BoxSeen {
    QRect frame, room;
    QList<QPair<QString, QRect>> buttons;   // each button's text and its rectangle on the screen
    QString text;                            // the box's text as QMessageBox tells it
    bool labelShown = false;
    QPlainTextEdit *view = nullptr;
    QString viewText, viewName, readerText;
    QSize viewSize;
    bool viewScrolls = false;
    bool viewReachedByTab = false;
};

BoxSeen readBox(QWidget *box)
{
    BoxSeen seen;
    seen.frame = box->frameGeometry();
    seen.room = box->screen()->availableGeometry();
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
        if (b->isVisible())
            seen.buttons << qMakePair(b->text(), QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
    if (auto *message = qobject_cast<QMessageBox *>(box))
        seen.text = message->text();
    if (auto *label = box->findChild<QWidget *>(u"qt_msgbox_label"_s))
        seen.labelShown = label->isVisible();
    for (auto *view : box->findChildren<QPlainTextEdit *>())
        if (view->isVisible())
            seen.view = view;
    if (!seen.view)
        return seen;
    seen.viewText = seen.view->toPlainText();
    seen.viewSize = seen.view->size();
    seen.viewScrolls = seen.view->verticalScrollBar()->maximum() > 0;
    seen.viewName = seen.view->accessibleName();
    if (QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(seen.view); reader && reader->textInterface())
        seen.readerText = reader->textInterface()->text(0, reader->textInterface()->characterCount());
    return seen;
}

// the faults of a box that should stand whole on its screen
QStringList placeFaults(const BoxSeen &seen)
{
    QStringList faults;
    auto form = [](const QRect &r) { return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    if (!seen.room.contains(seen.frame))
        faults << u"the box %1 stands past the screen's %2"_s.arg(form(seen.frame), form(seen.room));
    if (seen.buttons.isEmpty())
        faults << u"no button shows"_s;
    for (const auto &[text, rect] : seen.buttons)
        if (!seen.room.contains(rect) || !seen.frame.contains(rect))
            faults << u"%1 at %2 is off the screen or its box"_s.arg(text, form(rect));
    return faults;
}
}

class TstMessageBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Messages::setScripted(true);
        Messages::clear();
    }
    void cleanup() { Messages::setScripted(false); }

    void scriptedInput();
    void databaseSentencesInWords_data();
    void databaseSentencesInWords();
    void realInput_data();
    void realInput();
    void chineseButtons();
    void wideEnoughForTheTitle_data();
    void wideEnoughForTheTitle();
    void titleWholeOnTheDesktop();
    void longTextOnTheScreen_data();
    void longTextOnTheScreen();
    void longTextOnTheDesktop();
};

void TstMessageBoxes::scriptedInput()
{
    Messages::scriptInput(u"A01"_s);
    Messages::scriptInput(std::nullopt);
    QCOMPARE(Messages::input(nullptr, u"请输入卡号："_s, u"发卡"_s), std::optional<QString>(u"A01"_s));
    QCOMPARE(Messages::input(nullptr, u"请输入卡号："_s, u"发卡"_s), std::optional<QString>());
    // nothing queued: the box is left as it opened
    QCOMPARE(Messages::input(nullptr, u"数量："_s, u"发卡"_s, u"1"_s), std::optional<QString>(u"1"_s));
    QCOMPARE(Messages::shown().size(), 3);
    QCOMPARE(Messages::shown().first().title, u"发卡"_s);
    QCOMPARE(Messages::lastText(), u"数量："_s);
}

void TstMessageBoxes::realInput_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("typed and confirmed") << true << std::optional<QString>(u"12x"_s);
    QTest::newRow("cancelled") << false << std::optional<QString>();
}

void TstMessageBoxes::realInput()
{
    QFETCH(bool, accept);
    QFETCH(std::optional<QString>, answer);
    Messages::setScripted(false);
    QString editName;
    QStringList buttons;
    whenModalOpens([&](QWidget *box) {
        auto *edit = box->findChild<QLineEdit *>();
        editName = edit->accessibleName();
        buttons = buttonTexts(box);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, u"x"_s);
        QTest::keyClick(edit, accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    QCOMPARE(Messages::input(nullptr, u"数量："_s, u"发卡"_s, u"12"_s), answer);
    QCOMPARE(editName, u"数量："_s);
    QVERIFY(buttons.contains(u"确定"_s) && buttons.contains(u"取消"_s));
}

void TstMessageBoxes::chineseButtons()
{
    QVERIFY(installQtTranslation());
    Messages::setScripted(false);
    QStringList texts;
    whenModalOpens([&](QWidget *box) {
        texts = buttonTexts(box);
        static_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
    });
    QVERIFY(!Messages::question(nullptr, u"确定删除该项目吗？"_s, u"设置项目"_s));
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.filter(u"是"_s).size() == 1 && texts.filter(u"否"_s).size() == 1, qPrintable(texts.join(u',')));

    // the other standard buttons, as a file dialog shows them
    QDialogButtonBox row(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QVERIFY(row.button(QDialogButtonBox::Cancel)->text().contains(u"取消"_s));
}

void TstMessageBoxes::wideEnoughForTheTitle_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("message") << false;
    QTest::newRow("input") << true;
}

// a short text under a long title: the box leaves the window manager room for the whole title in
// bold beside the box's icon and three buttons (at least five squares of the title's height), the
// title as the desktop names the window, the program's name after it ("结帐情况表 — Solvane（后台管理）")
void TstMessageBoxes::wideEnoughForTheTitle()
{
    QFETCH(bool, input);
    Messages::setScripted(false);
    const QString program = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(u"Solvane（后台管理）"_s);
    const QString title = u"结帐情况分项目统计表(营业部门及收银员交班对帐管理)"_s;
    int width = 0;
    whenModalOpens([&](QWidget *box) {
        width = box->width();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    if (input)
        Messages::input(nullptr, u"数量："_s, title);
    else
        Messages::info(nullptr, u"已保存"_s, title);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics m(bold);
    const int needed = m.horizontalAdvance(title + u" — Solvane（后台管理）"_s) + 5 * m.height();
    QApplication::setApplicationDisplayName(program);
    QVERIFY2(width >= needed, qPrintable(u"%1 px for a title that needs %2"_s.arg(width).arg(needed)));
}

// On a desktop (an X server and openbox, tests/allwindows/desktop.py): the box is as wide as the title its
// window carries there (_NET_WM_NAME, the program's name after the title), set in the title font of
// openbox's default settings (sans, 8 points, bold), beside the window's icon and three buttons, each as
// wide as the title bar is high, and the bar's margins
void TstMessageBoxes::titleWholeOnTheDesktop()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("no desktop here: tst_desktop_messageboxes runs it on one");
    Messages::setScripted(false);
    const QString program = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(u"Solvane（后台管理）"_s);
    QFont font(u"Sans"_s);
    font.setPointSizeF(8);
    font.setBold(true);
    const QFontMetrics m(font);
    for (const QString &title : {u"结帐情况表"_s, u"登记团体信息"_s, u"结帐情况分项目统计表(营业部门及收银员交班对帐管理)"_s}) {
        QString name;
        int width = 0;
        whenModalOpens([&](QWidget *box) {
            // framed by the window manager, which then reads its name
            if (!QTest::qWaitFor([&] { return box->frameGeometry().height() > box->geometry().height(); }, NeverEnds::ms()))
                qWarning("the box was not framed");
            QProcess xprop;
            xprop.start(u"xprop"_s, {u"-id"_s, QString::number(box->winId()), u"_NET_WM_NAME"_s});
            xprop.waitForFinished(NeverEnds::ms());
            const QString said = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
            name = said.section(u" = \""_s, 1).chopped(1);
            width = box->width();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        Messages::info(nullptr, u"已保存"_s, title);
        QVERIFY2(name.startsWith(title), qPrintable(name));
        const int needed = m.horizontalAdvance(name) + 4 * (m.height() + 6) + 8;
        QVERIFY2(width >= needed, qPrintable(u"%1 px for \"%2\", which needs %3"_s.arg(width).arg(name).arg(needed)));
    }
    QApplication::setApplicationDisplayName(program);
}

void TstMessageBoxes::longTextOnTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("62 lines, Enter") << sixtyTwoLines() << false << true << int(Qt::Key_Return) << int(Messages::AnsOk);
    QTest::newRow("62 lines, Escape") << sixtyTwoLines() << false << true << int(Qt::Key_Escape) << int(Messages::AnsOk);
    QTest::newRow("one long line, question, Enter") << oneLongLine() << true << true << int(Qt::Key_Return)
                                                    << int(Messages::AnsYes);
    QTest::newRow("one long line, question, Escape") << oneLongLine() << true << true << int(Qt::Key_Escape)
                                                     << int(Messages::AnsNo);
    // Qt breaks it anywhere in a box narrower than the screen but gave the label one line
    QTest::newRow("a word too long for a line") << oneLongLine(60) << false << true << int(Qt::Key_Return)
                                                << int(Messages::AnsOk);
    QTest::newRow("short, as ever") << u"已保存"_s << false << false << int(Qt::Key_Return) << int(Messages::AnsOk);
    QTest::newRow("a few lines, as ever") << sixtyTwoLines().section(u'\n', 0, 5) << true << false
                                          << int(Qt::Key_Escape) << int(Messages::AnsNo);
}

// A box never stands taller or wider than the screen's free area: a long text scrolls in a read-only
// view inside it (reached by Tab, read whole by a screen reader), its buttons on the screen, Enter and
// Escape answering it from the view as from its buttons; a short text shows in the box as ever
void TstMessageBoxes::longTextOnTheScreen()
{
    QFETCH(QString, text);
    QFETCH(bool, question);
    QFETCH(bool, scrolls);
    QFETCH(int, key);
    QFETCH(int, answer);
    Messages::setScripted(false);
    BoxSeen seen;
    whenModalOpens([&](QWidget *box) {
        seen = readBox(box);
        // Tab goes round the box to the text and the key is pressed there
        for (int i = 0; seen.view && i < 4 && box->focusWidget() != seen.view; ++i)
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Tab);
        seen.viewReachedByTab = seen.view && box->focusWidget() == seen.view;
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
        if (QApplication::activeModalWidget() == box)   // the key did not answer it
            QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
    });
    const Messages::Answer got = question ? Messages::show(nullptr, text, u"设置项目"_s, Messages::Question,
                                                           Messages::YesNo, Messages::AnsYes)
                                          : Messages::show(nullptr, text, u"设置项目"_s, Messages::Information);
    qInfo("screen %dx%d, box %dx%d", seen.room.width(), seen.room.height(), seen.frame.width(), seen.frame.height());
    const QStringList faults = placeFaults(seen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    QCOMPARE(seen.text, text);
    QCOMPARE(bool(seen.view), scrolls);
    QCOMPARE(seen.labelShown, !scrolls);
    if (scrolls) {
        QCOMPARE(seen.viewText, text);
        // the room the screen gives is used: lines as wide as a box's, the box as high as the screen
        // allows where the text scrolls
        QVERIFY2(seen.viewSize.width() >= 300 && (!seen.viewScrolls || seen.frame.height() >= seen.room.height() * 3 / 4),
                 qPrintable(u"a view of %1x%2"_s.arg(seen.viewSize.width()).arg(seen.viewSize.height())));
        QVERIFY(!seen.viewName.isEmpty());
        QCOMPARE(seen.readerText, text);
        QVERIFY(seen.viewReachedByTab);
    }
    QCOMPARE(int(got), answer);
}

// The same on a desktop (tests/allwindows/desktop.py): the framed box within the screen's free area,
// keys through the X server (Tab and Shift+Tab to the text, Enter and Escape there), and a button clicked
// by the mouse
void TstMessageBoxes::longTextOnTheDesktop()
{
    if (!Keystrokes::onXServer())
        QSKIP("no desktop here: tst_desktop_messageboxes runs it on one");
    Messages::setScripted(false);
    struct Case {
        QString text;
        bool question;
        QStringList keys;   // xdotool's keys; empty: the first button clicked
        Messages::Answer answer;
    };
    const QList<Case> cases{
        {sixtyTwoLines(), false, {u"Tab"_s, u"Return"_s}, Messages::AnsOk},
        {sixtyTwoLines(), false, {u"Escape"_s}, Messages::AnsOk},
        {oneLongLine(), true, {u"shift+Tab"_s, u"Escape"_s}, Messages::AnsNo},
        {oneLongLine(), true, {}, Messages::AnsOk},
    };
    for (const Case &c : cases) {
        BoxSeen seen;
        QString keyFault;
        QString clicked;
        whenModalOpens([&](QWidget *box) {
            // framed by the window manager
            if (!QTest::qWaitFor([&] { return box->frameGeometry().height() > box->geometry().height(); }, NeverEnds::ms()))
                qWarning("the box was not framed");
            if (const QString fault = Keystrokes::activate(box); !fault.isEmpty())
                qWarning("%s", qPrintable(fault));
            seen = readBox(box);
            if (c.keys.isEmpty()) {
                QAbstractButton *button = box->findChildren<QAbstractButton *>().value(0);
                clicked = button ? button->text() : QString();
                const QPoint at = button ? button->mapToGlobal(button->rect().center()) : QPoint();
                keyFault = Keystrokes::xdotool(box, Keystrokes::clickAt(at), 0);
            }
            for (const QString &k : c.keys) {
                if (k.endsWith(u"Tab"_s)) {
                    keyFault += Keystrokes::xdotool(box, {u"key"_s, k}, 1);
                    seen.viewReachedByTab = seen.view && QApplication::focusWidget() == seen.view;
                } else {
                    keyFault += Keystrokes::xdotool(box, {u"key"_s, k}, 0);
                }
            }
            if (!QTest::qWaitFor([box] { return !box->isVisible(); }, NeverEnds::ms())) {
                keyFault += u" the box stayed"_s;
                QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
            }
        });
        const Messages::Answer got = c.question ? Messages::show(nullptr, c.text, u"设置项目"_s, Messages::Question,
                                                                 Messages::YesNo, Messages::AnsYes)
                                                : Messages::show(nullptr, c.text, u"设置项目"_s, Messages::Information);
        qInfo("box %d,%d %dx%d on %dx%d: %s", seen.frame.x(), seen.frame.y(), seen.frame.width(), seen.frame.height(),
              seen.room.width(), seen.room.height(), qPrintable(c.keys.join(u'+')));
        const QStringList faults = placeFaults(seen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
        QVERIFY(seen.view);
        QCOMPARE(keyFault, QString());
        if (c.keys.join(u' ').contains(u"Tab"_s))
            QVERIFY(seen.viewReachedByTab);
        if (c.keys.isEmpty())
            QCOMPARE(int(got), int(clicked.contains(u"No"_s) || clicked.contains(u"否"_s) ? Messages::AnsNo : Messages::AnsYes));
        else
            QCOMPARE(int(got), int(c.answer));
    }
}

void TstMessageBoxes::databaseSentencesInWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString busy = u"另一台工作站正在使用这些数据，等候超时，请稍后再试。"_s;
    QTest::newRow("server lock, as the window says it")
        << u"操作未完成，原因： Lock request time out period exceeded."_s << u"操作未完成，原因： "_s + busy;
    QTest::newRow("server lock through the driver")
        << u"[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Lock request time out period exceeded. (1222) "
           "QODBC: Unable to execute statement"_s
        << busy;
    QTest::newRow("embedded lock") << u"database is locked"_s << busy;
    QTest::newRow("deadlock")
        << u"Transaction (Process ID 57) was deadlocked on lock resources with another process and has been chosen as "
           "the deadlock victim. Rerun the transaction."_s
        << u"这项操作与另一台工作站的操作互相等待，已被撤销，请再试一次。"_s;
    QTest::newRow("reference")
        << u"删除出错\nThe DELETE statement conflicted with the REFERENCE constraint \"FK_x\". The conflict occurred in "
           "database \"c\", table \"dbo.T\", column 'C'.\nThe statement has been terminated."_s
        << u"删除出错\n这条记录与其他数据相关联，数据库拒绝了这项操作。"_s;
    QTest::newRow("disk full") << u"database or disk is full"_s << u"磁盘已满，数据没有写入。"_s;
    QTest::newRow("network") << u"[FreeTDS][SQL Server]Communication link failure"_s
                             << u"与数据库服务器的连接中断了，请检查网络后再试。"_s;
    // the program's own words, a code and a path stay as they are
    QTest::newRow("own words") << u"已有代码为 A 的付款方式“现金”"_s << u"已有代码为 A 的付款方式“现金”"_s;
    QTest::newRow("a path") << u"未找到报表文件：/srv/report/Cards.rpt"_s << u"未找到报表文件：/srv/report/Cards.rpt"_s;
}

// a box never shows the database's own English sentences: the manager reads them in words
void TstMessageBoxes::databaseSentencesInWords()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Messages::critical(nullptr, text, u"t"_s);
    QCOMPARE(Messages::lastText(), shown);
}

QB_TEST_MAIN(TstMessageBoxes)
#include "tst_messageboxes.moc"
