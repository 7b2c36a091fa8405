#include "main/TestMain.h"
#include "core/ui/Messages.h"
#include "core/ui/QtTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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
    void realInput_data();
    void realInput();
    void chineseButtons();
    void wideEnoughForTheTitle_data();
    void wideEnoughForTheTitle();
    void titleWholeOnTheDesktop();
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
            if (!QTest::qWaitFor([&] { return box->frameGeometry().height() > box->geometry().height(); }, 5000))
                qWarning("the box was not framed");
            QProcess xprop;
            xprop.start(u"xprop"_s, {u"-id"_s, QString::number(box->winId()), u"_NET_WM_NAME"_s});
            xprop.waitForFinished(5000);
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

QB_TEST_MAIN(TstMessageBoxes)
#include "tst_messageboxes.moc"
